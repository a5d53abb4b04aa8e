// Card payments through the integrated TEF on a demo shop, with the simulator: the dispatch (a line is
// charged once, whatever happens), charges cut short and settled at start-up, the screen's events, the
// receipts and their files, the acquirers and brands, and the NFC-e number reserved for the sale.
#include "closing/closing_session.h"
#include "closing/payment_methods.h"
#include "closing/scripted_closing_dialogs.h"
#include "payments/cobranca_em_curso.h"
#include "payments/nfce_reservada.h"
#include "payments/pagamentos_eletronicos.h"
#include "payments/tef_dados.h"
#include "payments/tef_paygo.h"
#include "payments/tef_simulado.h"
#include "printing/report_tags.h"
#include "tela_roteirizada.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::payments;
using namespace quelvo::test;

namespace {

// The parse result is dereferenced without a check, so this helper is only for literals that
// parse.
Decimal dec(const char* texto) { return *Decimal::parse(QString::fromLatin1(texto)); }

// Hands every event to the test's screen, which outlives the operation.
class Repassa : public EventosTef {
public:
    // The service asks for a new screen for each operation and owns it. Forwarding to the test's
    // screen keeps the script and the records across operations.
    explicit Repassa(EventosTef& t) : m_t(t) {}
    bool esperando(const QString& o) override { return m_t.esperando(o); }
    void mensagem(const QString& a, const QString& b, int t) override { m_t.mensagem(a, b, t); }
    int menu(const QString& t, const QStringList& o) override { return m_t.menu(t, o); }
    std::optional<QString> campo(const CampoTef& c) override { return m_t.campo(c); }
    void qrcode(const QString& d) override { m_t.qrcode(d); }
    void log(const QString& l) override { m_t.log(l); }
    bool repete(const QString& m) override { return m_t.repete(m); }
    bool confirmapendente(const QString& t) override { return m_t.confirmapendente(t); }

private:
    // This is a reference only, so the screen it points at must outlive every Repassa.
    EventosTef& m_t;
};

// The card TEF of one run of the terminal: a simulator on the shop's folder and the dispatch around it.
struct Tef {
    // The scripted answers and the record of what was shown, shared by every operation this Tef
    // runs.
    TelaRoteirizada tela;
    // Set each time the service builds a simulator, and null until then. The service keeps
    // ownership through the client it returns.
    TefSimulado* sim = nullptr;
    std::unique_ptr<ServicoTef> servico;
    PagamentosEletronicos pagamentos;

