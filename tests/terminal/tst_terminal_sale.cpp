// The current sale as a whole: totals, returns, payable-title vouchers, removing lines, cancelling, closing
// checks.
#include "terminal_fixture.h"

#include "common/text.h"

#include <QDir>
#include <QFile>

using namespace quelvo;
using namespace quelvo::test;
using terminal::Foco;
using terminal::Tela;

namespace {

// Column order that linha() and every direct insert into the local sale table follow; the test
// code binds all thirteen values positionally.
const QString InsereLinha = QStringLiteral(
    "INSERT INTO venda "
    "(codigo,descricao,qtde,valor,preco,liquidou,liquido,bruto,desconto,minimo,tipo,devolucao,osnro) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");

// Wraps a decimal literal in a QVariant so it can be bound as a query parameter next to plain ints
// and strings.
QVariant d(const char* t) {
    return QVariant::fromValue(dec(t));
}

// One line written straight into the sale, in the order of InsereLinha.
QVariantList linha(qint64 codigo, const char* qtde, const char* liquido, const char* bruto,
                   const char* desconto, const char* minimo, int tipo = 0, bool devolucao = false,
                   QVariant osnro = {}) {
    // Every line gets the description "ITEM <codigo>" and the same valor 10, preco 10 and liquidou
    // 8, so only quantity, the totals, discount, floor, tipo, the return flag and the
    // service-order number vary between tests.
    return {codigo,      QStringLiteral("ITEM %1").arg(codigo),
            d(qtde),     d("10"),
            d("10"),     d("8"),
            d(liquido),  d(bruto),
            d(desconto), d(minimo),
            tipo,        devolucao,
            osnro};
}

} // namespace

// Tests against the sale entry as a whole; the slots with a _data companion run once per database
// engine listed by engines(), the rest only on SQLite.
class TestTerminalSale : public QObject {
    Q_OBJECT

private slots:
    void totalsReadThroughDisplayFormats();
    void pureReturn();
    void returnLimitedToWhatTheSaleStillHas();
    void payableTitleVoucherOnce();
    void deleteLine_data() { engines(); }
    void deleteLine();
    void cancelSale_data() { engines(); }
    void cancelSale();
    void closingChecks_data();
    void closingChecks();

private:
    std::unique_ptr<TerminalFixture> fixture(const QString& engine = QStringLiteral("sqlite"));
};

// Returns null when the fixture could not be set up, so callers that QVERIFY the result fail
// instead of running against a broken database.
std::unique_ptr<TerminalFixture> TestTerminalSale::fixture(const QString& engine) {
    auto f = std::make_unique<TerminalFixture>(engine);
    if (!f->ok()) return nullptr;
    return f;
}

void TestTerminalSale::totalsReadThroughDisplayFormats() {
    auto f = fixture();
    QVERIFY(f);
    // Each value enters the sums as its display format shows it: quantities and totals with three
    // decimals, unit discount and floor with two. Summed raw, discount would be 0,25, floor 8,27 and
    // returns 3,33.
    for (const QVariantList& l :
         {linha(1, "2.0004", "9.0005", "10.0005", "0.125", "4.135"), linha(2, "1", "5", "5", "0", "0", 9),
          linha(3, "1", "20", "20", "0", "0", 1), linha(4, "1", "2", "2", "0", "0", 8),
          linha(5, "1", "3.3345", "3.3345", "0", "0", 2, true)})
        QVERIFY(f->dblocal().execute(InsereLinha, l));
    // Sums without finishing the sale; the expected values below follow from the inserted lines,
    // e.g. gross 37 = 10 + 5 + 20 + 2 and net 36 = 9 + 5 + 20 + 2, so the return line stays out of
    // both and counts only in Venda_Total_Devolucao.
    QVERIFY(f->entry().soma(false));
    const SaleState& v = f->venda();
    QCOMPARE(v.Venda_Total_Bruto, dec("37"));
    QCOMPARE(v.Venda_Total_Liquido, dec("36"));
    // Two decimals make the unit discount 0,12 and the quantity enters as 2, so 0,12 × 2 = 0,24;
    // the floor is likewise 4,14 × 2 = 8,28.
    QCOMPARE(v.Venda_Total_Desconto, dec("0.24"));
    QCOMPARE(v.Venda_Total_Minimo, dec("8.28"));
    // Each tipo lands in its own total: tipo 9 gives MO 5, tipo 8 gives Despesas 2, tipo 1 gives
    // CR 20.
    QCOMPARE(v.Venda_Total_MO, dec("5"));
    QCOMPARE(v.Venda_Total_Despesas, dec("2"));
    QCOMPARE(v.Venda_Total_CR, dec("20"));
    QCOMPARE(v.Venda_Total_Devolucao, dec("3.34"));
    // What is left to pay is the net total less the returns: 36 − 3,34 = 32,66.
    QCOMPARE(f->row().edtpgto, dec("32.66"));
}

