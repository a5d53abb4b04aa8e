// PIX payments and refunds against the provider double on loopback HTTPS: the standard API client, the
// charge and refund steps, the charges in flight in the local store and the `pix` rows.
#include "pix/cliente_pix_api.h"
#include "pix/pendentes_pix.h"
#include "pix/perfis_psp.h"
#include "pix/registro_cobranca.h"
#include "pix/registro_pix.h"
#include "pix/sessao_pix.h"
#include "psp_double.h"
#include "store/database.h"
#include "work_folder.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace quelvo;
using namespace quelvo::pix;
using quelvo::test::PspDouble;

namespace {

// Runs openssl with the given arguments and waits up to 60 s. It returns true only when the
// process finished in time and exited with 0. If openssl could not be started, waitForFinished
// returns false.
bool openssl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Returns the OpenAPI YAML path for the double. QUELVO_PIX_OPENAPI is used when it is set and not
// empty. Otherwise the path is built relative to QUELVO_SOURCE, which resolves from the current
// directory when that variable is unset.
QString openapi() {
    const QString env = qEnvironmentVariable("QUELVO_PIX_OPENAPI");
    if (!env.isEmpty()) return env;
    return QDir(qEnvironmentVariable("QUELVO_SOURCE"))
        .filePath(QStringLiteral("../shared/pix/bcb-api-pix-openapi-v2.9.0.yaml"));
}

} // namespace

// The client certificate, key and PFX are made once. Each test gets a new sqlite working folder
// and store, a freshly started double, one ClientePixApi and the in-flight registry on the local
// database. Every session shares the client, registry, banco and clock.
class TstPixPsp : public QObject {
    Q_OBJECT