    // The factories capture this, so a Tef must stay where it was built. The simulator works in
    // the shop's TEF folder, so a later Tef on the same shop finds what an earlier one left there.
    // The restart tests depend on that.
    explicit Tef(LojaFechamento& l, std::function<void(TefSimulado&)> roteiro = {}) {
        const QString pasta = QDir(l.pasta()).filePath(QStringLiteral("TEF"));
        servico = std::make_unique<ServicoTef>(
            [this, pasta, roteiro](TerminalContext&) -> Result<std::unique_ptr<ClienteTef>> {
                auto s = std::make_unique<TefSimulado>(pasta);
                sim = s.get();
                // Each new simulator gets the test's script before its first use.
                if (roteiro) roteiro(*s);
                return std::unique_ptr<ClienteTef>(std::move(s));
            },
            [this](TerminalContext&, ModoTef, const TTEF_PAYGO_Req&, const QString&) {
                return std::unique_ptr<EventosTef>(new Repassa(tela));
            });
        // The card service is installed for event 2 only. The cash and PIX rows show how the
        // dispatch acts on events that have no service.
        pagamentos.instala(2, servico.get());
        l.ctx->instalaPagamentos(&pagamentos);
        l.ajusta(QStringLiteral("paygotef"), true);
        (void)pagamentos.inicia(*l.ctx);
    }
};

// A settlement line of `forma`, written and read back with its rowid.
LinhaPagamento linha(LojaFechamento& l, const QString& forma, int evento, const char* valor, const QString& nsu = {}) {
    // The line is written as paid and due today, with the given amount, method, event and NSU.
    LinhaPagamento p;
    p.venc = agoraFechamento().date();
    p.valor = dec(valor);
    p.pgto = true;
    p.forma = forma;
    p.evento = evento;
    p.NSU = nsu;
    // On failure the default line comes back, and it has no usable rowid.
    if (!lancapagamento(l.ctx->dblocal(), p)) return {};
    // The new line is taken as the last one read back, which is how it gets its rowid.
    auto todas = linhaspagamento(l.ctx->dblocal());
    return todas && !todas->isEmpty() ? todas->last() : LinhaPagamento{};
}

LinhaEletronica eletronica(const LinhaPagamento& p) {
    // Only the fields the dispatch reads are copied. The acquirer and the other reply fields start
    // empty.
    LinhaEletronica e;
    e.linha = p.rowid;
    e.evento = p.evento;
    e.forma = p.forma;
    e.valor = p.valor;
    e.NSU = p.NSU;
    return e;
}

// A default line comes back when the rowid is gone, for example after the sale's lines were
// deleted.
LinhaPagamento relida(LojaFechamento& l, qint64 rowid) {
    auto todas = linhaspagamento(l.ctx->dblocal());
    for (const LinhaPagamento& p : todas.value())
        if (p.rowid == rowid) return p;
    return {};
}

// The receipt printer as a file that collects every job.
QString impressoraEmArquivo(LojaFechamento& l) {
    // Opening for writing empties the file, so each call restarts the printer output. A second
    // call on the same shop also skips the model insert, because the row then exists.
    const QString arquivo = QDir(l.pasta()).filePath(QStringLiteral("impressora.bin"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.close();
    l.ajusta(QStringLiteral("ZV_Nome_Impressora_80mm"), arquivo);
    // One ESC/POS model: start, feed of 4 lines, cut and a drawer kick (which receipts must not send).
    if (l.contaLocal(QStringLiteral("SELECT COUNT(*) FROM iescpos")) == 0) {
        l.ctx->dblocal().execute(QStringLiteral(
            "INSERT INTO iescpos (codigo,descricao,inicializar,guilhotina,gaveta,avanco,largura,pagina_codigo) "
            "VALUES (1,'ESC/POS 80mm','#27#64#27#116#2','#29#86#66#0','#27#112#0#25#250',4,40,'CP850')"));
        // The receipts use model 1, the one inserted above.
        l.ajusta(QStringLiteral("ZV_Impressora_modelo"), 1);
    }
    return arquivo;
}

// Empty when the file cannot be opened, so a printer that never wrote reads as no output.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cut is counted in the printer output to give the number of copies, and the drawer bytes must
// never appear in a receipt.
const QByteArray Corte = QByteArray::fromHex("1d564200");
const QByteArray Gaveta = QByteArray::fromHex("1b700019fa");

} // namespace

class TestTef : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dispatch_data();
    void dispatch();
    void interruptedCharge_data();
    void interruptedCharge();
    void strayPendingAskedAtStart_data();
    void strayPendingAskedAtStart();
    void screenEvents_data();
    void screenEvents();
    void qrCode_data();
    void qrCode();
    void receiptBytes();
    void customerCopy_data();
    void customerCopy();
    void receiptFiles_data();
    void receiptFiles();
    void acquirerAndBrand_data();
    void acquirerAndBrand();
    void longIdentifierUndone();
    void reservedNumberAcrossRestart();
    void saleRecordedWithReservedNumber();
    void cancellationFindsThePayment();
    void cardAboveBalanceRefused();
    void reportTags();

private:
    std::unique_ptr<LojaFechamento> loja();
    QTemporaryDir m_modelo;
};

// The demo shop is created once. Each test opens it through loja(), with the printer wired to a
// file.
void TestTef::initTestCase() {
    QVERIFY(m_modelo.isValid());
    const QString erro = LojaFechamento::cria(m_modelo.path());
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
}

// Returns null when the shop does not open, so the caller's QVERIFY stops the test after the error
// is logged.
std::unique_ptr<LojaFechamento> TestTef::loja() {
    auto l = std::make_unique<LojaFechamento>(m_modelo.path());
    if (!l->ok()) qWarning("%s", qPrintable(l->erro));
    if (l->ok()) impressoraEmArquivo(*l);
    return l->ok() ? std::move(l) : nullptr;
}

void TestTef::dispatch_data() {
    QTest::addColumn<QString>("forma");
    QTest::addColumn<int>("evento");
    QTest::addColumn<bool>("jaAprovada");
    QTest::addColumn<QString>("roteiro");
    QTest::addColumn<int>("chamadas");
    QTest::addColumn<bool>("resultado");
    // Each row gives the payment method, the event, whether the line already holds an NSU, the
    // simulator's script step, the number of charges expected and the expected outcome.
    QTest::newRow("card approved") << QStringLiteral("TEF CREDITO") << 2 << false << QStringLiteral("aprova") << 1 << true;
    QTest::newRow("card rejected") << QStringLiteral("TEF CREDITO") << 2 << false
                                   << QStringLiteral("recusa SALDO INSUFICIENTE") << 1 << false;
    // The line already has NSU 777, so no call is made and the dispatch still succeeds.
    QTest::newRow("card already approved") << QStringLiteral("TEF CREDITO") << 2 << true << QStringLiteral("aprova") << 0
                                           << true;
    QTest::newRow("cash") << QStringLiteral("DINHEIRO") << 0 << false << QStringLiteral("aprova") << 0 << true;
    // Event 9 has no service installed, so it fails without a charge, and the error names PIX.
    QTest::newRow("PIX without a service") << QStringLiteral("PIX") << 9 << false << QStringLiteral("aprova") << 0 << false;
}

// A line is charged at most once: a second run after an approval calls nobody.
void TestTef::dispatch() {
    QFETCH(QString, forma);
    QFETCH(int, evento);
    QFETCH(bool, jaAprovada);
    QFETCH(QString, roteiro);
    QFETCH(int, chamadas);
    QFETCH(bool, resultado);
    auto l = loja();
    QVERIFY(l);
    // The row's script text is parsed into one step. value() assumes it parses.
    Tef t(*l, [roteiro](TefSimulado& s) { s.programa(TefSimulado::lepasso(roteiro).value()); });
    const LinhaPagamento p = linha(*l, forma, evento, "25.90", jaAprovada ? QStringLiteral("777") : QString());
    LinhaEletronica e = eletronica(p);
    const Status s = t.pagamentos.finaliza(*l->ctx, e);
    QCOMPARE(s.ok(), resultado);
    QCOMPARE(t.sim->pagamentos(), chamadas);
    // Whatever the outcome, no charge is left in progress and the simulator holds nothing pending.
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM cobranca_em_curso")), 0);
    QVERIFY(t.sim->pendentes().isEmpty());

    const LinhaPagamento depois = relida(*l, p.rowid);
    // On approval the NSU is written both into e and into the stored line, together with the
    // acquirer data the simulator returns. Brand code 1 is what bandeiracartao gives for " Master
    // Card " in acquirerAndBrand.
    if (chamadas == 1 && resultado) {
        QCOMPARE(depois.NSU, e.NSU);
        QVERIFY(!depois.NSU.isEmpty());
        QCOMPARE(depois.rede, QStringLiteral("SIMULAÇÃO"));
        QCOMPARE(depois.cnpj_integradora, QStringLiteral("11222333000181"));
        QCOMPARE(depois.bandeira_cartao.value_or(-1), 1);
        QCOMPARE(depois.Nome_do_Produto, QStringLiteral("MASTERCARD"));
        QCOMPARE(depois.tipo_integracao.value_or(-1), 1);
        // Exactly one tef row exists for that NSU, with operation 2, amount 25.90 and the
        // simulator's acquirer.
        QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef WHERE nsu=? AND operacao=2 AND valor=25.90 AND "
                                         "Rede_Adquirente='SIMULAÇÃO'"),
                          {depois.NSU}),
                 1);
    } else if (!jaAprovada) {
        // Without an approval the line keeps no NSU, and no tef row is written.
        QVERIFY(depois.NSU.isEmpty());
        QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef")), 0);
    }
    if (!resultado && evento == 2) QCOMPARE(s.error(), QStringLiteral("SALDO INSUFICIENTE"));
    if (!resultado && evento == 9) QVERIFY(s.error().contains(QStringLiteral("PIX")));

    // The second run, as after the sale failed for another reason.
    LinhaEletronica de_novo = eletronica(depois);
    (void)t.pagamentos.finaliza(*l->ctx, de_novo);
    // Worked counts: an approved card stays at 1. The already approved card, cash and PIX stay at
    // 0. Only the rejected card is charged again, so its 1 becomes 2.
    QCOMPARE(t.sim->pagamentos(), chamadas + (chamadas == 1 && !resultado ? 1 : 0));
}

