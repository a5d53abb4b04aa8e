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
    // Each sold line finds its product by the code it was sold with; only a code gone from the register
    // falls back to the barcode the product had.
    void achaOProdutoPeloCodigo_data() {
        QTest::addColumn<qint64>("vendido");
        QTest::addColumn<qint64>("codigo");      // the code of the line written
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QVariant>("preco");     // null: the product was not found
        QTest::newRow("com barra") << qint64(10) << qint64(10) << QStringLiteral("ARROZ") << QVariant::fromValue(dec("10"));
        QTest::newRow("sem barra") << qint64(11) << qint64(11) << QStringLiteral("SACOLA")
                                   << QVariant::fromValue(dec("0,5"));
        QTest::newRow("barra repetida") << qint64(13) << qint64(13) << QStringLiteral("CAFE B")
                                        << QVariant::fromValue(dec("13"));
        QTest::newRow("apagado, barra em outro") << qint64(14) << qint64(15) << QStringLiteral("LEITE")
                                                 << QVariant::fromValue(dec("15"));
        QTest::newRow("apagado sem barra") << qint64(16) << qint64(16) << QStringLiteral("PILHA") << QVariant();
        QTest::newRow("fora do cadastro") << qint64(99) << qint64(99) << QString() << QVariant();
    }
    void achaOProdutoPeloCodigo() {
        QFETCH(qint64, vendido);
        QFETCH(qint64, codigo);
        QFETCH(QString, descricao);
        QFETCH(QVariant, preco);
        TerminalFixture f;
        QVERIFY2(f.ok(), qPrintable(f.why()));
        store::Database& b = f.ctx().banco();
        const QVariantMap semBarra = {{QStringLiteral("barra"), QVariant()}};
        const QVariantMap apagado = {{QStringLiteral("apagado"), true}};
        f.produto(10, QStringLiteral("R10"), QStringLiteral("7890000000010"), QStringLiteral("ARROZ"), "10");
        f.produto(11, QStringLiteral("R11"), QString(), QStringLiteral("SACOLA"), "0,5", semBarra);
        f.produto(12, QStringLiteral("R12"), QStringLiteral("7890000000012"), QStringLiteral("CAFE A"), "12");
        f.produto(13, QStringLiteral("R13"), QStringLiteral("7890000000012"), QStringLiteral("CAFE B"), "13");
        f.produto(14, QStringLiteral("R14"), QStringLiteral("7890000000014"), QStringLiteral("LEITE VELHO"), "14",
                  apagado);
        f.produto(15, QStringLiteral("R15"), QStringLiteral("7890000000014"), QStringLiteral("LEITE"), "15");
        f.produto(16, QStringLiteral("R16"), QString(), QStringLiteral("PILHA"), "16",
                  {{QStringLiteral("barra"), QVariant()}, {QStringLiteral("apagado"), true}});
        QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom (numero,codigo,vendedor,taxa_desc_total) VALUES (50,1,1,0)")));
        QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom9 (numero,id1) VALUES (50,'PLACA ABC1234')")));
        QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor,desconto) VALUES (?,?,?,?,?,?)"),
                          {50, 5001, vendido, 3, QVariant::fromValue(Decimal(9)), 0}));

        auto r = terminal::repeteultimavenda(f.ctx(), QStringLiteral("PLACA ABC1234"));
        QVERIFY2(r, qPrintable(r ? QString() : r.error()));
        QVERIFY(r.value());
        auto linhas = f.ctx().dblocal().rows(QStringLiteral("SELECT * FROM venda"));
        QVERIFY(linhas);
        QCOMPARE(linhas.value().size(), 1);
        const store::Row& l = linhas.value().first();
        QCOMPARE(l.integer(QStringLiteral("codigo")), codigo);
        QCOMPARE(l.text(QStringLiteral("descricao")), descricao);
        // What was sold stays as it was sold, whatever the product costs now.
        QCOMPARE(l.decimal(QStringLiteral("qtde")), Decimal(3));
        QCOMPARE(l.decimal(QStringLiteral("valor")), Decimal(9));
        QCOMPARE(l.decimal(QStringLiteral("bruto")), Decimal(27));
        if (preco.isNull()) {
            QVERIFY(l.isNull(QStringLiteral("preco")));
            QVERIFY(l.isNull(QStringLiteral("estoque")));
        } else {
            QCOMPARE(l.decimal(QStringLiteral("preco")), preco.value<Decimal>());
            QCOMPARE(l.decimal(QStringLiteral("minimo")), preco.value<Decimal>());
            QCOMPARE(l.decimal(QStringLiteral("estoque")), Decimal(50));
        }
    }
};

QTEST_GUILESS_MAIN(TstRepeatSale)
#include "tst_repeat_sale.moc"
