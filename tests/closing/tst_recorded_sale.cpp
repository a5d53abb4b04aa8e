// The values worked out from a recorded sale and its product lines.
#include "closing/recorded_sale.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;

namespace {
Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}
} // namespace

class TestRecordedSale : public QObject {
    Q_OBJECT

private slots:
    void valoresDaVenda_data();
    void valoresDaVenda();
    void valoresDoItem_data();
    void valoresDoItem();
    void situacao();
};

void TestRecordedSale::valoresDaVenda_data() {
    QTest::addColumn<Decimal>("produtos");
    QTest::addColumn<Decimal>("servicos");
    QTest::addColumn<Decimal>("encargos");
    QTest::addColumn<Decimal>("desconto");
    QTest::addColumn<Decimal>("arredondamento");
    QTest::addColumn<Decimal>("descontosGeral");
    QTest::addColumn<Decimal>("totalGeral");
    QTest::addColumn<Decimal>("percentualTotal");
    QTest::addColumn<Decimal>("percentualArredondamento");
    QTest::newRow("plain") << d("100") << d("0") << d("0") << d("0") << d("0") << d("0") << d("100") << d("0")
                           << d("0");
    QTest::newRow("discount and rounding") << d("300") << d("20") << d("5") << d("30") << d("0.5")
                                           << d("30.5") << d("294.5") << d("10.17") << d("0.1852");
    // Two decimals and four, each rounded once from the exact quotient (half to even).
    QTest::newRow("thirds") << d("3") << d("0") << d("0") << d("0") << d("1") << d("1") << d("2")
                            << d("33.33") << d("33.3333");
    QTest::newRow("no goods") << d("0") << d("50") << d("0") << d("5") << d("1") << d("6") << d("44")
                              << d("0") << d("0");
    QTest::newRow("discount takes all goods")
        << d("10") << d("0") << d("0") << d("10") << d("0") << d("10") << d("0") << d("100") << d("0");
}

void TestRecordedSale::valoresDaVenda() {
    QFETCH(Decimal, produtos);
    QFETCH(Decimal, servicos);
    QFETCH(Decimal, encargos);
    QFETCH(Decimal, desconto);
    QFETCH(Decimal, arredondamento);
    VendaRegistrada v;
    v.produtos = produtos;
    v.servicos = servicos;
    v.encargos = encargos;
    v.desconto = desconto;
    v.arredondamento = arredondamento;
    QTEST(v.vl_descontos_geral(), "descontosGeral");
    QTEST(v.vl_total_geral(), "totalGeral");
    QTEST(v.percentual_desconto_total(), "percentualTotal");
    QTEST(v.percentual_arredondamento(), "percentualArredondamento");
}

void TestRecordedSale::valoresDoItem_data() {
    QTest::addColumn<Decimal>("qtde");
    QTest::addColumn<Decimal>("valor");
    QTest::addColumn<Decimal>("desconto");
    QTest::addColumn<Decimal>("taxa");
    QTest::addColumn<Decimal>("produtos");
    QTest::addColumn<Decimal>("arredondamento");
    QTest::addColumn<Decimal>("unitario");
    QTest::addColumn<Decimal>("totalLiquido");
    QTest::addColumn<Decimal>("descontosGeral");
    QTest::addColumn<Decimal>("parteArredondamento");
    QTest::addColumn<Decimal>("percentualGeral");
    QTest::newRow("no discount") << d("2") << d("10") << d("0") << d("0") << d("20") << d("0") << d("10")
                                 << d("20") << d("0") << d("0") << d("0");
    QTest::newRow("item discount") << d("3") << d("9.99") << d("10") << d("0") << d("100") << d("1")
                                   << d("8.991") << d("26.97") << d("2.997") << d("0.2697") << d("10");
    // The sale's percent comes off the item's net value; the general discount counts the sale's percent.
    QTest::newRow("item and sale discount") << d("1") << d("10") << d("10") << d("5") << d("10") << d("0")
                                            << d("8.55") << d("8.55") << d("0.5") << d("0") << d("14.5");
    QTest::newRow("five decimals") << d("7") << d("0.33333") << d("3") << d("0") << d("50") << d("2")
                                   << d("0.32333") << d("2.26") << d("0.07") << d("0.0905") << d("3");
    QTest::newRow("no goods on the sale") << d("1") << d("10") << d("0") << d("0") << d("0") << d("3")
                                          << d("10") << d("10") << d("0") << d("0") << d("0");
}

void TestRecordedSale::valoresDoItem() {
    QFETCH(Decimal, qtde);
    QFETCH(Decimal, valor);
    QFETCH(Decimal, desconto);
    QFETCH(Decimal, taxa);
    QFETCH(Decimal, produtos);
    QFETCH(Decimal, arredondamento);
    VendaRegistrada v;
    v.taxa_desc_total = taxa;
    v.produtos = produtos;
    v.arredondamento = arredondamento;
    ItemRegistrado i;
    i.qtde = qtde;
    i.valor = valor;
    i.desconto = desconto;
    i.qtde_devolvida = d("1");
    QTEST(valor_liquido_unitario(valor, desconto, taxa), "unitario");
    QTEST(v.total_liquido(i), "totalLiquido");
    QTEST(v.vl_descontos_geral(i), "descontosGeral");
    QTEST(v.vl_arredondamento(i), "parteArredondamento");
    QTEST(v.percentual_desconto_geral(i), "percentualGeral");
    QCOMPARE(totalitem(qtde, valor), qtde * valor);
    QCOMPARE(saldo_qtde_venda(i.qtde, i.qtde_devolvida), qtde - d("1"));
    QCOMPARE(vl_desconto_percentual(desconto, valor), valor * desconto / Decimal(100));
}

void TestRecordedSale::situacao() {
    QCOMPARE(descstatus(false), QStringLiteral("Ativa"));
    QCOMPARE(descstatus(true), QStringLiteral("Cancelada"));
}

QTEST_GUILESS_MAIN(TestRecordedSale)
#include "tst_recorded_sale.moc"
