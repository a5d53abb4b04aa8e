// The NFC-e on its way to the authority (a double on loopback that wants our client certificate and
// checks schema, signature and QR code): authorization and records, offline contingency and its later
// sending, a lost answer settled by a query, a duplicate, cancellation, and the inutilization of a gap.
#include "fiscal/nfce_records.h"
#include "fiscal/transmission.h"
#include "nfce_fixture.h"
#include "sefaz_double.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::fiscal;
using quelvo::test::SefazDouble;

class TestSefaz : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void authorisedSale();
    void unreachableGoesOfflineThenPendingRunSends();
    void lostAnswerSettledByQuery();
    void duplicateResolvedByQuery();
    void cancellation();
    void gapInutilized();

private:
    struct Emissao {
        NFCeMontada doc;
        TRetorno_NFe_Sefaz ret;
    };
    Emissao emite(qint64 venda, const QUrl& base);
    TransmissorNFCe transmissor(const QUrl& base);
    QUrl doDuble() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_duble->porta())); }
    qint64 contagem(const QString& sql, const QVariantList& v = {}) {
        return m_loja->banco().scalar(sql, v).value().toLongLong();
    }

    QTemporaryDir m_pasta;
    test::CertificadosDeTeste m_certs;
    test::CertificadosServidor m_servidor;
    std::unique_ptr<ServicosXml> m_xml;
    std::unique_ptr<test::LojaFiscal> m_loja;
    std::unique_ptr<SefazDouble> m_duble;
    std::optional<ConfiguracaoNFCe> m_cfg;
    std::unique_ptr<TransporteSefaz> m_transporte;
};

void TestSefaz::initTestCase() {
    if (!QFileInfo::exists(test::pastaEsquemas()))
        QSKIP(qPrintable(QStringLiteral("The shared fiscal reference folder is missing: %1").arg(test::pastaEsquemas())));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty(), "xmlsec1 is not installed");
    QString why;
    QVERIFY2(test::geraCertificados(m_pasta.path(), test::CnpjLoja, &m_certs, &why), qPrintable(why));
    QVERIFY2(test::geraCertificadosServidor(m_pasta.path(), &m_servidor, &why), qPrintable(why));
    m_xml = std::make_unique<ServicosXml>();
    QVERIFY(m_xml->status().ok());
}

void TestSefaz::init() {
    m_loja = std::make_unique<test::LojaFiscal>();
    QString why;
    QVERIFY2(m_loja->prepara(QStringLiteral("sqlite"), m_certs, &why), qPrintable(why));
    m_duble = std::make_unique<SefazDouble>();
    QVERIFY2(m_duble->inicia(m_servidor, m_certs.certPem, test::pastaEsquemas(), test::CscTeste, &why), qPrintable(why));
    auto cfg = configuranfce(*m_loja->ctx);
    QVERIFY2(cfg.ok(), qPrintable(cfg.error()));
    m_cfg = cfg.value();
    m_cfg->confignf.NFCE_Emitir_Contingencia = true;
    m_cfg->confignf.NFCE_Motivo_Cancelamento = QStringLiteral("VENDA NAO CONCLUIDA NO CAIXA");
    m_cfg->comunicacao.IntervaloTentativas = 10;
    OpcoesHttps o;
    o.timeoutMs = 2000;
    o.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
    m_transporte = transportehttps(m_cfg->certificado, o);
}

void TestSefaz::cleanup() {
    if (m_duble)
        QVERIFY2(m_duble->problemas.isEmpty(), qPrintable(m_duble->problemas.join(u'\n')));
    m_transporte.reset();
    m_duble.reset();
    m_loja.reset();
}

TransmissorNFCe TestSefaz::transmissor(const QUrl& base) {
    TransmissorNFCe t(*m_loja->ctx, *m_cfg, *m_transporte, *m_xml, base);
    t.pausaComunicacaoMs = 10;
    return t;
}