    QTemporaryDir m_certs;
    test::CertificadosServidor m_servidor;
    QString m_cliPem, m_cliKey, m_cliPfx;
    std::unique_ptr<test::PastaDeTrabalho> m_pasta;
    std::unique_ptr<store::Tdm> m_tdm;
    std::unique_ptr<PspDouble> m_psp;
    std::unique_ptr<ClientePixApi> m_cliente;
    std::unique_ptr<RegistroCobrancaLocal> m_registro;
    // A fixed clock shared by the sessions and by resolvePendentes. Tests move it with advance to
    // age charges past their expiry.
    FixedClock m_relogio{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    QStringList m_log;
    // Sessions are built from *req, and m_reqs keeps each request alive until cleanup, so it lasts
    // as long as the test's sessions.
    QList<std::shared_ptr<TPIX_Req>> m_reqs;

    // A 1500 ms timeout applies to each request. With comCertificado false, no client certificate
    // is loaded, which is the case exigeCertificado uses.
    CredenciaisPsp credenciais(bool comCertificado = true) {
        CredenciaisPsp c;
        c.clientId = m_psp->clientId;
        c.clientSecret = m_psp->clientSecret;
        c.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        c.timeoutMs = 1500;
        if (comCertificado) c.certificado = carregaPem(m_cliPem, m_cliKey).value();
        return c;
    }
    PerfilPsp perfil() {
        PerfilPsp p;
        p.nome = QStringLiteral("PSP de teste");
        p.api = m_psp->api();
        p.token = m_psp->token();
        return p;
    }
    // Creates a request for the line and amount (default 12.5) and a session wired to the shared
    // client, registry, banco, clock and m_log.
    std::unique_ptr<SessaoPix> sessao(const QString& linha, const QString& valor = QStringLiteral("12.5")) {
        auto req = std::make_shared<TPIX_Req>();
        req->linha = linha;
        req->Requisicao_valor = *Decimal::parse(valor);
        m_reqs << req;
        return std::make_unique<SessaoPix>(
            *m_cliente, *m_registro, m_tdm->banco(), m_relogio, [this](const QString& l) { m_log << l; },
            *req);
    }
    // The charge input: a 120 s expiry, the store's key, and a debtor built from a CPF and a name.
    // pendentesNoInicio ages charges against this 120 s.
    DadosCobranca dados(const QString& valor = QStringLiteral("12.5")) {
        DadosCobranca d;
        d.expiracao = 120;
        d.valor = *Decimal::parse(valor);
        d.chave = QStringLiteral("chave@loja.com.br");
        d.devedor = devedorDoCliente(QStringLiteral("529.982.247-25"), QStringLiteral("Maria"));
        return d;
    }
    // Starts the session with a fixed receiver. On refusal it logs the PSP's message so a failing
    // compare shows the reason.
    SessaoPix::Inicio inicia(SessaoPix& s, const QString& valor = QStringLiteral("12.5")) {
        QString msg;
        const auto r =
            s.inicia(dados(valor), Recebedor{QStringLiteral("Loja"), QStringLiteral("Cidade")}, &msg);
        if (r == SessaoPix::Inicio::Recusada) qWarning() << msg;
        return r;
    }
    int linhasPix() {
        return m_tdm->banco().scalar(QStringLiteral("SELECT COUNT(*) FROM pix")).value().toInt();
    }
    // Counts the charges the local registry still holds as pending, whether awaiting payment or
    // approved and awaiting the line.
    int emCurso() { return int(m_registro->pendentes().value().size()); }

private slots:
    // Client PEM, key and PFX are made once; only configuracao reads the PFX.
    void initTestCase() {
        QString why;
        QVERIFY2(test::geraCertificadosServidor(m_certs.path(), &m_servidor, &why), qPrintable(why));
        const QDir d(m_certs.path());
        m_cliPem = d.filePath(QStringLiteral("cliente.pem"));
        m_cliKey = d.filePath(QStringLiteral("cliente.key"));
        m_cliPfx = d.filePath(QStringLiteral("cliente.pfx"));
        QVERIFY(openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                         m_cliKey, QStringLiteral("-out"), m_cliPem, QStringLiteral("-days"),
                         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=pdv-teste")}));
        QVERIFY(openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), m_cliPem,
                         QStringLiteral("-inkey"), m_cliKey, QStringLiteral("-out"), m_cliPfx,
                         QStringLiteral("-passout"), QStringLiteral("pass:senha-pfx")}));
    }

    // The store name joins the data tag and the function name, so each data row of a test opens
    // its own database.
    void init() {
        QString why;
        m_pasta = std::make_unique<test::PastaDeTrabalho>();
        QVERIFY2(m_pasta->prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
        auto tdm = store::Tdm::open(m_pasta->path(), QString::fromLatin1(QTest::currentDataTag()) +
                                                         QString::fromLatin1(QTest::currentTestFunction()));
        QVERIFY2(tdm, qPrintable(tdm.error()));
        m_tdm = std::move(tdm).value();
        m_psp = std::make_unique<PspDouble>();
        // The double is started per test, so charges, queued failures, flags and token counts
        // begin fresh.
        QVERIFY2(m_psp->inicia(m_servidor, m_cliPem, openapi(), &why), qPrintable(why));
        m_cliente = std::make_unique<ClientePixApi>(perfil(), credenciais());
        m_registro = std::make_unique<RegistroCobrancaLocal>(m_tdm->dblocal());
        m_log.clear();
    }
    void cleanup() {
        // Whatever the terminal sent kept to the API's patterns.
        QVERIFY2(m_psp->problemas.isEmpty(), qPrintable(m_psp->problemas.join(QLatin1Char('\n'))));
        // The client and double go first, then the registry, then the store, and last the folder
        // the store lives in.
        m_cliente.reset();
        m_psp.reset();
        m_registro.reset();
        m_tdm.reset();
        m_pasta.reset();
        m_reqs.clear();
    }

    // Paid after two polls: approved, logged once, the charge settled in the local record.
    void pagaAposConsultas() {
        // verificaPadroes returns false when the OpenAPI file was not found. The test still runs,
        // only without pattern checks.
        if (!m_psp->verificaPadroes())
            qInfo("OpenAPI file absent: requests not checked against its patterns");
        m_psp->pagaNaConsulta = 2;
        auto s = sessao(QStringLiteral("venda-1/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        QVERIFY(s->resp().QRCode.startsWith(QStringLiteral("000201")));
        QCOMPARE(emCurso(), 1);
        const QString txid = s->resp().TxID;
        // The amount 12.5 reaches the PSP as "12.50" in valor.original.
        QCOMPARE(m_psp->cobrancas.value(txid)
                     .corpo.value(QStringLiteral("valor"))
                     .toObject()
                     .value(QStringLiteral("original"))
                     .toString(),
                 QStringLiteral("12.50"));
        // With pagaNaConsulta = 2, the first poll still sees the charge unpaid and keeps polling.
        // The second poll finds it paid and closes the window.
        Tela t = s->consulta(36);
        QCOMPARE(t.texto, QStringLiteral("AGUARDANDO PAGAMENTO"));
        QVERIFY(t.continua);
        t = s->consulta(36);
        QVERIFY(t.fecha);
        QVERIFY(s->aprovado());
        QCOMPARE(s->resp().E2E, m_psp->cobrancas.value(txid).e2e);
        QCOMPARE(linhasPix(), 1);
        const auto row =
            m_tdm->banco().firstRow(QStringLiteral("SELECT NSU, E2E, valor, operacao FROM pix")).value();
        QCOMPARE(row.text(QStringLiteral("NSU")), txid);
        QCOMPARE(row.decimal(QStringLiteral("valor")), *Decimal::parse(u"12.5"));
        // Operation 3 is the code of an approved charge row in `pix`.
        QCOMPARE(row.integer(QStringLiteral("operacao")), 3);
        // The approval is there for the line until the dispatcher takes it, and is not written twice.
        QVERIFY(m_registro->daLinha(QStringLiteral("venda-1/1")).value()->aprovada);
        auto s2 = sessao(QStringLiteral("venda-1/1"));
        // A second session for the same line returns Aprovada from the registry record, with the
        // same E2E, no new charge and no second `pix` row.
        QCOMPARE(inicia(*s2), SessaoPix::Inicio::Aprovada);
        QCOMPARE(s2->resp().E2E, s->resp().E2E);
        QCOMPARE(m_psp->cobrancas.size(), 1);
        QCOMPARE(linhasPix(), 1);
    }

    // The countdown ends: a charge paid in its last second is approved, an unpaid one is removed.
    void expira_data() {
        QTest::addColumn<bool>("pagaNoFim");
        QTest::newRow("paga no ultimo segundo") << true;
        QTest::newRow("nao paga") << false;
    }
    // One poll passes, then the window's time runs out. A charge paid in between is approved and
    // logged. An unpaid one is removed at the PSP and its record is dropped.
    void expira() {
        QFETCH(bool, pagaNoFim);
        auto s = sessao(QStringLiteral("venda-2/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        QVERIFY(s->consulta(36).continua);
        if (pagaNoFim) m_psp->paga(s->resp().TxID);
        const Tela t = s->expira();
        QVERIFY(t.fecha);
        QCOMPARE(s->aprovado(), pagaNoFim);
        QCOMPARE(t.aviso, pagaNoFim ? QStringLiteral("Pagamento Realizado")
                                    : QStringLiteral("COBRANÇA EXPIRADA!, Reinicie o pagamento!"));
        QCOMPARE(m_psp->cobrancas.value(s->resp().TxID).status,
                 pagaNoFim ? QStringLiteral("CONCLUIDA") : QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
        QCOMPARE(linhasPix(), pagaNoFim ? 1 : 0);
        QCOMPARE(emCurso(), pagaNoFim ? 1 : 0); // approved and waiting for the line, or settled
    }

    // The window closed without settling the charge (the PSP refused the removal); the next attempt of the
    // line makes no second charge: it shows the same one again, or approves it when it was paid meanwhile.
    void retentativa_data() {
        QTest::addColumn<bool>("pagaEntre");
        QTest::addColumn<QString>("novoValor");
        QTest::newRow("ainda ativa") << false << "12.5";
        QTest::newRow("paga depois de fechar") << true << "12.5";
        QTest::newRow("outro valor") << false << "13";
    }
    // recusaRemocao makes the removal at expiry fail, so the record stays in flight. The second
    // attempt then depends on the case: paid meanwhile gives Aprovada, the same amount shows the
    // same txid and QR, and 13 removes the old charge and creates a second one.
    void retentativa() {
        QFETCH(bool, pagaEntre);
        QFETCH(QString, novoValor);
        auto s = sessao(QStringLiteral("venda-3/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        const QString txid = s->resp().TxID;
        // Removal is refused only for the expiry; the flag is reset before the retry so the "outro
        // valor" case can remove the old charge.
        m_psp->recusaRemocao = true;
        QVERIFY(s->expira().fecha);
        QVERIFY(!s->aprovado());
        QCOMPARE(emCurso(), 1);
        m_psp->recusaRemocao = false;
        if (pagaEntre) m_psp->paga(txid);
        auto s2 = sessao(QStringLiteral("venda-3/1"), novoValor);
        const auto r = inicia(*s2, novoValor);
        if (pagaEntre) {
            QCOMPARE(r, SessaoPix::Inicio::Aprovada);
            QVERIFY(s2->aprovado());
            QCOMPARE(m_psp->cobrancas.size(), 1);
        } else if (novoValor == u"12.5") {
            QCOMPARE(r, SessaoPix::Inicio::Exibe);
            QCOMPARE(s2->resp().TxID, txid);
            QCOMPARE(s2->resp().QRCode, s->resp().QRCode);
            QCOMPARE(m_psp->cobrancas.size(), 1);
        } else {
            // Another amount: the old charge is removed first, then one new charge.
            QCOMPARE(r, SessaoPix::Inicio::Exibe);
            QVERIFY(s2->resp().TxID != txid);
            QCOMPARE(m_psp->cobrancas.value(txid).status, QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
            QCOMPARE(m_psp->cobrancas.size(), 2);
            QCOMPARE(emCurso(), 1);
        }
    }

    void esc_data() {
        QTest::addColumn<QString>("caso");
        QTest::newRow("ja paga") << "paga";
        QTest::newRow("recusa cancelar") << "nao";
        QTest::newRow("cancela") << "sim";
        QTest::newRow("patch recusado") << "falha";
    }
    // In "paga", Esc finds the charge paid and refuses to cancel. In "nao", the operator declines,
    // so polling goes on and no PATCH is sent. In "falha", the PATCH is refused and the window
    // stays open with the charge in flight. In "sim", the PATCH is sent and confirmaRemocao closes
    // the window and drops the record.
    void esc() {
        QFETCH(QString, caso);
        auto s = sessao(QStringLiteral("venda-4/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        QVERIFY(s->consulta(36).continua);
        const QString txid = s->resp().TxID;
        if (caso == u"paga") m_psp->paga(txid);
        if (caso == u"falha") m_psp->recusaRemocao = true;
        QString msg;
        const auto e = s->esc(&msg);
        if (caso == u"paga") {
            QCOMPARE(e, SessaoPix::Esc::JaPaga);
            QCOMPARE(msg, QStringLiteral("Cobrança já foi PAGA. Impossível cancelar"));
            QVERIFY(s->aprovado());
            QVERIFY(s->consulta(36).fecha); // the poll goes on and ends paid
            return;
        }
        QCOMPARE(e, SessaoPix::Esc::Pergunta);
        if (caso == u"nao") {
            QVERIFY(s->consulta(36).continua);
            QCOMPARE(m_psp->cobrancas.value(txid).status, QStringLiteral("ATIVA"));
            QVERIFY(!m_psp->pedidos.contains(QStringLiteral("PATCH /cob/") + txid));
            return;
        }
        // cancela sends the PATCH, and confirmaRemocao is a separate step after the PSP has
        // accepted it.
        Tela t = s->cancela();
        if (caso == u"falha") {
            QVERIFY(t.aviso.startsWith(QStringLiteral("Falha ao Cancelar")));
            QVERIFY(!t.fecha);
            QVERIFY(t.continua);
            QCOMPARE(emCurso(), 1);
            return;
        }
        QVERIFY(m_psp->pedidos.contains(QStringLiteral("PATCH /cob/") + txid));
        t = s->confirmaRemocao();
        QVERIFY(t.fecha);
        QCOMPARE(t.aviso, QStringLiteral("Cobrança cancelada com sucesso"));
        QCOMPARE(t.texto, QStringLiteral("PAGAMENTO CANCELADO"));
        QCOMPARE(emCurso(), 0);
    }

    // 36 polls of an unpaid charge end in the timeout text with the retry button.
    void tempoExcedido() {
        auto s = sessao(QStringLiteral("venda-5/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        Tela t;
        int polls = 0;
        // The 50-poll guard stops the loop if the session never stops continuing. The expected
        // count is exactly 36, the limit passed to consulta.
        do {
            t = s->consulta(36);
            ++polls;
        } while (t.continua && polls < 50);
        QCOMPARE(polls, 36);
        QCOMPARE(t.texto, textoTempoExcedido());
        QVERIFY(t.tentarNovamente);
    }

    // Failures of the PSP: the problem's title and detail or the HTTP status; the charge stays in flight.
    void falhas_data() {
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("problema") << int(PspDouble::Falha::Problema)
                                  << "Cobrança não encontrada.\nNão existe cobrança";
        QTest::newRow("html") << int(PspDouble::Falha::Html) << "HTTP 502 Bad Gateway";
        QTest::newRow("500") << int(PspDouble::Falha::Http500) << "HTTP 500";
        QTest::newRow("503") << int(PspDouble::Falha::Http503) << "HTTP 503";
        QTest::newRow("trava") << int(PspDouble::Falha::Trava) << "Tempo esgotado";
    }
    // Each queued failure hits the next request, here the first poll. The poll shows an error with
    // a retry button, stops continuing, and leaves the charge in flight and unapproved.
    void falhas() {
        QFETCH(int, falha);
        QFETCH(QString, trecho);
        auto s = sessao(QStringLiteral("venda-6/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        m_psp->falhas << PspDouble::Falha(falha);
        const Tela t = s->consulta(36);
        QVERIFY(s->resp().Emerro);
        QCOMPARE(t.texto, QStringLiteral("ERRO AO CONSULTAR"));
        QVERIFY(t.tentarNovamente);
        QVERIFY(!t.continua);
        QVERIFY2(t.aviso.startsWith(QStringLiteral("Erro ao consultar cobrança\n")) &&
                     t.aviso.contains(trecho),
                 qPrintable(t.aviso));
        QCOMPARE(emCurso(), 1);
        QVERIFY(!s->aprovado());
        // Esc after the error closes the window; the charge is removed once the PSP answers again.
        QString msg;
        QCOMPARE(s->esc(&msg), SessaoPix::Esc::Pergunta);
    }

    // The PSP refuses the charge: its title and detail come back, nothing is kept in flight.
    void criacaoRecusada() {
        // The PSP's title and detail come back joined by a newline, and no in-flight record is
        // written for a refused charge.
        m_psp->problemaTitulo = QStringLiteral("Cobrança inválida.");
        m_psp->problemaDetalhe = QStringLiteral("A chave informada não pertence ao recebedor.");
        m_psp->falhas << PspDouble::Falha::Problema;
        auto s = sessao(QStringLiteral("venda-12/1"));
        QString msg;
        QCOMPARE(s->inicia(dados(), Recebedor{}, &msg), SessaoPix::Inicio::Recusada);
        QCOMPARE(msg, QStringLiteral("Cobrança inválida.\nA chave informada não pertence ao recebedor."));
        QCOMPARE(emCurso(), 0);
        QVERIFY(!s->aprovado());
    }

    // Unknown status: communicating, never approved, still polled.
    void statusDesconhecido() {
        // At the first poll the double answers EM_ANALISE. The session shows it is communicating
        // and keeps polling without approving.
        m_psp->pagaNaConsulta = 1;
        m_psp->statusNaConsulta = QStringLiteral("EM_ANALISE");
        auto s = sessao(QStringLiteral("venda-7/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        const Tela t = s->consulta(36);
        QCOMPARE(t.texto, QStringLiteral("COMUNICANDO..."));
        QVERIFY(t.continua);
        QVERIFY(!s->aprovado());
    }

    // Neither copy-and-paste text nor location: said so, and the charge removed.
    void semQrCode() {
        // With neither copy-and-paste text nor location, the start is refused, the charge just
        // created is removed at the PSP, and nothing stays in flight.
        m_psp->semCopiaECola = true;
        m_psp->semLocation = true;
        auto s = sessao(QStringLiteral("venda-8/1"));
        QString msg;
        QCOMPARE(s->inicia(dados(), Recebedor{}, &msg), SessaoPix::Inicio::Recusada);
        QVERIFY(msg.contains(QStringLiteral("QR Code")));
        QCOMPARE(m_psp->cobrancas.first().status, QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
        QCOMPARE(emCurso(), 0);
        // Location only: the dynamic QR text is built from it.
        m_psp->semLocation = false;
        auto s2 = sessao(QStringLiteral("venda-8/2"));
        QCOMPARE(inicia(*s2), SessaoPix::Inicio::Exibe);
        QVERIFY(s2->resp().QRCode.contains(QStringLiteral("br.gov.bcb.pix")));
    }

    // Refunds: the line's value, the e2e as the refund's id, pending then returned; refused with the PSP's
    // title and detail.
    void devolucao_data() {
        QTest::addColumn<bool>("recusa");
        QTest::newRow("devolvida") << false;
        QTest::newRow("nao aceita") << true;
    }
    // The charge for 30 is paid at the first poll, and a 7.30 refund is then asked with only the
    // E2E in a new request. devolvidaNaConsulta = 2 keeps the refund pending at the first status
    // query and returns it at the second. With recusaDevolucao, the PSP's problem text comes back
    // and no refund is kept.
    void devolucao() {
        QFETCH(bool, recusa);
        m_psp->pagaNaConsulta = 1;
        m_psp->devolvidaNaConsulta = 2;
        auto s = sessao(QStringLiteral("venda-9/1"), QStringLiteral("30"));
        QCOMPARE(inicia(*s, QStringLiteral("30")), SessaoPix::Inicio::Exibe);
        QVERIFY(s->consulta(36).fecha);
        const QString e2e = s->resp().E2E;
        const QString txid = s->resp().TxID;

        m_psp->recusaDevolucao = recusa;
        TPIX_Req req;
        req.Retorno_PIX.E2E = e2e;
        SessaoPix d(
            *m_cliente, *m_registro, m_tdm->banco(), m_relogio, [](const QString&) {}, req);
        Tela t = d.solicitaDevolucao(*Decimal::parse(u"7.3"));
        if (recusa) {
            QCOMPARE(t.texto, QStringLiteral("DEVOLUÇÃO NÃO REALIZADA"));
            QVERIFY(t.aviso.contains(QStringLiteral("Devolução inválida.\nO valor da devolução excede")));
            QVERIFY(m_psp->cobrancas.value(txid).devolucoes.isEmpty());
            return;
        }
        QCOMPARE(t.texto, QStringLiteral("DEVOLUÇAO PENDENTE"));
        QVERIFY(t.continua);
        const auto devs = m_psp->cobrancas.value(txid).devolucoes;
        QCOMPARE(devs.size(), 1);
        QCOMPARE(devs.first().id, e2e);
        QCOMPARE(devs.first().valor, QStringLiteral("7.30"));
        t = d.consultaDevolucao();
        QCOMPARE(t.texto, QStringLiteral("DEVOLUÇAO PENDENTE"));
        QVERIFY(t.continua);
        t = d.consultaDevolucao();
        QCOMPARE(t.texto, QStringLiteral("PAGAMENTO DEVOLVIDO"));
        QVERIFY(t.fecha);
        QCOMPARE(req.Retorno_PIX.StatusDevolucao, SituacaoDevolucao::Devolvido);
        // Asked again (a retry, or the same sale again): the same refund, not a second one.
        t = d.solicitaDevolucao(*Decimal::parse(u"7.3"));
        QCOMPARE(m_psp->cobrancas.value(txid).devolucoes.size(), 1);
        QCOMPARE(t.texto, QStringLiteral("PAGAMENTO DEVOLVIDO"));
    }

    // At start-up the charges left in flight are settled: one paid meanwhile is approved (and logged in
    // `pix`), one still active past its expiry is removed, one still active within it is kept.
    void pendentesNoInicio() {
        // "paga" and "velha" are created at the clock's start, and "recente" 200 s later. The
        // clock then returns to the start plus 200 s, so the first two are 200 s old, past their
        // 120 s, and "recente" is 0 s old. The paid one is approved, "velha" is removed, and
        // "recente" stays. That leaves two records: the approval awaiting its line, and "recente".
        auto paga = sessao(QStringLiteral("venda-11/1"));
        QCOMPARE(inicia(*paga), SessaoPix::Inicio::Exibe);
        m_relogio.advance(200);
        auto recente = sessao(QStringLiteral("venda-11/2"));
        QCOMPARE(inicia(*recente), SessaoPix::Inicio::Exibe);
        m_relogio.advance(-200);
        auto velha = sessao(QStringLiteral("venda-11/3"));
        QCOMPARE(inicia(*velha), SessaoPix::Inicio::Exibe);
        m_relogio.advance(200); // "paga" and "velha" are past their 120 s
        m_psp->paga(paga->resp().TxID);
        const auto r = resolvePendentes(*m_cliente, *m_registro, m_tdm->banco(), m_relogio, 120,
                                        [this](const QString& l) { m_log << l; });
        QCOMPARE(r.aprovadas, 1);
        QCOMPARE(r.encerradas, 1);
        QCOMPARE(r.ativas, 1);
        QCOMPARE(linhasPix(), 1);
        QCOMPARE(m_psp->cobrancas.value(velha->resp().TxID).status,
                 QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
        QVERIFY(m_registro->daLinha(QStringLiteral("venda-11/1")).value()->aprovada);
        QVERIFY(!m_registro->daLinha(QStringLiteral("venda-11/3")).value());
        QCOMPARE(emCurso(), 2);
    }

    // The `pix` row on a store server: written once however often the approval comes.
    void pixNoServidor() {
        // Uses a second working folder prepared as "pg", separate from the test's sqlite store.
        // QUELVO_REQUIRE_DB takes the result of that preparation.
        test::PastaDeTrabalho pasta;
        QString why;
        const bool ok = pasta.prepara(QStringLiteral("pg"), &why);
        QUELVO_REQUIRE_DB(ok, why);
        auto tdm = store::Tdm::open(pasta.path(), QStringLiteral("pixpg"));
        QVERIFY2(tdm, qPrintable(tdm.error()));
        auto& banco = tdm.value()->banco();
        // The same txid and E2E are written twice, and the COUNT of 1 shows the second write added
        // no row.
        for (int i = 0; i < 2; ++i)
            QVERIFY(gravaPix(banco, m_relogio.now(), QStringLiteral("TX123456789012345678901234567"),
                             *Decimal::parse(u"10.05"), QStringLiteral("E1234567890123456789012345678901")));
        const auto row =
            banco.firstRow(QStringLiteral("SELECT COUNT(*) AS n, MAX(valor) AS v, MAX(dh) AS dh FROM pix"))
                .value();
        QCOMPARE(row.integer(QStringLiteral("n")), 1);
        QCOMPARE(row.decimal(QStringLiteral("v")), *Decimal::parse(u"10.05"));
    }

    // A token refused before it expires is renewed once and the request goes through.
    void renovaToken() {
        // One token is issued for the charge. After revocation the poll's request is refused, the
        // client asks for a token again, and the poll goes through, so both the double and the
        // client count 2 tokens.
        auto s = sessao(QStringLiteral("venda-10/1"));
        QCOMPARE(inicia(*s), SessaoPix::Inicio::Exibe);
        QCOMPARE(m_psp->tokensEmitidos, 1);
        m_psp->revogaTokens();
        QVERIFY(s->consulta(36).continua);
        QCOMPARE(m_psp->tokensEmitidos, 2);
        QCOMPARE(m_cliente->tokensPedidos(), 2);
    }

    // Without the client certificate the PSP does not answer at all.
    void exigeCertificado() {
        // The TLS handshake without a client certificate fails before any token request, and the
        // double records the attempt.
        ClientePixApi semCert(perfil(), credenciais(false));
        const auto r = semCert.consultaCobranca(QStringLiteral("abcdefghijklmnopqrstuvwxyz12345"));
        QVERIFY(!r);
        QVERIFY(m_psp->clientesSemCertificado > 0);
        QCOMPARE(m_psp->tokensEmitidos, 0);
    }

    // The settings of a provider row: PFX and password, key, client id and secret, charge expiry.
    void configuracao() {
        // The path row columns for provider 1 carry the key, client id and secret, PFX file and
        // password, with a 90 s charge timeout. configuracaoPsp reads these and loads the PFX with
        // that password.
        auto& db = m_tdm->dblocal();
        QVERIFY(db.execute(
            QStringLiteral(
                "UPDATE path SET pix_psp_atual = 1, pix_timeout_cobranca = 90, Pix_PSPBB_Chave = ?, "
                "pix_PSPBB_ClienteID = ?, pix_PSPBB_ClientSecret = ?, pix_PSPBB_arq_PFX = ?, "
                "pix_PSPBB_Senha = ?, pix_PSPBB_DevKey = ?"),
            {QStringLiteral("chave@loja.com.br"), m_psp->clientId, m_psp->clientSecret, m_cliPfx,
             QStringLiteral("senha-pfx"), QStringLiteral("dev")}));
        const auto path = db.firstRow(QStringLiteral("SELECT * FROM path")).value();
        PerfilPsp p = perfil();
        auto cfg = configuracaoPsp(path, p);
        QVERIFY2(cfg, qPrintable(cfg.error()));
        QCOMPARE(cfg.value().nome, QStringLiteral("Banco do Brasil"));
        QCOMPARE(cfg.value().expiracao, 90);
        // The path row carries no certificate authority, so the test CA is set before the client
        // is built.
        cfg.value().credenciais.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
        auto cliente = criaClientePsp(cfg.value(), p);
        DadosCobranca d = dados();
        d.chave = cfg.value().chave;
        QVERIFY(cliente->criaCobranca(corpoCobranca(d)));
        // A wrong PFX password is refused at entry, and the message does not carry the password.
        QVERIFY(db.execute(QStringLiteral("UPDATE path SET pix_PSPBB_Senha = ?"),
                           {QStringLiteral("errada-123")}));
        // With a wrong password the PFX fails to load, so configuracaoPsp fails, and its message
        // must not contain the password.
        const auto ruim = configuracaoPsp(db.firstRow(QStringLiteral("SELECT * FROM path")).value(), p);
        QVERIFY(!ruim);
        QVERIFY(!ruim.error().contains(QStringLiteral("errada-123")));
    }
};

// Generates a main with a core application only, since these tests open no windows.
QTEST_GUILESS_MAIN(TstPixPsp)
#include "tst_pix_psp.moc"