void TestTerminalSale::pureReturn() {
    auto f = fixture();
    QVERIFY(f);
    // Right 238 is the one btvista checks before closing (see the first closingChecks row), so the
    // final call can reach the return screen.
    f->concede(238);
    f->produto(70, QStringLiteral("R1"), QStringLiteral("7891000100707"), QStringLiteral("RADIO"), "45.90");
    f->modo(OperacaoCampoACampo);
    // With this flag set, the next item entered becomes a return line tied to the sale number set
    // on the next line.
    f->venda().Venda_Produto_Devolucao = true;
    f->venda().Venda_Numero_venda = 1234;
    f->digita(QStringLiteral("7891000100707"));
    // Confirming the discount field commits the line, which is what puts it in the sale table
    // checked below.
    f->entry().enterNoCampo(Foco::Descontop);

    const auto linhas = f->linhas();
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].integer(QStringLiteral("tipo")), 2);
    QVERIFY(linhas[0].boolean(QStringLiteral("devolucao")));
    QCOMPARE(linhas[0].integer(QStringLiteral("cupom")), 1234);
    // With no client chosen, the return line takes the default client code 1, CONSUMIDOR.
    QCOMPARE(linhas[0].integer(QStringLiteral("codigocli")), 1);
    QCOMPARE(linhas[0].text(QStringLiteral("nome_cliente")), QStringLiteral("CONSUMIDOR"));
    QCOMPARE(f->row().edtpgto, dec("-45.90"));
    QVERIFY(f->row().pgtoNegativo());
    QVERIFY(!f->venda().Venda_Produto_Devolucao); // the next item is a sale again

    // A sale made only of returns is sent to the return screen rather than closing, and no message
    // is shown on the way.
    const auto d = f->entry().btvista();
    QCOMPARE(d.tela, Tela::Devolucao);
    QVERIFY(f->dialogs.mensagens.isEmpty());
}

void TestTerminalSale::returnLimitedToWhatTheSaleStillHas() {
    auto f = fixture();
    QVERIFY(f);
    f->concede(238);
    f->concede(236); // the price paid is below the list price
    f->produto(70, QStringLiteral("R1"), QStringLiteral("7891000100707"), QStringLiteral("RADIO"), "45.90");
    f->modo(OperacaoCampoACampo);
    // Sold 3, one came back before.
    const qint64 item = 123400001;
    QVERIFY(f->banco().execute(QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor) VALUES (?,?,?,?,?)"),
                               {1234, item, 70, 3, 45.9}));
    QVERIFY(f->banco().execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                               {1234, item, 1}));

    // The picked line comes in with what it still has, at the price paid.
    const auto d = f->entry().devolucao(1234, item, 70, dec("2"), dec("40.00"));
    // After loading the picked line, focus goes to quantity so the operator can lower it.
    QCOMPARE(d.foco, Foco::Qtde);
    QCOMPARE(f->row().edtqtde, dec("2"));
    QCOMPARE(f->row().edtvalor, dec("40.00"));
    QVERIFY(f->venda().Venda_Produto_Devolucao);

    // More than that is brought back to it.
    f->row().edtqtde = dec("5");
    // Recalculating clamps a quantity above the returnable amount back to it and shows the warning
    // checked next.
    f->entry().recalculaLinha();
    QCOMPARE(f->row().edtqtde, dec("2"));
    QCOMPARE(f->dialogs.mensagens.last(),
             QStringLiteral("Devolução com quantidade maior que existente na Venda! | * * *"));

    // One now, then the same line again: one is left.
    f->row().edtqtde = dec("1");
    f->entry().recalculaLinha();
    f->entry().enterNoCampo(Foco::Descontop);
    // On failure, prints every message shown so far, joined with slashes, to explain why the line
    // was not committed.
    QVERIFY2(f->linhas().size() == 1, qPrintable(f->dialogs.mensagens.join(u'/')));
    // The committed line remembers which original sale item it returns, which lets the next call
    // count it.
    QCOMPARE(f->linhas()[0].integer(QStringLiteral("numero_do_item_para_devolucao")), item);
    // Loading the same item again subtracts the one unit already in this sale: 2 − 1 leaves 1.
    f->entry().devolucao(1234, item, 70, dec("2"), dec("40.00"));
    QCOMPARE(f->row().edtqtde, dec("1"));
}