TestSefaz::Emissao TestSefaz::emite(qint64 venda, const QUrl& base) {
    Emissao e;
    const bool ok = m_loja->venda(venda, 1, "25.90", "25.90") && m_loja->item(venda, 1, 1, "1", "25.90") &&
                    m_loja->pagamento(venda, 1, QStringLiteral("DINHEIRO"), "25.90");
    if (!ok)
        qFatal("sale not recorded");
    const auto opcoes = [this](qint64 numero) {
        OpcoesNFCe o;
        o.numero = numero;
        o.verProc = QStringLiteral("Z.V. v.1.0.0.0");
        o.servicos = m_xml.get();
        return o;
    };
    auto doc = montanfce(*m_loja->ctx, venda, opcoes(0));
    if (!doc)
        qFatal("%s", qPrintable(doc.error()));
    e.doc = doc.value();
    const qint64 nNF = e.doc.nNF;
    auto t = transmissor(base);
    e.ret = t.transmitenfce(e.doc, venda, [&](const QDateTime& desde) {
        OpcoesNFCe o = opcoes(nNF);
        o.contingenciaDesde = desde;
        return montanfce(*m_loja->ctx, venda, o);
    });
    return e;
}

void TestSefaz::authorisedSale() {
    auto e = emite(301, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    QCOMPARE(e.ret.cStat, 100u);
    QVERIFY(!e.ret.nProt.isEmpty());
    QCOMPARE(m_duble->autorizadas.value(e.doc.chave), e.ret.nProt);
    auto row = m_loja->banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    QVERIFY(row.ok() && !row->isEmpty());
    QVERIFY(row->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(!row->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QCOMPARE(row->text(QStringLiteral("NFCE_protocolo")), e.ret.nProt);
    QCOMPARE(row->text(QStringLiteral("nfce_chave")), e.doc.chave);
    QCOMPARE(row->integer(QStringLiteral("NFCE_Numero_da_Venda")), 301);
    QCOMPARE(row->text(QStringLiteral("arquivo_XML_Enviado")), e.doc.chave + QStringLiteral(".xml"));
    const qint64 numero = row->integer(QStringLiteral("numero"));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce1 WHERE numero=?"), {numero}), 1);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce2 WHERE numero=?"), {numero}), 1);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND cStat=100 AND obs=?"),
                      {numero, obsTransmissaoNormal()}),
             1);
    // The stored file is the signed document byte for byte, with the authority's protocol.
    auto xml = carreganfce(*m_loja->ctx, numero);
    QVERIFY(xml.ok());
    QVERIFY(xml->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
    QVERIFY(xml->contains(semdeclaracao(e.doc.xml)));
    QVERIFY(xml->contains("<nProt>" + e.ret.nProt.toLatin1() + "</nProt>"));
    QCOMPARE(m_duble->recebidos, QStringList{QStringLiteral("enviNFe")});
}

void TestSefaz::unreachableGoesOfflineThenPendingRunSends() {
    QTcpServer fechado;
    QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
    const QUrl morto(QStringLiteral("https://127.0.0.1:%1").arg(fechado.serverPort()));
    fechado.close();
    auto e = emite(302, morto);
    QCOMPARE(e.ret.retorno, 1);
    QCOMPARE(e.ret.cStat, 9999u);
    QCOMPARE(e.doc.tpEmis, 9);
    QCOMPARE(e.doc.chave.mid(34, 1), QStringLiteral("9"));
    auto t = transmissor(doDuble());
    QVERIFY(t.contingenciaspendentes());
    t.processapendencias();
    QVERIFY(m_duble->autorizadas.contains(e.doc.chave));
    QVERIFY(!t.contingenciaspendentes());
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_chave=? AND NFCe_Transmitida IS TRUE"), {e.doc.chave}),
             1);
    QVERIFY(QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(e.doc.chave + QStringLiteral(".xml"))));
}

