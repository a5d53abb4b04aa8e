// Goods going back to a supplier from a recorded purchase: the purchases found by the picker's filter,
// the return lines the chosen items give the current sale, the refusals that append nothing, and the
// picker's marks kept on this terminal only.
#include "history/purchase_return.h"
#include "history/tfrmcompra.h"
#include "reversal_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace quelvo;
using namespace quelvo::test::once;
using history::ItemADevolver;

namespace {

constexpr qint64 Fornecedor = 2;

// Counts the rows of the terminal's local `venda` table, which holds the current sale's lines. The
// refusal cases expect 0 here, and the picker test expects 2 after OK.
qint64 linhasDaVenda(TerminalContext& ctx) {
    return ctx.dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).value().toLongLong();
}

} // namespace

// The store, the terminal "caixa-01" and the four purchases are written once in initTestCase and
// shared by every test. init only resets what the tests change, so each test must leave the
// purchases themselves as they were.
class TestPurchaseReturn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void purchasesFound_data();
    void purchasesFound();
    void returnLines();
    void refusalsAppendNothing_data();
    void refusalsAppendNothing();
    void partialQuantity_data();
    void partialQuantity();
    void pickerMarksStayLocal();

private:
    // Purchases: 1 ("NF-100", supplier 2, ten days ago, items of products 1 (9 units) and 2 (4 units)),
    // 2 ("A%_7", supplier 1, yesterday), 3 (not entered into stock) and 4 (two months ago).
    Status compra(qint64 numero, const QString& documento, qint64 fornecedor, int dias, const QString& status) {
        // The issue date and the entry date are both today minus `dias`, taken from the terminal's
        // clock, so the filter periods in purchasesFound_data count back from the same day.
        // Purchases 1, 2 and 4 get status "B" and purchase 3 gets "A". No filter row ever expects
        // purchase 3, not even "10", whose text "NF-101" also contains.
        store::Database& b = m_caixa->ctx->banco();
        return b.execute(QStringLiteral("INSERT INTO compra (numero,emissao,documento,chave,codigo,ICMS_VlNF,"
                                        "ICMS_VlDesconto,status,data,movimento,devolvida_completa) "
                                        "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                         {numero, m_hoje.addDays(-dias), documento, QStringLiteral("3524"), fornecedor,
                          QVariant::fromValue(Decimal(100)), QVariant::fromValue(Decimal()), status,
                          m_hoje.addDays(-dias), 0, false});
    }
    // Every item costs 2 per unit and carries classe "FABRICA". returnLines depends on both: 3
    // units give a net value of 6, 4 units give a gross value of 8, and each return line's brand
    // is expected to read "FABRICA".
    Status item(qint64 compra, qint64 codigo, int qtde) {
        return m_caixa->ctx->banco().execute(
            QStringLiteral("INSERT INTO compra1 (numero,codigo,qtde,custo,margem,venda,classe,linha,devolvido) "
                           "VALUES (?,?,?,?,?,?,?,?,?)"),
            {compra, codigo, QVariant::fromValue(Decimal(qtde)), QVariant::fromValue(Decimal(2)),
             QVariant::fromValue(Decimal(150)), QVariant::fromValue(Decimal(5)), QStringLiteral("FABRICA"),
             QStringLiteral("LINHA"), false});
    }
    // The item keys come from the database, so tests look them up here instead of assuming
    // numbers. Their order is the order in which history::itensdacompra returns them.
    QList<qint64> itensDa(qint64 compra) {
        QList<qint64> out;
        const auto itens = history::itensdacompra(m_caixa->ctx->banco(), compra);
        for (const auto& i : itens.value())
            out << i.item;
        return out;
    }

    Loja m_loja;
    std::unique_ptr<Caixa> m_caixa;
    // Today's date on the terminal's clock. It is the base for every purchase date and every
    // filter period.
    QDate m_hoje;
};

void TestPurchaseReturn::initTestCase() {
    QString why;
    QVERIFY2(m_loja.prepara(QStringLiteral("sqlite"), 3, &why), qPrintable(why));
    m_caixa = m_loja.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(m_caixa, qPrintable(why));
    m_hoje = m_caixa->ctx->clock().today();
    QVERIFY(compra(1, QStringLiteral("NF-100"), Fornecedor, 10, QStringLiteral("B")));
    QVERIFY(compra(2, QStringLiteral("A%_7"), 1, 1, QStringLiteral("B")));
    QVERIFY(compra(3, QStringLiteral("NF-101"), Fornecedor, 2, QStringLiteral("A")));
    QVERIFY(compra(4, QStringLiteral("NF-102"), Fornecedor, 60, QStringLiteral("B")));
    QVERIFY(item(1, 1, 9));
    QVERIFY(item(1, 2, 4));
    QVERIFY(item(2, 3, 1));
}

