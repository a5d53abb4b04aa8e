// A shop, its certificates and the tax authority double on loopback, for the tests of the NFC-e's way to
// the authority: each test gets a fresh store (SQLite, or PostgreSQL when the test server is there) and
// a fresh double that wants our client certificate and checks schema, signature and QR code. A shop on
// PostgreSQL is a remote store: its XML files go through our file service, started on loopback.
#pragma once

#include "fiscal/nfce_records.h"
#include "fiscal/transmission.h"
#include "nfce_fixture.h"
#include "sefaz_double.h"
#include "network/service_credentials.h"
#include "tools/fileservice.h"

#include <QStandardPaths>
#include <QtTest>

namespace quelvo::test {

class SefazFixture {
protected:
    struct Emissao {
        fiscal::NFCeMontada doc;
        TRetorno_NFe_Sefaz ret;
    };

    // The stores every test runs on, as global data (column "engine").
    static void motores() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }

    void preparaCertificados() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty(),
                 "xmlsec1 is not installed");
        QString why;
        QVERIFY2(geraCertificados(m_pasta.path(), CnpjLoja, &m_certs, &why), qPrintable(why));
        QVERIFY2(geraCertificadosServidor(m_pasta.path(), &m_servidor, &why), qPrintable(why));
        m_xml = std::make_unique<fiscal::ServicosXml>();
        QVERIFY(m_xml->status().ok());
    }

    // A fresh shop on the engine of the current global row, its settings and the double.
    void abreLoja() {
        QFETCH_GLOBAL(QString, engine);
        m_loja = std::make_unique<LojaFiscal>();
        QString why;
        if (!m_loja->prepara(engine, m_certs, &why)) {
            const bool semServidor = m_loja->semServidor();
            m_loja.reset();
            QUELVO_REQUIRE_DB(!semServidor, QStringLiteral("PostgreSQL is not available"));
            QFAIL(qPrintable(why));
        }
        if (engine == u"pg") {
            servicoDeArquivos();
            if (QTest::currentTestFailed()) return;
        }
        m_duble = std::make_unique<SefazDouble>();
        // The authority receives at the shop's moment: the emission-time rules judge against it.
        m_duble->relogio = [this] { return m_loja->clock.now(); };
        QVERIFY2(m_duble->inicia(m_servidor, m_certs.certPem, pastaEsquemas(), CscTeste, &why),
                 qPrintable(why));
        auto cfg = fiscal::configuranfce(*m_loja->ctx);
        QVERIFY2(cfg.ok(), qPrintable(cfg.error()));
        m_cfg = cfg.value();
        m_cfg->confignf.NFCE_Emitir_Contingencia = true;
        m_cfg->confignf.NFCE_Motivo_Cancelamento = QStringLiteral("VENDA NAO CONCLUIDA NO CAIXA");
        m_cfg->comunicacao.IntervaloTentativas = 10;
        // Short enough for the hangs to pass quickly, long enough for the double's own checks.
        m_cfg->comunicacao.TimeOut = 1200;
        refazTransporte();
    }

    // The file service of the store's server, answering for the shop's data folder on its port 12003 of
    // a loopback address of its own; the terminal opened again to know that server.
    void servicoDeArquivos() {
        const QString dados = m_loja->ctx->pastadados();
        QVERIFY(QDir().mkpath(dados));
        const QString endereco = test::loopbackProprio([this, &dados](const QString& e) {
            auto cred = network::preparacredenciais(m_loja->dir() + QStringLiteral("/credenciais-arquivos"));
            if (!cred) return false;
            auto s = std::make_unique<tools::ServicoArquivos>(dados, *cred);
            if (!s->escuta(QHostAddress(e), 12003).ok()) return false;
            m_arquivos = std::move(s);
            return true;
        });
        QVERIFY2(m_arquivos, "the file service could not listen");
        // The terminal pins the service's certificate and keeps its key, as "quelvoctl init" records them.
        QVERIFY(network::gravaprotecao(m_loja->dir(), m_loja->dir() + QStringLiteral("/credenciais-arquivos")).ok());
        QVERIFY(m_loja->ctx->dblocal()
                    .execute(QStringLiteral("UPDATE path SET hostserver=?"), {endereco})
                    .ok());
        const TerminalIdentity quem = m_loja->ctx->terminal();
        m_loja->ctx.reset();
        auto tdm = store::Tdm::open(m_loja->dir(), connectionName(QStringLiteral("sefaz")));
        QVERIFY2(tdm.ok(), qPrintable(tdm.error()));
        m_loja->ctx =
            std::make_unique<TerminalContext>(std::move(tdm.value()), m_loja->clock, m_loja->dialogs, quem);
    }

    // The transport with the communication settings as they are now.
    void refazTransporte() {
        fiscal::OpcoesHttps o;
        o.timeoutMs = m_cfg->comunicacao.TimeOut;
        o.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        m_transporte = fiscal::transportehttps(m_cfg->certificado, o);
    }

    void fechaLoja() {
        if (m_duble) QVERIFY2(m_duble->problemas.isEmpty(), qPrintable(m_duble->problemas.join(u'\n')));
        m_transporte.reset();
        m_duble.reset();
        m_loja.reset();
        m_arquivos.reset();
    }

    fiscal::TransmissorNFCe transmissor(const QUrl& base) {
        fiscal::TransmissorNFCe t(*m_loja->ctx, *m_cfg, *m_transporte, *m_xml, base);
        t.pausaComunicacaoMs = 10;
        return t;
    }
    QUrl doDuble() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_duble->porta())); }

    // Records sale `venda` (one item, paid in cash) and builds its document.
    fiscal::OpcoesNFCe opcoes(qint64 numero) {
        fiscal::OpcoesNFCe o;
        o.numero = numero;
        o.verProc = QStringLiteral("Z.V. v.1.0.0.0");
        o.servicos = m_xml.get();
        return o;
    }
    fiscal::NFCeMontada monta(qint64 venda) {
        const bool ok = m_loja->venda(venda, 1, "25.90", "25.90") &&
                        m_loja->item(venda, 1, 1, "1", "25.90") &&
                        m_loja->pagamento(venda, 1, QStringLiteral("DINHEIRO"), "25.90");
        if (!ok) qFatal("sale not recorded");
        auto doc = fiscal::montanfce(*m_loja->ctx, venda, opcoes(0));
        if (!doc) qFatal("%s", qPrintable(doc.error()));
        return doc.value();
    }
    // Records sale `venda`, builds its document and sends it as the sale-finished screen does.
    Emissao emite(qint64 venda, const QUrl& base) {
        Emissao e;
        e.doc = monta(venda);
        auto t = transmissor(base);
        e.ret = t.transmitenfce(e.doc, venda, [&](const QDateTime& desde, qint64 numero) {
            fiscal::OpcoesNFCe o = opcoes(numero);
            o.contingenciaDesde = desde;
            return fiscal::montanfce(*m_loja->ctx, venda, o);
        });
        return e;
    }

    qint64 contagem(const QString& sql, const QVariantList& v = {}) {
        return m_loja->banco().scalar(sql, v).value().toLongLong();
    }
    store::Row linha(qint64 nNF) {
        auto r = m_loja->banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE nfce_numero=?"), {nNF});
        return r ? r.value() : store::Row{};
    }

    QTemporaryDir m_pasta;
    CertificadosDeTeste m_certs;
    CertificadosServidor m_servidor;
    std::unique_ptr<fiscal::ServicosXml> m_xml;
    std::unique_ptr<LojaFiscal> m_loja;
    std::unique_ptr<SefazDouble> m_duble;
    std::optional<fiscal::ConfiguracaoNFCe> m_cfg;
    std::unique_ptr<fiscal::TransporteSefaz> m_transporte;
    std::unique_ptr<tools::ServicoArquivos> m_arquivos;
};

} // namespace quelvo::test
