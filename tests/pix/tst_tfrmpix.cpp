// The PIX window against the provider double, with short intervals: paid after polls, expiry, Esc,
// refund mode, the second screen on a single monitor and the pin pad that fails.
#include "pix/cliente_pix_api.h"
#include "pix/registro_cobranca.h"
#include "pix/sessao_pix.h"
#include "pix/tfrmpix.h"
#include "psp_double.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "work_folder.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace quelvo;
using namespace quelvo::pix;
using quelvo::test::PspDouble;

// Qt Test case that drives the PIX window against a local PSP double reached over TLS. init()
// builds a fresh folder, database, double, client and registry for each test function, and
// cleanup() releases them, so no test sees another's charges or messages.
class TstTfrmpix : public QObject {
    Q_OBJECT

    QTemporaryDir m_certs;
    // Server certificates made once in initTestCase and handed to every PspDouble that init()
    // starts.
    test::CertificadosServidor m_servidor;
    // Paths of the client certificate and key that openssl writes in initTestCase; init() loads
    // them into the credentials of each new client.
    QString m_cliPem, m_cliKey;
    std::unique_ptr<test::PastaDeTrabalho> m_pasta;
    std::unique_ptr<store::Tdm> m_tdm;
    std::unique_ptr<PspDouble> m_psp;
    std::unique_ptr<ClientePixApi> m_cliente;
    std::unique_ptr<RegistroCobrancaLocal> m_registro;
    // Fixed clock passed to every session, so nothing the session reads from it depends on the
    // wall clock.
    FixedClock m_relogio{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    QStringList m_log;
    test::ScriptedDialogs m_dialogs;
    // Request that cobra() resets and hands to the session. devolucaoNaJanela later reads the E2E
    // stored in it, once the session has closed the paid charge.
    TPIX_Req m_req;
    std::unique_ptr<SessaoPix> m_sessao;

    // Shortens the window's timer intervals so each test ends well inside its 5-second waits.
    // Callers only vary expiracao: the default 60, or 1 for the expiry test, which also overrides
    // two of the intervals.
    ConfigJanelaPix config(int expiracao = 60) {
        ConfigJanelaPix c;
        c.expiracao = expiracao;
        c.opcoes.segundoMs = 1000;
        c.opcoes.consultaMs = 20;
        c.opcoes.devolucaoMs = 20;
        c.opcoes.esperaMs = 10;
        return c;
    }
    // Starts a fresh session for a charge of 25 and checks that inicia answers Exibe, meaning the
    // window is to be shown. Every window test except the refund one calls this before building
    // Tfrmpix.
    void cobra() {
        m_req = TPIX_Req{};
        m_req.linha = QStringLiteral("venda/1");
        m_req.Forma_Pagamento = QStringLiteral("PIX");
        m_req.Requisicao_valor = Decimal(25);
        // The log callback appends to m_log, so tests can search the session's messages alongside
        // the window's.
        m_sessao = std::make_unique<SessaoPix>(
            *m_cliente, *m_registro, m_tdm->banco(), m_relogio, [this](const QString& l) { m_log << l; },
            m_req);
        DadosCobranca d;
        d.expiracao = 60;
        d.valor = Decimal(25);
        d.chave = QStringLiteral("chave@loja.com.br");
        QString msg;
        QCOMPARE(m_sessao->inicia(d, Recebedor{}, &msg), SessaoPix::Inicio::Exibe);
    }

private slots:
    // Runs once per case: the server certificates first, then a self-signed client certificate
    // with no passphrase (-nodes), valid for 2 days.
    void initTestCase() {
        QString why;
        QVERIFY2(test::geraCertificadosServidor(m_certs.path(), &m_servidor, &why), qPrintable(why));
        m_cliPem = QDir(m_certs.path()).filePath(QStringLiteral("cliente.pem"));
        m_cliKey = QDir(m_certs.path()).filePath(QStringLiteral("cliente.key"));
        // QProcess::execute returns the exit code, or a negative value when openssl cannot be
        // started or crashes, so a missing openssl also fails the case here.
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                    QStringLiteral("-keyout"), m_cliKey, QStringLiteral("-out"), m_cliPem,
                                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=pdv")}),
                 0);
    }
    // The database connection is named after the current test function, so each test opens a
    // connection of its own.
    void init() {
        QString why;
        m_pasta = std::make_unique<test::PastaDeTrabalho>();
        QVERIFY2(m_pasta->prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
        auto tdm = store::Tdm::open(m_pasta->path(), QString::fromLatin1(QTest::currentTestFunction()));
        QVERIFY2(tdm, qPrintable(tdm.error()));
        m_tdm = std::move(tdm).value();
        m_psp = std::make_unique<PspDouble>();
        QVERIFY2(m_psp->inicia(m_servidor, m_cliPem, QString(), &why), qPrintable(why));
        PerfilPsp p;
        p.nome = QStringLiteral("PSP de teste");
        p.api = m_psp->api();
        p.token = m_psp->token();
        CredenciaisPsp c;
        c.clientId = m_psp->clientId;
        c.clientSecret = m_psp->clientSecret;
        c.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        c.certificado = carregaPem(m_cliPem, m_cliKey).value();
        c.timeoutMs = 2000;
        m_cliente = std::make_unique<ClientePixApi>(p, c);
        m_registro = std::make_unique<RegistroCobrancaLocal>(m_tdm->dblocal());
        // Clears the log and the scripted dialogs, so messages and unused answers from one test
        // cannot satisfy the checks of the next.
        m_log.clear();
        m_dialogs.mensagens.clear();
        m_dialogs.respostas.clear();
    }
    // Resets the session first, since it was built from the client, registry and database. The
    // working folder holding the database goes last.
    void cleanup() {
        m_sessao.reset();
        m_cliente.reset();
        m_psp.reset();
        m_registro.reset();
        m_tdm.reset();
        m_pasta.reset();
    }

    // The QR on the window; the double concludes the charge at the second poll; the window closes paid.
    void pagaNaJanela() {
        // The double reports the charge paid only at its second status poll, so the window must
        // keep polling after the first answer.
        m_psp->pagaNaConsulta = 2;
        cobra();
        Tfrmpix janela(*m_sessao, m_dialogs, config(), [this](const QString& l) { m_log << l; });
        janela.show();
        // QTRY_VERIFY retries for up to 5 s by default; a non-null pixmap shows the QR was drawn
        // before payment closes the window.
        QTRY_VERIFY(!janela.imgqrcode()->pixmap().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!janela.isVisible(), 5000);
        QVERIFY(m_sessao->aprovado());
        QCOMPARE(janela.lblmensagem()->text(), QStringLiteral("PAGAMENTO FINALIZADO"));
        QVERIFY(m_dialogs.mensagens.contains(QStringLiteral("Pagamento Realizado")));
    }

    // The countdown passes the expiry: the window closes and the charge is removed at the PSP.
    void expiraNaJanela() {
        cobra();
        // An expiry of 1 with a 30 ms second, against a 5 s poll interval, lets the countdown run
        // out before any poll can reach the double.
        ConfigJanelaPix c = config(1);
        c.opcoes.segundoMs = 30;
        c.opcoes.consultaMs = 5000;
        Tfrmpix janela(*m_sessao, m_dialogs, c, [this](const QString& l) { m_log << l; });
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(!janela.isVisible(), 5000);
        QVERIFY(!m_sessao->aprovado());
        QVERIFY(m_dialogs.mensagens.contains(QStringLiteral("COBRANÇA EXPIRADA!, Reinicie o pagamento!")));
        // The double records the removal as the status of its first, and only, charge.
        QCOMPARE(m_psp->cobrancas.first().status, QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    }

    // Esc, confirmed: the charge is removed and the window closes.
    void escCancela() {
        cobra();
        // The single scripted answer confirms the cancel question that Esc raises.
        m_dialogs.respostas = {true};
        Tfrmpix janela(*m_sessao, m_dialogs, config(), [this](const QString& l) { m_log << l; });
        janela.show();
        // Waits until the window has written a message, so the Esc key arrives after the charge is
        // on screen.
        QTRY_VERIFY(!janela.lblmensagem()->text().isEmpty());
        QTest::keyClick(&janela, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!janela.isVisible(), 5000);
        QVERIFY(
            m_dialogs.mensagens.contains(QStringLiteral("Deseja realmente Cancelar a Cobrança? | * * *")));
        QVERIFY(m_dialogs.mensagens.contains(QStringLiteral("Cobrança cancelada com sucesso")));
        QCOMPARE(m_psp->cobrancas.first().status, QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    }

    // The second screen with one monitor is skipped and logged; a pin pad that fails leaves the QR on
    // the screen with the reason logged.
    void telaEPinPad() {
        cobra();
        ConfigJanelaPix c = config();
        // Asks for the second screen and a QR destination of 1. With one monitor the test expects
        // tela2() to turn false and the reason to be logged.
        c.tela2 = true;
        c.destinoQr = 1;
        bool logo = false;
        Tfrmpix janela(*m_sessao, m_dialogs, c, [this](const QString& l) { m_log << l; });
        // The first callback always fails with a reason, which must reach the log. The second
        // callback records that the logo was sent back to the pin pad.
        janela.setPinPad(
            [](const QImage&, QString* motivo) {
                *motivo = QStringLiteral("porta /dev/nada não abre");
                return false;
            },
            [&logo] { logo = true; });
        janela.show();
        QTRY_VERIFY(!janela.imgqrcode()->pixmap().isNull());
        QVERIFY(!janela.tela2());
        QVERIFY(m_log.join(QLatin1Char('\n')).contains(QStringLiteral("um só monitor")));
        QVERIFY(m_log.join(QLatin1Char('\n')).contains(QStringLiteral("porta /dev/nada não abre")));
        // reject() closes the dialog at once, so the logo flag can be checked on the next line
        // without waiting.
        janela.reject();
        QVERIFY(logo); // closing shows the logo on the pin pad again
    }

    // Refund mode: asked, pending, returned; the window closes and says so.
    void devolucaoNaJanela() {
        // Paid at the first poll, so consulta(36) below closes the charge before any window
        // exists. That also fills m_req's E2E for the refund request.
        m_psp->pagaNaConsulta = 1;
        cobra();
        QVERIFY(m_sessao->consulta(36).fecha);
        // The refund is reported as returned at the double's second refund poll, so the window
        // must keep polling while it is pending.
        m_psp->devolvidaNaConsulta = 2;
        TPIX_Req req;
        // The refund session is built only from the end-to-end id of the paid charge; it gets a
        // new request and a log that discards lines.
        req.Retorno_PIX.E2E = m_req.Retorno_PIX.E2E;
        SessaoPix devolucao(
            *m_cliente, *m_registro, m_tdm->banco(), m_relogio, [](const QString&) {}, req);
        Tfrmpix janela(devolucao, m_dialogs, config(), [this](const QString& l) { m_log << l; });
        // Puts the window in refund mode for 25 instead of showing a QR for a new charge.
        janela.modoDevolucao(Decimal(25));
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(!janela.isVisible(), 5000);
        // The test expects the refund session to have written its outcome back into req.
        QCOMPARE(req.Retorno_PIX.StatusDevolucao, SituacaoDevolucao::Devolvido);
        QVERIFY(m_dialogs.mensagens.contains(QStringLiteral("Pagamento Estornado com Sucesso")));
        // The double keeps the refunded amount as text with two decimals: 25 becomes "25.00".
        QCOMPARE(m_psp->cobrancas.first().devolucoes.first().valor, QStringLiteral("25.00"));
    }
};

// QTEST_MAIN creates a QApplication, which the window's widgets need.
QTEST_MAIN(TstTfrmpix)
#include "tst_tfrmpix.moc"