void TestTerminalSale::payableTitleVoucherOnce() {
    auto f = fixture();
    QVERIFY(f);
    // The barcode range option plus right 252 let the terminal read the voucher code as a payable
    // title instead of a product.
    f->opcao("ZV_Habilitar_Range_Codigo_de_Barras", true);
    f->concede(252);
    // Twelve digits plus their EAN check digit from digitoean, whose result is dereferenced, so a
    // value is assumed to be present.
    const QString vale =
        QStringLiteral("534000000404") + QString::number(*digitoean(QStringLiteral("534000000404")));
    QVERIFY(f->banco().execute(QStringLiteral("INSERT INTO cp (nro,codigo,nome,documento,valor,baixado,tipo) "
                                              "VALUES (404,7,'ANA',?,?,false,3)"),
                               {vale, d("20")}));
    // Payments already on the closing screen are not the title's voucher and must survive.
    const QString pagamento =
        QStringLiteral("INSERT INTO venda1 (valor,forma,evento,pgto,numero) VALUES (?,?,?,?,?)");
    // One payment with evento 5 and a number, one with pgto true; neither matches the vouchers()
    // filter, so both must be untouched by reading and deleting the title.
    QVERIFY(f->dblocal().execute(
        pagamento, {d("5"), QStringLiteral("VALE COMPRAS"), 5, false, QStringLiteral("5340001")}));
    QVERIFY(f->dblocal().execute(pagamento, {d("7"), QStringLiteral("VALE COMPRAS"), 0, true, QString()}));
    f->modo(OperacaoRapida);

    // Picks out only the voucher payment a title creates: VALE COMPRAS, evento 0, not yet paid.
    auto vouchers = [&] {
        return f->dblocal()
            .rows(QStringLiteral(
                "SELECT valor,vlnominal,venc FROM venda1 WHERE forma='VALE COMPRAS' AND evento=0 "
                "AND pgto IS NOT TRUE"))
            .value();
    };
    f->digita(vale);
    f->digita(vale); // read twice: still one line
    // Summing repeatedly, finishing on the last pass, must still leave a single voucher row rather
    // than one per sum.
    for (bool finaliza : {false, false, true})
        QVERIFY(f->entry().soma(finaliza));
    QCOMPARE(f->linhas().size(), 1);
    const auto v = vouchers();
    QCOMPARE(v.size(), 1);
    // The title's 20 becomes a negative payment in both valor and vlnominal, due on the test
    // clock's day, and Valor_CP carries it as a positive 20.
    QCOMPARE(v[0].decimal(QStringLiteral("valor")), dec("-20"));
    QCOMPARE(v[0].decimal(QStringLiteral("vlnominal")), dec("-20"));
    QCOMPARE(v[0].date(QStringLiteral("venc")), agoraDoTeste().date());
    QCOMPARE(f->venda().Valor_CP, dec("20"));
    // Two pre-existing payments plus the one voucher row.
    QCOMPARE(f->conta(f->dblocal(), "venda1"), 3);

    // The queued yes answers the delete confirmation; deleting the title's line takes its voucher
    // with it but leaves the other two payments.
    f->dialogs.respostas.push_back(true);
    f->entry().apagaLinha(f->linhas()[0].integer(QStringLiteral("registro")));
    QVERIFY(vouchers().isEmpty());
    QCOMPARE(f->conta(f->dblocal(), "venda1"), 2);
    QCOMPARE(f->conta(f->banco(), "pdv2"), 0); // a title is not a removed item
    QCOMPARE(f->venda().Valor_CP, Decimal());
}

