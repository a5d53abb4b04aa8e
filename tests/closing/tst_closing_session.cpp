// The closing screen's logic on a demo shop: electronic payments (refused without a service, charged at
// confirmation, undone on giving up), the default consumer, the checks of the confirmation, charges that
// add up, and the credit of returned goods.
#include "closing/closing_session.h"
#include "scripted_closing_dialogs.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test;

namespace {

Decimal dec(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// An approved electronic line as a service leaves it.
LinhaPagamento aprovada(const QString& forma, int evento, const char* valor, const QString& id) {
    LinhaPagamento l;
    l.venc = agoraFechamento().date();
    l.valor = dec(valor);
    l.saldo = l.valor;
    l.pgto = true;
    l.forma = forma;
    l.evento = evento;
    (evento == 9 ? l.e2e : l.NSU) = id;
    return l;
}

} // namespace

class TestClosingSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void electronicRefusedWithoutService_data();
    void electronicRefusedWithoutService();
    void electronicChargedAtConfirmation();
    void giveUpUndoesApprovedCharges_data();
    void giveUpUndoesApprovedCharges();
    void presaleAndQuoteKeepApprovedLines_data();
    void presaleAndQuoteKeepApprovedLines();
    void defaultConsumerIsTheTerminals();
    void checksBeforeRecording();
    void highValueNeedsConsumer_data();
    void highValueNeedsConsumer();
    void creditReleaseAlwaysAsks_data();
    void creditReleaseAlwaysAsks();
    void chargesAddUp();
    void returnCreditCountedOnce();
    void monthlyPlanButton();
    void autoFinish_data();
    void autoFinish();
    void discountThenCardCharge();
    void surchargeGoesIntoTheItems();
    void paymentRefusedWhileItemsOnScreen_data();
    void paymentRefusedWhileItemsOnScreen();

private:
    std::unique_ptr<LojaFechamento> loja();
    // A session on the sale of the shop, opened.
    std::unique_ptr<SessaoFechamento> abre(LojaFechamento& l, ScriptedClosingDialogs& d,
                                           terminal::PassagemFechamento p);
    QTemporaryDir m_modelo;
};

void TestClosingSession::initTestCase() {
    QVERIFY(m_modelo.isValid());
    const QString erro = LojaFechamento::cria(m_modelo.path());
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
}

std::unique_ptr<LojaFechamento> TestClosingSession::loja() {
    auto l = std::make_unique<LojaFechamento>(m_modelo.path());
    if (!l->ok()) qWarning("%s", qPrintable(l->erro));
    return l->ok() ? std::move(l) : nullptr;
}

std::unique_ptr<SessaoFechamento> TestClosingSession::abre(LojaFechamento& l, ScriptedClosingDialogs& d,
                                                           terminal::PassagemFechamento p) {
    AberturaFechamento a;
    a.passagem = p;
    auto s = std::make_unique<SessaoFechamento>(*l.ctx, d, a);
    s->ativa();
    return s;
}

void TestClosingSession::electronicRefusedWithoutService_data() {
    QTest::addColumn<QString>("forma");
    QTest::addColumn<int>("evento");
    QTest::newRow("TEF") << QStringLiteral("TEF CREDITO") << 2;
    QTest::newRow("checkout") << QStringLiteral("CARTAO PAYER") << 8;
    QTest::newRow("PIX") << QStringLiteral("PIX") << 9;
}

// Without a service that can charge it, the method is refused before any line stands for the money.
void TestClosingSession::electronicRefusedWithoutService() {
    QFETCH(QString, forma);
    QFETCH(int, evento);
    auto l = loja();
    QVERIFY(l);
    l->ctx->instalaPagamentos(nullptr);
    QVERIFY(l->vende(1, 2));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    s->tela().edtformapgto = forma;
    s->tela().edtpgto = s->tela().edtvltotal;
    QCOMPARE(s->entrapagamento(), Campo::Pgto);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1")), 0);
    QCOMPARE(l->dialogs.mensagens.last(),
             PagamentosIndisponiveis::mensagem(evento) + QStringLiteral(" | * * *"));
    QVERIFY(s->tela().edtformapgto.isEmpty());
}