void TestTef::interruptedCharge_data() {
    QTest::addColumn<bool>("aprovadaNaTef");
    QTest::addColumn<bool>("linhaExiste");
    // aprovadaNaTef says whether the simulator approved before the stop, and linhaExiste whether
    // the line is still there at the next start.
    QTest::newRow("approval held by the TEF goes to its line") << true << true;
    QTest::newRow("never approved: nothing charged") << false << true;
    QTest::newRow("line given up: approval undone") << true << false;
}

// A crash between the approval and the line: the next start settles the charge with the TEF, never
// charges again, and the approval lands on its line.
void TestTef::interruptedCharge() {
    QFETCH(bool, aprovadaNaTef);
    QFETCH(bool, linhaExiste);
    auto l = loja();
    QVERIFY(l);
    LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "40.00");
    {
        // The run that stopped: the charge written down, sent, perhaps approved, and nothing after.
        Tef antes(*l);
        // The in-progress record is written the way the dispatch writes it before it sends a
        // charge.
        CobrancaEmCurso c;
        c.linha = p.rowid;
        c.evento = 2;
        c.valor = p.valor;
        QVERIFY(registracobranca(l->ctx->dblocal(), c, agoraFechamento()).ok());
        if (aprovadaNaTef) {
            TTEF_PAYGO_Req req;
            req.Requisicao_valor = QStringLiteral("40.00");
            req.Requisicao_Tipocartao = 1;
            // The charge goes to the simulator directly, so neither the line nor the tef table
            // changes. Leaving the block drops this Tef without settling anything, as a crash
            // would.
            QCOMPARE(antes.sim->pagamento(req, antes.tela).statusTransaction, QStringLiteral("APPROVED"));
        }
    }
    // Deleting from venda1 removes the settlement line, as when the sale was given up.
    if (!linhaExiste) QVERIFY(l->ctx->dblocal().execute(QStringLiteral("DELETE FROM venda1")).ok());

    Tef depois(*l);
    QVERIFY2(depois.pagamentos.resolvePendentes(*l->ctx).ok(), "resolvePendentes");
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM cobranca_em_curso")), 0);
    QVERIFY(depois.sim->pendentes().isEmpty());
    // Settling at start-up never sends a new charge. It only confirms or undoes what the TEF
    // already holds.
    QCOMPARE(depois.sim->pagamentos(), 0);
    // When the line is gone, the approval is undone and nothing is recorded.
    if (!linhaExiste) {
        QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef")), 0);
        return;
    }
    p = relida(*l, p.rowid);
    // The line gets an NSU, and one tef row, only when the TEF held an approval.
    QCOMPARE(p.NSU.isEmpty(), !aprovadaNaTef);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef")), aprovadaNaTef ? 1 : 0);

    // The sale goes on: the line is charged once in all.
    LinhaEletronica e = eletronica(p);
    QVERIFY(depois.pagamentos.finaliza(*l->ctx, e).ok());
    // A line that got its approval at start-up is not charged again. A line never approved gets
    // its single charge now.
    QCOMPARE(depois.sim->pagamentos(), aprovadaNaTef ? 0 : 1);
}