// Runs before each test. It empties the local sale lines and resets the sale state, so
// numero_compra_devolvida starts at 0. It clears devolvido on every item, so the "returned by
// another terminal" row and returnLines do not leak into later tests. It also drops recorded
// dialog messages, so pickerMarksStayLocal can read its own first message at index 0.
void TestPurchaseReturn::init() {
    m_caixa->ctx->dblocal().execute(QStringLiteral("DELETE FROM venda"));
    m_caixa->ctx->venda() = SaleState{};
    m_caixa->ctx->banco().execute(QStringLiteral("UPDATE compra1 SET devolvido=?"), {false});
    m_caixa->dialogs.mensagens.clear();
}

void TestPurchaseReturn::purchasesFound_data() {
    QTest::addColumn<int>("dias");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<QList<qint64>>("esperadas");
    // Newest first: purchase 2 (yesterday) comes before purchase 1 (ten days ago). Purchase 4
    // (sixty days ago) appears only in the 90-day rows. An empty supplier text converts to 0, and
    // with 0 purchases of both suppliers 1 and 2 are returned.
    QTest::newRow("last thirty days") << 30 << QString() << QString() << QList<qint64>{2, 1};
    QTest::newRow("wider period") << 90 << QString() << QString() << QList<qint64>{2, 1, 4};
    QTest::newRow("part of the document") << 90 << QStringLiteral("10") << QString() << QList<qint64>{1, 4};
    // If "%" and "_" worked as wildcards they would match every document. Taken as plain text,
    // only "A%_7" contains them.
    QTest::newRow("wildcards are plain text") << 90 << QStringLiteral("%_") << QString() << QList<qint64>{2};
    QTest::newRow("percent alone") << 90 << QStringLiteral("%") << QString() << QList<qint64>{2};
    // A lone quote matches no document, and the query must still succeed, since purchasesFound
    // checks r.ok() before comparing.
    QTest::newRow("quote") << 90 << QStringLiteral("'") << QString() << QList<qint64>{};
    QTest::newRow("supplier") << 90 << QString() << QStringLiteral("1") << QList<qint64>{2};
}

void TestPurchaseReturn::purchasesFound() {
    QFETCH(int, dias);
    QFETCH(QString, documento);
    QFETCH(QString, fornecedor);
    QFETCH(QList<qint64>, esperadas);
    history::FiltroCompras f{m_hoje.addDays(-dias), m_hoje, documento, fornecedor.toLongLong()};
    auto r = history::compraslancadas(m_caixa->ctx->banco(), f);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QList<qint64> achadas;
    for (const auto& c : r.value())
        achadas << c.numero;
    QCOMPARE(achadas, esperadas);
}

void TestPurchaseReturn::returnLines() {
    TerminalContext& ctx = *m_caixa->ctx;
    const QList<qint64> itens = itensDa(1);
    QCOMPARE(itens.size(), 2);
    // The first item asks for 3 units. The second gives an empty Decimal, which returns its whole
    // quantity: the 4 units checked below.
    QVERIFY(history::devolvecompra(ctx, 1, {ItemADevolver{itens[0], Decimal(3)}, ItemADevolver{itens[1], {}}}, true));
    // Ordering by rowid keeps the lines in the order of the request, so linhas[0] is the partial
    // first item.
    auto linhas = ctx.dblocal().rows(QStringLiteral("SELECT * FROM venda ORDER BY rowid")).value();
    QCOMPARE(linhas.size(), 2);
    // Three of the nine units of the first item, all four of the second, at cost.
    QCOMPARE(linhas[0].decimal(QStringLiteral("qtde")), Decimal(3));
    QCOMPARE(linhas[0].decimal(QStringLiteral("liquido")), Decimal(6));
    QCOMPARE(linhas[1].decimal(QStringLiteral("qtde")), Decimal(4));
    QCOMPARE(linhas[1].decimal(QStringLiteral("bruto")), Decimal(8));
    for (const store::Row& l : linhas) {
        QCOMPARE(l.integer(QStringLiteral("tipo")), 3);
        QVERIFY(l.boolean(QStringLiteral("devolucao_fornecedor")));
        QCOMPARE(l.text(QStringLiteral("marca")), QStringLiteral("FABRICA"));
        QCOMPARE(l.integer(QStringLiteral("destino")), 0);
    }
    // After the return the sale takes the supplier code, as text, as its customer, and it records
    // purchase 1 as the purchase being returned.
    const SaleState& v = ctx.venda();
    QCOMPARE(v.Venda_Codigo_Cliente, QString::number(Fornecedor));
    QCOMPARE(v.numero_compra_devolvida, 1);
    QVERIFY(v.Venda_Produto_Devolucao);
    QVERIFY(v.compra_estorna_financeiro);
}

// `caso` chooses the request. 0 asks for nothing. 1 includes an item already marked returned in
// the shared database. 2 asks 10 of the 9 units bought. 3 names purchase 2's item under purchase
// 1, which is refused with the same message as an empty request.
void TestPurchaseReturn::refusalsAppendNothing_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("nothing marked") << 0 << history::mensagemNenhumMarcado();
    QTest::newRow("returned by another terminal") << 1 << history::mensagemItemJaDevolvido();
    QTest::newRow("more than bought") << 2 << history::mensagemQtdeMaior();
    QTest::newRow("item of another purchase") << 3 << history::mensagemNenhumMarcado();
}

