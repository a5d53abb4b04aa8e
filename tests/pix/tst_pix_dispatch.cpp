// PIX lines (event 9) through the payment dispatch against the provider double: the approval on the
// line, no second charge after an interruption, and the refund of the line's value.
#include "closing/closing_session.h"
#include "closing/payment_methods.h"
#include "closing/scripted_closing_dialogs.h"
#include "payments/pagamentos_eletronicos.h"
#include "pix/cliente_pix_api.h"
#include "pix/corpo_cobranca.h"
#include "pix/servico_eletronico_pix.h"
#include "psp_double.h"

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test;

class TstPixDispatch : public QObject {
    Q_OBJECT

    QTemporaryDir m_modelo;
    QTemporaryDir m_certs;
    CertificadosServidor m_servidor;
    QString m_cliPfx;
    std::unique_ptr<PspDouble> m_psp;
    std::unique_ptr<LojaFechamento> m_loja;
    std::unique_ptr<pix::ServicoEletronicoPix> m_servico;
    payments::PagamentosEletronicos m_pagamentos;

    // Writes a paid PIX line (event 9) of the given amount, dated today, into the local store. It
    // returns a LinhaEletronica that points at that row. It takes the last entry of
    // linhaspagamento as the row just written. If the insert fails, it returns a default line,
    // whose linha the tests check is greater than 0.
    LinhaEletronica linha(const char* valor) {
        LinhaPagamento p;
        p.venc = agoraFechamento().date();
        // The dereference expects the literal to parse. Only fixed amounts such as "25.90" and
        // "12.50" are passed in.
        p.valor = *Decimal::parse(QString::fromLatin1(valor));
        p.pgto = true;
        p.forma = QStringLiteral("PIX");
        p.evento = 9;
        if (!lancapagamento(m_loja->ctx->dblocal(), p)) return {};
        auto todas = linhaspagamento(m_loja->ctx->dblocal());
        // If the list can't be read or is empty, a default LinhaPagamento is used. The returned
        // line then carries its default rowid, and the callers' check that linha is greater than 0
        // catches it.
        const LinhaPagamento gravada = todas && !todas->isEmpty() ? todas->last() : LinhaPagamento{};
        LinhaEletronica e;
        e.linha = gravada.rowid;
        e.evento = 9;
        e.forma = gravada.forma;
        e.valor = gravada.valor;
        return e;
    }
    // Reads a single scalar, here a COUNT(*), and returns it as an int.
    int conta(store::Database& db, const QString& sql) { return int(db.scalar(sql).value().toInt()); }

private slots:
    // Runs once for all tests. It builds the store template and the server certificates, then
    // makes a self-signed client certificate and key, valid for two days. It packs them into a PFX
    // protected by "senha-pfx", which init later writes into the path row. The provider double
    // starts with the server certificates, the client PEM and an empty OpenAPI path.
    void initTestCase() {
        QVERIFY(m_modelo.isValid());
        const QString erro = LojaFechamento::cria(m_modelo.path());
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QString why;
        QVERIFY2(geraCertificadosServidor(m_certs.path(), &m_servidor, &why), qPrintable(why));
        const QDir d(m_certs.path());
        const QString pem = d.filePath(QStringLiteral("cliente.pem"));
        const QString key = d.filePath(QStringLiteral("cliente.key"));
        m_cliPfx = d.filePath(QStringLiteral("cliente.pfx"));
        // QProcess::execute returns openssl's exit code, and 0 is required. A missing or failing
        // openssl stops the whole fixture here.
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                    key, QStringLiteral("-out"), pem, QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=pdv")}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), pem,
                                    QStringLiteral("-inkey"), key, QStringLiteral("-out"), m_cliPfx,
                                    QStringLiteral("-passout"), QStringLiteral("pass:senha-pfx")}),
                 0);
        m_psp = std::make_unique<PspDouble>();
        QVERIFY2(m_psp->inicia(m_servidor, pem, QString(), &why), qPrintable(why));
    }
    // Each test opens a fresh store from the template. It then points the path row at provider 1
    // with a 90 s charge timeout, the double's client id and secret, and the PFX with its
    // password. reabrePath makes the context read those updated settings.
    void init() {
        m_loja = std::make_unique<LojaFechamento>(m_modelo.path());
        QVERIFY2(m_loja->ok(), qPrintable(m_loja->erro));
        auto& db = m_loja->ctx->dblocal();
        QVERIFY(db.execute(
            QStringLiteral("UPDATE path SET pix_psp_atual = 1, pix_timeout_cobranca = 90, pix_QRCode = 0, "
                           "Pix_PSPBB_Chave = ?, pix_PSPBB_ClienteID = ?, pix_PSPBB_ClientSecret = ?, "
                           "pix_PSPBB_arq_PFX = ?, pix_PSPBB_Senha = ?, pix_PSPBB_DevKey = ?"),
            {QStringLiteral("chave@loja.com.br"), m_psp->clientId, m_psp->clientSecret, m_cliPfx,
             QStringLiteral("senha-pfx"), QStringLiteral("dev")}));
        QVERIFY(m_loja->ctx->reabrePath());
        // The service gets the double's API and token URLs and the test CA directly. The 20, 20
        // and 10 ms poll, refund and wait intervals keep each run short.
        pix::ServicoEletronicoPix::Opcoes o;
        pix::PerfilPsp perfil;
        perfil.nome = QStringLiteral("PSP de teste");
        perfil.api = m_psp->api();
        perfil.token = m_psp->token();
        o.perfil = perfil;
        o.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        o.telas.consultaMs = 20;
        o.telas.devolucaoMs = 20;
        o.telas.esperaMs = 10;
        m_servico = std::make_unique<pix::ServicoEletronicoPix>(o);
        // A fresh dispatcher replaces the previous test's one before the new service is installed
        // for event 9. It holds only a pointer into m_servico.
        m_pagamentos = payments::PagamentosEletronicos();
        m_pagamentos.instala(9, m_servico.get());
        QVERIFY(m_pagamentos.inicia(*m_loja->ctx));
        QVERIFY(m_pagamentos.disponivel(9));
        // The double lives across tests, so its charges are cleared here. pagaNaConsulta = 2 makes
        // a charge paid at its second status query, which is what aprova relies on.
        m_psp->cobrancas.clear();
        m_psp->pagaNaConsulta = 2;
    }
    // The service is dropped before the store it was started against.
    void cleanup() {
        m_servico.reset();
        m_loja.reset();
    }

    // Paid at the second poll: the line carries the txid as NSU and the E2E, one `pix` row, nothing in flight.
    void aprova() {
        LinhaEletronica e = linha("25.90");
        QVERIFY(e.linha > 0);
        const Status s = m_pagamentos.finaliza(*m_loja->ctx, e);
        QVERIFY2(s, qPrintable(s.error()));
        QCOMPARE(m_psp->cobrancas.size(), 1);
        const auto cob = m_psp->cobrancas.first();
        QCOMPARE(e.NSU, cob.txid);
        QCOMPARE(e.e2e, cob.e2e);
        QVERIFY(!e.e2e.isEmpty());
        const auto row = m_loja->ctx->dblocal()
                             .firstRow(QStringLiteral("SELECT NSU, e2e FROM venda1 WHERE rowid=?"), {e.linha})
                             .value();
        QCOMPARE(row.text(QStringLiteral("NSU")), cob.txid);
        QCOMPARE(row.text(QStringLiteral("e2e")), cob.e2e);
        // The `pix` row is counted in banco(), while venda1 and cobranca_em_curso live in
        // dblocal(). No in-flight record is left once the line holds the approval.
        QCOMPARE(conta(m_loja->ctx->banco(), QStringLiteral("SELECT COUNT(*) FROM pix")), 1);
        QCOMPARE(conta(m_loja->ctx->dblocal(), QStringLiteral("SELECT COUNT(*) FROM cobranca_em_curso")), 0);
        // A second run on the approved line calls nobody.
        QVERIFY(m_pagamentos.finaliza(*m_loja->ctx, e));
        QCOMPARE(m_psp->cobrancas.size(), 1);

        // The refund is of exactly the line's value.
        const Status c = m_pagamentos.cancela(*m_loja->ctx, e);
        QVERIFY2(c, qPrintable(c.error()));
        const auto devolucoes = m_psp->cobrancas.first().devolucoes;
        QCOMPARE(devolucoes.size(), 1);
        // The refund amount reaches the PSP with two decimals: "25.90".
        QCOMPARE(devolucoes.first().valor, QStringLiteral("25.90"));
    }

    // A charge shown for the line was paid while the terminal was down (after the QR, before the line
    // took it): the retry takes that payment, no second charge.
    void retomaSemSegundaCobranca() {
        // Stages an interrupted sale. It creates the charge directly through ClientePixApi with
        // the PFX credentials and records it as in flight for this line. It then pays it on the
        // double, all before the dispatcher runs.
        LinhaEletronica e = linha("12.50");
        QVERIFY(e.linha > 0);
        pix::PerfilPsp perfil;
        perfil.nome = QStringLiteral("PSP de teste");
        perfil.api = m_psp->api();
        perfil.token = m_psp->token();
        pix::CredenciaisPsp k;
        k.clientId = m_psp->clientId;
        k.clientSecret = m_psp->clientSecret;
        k.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        k.certificado = pix::carregaPfx(m_cliPfx, QStringLiteral("senha-pfx")).value();
        pix::ClientePixApi cliente(perfil, k);
        pix::DadosCobranca d;
        d.expiracao = 90;
        d.valor = e.valor;
        d.chave = QStringLiteral("chave@loja.com.br");
        auto cob = cliente.criaCobranca(pix::corpoCobranca(d));
        QVERIFY2(cob, qPrintable(cob ? QString() : cob.error()));
        pix::RegistroCobrancaLocal registro(m_loja->ctx->dblocal());
        pix::CobrancaEmCurso emcurso;
        // The in-flight record is keyed by the line's rowid as decimal text. finaliza finds the
        // charge through this key, which the single-charge check below confirms.
        emcurso.linha = QString::number(e.linha);
        emcurso.txid = cob.value().txid;
        emcurso.valor = e.valor;
        emcurso.qrcode = cob.value().pixCopiaECola;
        emcurso.criada = agoraFechamento();
        QVERIFY(registro.anota(emcurso));
        m_psp->paga(emcurso.txid);

        const Status s = m_pagamentos.finaliza(*m_loja->ctx, e);
        QVERIFY2(s, qPrintable(s.error()));
        // Only the charge created above exists, so finaliza took the paid one instead of making
        // another.
        QCOMPARE(m_psp->cobrancas.size(), 1);
        QCOMPARE(e.NSU, emcurso.txid);
        QCOMPARE(e.e2e, m_psp->cobrancas.value(emcurso.txid).e2e);
        QCOMPARE(conta(m_loja->ctx->banco(), QStringLiteral("SELECT COUNT(*) FROM pix")), 1);
        // After finaliza, daLinha finds no in-flight record under that key.
        QVERIFY(!registro.daLinha(emcurso.txid).value());
    }
};

// Generates main, which creates the application object and runs each private slot, with init and
// cleanup around every test.
QTEST_MAIN(TstPixDispatch)
#include "tst_pix_dispatch.moc"