void TestTef::strayPendingAskedAtStart_data() {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmed") << true;
    QTest::newRow("undone") << false;
}

// A pending transaction no charge of the terminal claims is the operator's call.
void TestTef::strayPendingAskedAtStart() {
    QFETCH(bool, confirma);
    auto l = loja();
    QVERIFY(l);
    QString nsu;
    {
        // This payment goes to the simulator with no in-progress record, so no charge of the
        // terminal claims it.
        Tef antes(*l);
        TTEF_PAYGO_Req req;
        req.Requisicao_valor = QStringLiteral("12.00");
        req.Requisicao_Tipocartao = 2;
        nsu = antes.sim->pagamento(req, antes.tela).idPaygo;
    }
    Tef depois(*l);
    // The operator's single answer to the pending question decides between confirming and undoing.
    l->dialogs.respostas = {confirma};
    QVERIFY(depois.pagamentos.resolvePendentes(*l->ctx).ok());
    // The question shown starts with "Transação Pendente" and a CRLF.
    QVERIFY(l->dialogs.mensagens.last().startsWith(QStringLiteral("Transação Pendente\r\n")));
    QVERIFY(depois.sim->pendentes().isEmpty());
    // Only a confirmed payment exists to be cancelled later.
    LinhaEletronica e;
    e.evento = 2;
    e.NSU = nsu;
    e.rede = QStringLiteral("SIMULAÇÃO");
    e.valor = dec("12.00");
    // Cancelling succeeds only when the operator confirmed. An undone payment has nothing left to
    // cancel.
    QCOMPARE(depois.pagamentos.cancela(*l->ctx, e).ok(), confirma);
}

void TestTef::screenEvents_data() {
    // tipoCartao sets the card type of the TEF CREDITO method. menus, campos, repeticoes and
    // escNaEspera script the screen, and camposNaTela is the number of field prompts that reach
    // it.
    QTest::addColumn<int>("tipoCartao");
    QTest::addColumn<QStringList>("roteiro");
    QTest::addColumn<QList<int>>("menus");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QList<bool>>("repeticoes");
    QTest::addColumn<bool>("escNaEspera");
    QTest::addColumn<int>("chamadas");
    QTest::addColumn<bool>("aprovada");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("camposNaTela");

    // Card type 0 leaves the choice to a menu, where option 0 gives a CREDITO payment. Giving up
    // the menu (-1) still counts as one call and ends unapproved.
    QTest::newRow("credit chosen in the menu") << 0 << QStringList{QStringLiteral("aprova")} << QList<int>{0}
                                               << QStringList{} << QList<bool>{} << false << 1 << true
                                               << QStringLiteral("CREDITO") << 0;
    QTest::newRow("menu given up") << 0 << QStringList{QStringLiteral("aprova")} << QList<int>{-1} << QStringList{}
                                   << QList<bool>{} << false << 1 << false << QString() << 0;
    // Card type 2 goes through as DEBITO. The manager password step is answered without prompting
    // the screen, so no field is asked.
    QTest::newRow("manager password answered without the screen")
        << 2 << QStringList{QStringLiteral("aprova senha_gerente")} << QList<int>{} << QStringList{} << QList<bool>{}
        << false << 1 << true << QStringLiteral("DEBITO") << 0;
    // The typed digits reach the simulator through one field prompt.
    QTest::newRow("card digits typed") << 1 << QStringList{QStringLiteral("aprova campo_cartao")} << QList<int>{}
                                       << QStringList{QStringLiteral("4321")} << QList<bool>{} << false << 1 << true
                                       << QStringLiteral("CREDITO") << 1;
    // The Enter after the rejection starts a second charge, and the second script step approves
    // it.
    QTest::newRow("rejected, tried again, approved")
        << 1 << QStringList{QStringLiteral("recusa NEGADA"), QStringLiteral("aprova")} << QList<int>{} << QStringList{}
        << QList<bool>{true} << false << 2 << true << QStringLiteral("CREDITO") << 0;
    QTest::newRow("rejected and given up") << 1 << QStringList{QStringLiteral("recusa NEGADA")} << QList<int>{}
                                           << QStringList{} << QList<bool>{false} << false << 1 << false << QString()
                                           << 0;
    // Esc while waiting still ends approved when the simulator ignores the cancel. The next row,
    // without that step, is cancelled.
    QTest::newRow("Esc while waiting, the approval still comes")
        << 1 << QStringList{QStringLiteral("aprova ignora_cancelamento")} << QList<int>{} << QStringList{}
        << QList<bool>{} << true << 1 << true << QStringLiteral("CREDITO") << 0;
    QTest::newRow("Esc while waiting, cancelled") << 1 << QStringList{QStringLiteral("aprova")} << QList<int>{}
                                                  << QStringList{} << QList<bool>{} << true << 1 << false << QString()
                                                  << 0;
}