void TestTerminalSale::deleteLine() {
    QFETCH(QString, engine);
    auto f = std::make_unique<TerminalFixture>(engine);
    QUELVO_REQUIRE_DB(f->ok() ? f.get() : nullptr, f->why());
    f->produto(80, QStringLiteral("A1"), QStringLiteral("7891000100806"), QStringLiteral("ALICATE"), "25.50");
    f->produto(81, QStringLiteral("B1"), QStringLiteral("7891000100813"), QStringLiteral("BROCA"), "4");
    f->modo(OperacaoRapida);
    // A "2" followed by '*' before scanning sets the next item's quantity to 2, which the pdv2
    // record later shows.
    QVERIFY(f->prefixo(QStringLiteral("2"), u'*'));
    f->digita(QStringLiteral("7891000100806"));
    f->digita(QStringLiteral("7891000100813"));
    const qint64 primeira = f->linhas()[0].integer(QStringLiteral("registro"));

    // Declining the confirmation returns focus to the grid and removes nothing; no pdv2 record is
    // written.
    f->dialogs.respostas.push_back(false);
    QCOMPARE(f->entry().apagaLinha(primeira).foco, Foco::Grid);
    QCOMPARE(f->linhas().size(), 2);
    QCOMPARE(f->conta(f->banco(), "pdv2"), 0);

    // The operator recorded on the removal record comes from quemfez, so setting it here shows up
    // in the operador column.
    f->ctx().operador().quemfez = Supervisor;
    f->dialogs.respostas.push_back(true);
    f->entry().apagaLinha(primeira);
    QCOMPARE(f->dialogs.mensagens.last(), QStringLiteral("Apagar o ítem selecionado ?! | * * *"));
    const auto linhas = f->linhas();
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].integer(QStringLiteral("codigo")), 81);
    const auto registros = f->banco().rows(QStringLiteral("SELECT * FROM pdv2")).value();
    QCOMPARE(registros.size(), 1);
    const store::Row& r = registros[0];
    // The removal record carries the shift number, item code, quantity 2, unit value 25,5 and the
    // test clock's date and time.
    QCOMPARE(r.integer(QStringLiteral("numero")), Turno);
    QCOMPARE(r.integer(QStringLiteral("codigo")), 80);
    QCOMPARE(r.decimal(QStringLiteral("qtde")), dec("2"));
    QCOMPARE(r.decimal(QStringLiteral("valor")), dec("25.5"));
    QCOMPARE(r.date(QStringLiteral("data")), agoraDoTeste().date());
    QCOMPARE(r.time(QStringLiteral("hora")), agoraDoTeste().time());
    QCOMPARE(r.integer(QStringLiteral("operador")), Supervisor);
    // Only the second item, at 4, is left to pay.
    QCOMPARE(f->row().edtpgto, dec("4"));
}