// The charges run at the confirmation, every line getting its chance; a failure keeps the screen open
// and the approvals already given, and the next confirmation charges only what is still uncharged.
void TestClosingSession::electronicChargedAtConfirmation() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 3));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    const Decimal total = s->tela().edtvltotal;
    const Decimal metade = dec("10.00");
    s->tela().edtformapgto = QStringLiteral("TEF CREDITO");
    s->tela().edtpgto = metade;
    QCOMPARE(s->entrapagamento(), Campo::Pgto);
    s->tela().edtformapgto = QStringLiteral("PIX");
    s->tela().edtpgto = total - metade;
    QCOMPARE(s->entrapagamento(), Campo::Fim);

    l->pagamentos.recusarFormas = {QStringLiteral("PIX")};
    s->confirma();
    QCOMPARE(s->saida(), Saida::Aberta);
    QCOMPARE(l->dialogs.mensagens.last(),
             QStringLiteral("Não foi possível finalizar a transação com TEF ou PIX ! | * * *"));
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE NSU='NSU1'")), 1);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), 0);

    l->pagamentos.recusarFormas.clear();
    s->confirma();
    QCOMPARE(s->saida(), Saida::Gravada);
    QCOMPARE(l->pagamentos.cobrancas, 2); // the card was not charged twice
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE nsu='NSU1' AND evento=2")), 1);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE e2e='E2E2' AND evento=9")), 1);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1")), 0);
}

void TestClosingSession::giveUpUndoesApprovedCharges_data() {
    QTest::addColumn<QList<bool>>("respostas");
    QTest::addColumn<QStringList>("naoCancelar");
    QTest::addColumn<QStringList>("cancelados");
    QTest::addColumn<bool>("fecha");
    QTest::addColumn<QStringList>("ficam"); // approvals still on their lines
    const QStringList todos{QStringLiteral("NSU1"), QStringLiteral("NSU2"), QStringLiteral("E2E3")};
    QTest::newRow("cards and PIX undone")
        << QList<bool>{true, true} << QStringList() << todos << true << QStringList();
    QTest::newRow("second card refused")
        << QList<bool>{true} << QStringList{QStringLiteral("NSU2")} << QStringList{QStringLiteral("NSU1")}
        << false << QStringList{QStringLiteral("NSU2"), QStringLiteral("E2E3")};
    QTest::newRow("PIX refused") << QList<bool>{true, true} << QStringList{QStringLiteral("E2E3")}
                                 << QStringList{QStringLiteral("NSU1"), QStringLiteral("NSU2")} << false
                                 << QStringList{QStringLiteral("E2E3")};
    QTest::newRow("PIX kept by the operator") << QList<bool>{true, false} << QStringList()
                                              << QStringList{QStringLiteral("NSU1"), QStringLiteral("NSU2")}
                                              << false << QStringList{QStringLiteral("E2E3")};
    QTest::newRow("cards kept by the operator")
        << QList<bool>{false} << QStringList() << QStringList() << false << todos;
}

// Esc never drops a line a service charged: card charges and then PIX charges are undone one by one, and
// the screen closes only when all were.
void TestClosingSession::giveUpUndoesApprovedCharges() {
    QFETCH(QList<bool>, respostas);
    QFETCH(QStringList, naoCancelar);
    QFETCH(QStringList, cancelados);
    QFETCH(bool, fecha);
    QFETCH(QStringList, ficam);
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 10));
    auto& local = l->ctx->dblocal();
    QVERIFY(lancapagamento(local, aprovada(QStringLiteral("TEF CREDITO"), 2, "10", QStringLiteral("NSU1"))));
    QVERIFY(lancapagamento(local, aprovada(QStringLiteral("CARTAO PAYER"), 8, "10", QStringLiteral("NSU2"))));
    QVERIFY(lancapagamento(local, aprovada(QStringLiteral("PIX"), 9, "10", QStringLiteral("E2E3"))));
    l->pagamentos.naoCancelar = naoCancelar;
    for (bool r : respostas)
        l->dialogs.respostas.push_back(r);
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());

    s->desiste();
    QCOMPARE(l->pagamentos.cancelados, cancelados);
    QCOMPARE(s->saida() == Saida::Desistiu, fecha);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1")), fecha ? 0 : 3);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE NSU<>'' OR e2e<>''")),
             ficam.size());
    for (const QString& id : ficam)
        QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE NSU=? OR e2e=?"), {id, id}),
                 1);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 1); // the items stay
}