void TestTef::screenEvents() {
    QFETCH(int, tipoCartao);
    QFETCH(QStringList, roteiro);
    QFETCH(QList<int>, menus);
    QFETCH(QStringList, campos);
    QFETCH(QList<bool>, repeticoes);
    QFETCH(bool, escNaEspera);
    QFETCH(int, chamadas);
    QFETCH(bool, aprovada);
    QFETCH(QString, tipo);
    QFETCH(int, camposNaTela);
    auto l = loja();
    QVERIFY(l);
    // The card type lives on the payment method in the main database, so it is set before the
    // service reads it.
    QVERIFY(l->ctx->banco().execute(QStringLiteral("UPDATE formas SET TEF_PAYGO_Tipocartao=? WHERE descricao='TEF CREDITO'"),
                                    {tipoCartao}).ok());
    Tef t(*l, [roteiro](TefSimulado& s) {
        for (const QString& r : roteiro) s.programa(TefSimulado::lepasso(r).value());
    });
    // The screen's queues are filled before the charge. An empty queue answers Esc, -1 or no
    // retry.
    t.tela.menus.assign(menus.begin(), menus.end());
    for (const QString& c : campos) t.tela.campos.push_back(c);
    t.tela.repeticoes.assign(repeticoes.begin(), repeticoes.end());
    t.tela.cancelaNaEspera = escNaEspera;
    l->ctx->operador().nomequemfez = QStringLiteral("JULIANA");

    const LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    LinhaEletronica e = eletronica(p);
    QCOMPARE(t.pagamentos.finaliza(*l->ctx, e).ok(), aprovada);
    QCOMPARE(t.sim->pagamentos(), chamadas);
    // Only the prompts that reached the screen are counted.
    QCOMPARE(t.tela.pedidos.size(), camposNaTela);
    QCOMPARE(relida(*l, p.rowid).NSU.isEmpty(), !aprovada);
    if (aprovada)
        QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef WHERE Pagamento_Tipo=?"), {tipo}), 1);
    // What was typed stays out of the log, though the TEF wrote it in its own.
    for (const QString& c : campos) QVERIFY(!l->log().contains(c));
    // Where digits were typed, the log shows a mask in their place.
    if (!campos.isEmpty()) QVERIFY(l->log().contains(QStringLiteral("****")));
}

void TestTef::qrCode_data() {
    QTest::addColumn<int>("paygoqrcode");
    // A setting of 3 shows the QR code on the screen, and 4 prints it.
    QTest::newRow("shown in the window") << 3;
    QTest::newRow("printed") << 4;
}

void TestTef::qrCode() {
    QFETCH(int, paygoqrcode);
    auto l = loja();
    QVERIFY(l);
    // Calling it again empties the printer file, so only this charge's output is read.
    const QString impressora = impressoraEmArquivo(*l);
    l->ajusta(QStringLiteral("paygoqrcode"), paygoqrcode);
    Tef t(*l, [](TefSimulado& s) { s.programa(TefSimulado::lepasso(QStringLiteral("aprova qrcode=PIX123")).value()); });
    const LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    LinhaEletronica e = eletronica(p);
    QVERIFY(t.pagamentos.finaliza(*l->ctx, e).ok());
    // The printed form is the native QR code at size 8.
    const QByteArray qr = printing::qrcodenativo("PIX123", 8);
    QCOMPARE(le(impressora).contains(qr), paygoqrcode == 4);
    QCOMPARE(t.tela.qrcodes, paygoqrcode == 4 ? QStringList{} : QStringList{QStringLiteral("PIX123")});
}