void TestSefaz::lostAnswerSettledByQuery() {
    m_duble->planeja(ServicoSefaz::Autorizacao, {0, SefazDouble::Modo::PerdeResposta, 0});
    auto e = emite(303, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    QCOMPARE(e.ret.nProt, m_duble->autorizadas.value(e.doc.chave));
    // One sending only: the query found the note before anything went again.
    QCOMPARE(m_duble->recebidos, (QStringList{QStringLiteral("enviNFe"), QStringLiteral("consSitNFe")}));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCe_Transmitida IS TRUE")), 1);
}

void TestSefaz::duplicateResolvedByQuery() {
    // The authority already has this very document (an earlier sending whose answer never came).
    m_loja->venda(304, 1, "25.90", "25.90");
    m_loja->item(304, 1, 1, "1", "25.90");
    m_loja->pagamento(304, 1, QStringLiteral("DINHEIRO"), "25.90");
    OpcoesNFCe o;
    o.verProc = QStringLiteral("Z.V. v.1.0.0.0");
    o.servicos = m_xml.get();
    auto doc = montanfce(*m_loja->ctx, 304, o);
    QVERIFY(doc.ok());
    m_duble->autorizadas.insert(doc->chave, QStringLiteral("135260000009999"));
    auto t = transmissor(doDuble());
    NFCeMontada d = doc.value();
    auto ret = t.transmitenfce(d, 304, {});
    QCOMPARE(ret.retorno, 0);
    QCOMPARE(ret.nProt, QStringLiteral("135260000009999"));
    QCOMPARE(m_duble->recebidos, (QStringList{QStringLiteral("enviNFe"), QStringLiteral("consSitNFe")}));
}

void TestSefaz::cancellation() {
    auto e = emite(305, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    auto t = transmissor(doDuble());
    const qint64 numero = contagem(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    QVERIFY(t.cancelanfce(numero, QStringLiteral("CLIENTE DESISTIU DA COMPRA")));
    QVERIFY(m_duble->canceladas.contains(e.doc.chave));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE numero=? AND nfce_cancelada IS TRUE AND arquivo_XML_Cancelamento=?"),
                      {numero, QStringLiteral("canc-") + e.doc.chave + QStringLiteral(".xml")}),
             1);
    QVERIFY(QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(QStringLiteral("canc-") + e.doc.chave + QStringLiteral(".xml"))));
    // Asked again: already cancelled, nothing sent.
    QVERIFY(t.cancelanfce(numero, QStringLiteral("CLIENTE DESISTIU DA COMPRA")));
    QCOMPARE(m_duble->recebidos.count(QStringLiteral("envEvento")), 1);
}

void TestSefaz::gapInutilized() {
    // Notes 1, 3 and 6 of yesterday; 4 belongs to a recorded sale whose note is still to be written.
    for (qint64 n : {1, 3, 6})
        QVERIFY(test::insere(m_loja->banco(), "nfce",
                             {{"numero", n}, {"nfce_numero", n}, {"nfce_data_emissao", QDate(2026, 3, 9)},
                              {"nfce_hora_emissao", QStringLiteral("10:00:00")}, {"NFCe_Transmitida", true}}));
    QVERIFY(m_loja->venda(404, 1, "1", "1"));
    QVERIFY(m_loja->banco().execute(QStringLiteral("UPDATE cupom SET nfce_numero=4 WHERE numero=404")).ok());
    m_loja->banco().execute(QStringLiteral("UPDATE sistema SET NFCe_Numero_sequencial=10"));
    auto t = transmissor(doDuble());
    t.processapendencias();
    QCOMPARE(m_duble->inutilizados, (QSet<qint64>{2, 5}));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCE_Numero_Inutilizado IS TRUE")), 2);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_numero=4")), 0);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE obs=?"), {obsInutilizacao()}), 2);
}

QTEST_GUILESS_MAIN(TestSefaz)
#include "tst_sefaz.moc"