void TestClosingSession::presaleAndQuoteKeepApprovedLines_data() {
    QTest::addColumn<bool>("orcamento");
    QTest::addColumn<bool>("comAprovada");
    QTest::addColumn<QString>("mensagem");
    const QString aprovadas = QStringLiteral("Existem pagamentos eletrônicos já efetuados nesta venda ! "
                                             "Finalize a venda (F12) ou cancele os pagamentos "
                                             "(ESC).");
    QTest::newRow("F11 with a charge") << false << true << aprovadas;
    QTest::newRow("F3 with a charge") << true << true << aprovadas;
    QTest::newRow("F11") << false << false
                         << QStringLiteral("Módulo de pré-vendas ainda não disponível neste terminal !");
    QTest::newRow("F3") << true << false
                        << QStringLiteral("Módulo de orçamentos ainda não disponível neste terminal !");
}

void TestClosingSession::presaleAndQuoteKeepApprovedLines() {
    QFETCH(bool, orcamento);
    QFETCH(bool, comAprovada);
    QFETCH(QString, mensagem);
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 10));
    if (comAprovada)
        QVERIFY(lancapagamento(l->ctx->dblocal(),
                               aprovada(QStringLiteral("PIX"), 9, "10", QStringLiteral("E2E1"))));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    orcamento ? s->orcamento() : s->prevenda();
    QCOMPARE(l->dialogs.mensagens.last(), mensagem + QStringLiteral(" | * * *"));
    QCOMPARE(s->saida(), Saida::Aberta);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE e2e='E2E1'")),
             comAprovada ? 1 : 0);
    QCOMPARE(l->pagamentos.cancelados, QStringList());
}

// A sale confirmed with no customer on the screen is the terminal's default consumer's.
void TestClosingSession::defaultConsumerIsTheTerminals() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Solicitar_Cliente"), true));
    l->ctx->venda().terminal_consumidor = 5;
    l->ctx->venda().terminal_nome_consumidor = QStringLiteral("FRANCISCO DE ASSIS PEREIRA");
    QVERIFY(l->vende(1, 1));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    QVERIFY(s->tela().edtcodigocliente.isEmpty());
    s->tela().edtformapgto = QStringLiteral("DINHEIRO");
    QCOMPARE(s->entrapagamento(), Campo::Fim);
    s->confirma();
    QCOMPARE(s->saida(), Saida::Gravada);
    QCOMPARE(l->conta(QStringLiteral("SELECT codigo FROM cupom")), 5);
    QCOMPARE(l->ctx->venda().Venda_Codigo_Cliente, QStringLiteral("5"));
}