void TestTerminalSale::cancelSale() {
    QFETCH(QString, engine);
    auto f = std::make_unique<TerminalFixture>(engine);
    QUELVO_REQUIRE_DB(f->ok() ? f.get() : nullptr, f->why());
    // Items 90 and 91 are goods; item 555 has tipo 1, a receivable title, which must not produce a
    // removal record.
    for (const QVariantList& l : {linha(90, "1", "8", "10", "2", "8"), linha(91, "3", "24", "30", "2", "8"),
                                  linha(555, "1", "50", "50", "0", "50", 1)})
        QVERIFY(f->dblocal().execute(InsereLinha, l));
    QVERIFY(f->dblocal().execute(
        QStringLiteral("INSERT INTO venda1 (valor,forma,pgto) VALUES (10,'DINHEIRO',true)")));
    // The venda2 row must survive the reset, as the count below shows.
    QVERIFY(f->dblocal().execute(QStringLiteral("INSERT INTO venda2 (valor,forma) VALUES (10,'CREDIARIO')")));
    f->entry().defineCliente(7, QStringLiteral("ANA"));
    f->venda().Venda_ID1 = QStringLiteral("ABC1234");
    QVERIFY(f->entry().soma(false));

    // Declining the "clear everything" question keeps all three lines and writes nothing to pdv2.
    f->dialogs.respostas.push_back(false);
    f->entry().btlimpar();
    QCOMPARE(f->linhas().size(), 3);
    QCOMPARE(f->conta(f->banco(), "pdv2"), 0);

    f->dialogs.respostas.push_back(true);
    // Confirming empties the sale and sends focus to the reference field; the counter shows two
    // beeps by this point.
    QCOMPARE(f->entry().btlimpar().foco, Foco::Ref);
    QCOMPARE(f->dialogs.beeps, 2);
    QCOMPARE(f->dialogs.mensagens.last(),
             QStringLiteral("Todos os ítens selecionados serão excluídos ?! | * * *"));
    // One record per removed item; the receivable title was never goods.
    const auto registros =
        f->banco().rows(QStringLiteral("SELECT codigo,qtde,valor FROM pdv2 ORDER BY codigo")).value();
    QCOMPARE(registros.size(), 2);
    QCOMPARE(registros[0].integer(QStringLiteral("codigo")), 90);
    QCOMPARE(registros[1].integer(QStringLiteral("codigo")), 91);
    QCOMPARE(registros[1].decimal(QStringLiteral("qtde")), dec("3"));
    // Item 91 (3 units, net 24) is recorded with quantity 3 and value 8.
    QCOMPARE(registros[1].decimal(QStringLiteral("valor")), dec("8"));
    QCOMPARE(f->conta(f->dblocal(), "venda"), 0);
    QCOMPARE(f->conta(f->dblocal(), "venda1"), 0);
    QCOMPARE(f->conta(f->dblocal(), "venda2"), 1);
    QVERIFY(f->venda().Venda_Codigo_Cliente.isEmpty());
    QVERIFY(f->venda().Venda_ID1.isEmpty());
    // Besides the tables, the reset clears the client and ID1, zeroes the totals and the amount to
    // pay, clears the stock label and sets terminal_cliente_finalizar to 1.
    QCOMPARE(f->venda().terminal_cliente_finalizar, 1);
    QCOMPARE(f->venda().Venda_Total_Liquido, Decimal());
    QCOMPARE(f->row().edtpgto, Decimal());
    QVERIFY(f->row().lbestoque.isEmpty());

    // The reset also writes a line to the log file under qfx_log in the fixture's working
    // directory.
    QFile log(QDir(f->workDir()).filePath(QStringLiteral("qfx_log/ZV_log_20240315.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO ZV")));

    // A sale holding an approved card charge is not emptied: the charge would go with its lines.
    QVERIFY(f->dblocal().execute(
        QStringLiteral("INSERT INTO venda1 (valor,forma,pgto,evento,NSU) VALUES (10,'TEF CREDITO',true,2,'123')")));
    // With an approved TEF card payment (evento 2, NSU present) the sale is refused for clearing:
    // the payment stays and the warning about electronic payments is shown.
    f->entry().btlimpar();
    QCOMPARE(f->conta(f->dblocal(), "venda1"), 1);
    QVERIFY(f->dialogs.mensagens.last().startsWith(QStringLiteral("Existem pagamentos eletrônicos já efetuados")));
}

void TestTerminalSale::closingChecks_data() {
    // Which sale to build: empty, only the blank line, a normal line, a line below the minimum, a
    // service-order line, or a return.
    QTest::addColumn<QString>("venda"); // "", "branco", "normal", "abaixo", "os", "devolucao"
    // Rights granted before closing; 238 allows closing at all, 241 releases a below-minimum sale
    // without asking for a password.
    QTest::addColumn<QList<int>>("direitos");
    // Value of ZV_Nao_Controlar_Limite_vl_minimo; when true the below-minimum alert is skipped.
    QTest::addColumn<bool>("naoControla");
    QTest::addColumn<bool>("libera"); // the answer to the below-minimum alert
    QTest::addColumn<int>("tela");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<bool>("alertou");
    const QList<int> pode = {238};
    const QList<int> tudo = {238, 241};
    const int nada = int(Tela::Nenhuma), fecha = int(Tela::Fechamento), devolve = int(Tela::Devolucao);
    // Without right 238 the closing is refused before the sale is even inspected.
    QTest::newRow("without right 238") << "normal" << QList<int>{} << false << false << nada
                                       << "Usuário não autorizado a efetuar a operação !" << false;
    QTest::newRow("empty sale") << "" << pode << false << false << nada
                                << "Não foi selecionado produto para venda !" << false;
    QTest::newRow("only a blank line")
        << "branco" << pode << false << false << nada << "Não foi selecionado produto para venda !" << false;
    QTest::newRow("sale") << "normal" << pode << false << false << fecha << "" << false;
    QTest::newRow("below minimum, not released")
        << "abaixo" << tudo << false << false << nada << "A venda não foi realizada !" << true;
    QTest::newRow("below minimum, released with 241")
        << "abaixo" << tudo << false << true << fecha << "" << true;
    // Answering yes is not enough without 241: a password for 241 is requested, and with it not
    // granted the sale is refused.
    QTest::newRow("below minimum, released without 241")
        << "abaixo" << pode << false << true << nada << "A venda não foi realizada !" << true;
    QTest::newRow("below minimum, not controlled")
        << "abaixo" << pode << true << false << fecha << "" << false;
    QTest::newRow("service order") << "os" << pode << false << false << fecha << "" << false;
    QTest::newRow("pure return") << "devolucao" << pode << false << false << devolve << "" << false;
}

