// Repeating the last recorded sale of an identifier.
#include "terminal_fixture.h"

#include "terminal/repeat_sale.h"

using namespace quelvo;
using namespace quelvo::test;

class TstRepeatSale : public QObject {
    Q_OBJECT
private slots:
    void repeteAUltimaVendaDoIdentificador() {
        TerminalFixture f;
        QVERIFY2(f.ok(), qPrintable(f.why()));
        store::Database& b = f.ctx().banco();
        f.produto(77, QStringLiteral("R77"), QStringLiteral("7891037000001"), QStringLiteral("CAFE"), "21,5");
        auto produto = b.firstRow(QStringLiteral("SELECT codigo,barra,venda FROM produtos WHERE barra=?"),
                                  {QStringLiteral("7891037000001")});
        QVERIFY(produto && !produto.value().isEmpty());
        const qint64 codigo = produto.value().integer(QStringLiteral("codigo"));
        // Two sales of the same identifier: the later one is repeated, with its discounts.
        for (qint64 numero : {41, 42}) {
            QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom (numero,codigo,vendedor,taxa_desc_total) VALUES (?,?,?,?)"),
                              {numero, 2, 1, QVariant::fromValue(Decimal(numero == 42 ? 10 : 0))}));
            QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom9 (numero,id1,id2,id4) VALUES (?,?,?,?)"),
                              {numero, QStringLiteral("MESA 7"), QStringLiteral("A"), QStringLiteral("D'AVILA")}));
            QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor,desconto) VALUES (?,?,?,?,?,?)"),
                              {numero, numero * 100 + 1, codigo, QVariant::fromValue(Decimal(numero - 40)),
                               QVariant::fromValue(Decimal(20)), QVariant::fromValue(Decimal(5))}));
        }
        auto r = terminal::repeteultimavenda(f.ctx(), QStringLiteral("MESA 7"));
        QVERIFY2(r, qPrintable(r ? QString() : r.error()));
        QVERIFY(r.value());
        auto linhas = f.ctx().dblocal().rows(QStringLiteral("SELECT * FROM venda"));
        QVERIFY(linhas);
        QCOMPARE(linhas.value().size(), 1);
        const store::Row& l = linhas.value().first();
        QCOMPARE(l.integer(QStringLiteral("codigo")), codigo);
        QCOMPARE(l.decimal(QStringLiteral("qtde")), Decimal(2));
        // 20 less 5 % less the sale's 10 %: 17,10 a unit.
        QCOMPARE(l.decimal(QStringLiteral("liquidou")), Decimal::parse(QStringLiteral("17,1")).value());
        QCOMPARE(l.decimal(QStringLiteral("liquido")), Decimal::parse(QStringLiteral("34,2")).value());
        QCOMPARE(l.decimal(QStringLiteral("bruto")), Decimal(40));
        QCOMPARE(l.decimal(QStringLiteral("preco")), produto.value().decimal(QStringLiteral("venda")));
        QCOMPARE(f.ctx().venda().Venda_Codigo_Cliente, QStringLiteral("2"));
        QCOMPARE(f.ctx().venda().Venda_ID4, QStringLiteral("D'AVILA"));

        auto nada = terminal::repeteultimavenda(f.ctx(), QStringLiteral("MESA 8"));
        QVERIFY(nada && !nada.value());
    }
};

QTEST_GUILESS_MAIN(TstRepeatSale)
#include "tst_repeat_sale.moc"