// In their order: the stock (right 220), the agreement with a discount on the total, the credit limit, and a
// payment short of the total; each refusal leaves the sale unrecorded.
void TestClosingSession::checksBeforeRecording() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Senha_Vender_Sem_Estoque"), true));
    QVERIFY(l->vende(1, 5, Decimal(2)));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    const Decimal total = s->tela().edtvltotal;

    // Short of stock: not confirmed, nothing said.
    l->dialogs.respostas = {false};
    const auto antes = l->dialogs.mensagens.size();
    s->confirma();
    QCOMPARE(l->dialogs.mensagens.size(), antes + 1);
    QVERIFY(l->dialogs.mensagens.last().startsWith(
        QStringLiteral("Falta estoque para realizar a venda ! | Deseja prosseguir ?!")));
    QVERIFY(l->dialogs.mensagens.last().contains(QStringLiteral("3,00")));

    // Released by the supervisor; an agreement payment next to a discount on the total is refused.
    s->tela().edtcodigocliente = QStringLiteral("3");
    QCOMPARE(s->enterCliente(), Campo::Vendedor);
    s->tela().edtformapgto = QStringLiteral("CONVENIO");
    s->tela().edtpgto = dec("5.00");
    QCOMPARE(s->entrapagamento(), Campo::Pgto);
    s->tela().edtvlarredondamento = dec("0.50");
    l->dialogs.respostas = {true};
    l->dialogs.senhas = {senhaSupervisor()};
    s->confirma();
    QCOMPARE(
        l->dialogs.mensagens.last(),
        QStringLiteral(
            "Não é possível dar desconto no total em venda com forma de Pagamento do Convênio! | * * *"));

    // Without it, the payment is still short.
    s->tela().edtvlarredondamento = Decimal();
    l->dialogs.respostas = {true};
    l->dialogs.senhas = {senhaSupervisor()};
    s->confirma();
    QCOMPARE(l->dialogs.mensagens.last(), QStringLiteral("Falta pagamento para a venda ! | * * *"));
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), 0);

    // Paid in full, it is recorded.
    s->tela().edtformapgto = QStringLiteral("DINHEIRO");
    s->tela().edtpgto = total - dec("5.00");
    l->dialogs.respostas = {true};
    l->dialogs.senhas = {senhaSupervisor()};
    QCOMPARE(s->entrapagamento(), Campo::Fim);
    s->confirma();
    QCOMPARE(s->saida(), Saida::Gravada);
    QCOMPARE(l->conta(QStringLiteral("SELECT codigo FROM cupom")), 3);
}

// A sale of R$ 10.000,00 or more asks the consumer's document at F12 and is not recorded without one.
void TestClosingSession::highValueNeedsConsumer_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<bool>("gravada");
    QTest::newRow("12.500,00 with a CPF") << QStringLiteral("12500.00") << QStringLiteral("529.982.247-25") << true
                                         << true;
    QTest::newRow("12.500,00 without") << QStringLiteral("12500.00") << QString() << true << false;
    QTest::newRow("9.999,99 not asked") << QStringLiteral("9999.99") << QString() << false << true;
}

void TestClosingSession::highValueNeedsConsumer() {
    QFETCH(QString, total);
    QFETCH(QString, documento);
    QFETCH(bool, pergunta);
    QFETCH(bool, gravada);
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, Decimal(1), Decimal(1000), Decimal::parse(total)));
    ScriptedClosingDialogs d;
    if (!documento.isEmpty()) d.documentos = {documento};
    auto s = abre(*l, d, l->passagem());
    QCOMPARE(s->tela().edtvltotal, *Decimal::parse(total));
    s->tela().edtformapgto = QStringLiteral("DINHEIRO");
    QCOMPARE(s->entrapagamento(), Campo::Fim);
    s->confirma();
    QCOMPARE(d.abertos.contains(QStringLiteral("identificaconsumidor")), pergunta);
    QCOMPARE(s->saida() == Saida::Gravada, gravada);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), gravada ? 1 : 0);
    if (!gravada)
        QVERIFY(l->dialogs.mensagens.last().startsWith(
            QStringLiteral("Venda de R$ 10.000,00 ou mais exige o CPF ou CNPJ do consumidor")));
}

void TestClosingSession::creditReleaseAlwaysAsks_data() {
    QTest::addColumn<bool>("pedirsenha"); // the terminal's password prompts
    QTest::addColumn<bool>("atendente");  // the attendant holds right 237
    QTest::addColumn<QString>("senha");   // who types a password: "", "caixa", "supervisor"
    QTest::addColumn<bool>("liberada");
    for (const bool pedir : {true, false}) {
        const char* p = pedir ? "prompts on" : "prompts off";
        for (const bool tem : {false, true}) {
            const char* a = tem ? "attendant holds 237" : "attendant without 237";
            QTest::addRow("%s, %s, no password", p, a) << pedir << tem << QString() << false;
            QTest::addRow("%s, %s, supervisor", p, a) << pedir << tem << QStringLiteral("supervisor") << true;
        }
        QTest::addRow("%s, password without 237", p) << pedir << false << QStringLiteral("caixa") << false;
    }
}