void TestPurchaseReturn::refusalsAppendNothing() {
    QFETCH(int, caso);
    QFETCH(QString, mensagem);
    TerminalContext& ctx = *m_caixa->ctx;
    const QList<qint64> itens = itensDa(1);
    QList<ItemADevolver> pedido;
    switch (caso) {
    case 1:
        // Writing devolvido straight into the shared database stands for another terminal having
        // returned this item. Asking for both items must then fail as a whole.
        QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE compra1 SET devolvido=? WHERE item=?"), {true, itens[1]}));
        pedido = {ItemADevolver{itens[0], {}}, ItemADevolver{itens[1], {}}};
        break;
    case 2:
        pedido = {ItemADevolver{itens[0], Decimal(10)}};
        break;
    case 3:
        pedido = {ItemADevolver{itensDa(2).value(0), {}}};
        break;
    default:
        break;
    }
    auto s = history::devolvecompra(ctx, 1, pedido, false);
    QVERIFY(!s.ok());
    // Only the start of the error is compared, so the message may carry more text after it.
    QVERIFY2(s.error().startsWith(mensagem), qPrintable(s.error()));
    QCOMPARE(linhasDaVenda(ctx), 0);
    // The purchase number stays at the 0 that init set, so a refusal leaves the sale state
    // untouched as well as appending no lines.
    QCOMPARE(ctx.venda().numero_compra_devolvida, 0);
}

void TestPurchaseReturn::partialQuantity_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("erro");
    // The item holds 9 units. Empty text, "0" and "1,2,3" are invalid, and "10" is above the item.
    // "2,5" is read with a decimal comma, and "9" is accepted because a quantity equal to the
    // item's is allowed.
    QTest::newRow("empty") << QString() << history::mensagemQtdeInvalida();
    QTest::newRow("zero") << QStringLiteral("0") << history::mensagemQtdeInvalida();
    QTest::newRow("two commas") << QStringLiteral("1,2,3") << history::mensagemQtdeInvalida();
    QTest::newRow("above the item") << QStringLiteral("10") << history::mensagemQtdeMaior();
    QTest::newRow("fraction") << QStringLiteral("2,5") << QString();
    QTest::newRow("all of it") << QStringLiteral("9") << QString();
}

void TestPurchaseReturn::partialQuantity() {
    QFETCH(QString, texto);
    QFETCH(QString, erro);
    auto q = history::qtdeparcial(texto, Decimal(9));
    QCOMPARE(q.ok(), erro.isEmpty());
    // On failure the error must be exactly the expected message, not just start with it.
    if (!q) QCOMPARE(q.error(), erro);
}

// Space marks items on the screen only: the shared purchase keeps no mark another terminal could return.
// Two marked items cannot take a partial quantity; OK returns both.
void TestPurchaseReturn::pickerMarksStayLocal() {
    TerminalContext& ctx = *m_caixa->ctx;
    history::Tfrmcompra tela(ctx);
    tela.show();
    QTableView* compras = tela.compras();
    // The screen's own filter lists two purchases. Row 1 is purchase 1, which fits the
    // newest-first order seen in purchasesFound.
    QCOMPARE(compras->model()->rowCount(), 2);
    compras->setCurrentIndex(compras->model()->index(1, 0)); // purchase 1
    QTableView* itens = tela.itens();
    QCOMPARE(itens->model()->rowCount(), 2);
    // The Space key clicks go to the focused items view, so it must hold the focus before the
    // current row is moved.
    itens->setFocus();
    itens->setCurrentIndex(itens->model()->index(0, 0));
    QTest::keyClick(itens, Qt::Key_Space);
    itens->setCurrentIndex(itens->model()->index(1, 0));
    QTest::keyClick(itens, Qt::Key_Space);
    QCOMPARE(tela.marcados(), 2);
    // After two marks, no compra1 row in the shared database has marca set. The marks live only in
    // this screen.
    QCOMPARE(ctx.banco().scalar(QStringLiteral("SELECT COUNT(*) FROM compra1 WHERE marca=?"), {true}).value().toInt(), 0);

    tela.alteraQtde();
    // The recorded dialog text is the message followed by " | * * *". The quantity editor stays
    // hidden and both marks survive.
    QCOMPARE(m_caixa->dialogs.mensagens.value(0), history::mensagemSoUmParcial() + QStringLiteral(" | * * *"));
    QVERIFY(!tela.edtqtde()->isVisible());
    QCOMPARE(tela.marcados(), 2);

    // OK appends one line for each marked item and reports that the current sale changed.
    tela.ok();
    QCOMPARE(tela.efeito(), Efeito::VendaAlterada);
    QCOMPARE(linhasDaVenda(ctx), 2);
    QCOMPARE(ctx.venda().numero_compra_devolvida, 1);
}

QTEST_MAIN(TestPurchaseReturn)
#include "tst_purchase_return.moc"