// A receipt is framed, fed and cut, and never opens the drawer; control bytes of the reply are dropped.
void TestTef::receiptBytes() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Impressora_modelo"), 1));
    // The text holds an escape byte and bare newlines.
    auto bytes = comprovantetef(*l->ctx, QStringLiteral("VIA DO CLIENTE\nNSU 1\x1b" "B2"));
    QVERIFY(bytes.ok());
    // Expected: the model's start bytes, a rule of 40 '=' (the model's width), the text with CRLF
    // endings and without the escape byte, a second rule, four blank lines for the model's feed of
    // 4, and the cut.
    const QByteArray esperado = QByteArray::fromHex("1b401b7402") + "\r\n" + QByteArray(40, '=') + "\r\n" +
                                "VIA DO CLIENTE\r\nNSU 1B2\r\n" + QByteArray(40, '=') + "\r\n" + "\r\n\r\n\r\n\r\n" +
                                Corte;
    QCOMPARE(bytes.value(), esperado);
    QVERIFY(!bytes.value().contains(Gaveta));
}

void TestTef::customerCopy_data() {
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<bool>("resposta");
    QTest::addColumn<int>("vias");
    // With no question both copies print. When asked and declined, only the shop copy prints.
    QTest::newRow("always") << false << false << 2;
    QTest::newRow("asked, yes") << true << true << 2;
    QTest::newRow("asked, no") << true << false << 1;
}