// Going over the credit limit is released only by a password of someone holding 237, whatever the
// terminal's prompts and whatever the attendant holds.
void TestClosingSession::creditReleaseAlwaysAsks() {
    QFETCH(bool, pedirsenha);
    QFETCH(bool, atendente);
    QFETCH(QString, senha);
    QFETCH(bool, liberada);
    auto l = loja();
    QVERIFY(l);
    l->ctx->operador().pedirsenha = pedirsenha;
    if (atendente)
        QVERIFY(l->ctx->banco().execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (?,237)"),
                                        {Caixa}));
    // 1 000,00 on the account of customer 2, whose limit is 800,00.
    QVERIFY(l->vende(1, 10, Decimal(1000), dec("100")));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    s->tela().edtcodigocliente = QStringLiteral("2");
    s->enterCliente();
    s->tela().edtformapgto = QStringLiteral("CONVENIO");
    s->tela().edtpgto = s->tela().edtvltotal;
    QCOMPARE(s->entrapagamento(), Campo::Fim);

    l->dialogs.respostas = {true};
    if (senha == u"supervisor") l->dialogs.senhas = {senhaSupervisor()};
    if (senha == u"caixa") l->dialogs.senhas = {Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111"))};
    s->confirma();
    QCOMPARE(l->dialogs.senhasPedidas, QList<int>{237});
    QCOMPARE(s->saida(), liberada ? Saida::Gravada : Saida::Aberta);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), liberada ? 1 : 0);
    if (!liberada) QCOMPARE(l->dialogs.mensagens.last(), QStringLiteral("Venda não autorizada ! | * * *"));
}

// A card surcharge and the interest of a split by terms both stay in the charges: the sale is paid
// exactly, with no change made up from a lost charge.
void TestClosingSession::chargesAddUp() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 10));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    auto& t = s->tela();
    t.edtcodigocliente = QStringLiteral("2");
    QCOMPARE(s->enterCliente(), Campo::Vendedor);
    const Decimal bruto = t.edtvltotal;

    t.edtformapgto = QStringLiteral("CARTAO POS"); // 3,5 %
    t.edtpgto = dec("40.00");
    QCOMPARE(s->entrapagamento(), Campo::Pgto);
    QCOMPARE(t.edtvljuros, dec("1.40"));
    QCOMPARE(t.edtvltotal, bruto + dec("1.40"));
    QCOMPARE(t.edtpgto, bruto - dec("40.00"));

    t.edtformapgto = QStringLiteral("CREDIARIO");
    QCOMPARE(s->entrapagamento(), Campo::Desdobra);
    QVERIFY(t.painelVisivel);
    QCOMPARE(t.edtjuro, dec("2.00"));
    t.edtdesdobra = QStringLiteral("2"); // 30/60 days
    QCOMPARE(s->enterPlano(), Campo::Partida);
    QCOMPARE(t.edtqtde, 2);
    QCOMPARE(s->confirmaPainel(), Campo::Fim);
    QVERIFY(!t.painelVisivel);
    auto somaParcelas =
        l->ctx->dblocal().scalar(QStringLiteral("SELECT SUM(valor) FROM venda1 WHERE evento=1"));
    const Decimal juros = Decimal::fromVariant(somaParcelas.value()) - (bruto - dec("40.00"));
    QVERIFY(juros > Decimal());
    QCOMPARE(t.edtvljuros, dec("1.40") + juros);
    QCOMPARE(t.edtpagamento, t.edtvltotal);
    QCOMPARE(t.edttroco, Decimal());
    s->confirma();
    QCOMPARE(s->saida(), Saida::Gravada);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=2")), 2);
}

// Goods returned worth more than the purchase pay for it and the rest becomes a voucher; opening the
// screen again does not count the credit twice.
void TestClosingSession::returnCreditCountedOnce() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_formatroca"), QStringLiteral("VALE TROCA")));
    QVERIFY(l->vende(1, 1));
    auto p = l->passagem();
    p.edtdevolucoes = p.valor_operacao + dec("7.00");
    for (int vez = 0; vez < 2; ++vez) {
        ScriptedClosingDialogs d;
        auto s = abre(*l, d, p);
        QVERIFY(s->tela().cbvale);
        QCOMPARE(s->tela().edtvlvale, dec("7.00"));
        QCOMPARE(s->tela().edttroco, Decimal());
        QCOMPARE(l->contaLocal(
                     QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE evento=99 AND forma='VALE TROCA'")),
                 1);
    }
}