void TestTerminalSale::closingChecks() {
    QFETCH(QString, venda);
    QFETCH(QList<int>, direitos);
    QFETCH(bool, naoControla);
    QFETCH(bool, libera);
    QFETCH(int, tela);
    QFETCH(QString, mensagem);
    QFETCH(bool, alertou);
    auto f = fixture();
    QVERIFY(f);
    for (int r : direitos)
        f->concede(r);
    f->opcao("ZV_Nao_Controlar_Limite_vl_minimo", naoControla);
    // Blank line with code 0; the row count check below shows it is dropped while summing, so an
    // empty or blank-only sale ends with no lines.
    QVERIFY(
        f->dblocal().execute(InsereLinha, linha(0, "1", "0", "0", "0", "0"))); // a blank line, always removed
    // Two at 10,00 sold for 8,00 (16,00); the floor is 7,00 or, below minimum, 9,00 each.
    if (venda == u"normal") QVERIFY(f->dblocal().execute(InsereLinha, linha(100, "2", "16", "20", "2", "7")));
    if (venda == u"abaixo") QVERIFY(f->dblocal().execute(InsereLinha, linha(100, "2", "16", "20", "2", "9")));
    if (venda == u"os")
        QVERIFY(f->dblocal().execute(InsereLinha, linha(100, "2", "16", "20", "2", "7", 0, false, 77)));
    if (venda == u"devolucao")
        QVERIFY(f->dblocal().execute(InsereLinha, linha(100, "1", "10", "10", "0", "10", 2, true)));
    f->venda().Venda_valor_frete = dec("5");
    // Queued answer for the below-minimum question; in rows that never ask, it is simply not used.
    f->dialogs.respostas.push_back(libera);
    QVERIFY(f->entry().soma(false));

    const auto d = f->entry().btvista();

    QCOMPARE(int(d.tela), tela);
    QCOMPARE(f->conta(f->dblocal(), "venda"), venda.isEmpty() || venda == u"branco" ? 0 : 1);
    QStringList esperadas;
    // Alert figures for two units: original 20, minimum 2 × 9 = 18, net 16, discount granted 20 −
    // 16 = 4, maximum discount 20 − 18 = 2.
    if (alertou)
        esperadas << QStringLiteral("Valor abaixo do mínimo, liberar venda ? | * * * | ") +
                         QStringList{
                             QStringLiteral(
                                 "   Este movimento está definido com valores abaixo do mínimo permitido."),
                             QStringLiteral("   Observe as informações abaixo para confirmar ou cancelar."),
                             QStringLiteral("         Valor original     -> R$          20,00"),
                             QStringLiteral("         Mínimo             -> R$          18,00"),
                             QStringLiteral("         Líquido            -> R$          16,00"),
                             QStringLiteral("         Desconto concedido -> R$           4,00"),
                             QStringLiteral("         Desconto máximo    -> R$           2,00"),
                         }
                             .join(u'/');
    if (!mensagem.isEmpty()) esperadas << mensagem + QStringLiteral(" | * * *");
    QCOMPARE(f->dialogs.mensagens, esperadas);
    // A 241 password is requested only when the alert was shown, the operator released it, and 241
    // was not already granted.
    QCOMPARE(f->dialogs.senhasPedidas.contains(241), alertou && libera && !direitos.contains(241));
    if (d.tela == Tela::Fechamento) {
        // The hand-off to closing carries tipo_operacao 4 for a service order, else 0; value 25 is
        // the gross 20 plus freight 5; discount 4 is 20 − 16; and the order number 77 is kept as
        // loaded, or −1 when there is none.
        QCOMPARE(d.passagem.tipo_operacao, venda == u"os" ? 4 : 0);
        QCOMPARE(d.passagem.valor_operacao, dec("25"));
        QCOMPARE(d.passagem.valor_desconto, dec("4"));
        QCOMPARE(d.passagem.forma_pgto, 0);
        QCOMPARE(f->venda().numero_os_carregada, venda == u"os" ? 77 : -1);
    }
}

QTEST_GUILESS_MAIN(TestTerminalSale)
#include "tst_terminal_sale.moc"