// Each approved payment prints its copies once.
void TestTef::customerCopy() {
    QFETCH(bool, pergunta);
    QFETCH(bool, resposta);
    QFETCH(int, vias);
    auto l = loja();
    QVERIFY(l);
    const QString impressora = impressoraEmArquivo(*l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Impressora_modelo"), 1));
    l->ajusta(QStringLiteral("perguntar_segunda_via_payer"), pergunta);
    l->dialogs.respostas = {resposta};
    Tef t(*l);
    const LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    LinhaEletronica e = eletronica(p);
    QVERIFY(t.pagamentos.finaliza(*l->ctx, e).ok());
    const QByteArray impresso = le(impressora);
    // Each copy ends with one cut, so counting cuts counts copies.
    QCOMPARE(int(impresso.count(Corte)), vias);
    QVERIFY(impresso.contains("VIA DO ESTABELECIMENTO"));
    QCOMPARE(impresso.contains("VIA DO CLIENTE"), vias == 2);
    QVERIFY(impresso.contains("SIMULA"));
}

void TestTef::receiptFiles_data() {
    QTest::addColumn<QString>("nsu");
    QTest::addColumn<bool>("gravado");
    QTest::newRow("plain id") << QStringLiteral("000123") << true;
    // An empty NSU, one that leaves the folder, or one with a separator writes no file.
    QTest::newRow("empty id") << QString() << false;
    QTest::newRow("id leaving the folder") << QStringLiteral("../fora") << false;
    QTest::newRow("id with a separator") << QStringLiteral("a/b") << false;
}

void TestTef::receiptFiles() {
    QFETCH(QString, nsu);
    QFETCH(bool, gravado);
    auto l = loja();
    QVERIFY(l);
    TTEF_PAYGO_Resp r;
    r.idPaygo = nsu;
    r.reducedShopPaymentReceipt = QStringLiteral("LOJA");
    r.reducedCustomerPaymentReceipt = QStringLiteral("CLIENTE");
    // Refusing to write a file still returns success.
    QVERIFY(gravacomprovantes(*l->ctx, r).ok());
    const QDir pasta(QDir(l->ctx->pastadados()).filePath(QStringLiteral("comprovantes_tef")));
    const QStringList arquivos = pasta.entryList(QDir::Files);
    // Each payment writes two files, the shop copy and the customer copy, or none at all.
    QCOMPARE(arquivos.size(), gravado ? 2 : 0);
    if (gravado) {
        QVERIFY(arquivos.contains(nsu + QStringLiteral("_via_do_estabelecimento.txt")));
        QCOMPARE(le(pasta.filePath(nsu + QStringLiteral("_via_do_cliente.txt"))), QByteArray("CLIENTE"));
    }
    // The ../fora name must not have produced a file one level up, in the data folder.
    QVERIFY(!QFileInfo::exists(QDir(l->ctx->pastadados()).filePath(QStringLiteral("fora_via_do_cliente.txt"))));
}

void TestTef::acquirerAndBrand_data() {
    QTest::addColumn<QString>("rede");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("bandeira");
    QTest::addColumn<int>("codigo");
    QTest::newRow("by description") << QStringLiteral("SIMULAÇÃO") << QStringLiteral("11222333000181")
                                    << QStringLiteral("VISA") << 0;
    // The brand is matched despite the padding and the case, and gives the same code 1 as the
    // dispatch's approved card.
    QTest::newRow("by second name") << QStringLiteral("EXEMPLO") << QStringLiteral("11444777000161")
                                    << QStringLiteral(" Master Card ") << 1;
    // An acquirer that is not found gives an empty CNPJ and still succeeds. An unknown or empty
    // brand gets code 9.
    QTest::newRow("not found") << QStringLiteral("NENHUMA") << QString() << QStringLiteral("elo") << 5;
    QTest::newRow("empty") << QString() << QString() << QString() << 9;
    QTest::newRow("with a quote") << QStringLiteral("REDE D'OESTE") << QStringLiteral("99888777000166")
                                  << QStringLiteral("BANDEIRA NOVA") << 9;
}

void TestTef::acquirerAndBrand() {
    QFETCH(QString, rede);
    QFETCH(QString, cnpj);
    QFETCH(QString, bandeira);
    QFETCH(int, codigo);
    auto l = loja();
    QVERIFY(l);
    // The quoted acquirer is added so that the last row can find its CNPJ by a description that
    // contains a quote.
    QVERIFY(l->ctx->banco().execute(QStringLiteral("INSERT INTO adquirentes (descricao,rede_2,cnpj) VALUES (?,?,?)"),
                                    {QStringLiteral("REDE D'OESTE"), QString(), QStringLiteral("99888777000166")}).ok());
    auto achado = cnpjadquirente(l->ctx->banco(), rede);
    QVERIFY(achado.ok());
    QCOMPARE(achado.value(), cnpj);
    QCOMPARE(bandeiracartao(bandeira), codigo);
}

// An authorization code longer than the sale keeps is not cut: the payment is undone and the line stays open.
void TestTef::longIdentifierUndone() {
    auto l = loja();
    QVERIFY(l);
    Tef t(*l, [](TefSimulado& s) {
        // The authorization code has 21 digits.
        s.programa(TefSimulado::lepasso(QStringLiteral("aprova autorizacao=123456789012345678901")).value());
    });
    const LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    LinhaEletronica e = eletronica(p);
    const Status s = t.pagamentos.finaliza(*l->ctx, e);
    QVERIFY(!s.ok());
    // The payment is undone rather than stored cut short: the error says so, nothing stays
    // pending, the line has no NSU and no tef row exists.
    QVERIFY(s.error().contains(QStringLiteral("desfeita")));
    QVERIFY(t.sim->pendentes().isEmpty());
    QVERIFY(relida(*l, p.rowid).NSU.isEmpty());
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef")), 0);
}

// Two card lines with a restart between them name one NFC-e number; a recorded sale releases it.
void TestTef::reservedNumberAcrossRestart() {
    auto l = loja();
    QVERIFY(l);
    // The setting turns on reserving an NFC-e number for card payments.
    l->ajusta(QStringLiteral("reserva_nfce_ptef"), true);
    const LinhaPagamento p1 = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    const LinhaPagamento p2 = linha(*l, QStringLiteral("TEF DEBITO"), 2, "5.00");
    QString primeiro;
    {
        Tef t(*l);
        LinhaEletronica e = eletronica(p1);
        QVERIFY(t.pagamentos.finaliza(*l->ctx, e).ok());
        // After an approval, e.descricao holds the reserved number as NFCe-n.
        primeiro = e.descricao;
    }
    QVERIFY(primeiro.startsWith(QStringLiteral("NFCe-")));
    Tef t(*l);
    LinhaEletronica e = eletronica(p2);
    QVERIFY(t.pagamentos.finaliza(*l->ctx, e).ok());
    // After the restart, the second line gets the same number, and both tef rows carry it.
    QCOMPARE(e.descricao, primeiro);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM tef WHERE Documento_numero=?"), {primeiro}), 2);

    // mid(5) drops the five characters of "NFCe-"; for example NFCe-123 gives 123.
    const qint64 numero = primeiro.mid(5).toLongLong();
    // The oldest cupom takes that number, as a recorded sale would.
    QVERIFY(l->ctx->banco().execute(QStringLiteral("UPDATE cupom SET nfce_numero=? WHERE numero=(SELECT MIN(numero) FROM cupom)"),
                                    {numero}).ok());
    // The check runs only when exactly one cupom holds the number. A new reservation must then go
    // above it.
    if (l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom WHERE nfce_numero=?"), {numero}) == 1) {
        auto outro = reservanfce(*l->ctx);
        QVERIFY(outro.ok());
        QVERIFY(outro.value() > numero);
    }
}

// The whole closing: two card lines, the sale recorded with the reserved number as its NFC-e number.
void TestTef::saleRecordedWithReservedNumber() {
    auto l = loja();
    QVERIFY(l);
    l->ajusta(QStringLiteral("reserva_nfce_ptef"), true);
    Tef t(*l);
    QVERIFY(l->vende(1, 3));
    ScriptedClosingDialogs d;
    AberturaFechamento a;
    a.passagem = l->passagem();
    SessaoFechamento s(*l->ctx, d, a);
    s.ativa();
    // The balance due is read from the closing screen.
    const Decimal total = s.tela().edtvltotal;
    s.tela().edtformapgto = QStringLiteral("TEF CREDITO");
    s.tela().edtpgto = dec("10.00");
    // A payment of 10.00 leaves a balance, so the entry stays on the payment field.
    QCOMPARE(s.entrapagamento(), Campo::Pgto);
    s.tela().edtformapgto = QStringLiteral("TEF DEBITO");
    s.tela().edtpgto = total - dec("10.00");
    // The rest covers the total, so the entry moves on to the end.
    QCOMPARE(s.entrapagamento(), Campo::Fim);
    s.confirma();
    QCOMPARE(s.saida(), Saida::Gravada);
    // The two card lines make exactly two charges.
    QCOMPARE(t.sim->pagamentos(), 2);
    auto nfce = l->ctx->banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom ORDER BY numero DESC LIMIT 1"));
    QVERIFY(nfce.ok());
    QVERIFY(nfce.value().toLongLong() > 0);
    // Both card lines in cupom2 carry the cupom's NFC-e number in the NFCe-n form.
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE tef_doc=? AND evento=2"),
                      {QStringLiteral("NFCe-%1").arg(nfce.value().toLongLong())}),
             2);
    // Both lines also carry the integrator's CNPJ and a non-empty authorization code.
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE cnpj='11222333000181' AND caut<>''")), 2);
}