// A quick plan button on a sale without a customer: the customer search first, then the monthly plan on
// the amount, due on the plan's day from next month; an instalment's due date can be moved, not back.
void TestClosingSession::monthlyPlanButton() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 3, 1000, dec("100")));
    ScriptedClosingDialogs d;
    d.clientes.push_back(2);
    auto s = abre(*l, d, l->passagem());
    QVERIFY(!s->tela().botoes.isEmpty());
    QCOMPARE(s->tela().botoes.first().descricao, QStringLiteral("MENSAL DIA 10 - 3X"));
    QCOMPARE(s->botaoPlano(s->tela().botoes.first().codigo), Campo::Fim);
    QCOMPARE(d.abertos.first(), QStringLiteral("buscacliente"));
    QCOMPARE(s->tela().edtcodigocliente, QStringLiteral("2"));
    auto linhas = s->linhas().value();
    QCOMPARE(linhas.size(), 3);
    QCOMPARE(linhas.at(0).venc, QDate(2024, 4, 10));
    QCOMPARE(linhas.at(2).venc, QDate(2024, 6, 10));
    QCOMPARE(linhas.at(2).valor, dec("100"));
    QCOMPARE(linhas.at(0).evento, 1);
    QCOMPARE(s->tela().edtvljuros, Decimal());

    l->dialogs.datas = {QDate(2024, 3, 14), QDate(2024, 4, 20)};
    s->alteraVencimento(linhas.at(0).rowid);
    QCOMPARE(l->dialogs.mensagens.last(), QStringLiteral("Vencimento inválido ! | * * *"));
    s->alteraVencimento(linhas.at(0).rowid);
    QCOMPARE(s->linhas().value().at(0).venc, QDate(2024, 4, 20));
}

void TestClosingSession::autoFinish_data() {
    QTest::addColumn<bool>("peloVendedor");
    QTest::newRow("the payment reaches the total") << false;
    QTest::newRow("the seller when nothing remains") << true;
}

// Set to finish by itself, the screen confirms the sale the moment nothing remains to pay.
void TestClosingSession::autoFinish() {
    QFETCH(bool, peloVendedor);
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Fechar_Tela_de_Fim_Automatico"), true));
    QVERIFY(l->vende(1, 1));
    ScriptedClosingDialogs d;
    auto s = abre(*l, d, l->passagem());
    s->tela().edtformapgto = QStringLiteral("DINHEIRO");
    if (peloVendedor) {
        QVERIFY(l->ajusta(QStringLiteral("ZV_Fechar_Tela_de_Fim_Automatico"), false));
        QCOMPARE(s->entrapagamento(), Campo::Fim);
        QVERIFY(l->ajusta(QStringLiteral("ZV_Fechar_Tela_de_Fim_Automatico"), true));
        s->tela().edtvendedor = QStringLiteral("4");
        s->enterVendedor();
    } else {
        s->entrapagamento();
    }
    QCOMPARE(s->saida(), Saida::Gravada);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), 1);
}

// A card surcharge after a general discount is charged on the discounted total, and the discount is
// taken off once.
void TestClosingSession::discountThenCardCharge() {
    auto l = loja();
    QVERIFY(l);
    l->ctx->operador().atendenteCodigo = Supervisor;
    QVERIFY(l->vende(1, 2, 1000, dec("50")));
    ScriptedClosingDialogs d;
    d.descontos.push_back(DescontoGeral{dec("10"), dec("10"), dec("90")});
    auto s = abre(*l, d, l->passagem());
    auto& t = s->tela();
    QCOMPARE(s->descontos(), Campo::Pgto);
    QVERIFY(s->junta_descontos());
    QCOMPARE(t.edtvltotal, dec("90"));
    QCOMPARE(t.edtvlarredondamento, dec("10"));
    t.edtformapgto = QStringLiteral("CARTAO POS"); // 3,5 %
    QCOMPARE(s->entrapagamento(), Campo::Fim);
    QCOMPARE(t.edtvljuros, dec("3.15"));
    QCOMPARE(t.edtvltotal, dec("93.15"));
    QCOMPARE(t.edtpagamento, dec("93.15"));
    QCOMPARE(t.edttroco, Decimal());
}