// Cancellation finds the payment's date by NSU, network and kind, and undoes only a confirmed payment.
void TestTef::cancellationFindsThePayment() {
    auto l = loja();
    QVERIFY(l);
    Tef t(*l);
    const LinhaPagamento p = linha(*l, QStringLiteral("TEF CREDITO"), 2, "10.00");
    LinhaEletronica e = eletronica(p);
    QVERIFY(t.pagamentos.finaliza(*l->ctx, e).ok());
    // Another network's row with the same NSU must not be the one taken.
    QVERIFY(l->ctx->banco().execute(QStringLiteral("INSERT INTO tef (dh,nsu,Rede_Adquirente,operacao) VALUES "
                                                   "('2020-01-01 00:00:00',?,'OUTRA',2)"),
                                    {e.NSU}).ok());
    // With an empty date, the service looks the date up in the tef table by NSU, network and kind.
    auto r = t.servico->SA_Cancelar_tef_paygo(*l->ctx, e.NSU, e.cAut, e.rede, QStringLiteral("10.00"), QDate());
    QVERIFY(r.ok());
    QVERIFY(r.value());
    QVERIFY(l->log().contains(QStringLiteral("Cancelado")));
    // The simulator saw one cancellation.
    QCOMPARE(t.sim->cancelamentos(), 1);
    // Once cancelled it is gone.
    QVERIFY(!t.pagamentos.cancela(*l->ctx, e).ok());
}

// A card amount above the balance due would come back as cash change: refused, no line, no charge.
void TestTef::cardAboveBalanceRefused() {
    auto l = loja();
    QVERIFY(l);
    Tef t(*l);
    QVERIFY(l->vende(1, 1));
    ScriptedClosingDialogs d;
    AberturaFechamento a;
    a.passagem = l->passagem();
    SessaoFechamento s(*l->ctx, d, a);
    s.ativa();
    s.tela().edtformapgto = QStringLiteral("TEF CREDITO");
    // One cent above the balance is enough to be refused.
    s.tela().edtpgto = s.tela().edtvltotal + dec("0.01");
    QCOMPARE(s.entrapagamento(), Campo::Pgto);
    QCOMPARE(l->dialogs.mensagens.last(), QStringLiteral("O valor do pagamento está incorreto ! | * * *"));
    // The refused amount writes no line and sends no charge.
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1")), 0);
    QCOMPARE(t.sim->pagamentos(), 0);
}

void TestTef::reportTags() {
    printing::ModeloImpressora m;
    // The control bytes in the text and in the QR data are dropped, and the width tag sets the QR
    // size to 8.
    const QByteArray b = printing::interpretatags(
        m, QStringLiteral("</zera>A\x1b" "B</ce><qrcode_largura>8</qrcode_largura><qrcode>X\x1dY</qrcode></lf></corte_total>"));
    // Each tag becomes its bytes in the order written, and the text between tags keeps only its
    // printable characters.
    const QByteArray esperado = QByteArray::fromHex("1b40") + "AB" + QByteArray::fromHex("1b6101") +
                                printing::qrcodenativo("XY", 8) + "\r\n" + QByteArray::fromHex("1d5600");
    QCOMPARE(b, esperado);
    // The QR payload goes as its bytes: no byte-order mark in front.
    QVERIFY(!printing::qrcodenativo("\xc3\xa9", 4).contains("\xef\xbb\xbf"));
}

QTEST_GUILESS_MAIN(TestTef)
#include "tst_tef.moc"