// A net above the sale's on the discount dialog is a surcharge: it goes into the last item sold, its
// unit price and its total in step, and the screen shows the dialog's net as the total due.
void TestClosingSession::surchargeGoesIntoTheItems() {
    auto l = loja();
    QVERIFY(l);
    l->ctx->operador().atendenteCodigo = Supervisor;
    QVERIFY(l->vende(2, 1, 1000, dec("20")));
    QVERIFY(l->vende(1, 2, 1000, dec("50")));
    auto p = l->passagem(); // gross 120,00
    p.valor_desconto = dec("10");
    ScriptedClosingDialogs d;
    d.descontos.push_back(DescontoGeral{dec("4.17"), dec("5"), dec("115")});
    auto s = abre(*l, d, p);
    auto& t = s->tela();
    QCOMPARE(t.edtvltotal, dec("110"));
    QCOMPARE(s->descontos(), Campo::Pgto);
    QCOMPARE(t.edtvenda, dec("125"));
    QCOMPARE(t.edtvldesconto, dec("10"));
    QCOMPARE(t.edtvltotal, dec("115"));
    QCOMPARE(t.edtvlarredondamento, Decimal());
    QVERIFY(s->vendaAlterada());
    auto linha = l->ctx->dblocal().firstRow(QStringLiteral("SELECT valor,liquidou,liquido,bruto FROM venda WHERE codigo=1"));
    QCOMPARE(linha.value().decimal(QStringLiteral("valor")), dec("52.5"));
    QCOMPARE(linha.value().decimal(QStringLiteral("liquidou")), dec("52.5"));
    QCOMPARE(linha.value().decimal(QStringLiteral("liquido")), dec("105"));
    QCOMPARE(linha.value().decimal(QStringLiteral("bruto")), dec("105"));
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE codigo=2 AND liquido=20")), 1);
}


void TestClosingSession::paymentRefusedWhileItemsOnScreen_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("itens");
    QTest::addColumn<bool>("recusa");
    QTest::newRow("advance with items") << int(OperacaoAdiantamentoOS) << true << true;
    QTest::newRow("title settled with items") << int(OperacaoUmTituloQuitacao) << true << true;
    QTest::newRow("payment on account with items") << int(OperacaoPagamentoPorConta) << true << true;
    QTest::newRow("receipt of titles with items") << int(OperacaoTitulos) << true << true;
    QTest::newRow("advance, no items") << int(OperacaoAdiantamentoOS) << false << false;
    QTest::newRow("order closing with items") << int(OperacaoFechamentoOS) << true << false;
}

// A payment that would not record the items on the screen is refused as the screen opens, before any
// amount is typed or charged; the items stay.
void TestClosingSession::paymentRefusedWhileItemsOnScreen() {
    QFETCH(int, tipo);
    QFETCH(bool, itens);
    QFETCH(bool, recusa);
    auto l = loja();
    QVERIFY(l);
    if (itens) QVERIFY(l->vende(1, 2));
    ScriptedClosingDialogs d;
    terminal::PassagemFechamento p = l->passagem();
    p.tipo_operacao = tipo;
    p.valor_operacao = dec("30.00");
    auto s = abre(*l, d, p);
    QCOMPARE(s->saida(), recusa ? Saida::Desistiu : Saida::Aberta);
    const QString mensagem = QStringLiteral("Não é possível realizar esta operação ! | * * *");
    QCOMPARE(l->dialogs.mensagens.contains(mensagem), recusa);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), itens ? 1 : 0);
    QCOMPARE(l->pagamentos.cobrancas, 0);
}

QTEST_GUILESS_MAIN(TestClosingSession)
#include "tst_closing_session.moc"
