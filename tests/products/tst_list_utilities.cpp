// The utilities that consume the current sale: losses, the stock count and the mass promotion. Each
// posts product lines only, in one transaction, and empties the sale only once it is stored.
#include "list_utilities_fixture.h"
#include "products/losses.h"
#include "products/promotion.h"
#include "products/stock_count.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::products;
using namespace quelvo::test;

namespace {
// Stops the posting at a stage as a terminal switched off there would.
struct Parada {};
} // namespace

class TestListUtilities : public QObject {
    Q_OBJECT

private slots:
    void perdasSoDeProdutos();
    void perdasQueFalhamNaoGravamNada();
    void contagem_data();
    void contagem();
    void precoNaContagem_data();
    void precoNaContagem();
    void contagemParadaAposGravarPostaUmaVez();
    void promocao();
    void promocaoComFimAntesDoInicio();
};

// semServidor is checked first so a missing server goes through QUELVO_REQUIRE_DB rather than the
// QVERIFY2 below. do/while(0) makes the macro a single statement. QVERIFY2 returns from the
// caller, so use the macro only inside a test slot returning void.
#define PREPARA(loja, engine)                                                                      \
    do {                                                                                           \
        const QString erro = (loja).prepara(engine);                                               \
        if ((loja).pasta.semServidor()) QUELVO_REQUIRE_DB(false, erro);                            \
        QVERIFY2(erro.isEmpty(), qPrintable(erro));                                                \
    } while (0)

void TestListUtilities::perdasSoDeProdutos() {
    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    QVERIFY(l.produto(1, "10"));
    // The price "5,50" comes back as 5,5 in the loss row.
    QVERIFY(l.linha(1, 0, "2", "5,50"));
    // The service line shares the code, but only the tipo 0 line becomes a loss: one row, with
    // stock 10 - 2 = 8.
    QVERIFY(l.linha(1, 9, "1", "20")); // a service of the same code

    QVERIFY(lancaperdas(*l.ctx));

    auto rows = l.banco().rows(QStringLiteral("SELECT * FROM perdas"));
    QVERIFY(rows);
    QCOMPARE(rows.value().size(), 1);
    const store::Row& p = rows.value().first();
    QCOMPARE(p.integer(QStringLiteral("codigo")), 1);
    QCOMPARE(p.decimal(QStringLiteral("qtde")), dec("2"));
    // Losses posted here carry reason 0; the count's loss rows carry reason 1.
    QCOMPARE(p.integer(QStringLiteral("motivo")), 0);
    // The stock as it was and as it became, the movement counted once.
    QCOMPARE(p.decimal(QStringLiteral("estoque")), dec("10"));
    QCOMPARE(p.decimal(QStringLiteral("estoqueatual")), dec("8"));
    QCOMPARE(p.decimal(QStringLiteral("custo")), dec("3"));
    QCOMPARE(p.decimal(QStringLiteral("venda")), dec("5,5"));
    QCOMPARE(p.text(QStringLiteral("similar")), QStringLiteral("7"));
    QCOMPARE(p.integer(QStringLiteral("funcion")), 2);
    QCOMPARE(p.date(QStringLiteral("dt_lcto")), QDate(2024, 5, 10));
    QCOMPARE(l.estoque(1), dec("8"));
    // After a successful posting the sale is empty and no journal file remains.
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 0);
    QVERIFY(l.diarios().filter(QStringLiteral("perdas_")).isEmpty());
}

void TestListUtilities::perdasQueFalhamNaoGravamNada() {
    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    QVERIFY(l.produto(1, "10"));
    QVERIFY(l.produto(2, "10"));
    QVERIFY(l.linha(1, 0, "2", "5"));
    QVERIFY(l.linha(2, 0, "1", "5"));
    // The loss rows cannot be written: the stock movements before them must not stay.
    QVERIFY(l.banco().execute(QStringLiteral("DROP TABLE perdas")));

    // lancaperdas reports the failure by returning false.
    QVERIFY(!lancaperdas(*l.ctx));

    // Both stocks are still 10, so the movements written before the failure were rolled back with
    // it.
    QCOMPARE(l.estoque(1), dec("10"));
    QCOMPARE(l.estoque(2), dec("10"));
    // Both sale lines are kept, so the posting can be run again.
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 2);
    // The failure is signalled with exactly one beep.
    QCOMPARE(l.dialogs.beeps, 1);
    QVERIFY(l.diarios().filter(QStringLiteral("perdas_")).isEmpty());
}

void TestListUtilities::contagem_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("estoque");  // S
    QTest::addColumn<QString>("registro"); // the movement record: devolve, perdas or none
    // Each case runs on both engines; the "pg" rows go through PREPARA's missing-server path when
    // no server is found.
    for (const char* engine : {"sqlite", "pg"}) {
        const QString e = QString::fromLatin1(engine);
        // Stock 5 against a count of 7 is a surplus of 2, posted as a return.
        QTest::addRow("%s: sobra", engine) << e << QStringLiteral("5") << QStringLiteral("devolve");
        // Stock 9 against 7 is a shortage of 2, posted as a loss.
        QTest::addRow("%s: falta", engine) << e << QStringLiteral("9") << QStringLiteral("perdas");
        // Stock 7 matches the count, so no movement record is written.
        QTest::addRow("%s: confere", engine) << e << QStringLiteral("7") << QString();
    }
}

// 3 + 4 of one product count 7; a service line of the same code is no stock.
void TestListUtilities::contagem() {
    QFETCH(QString, engine);
    QFETCH(QString, estoque);
    QFETCH(QString, registro);
    LojaDeTeste l;
    PREPARA(l, engine);
    QVERIFY(l.produto(1, estoque.toLatin1().constData()));
    // The product lines are numbered 11 and then 12; the stored similar is "12", the numero of the
    // last product line.
    QVERIFY(l.linha(1, 0, "3", "5", false, QStringLiteral("11")));
    QVERIFY(l.linha(1, 9, "5", "30"));
    QVERIFY(l.linha(1, 0, "4", "5", false, QStringLiteral("12")));

    // On failure, the dialog messages are printed as the reason.
    QVERIFY2(inventario(*l.ctx, 123, QStringLiteral("balanço de maio")), qPrintable(l.dialogs.mensagens.join(u'/')));

    const Decimal s = dec(estoque.toLatin1().constData());
    const Decimal q = dec("7");
    QCOMPARE(l.estoque(1), q);
    auto contagens = l.banco().rows(QStringLiteral("SELECT * FROM estoque"));
    QVERIFY(contagens);
    QCOMPARE(contagens.value().size(), 1);
    const store::Row& c = contagens.value().first();
    QCOMPARE(c.integer(QStringLiteral("coo")), 123);
    QCOMPARE(c.decimal(QStringLiteral("estoque")), s);
    QCOMPARE(c.decimal(QStringLiteral("contagem")), q);
    // With S = 5, entrada is 2, saida 0 and destino 1. With S = 9, entrada is 0, saida 2 and
    // destino 0. With S = 7, both are 0 and destino is 0.
    QCOMPARE(c.decimal(QStringLiteral("entrada")), q > s ? q - s : Decimal());
    QCOMPARE(c.decimal(QStringLiteral("saida")), s > q ? s - q : Decimal());
    QCOMPARE(c.integer(QStringLiteral("destino")), q > s ? 1 : 0);
    QCOMPARE(c.text(QStringLiteral("obs")), QStringLiteral("balanço de maio"));
    QCOMPARE(c.text(QStringLiteral("similar")), QStringLiteral("12"));
    QCOMPARE(c.integer(QStringLiteral("atendente")), 2);
    QCOMPARE(c.integer(QStringLiteral("vendedor")), 4);

    QCOMPARE(l.conta(l.banco(), QStringLiteral("devolve")), registro == u"devolve" ? 1 : 0);
    QCOMPARE(l.conta(l.banco(), QStringLiteral("perdas")), registro == u"perdas" ? 1 : 0);
    if (!registro.isEmpty()) {
        auto m = l.banco().firstRow(QStringLiteral("SELECT * FROM ") + registro);
        QVERIFY(m);
        // The record's qtde is the size of the difference, estoque the stock before and
        // estoqueatual the count.
        QCOMPARE(m.value().decimal(QStringLiteral("qtde")), q > s ? q - s : s - q);
        QCOMPARE(m.value().decimal(QStringLiteral("estoque")), s);
        QCOMPARE(m.value().decimal(QStringLiteral("estoqueatual")), q);
        // Movements posted by a count carry reason 1.
        QCOMPARE(m.value().integer(QStringLiteral("motivo")), 1);
    }
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 0);
    // The count empties the sale and leaves no journal file behind.
    QVERIFY(l.diarios().filter(QStringLiteral("inventa_")).isEmpty());
}

void TestListUtilities::precoNaContagem_data() {
    QTest::addColumn<bool>("atualiza");
    QTest::addColumn<bool>("ultimaEmOferta");
    QTest::addColumn<QString>("preco");
    // With the setting off, the product keeps its price of 5.
    QTest::newRow("sem atualizar") << false << false << QStringLiteral("5");
    // With the setting on, the price becomes the last line's 9.
    QTest::newRow("a última linha") << true << false << QStringLiteral("9");
    // When the last line is on offer, its 9 is skipped and the earlier line's 12 is used.
    QTest::newRow("oferta não vira preço") << true << true << QStringLiteral("12");
}

void TestListUtilities::precoNaContagem() {
    QFETCH(bool, atualiza);
    QFETCH(bool, ultimaEmOferta);
    QFETCH(QString, preco);
    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    // The setting is written to the local path table, and reabrePath is called before the count
    // runs.
    QVERIFY(l.dblocal().execute(QStringLiteral("UPDATE path SET ZV_Atualizar_Preco_Produtos_em_inventario=?"), {atualiza}));
    QVERIFY(l.ctx->reabrePath());
    QVERIFY(l.produto(1, "1"));
    QVERIFY(l.linha(1, 0, "1", "12"));
    QVERIFY(l.linha(1, 0, "1", "9", ultimaEmOferta));

    // An empty remark is accepted.
    QVERIFY(inventario(*l.ctx, 5, QString()));

    QCOMPARE(Decimal::fromVariant(l.banco().scalar(QStringLiteral("SELECT venda FROM produtos WHERE codigo=1")).value()),
             dec(preco.toLatin1().constData()));
}

// A terminal stopped right after the commit: the next count of this terminal finds the first one
// stored, empties the sale it was made of and posts nothing twice.
void TestListUtilities::contagemParadaAposGravarPostaUmaVez() {
    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    QVERIFY(l.produto(1, "2"));
    QVERIFY(l.linha(1, 0, "3", "5"));

    operations::RunOptions para;
    // Throwing at the Committed stage stops the run after the count is stored but before the sale
    // is emptied.
    para.stage = [](operations::Stage s) {
        if (s == operations::Stage::Committed) throw Parada{};
    };
    bool parou = false;
    try {
        // The return value is not read, because the throw leaves the call.
        inventario(*l.ctx, 8, QString(), para);
    } catch (const Parada&) {
        parou = true;
    }
    QVERIFY(parou);
    // One count row is stored, and the sale line is still there.
    QCOMPARE(l.conta(l.banco(), QStringLiteral("estoque")), 1);
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 1);

    // The second run, with number 9, must not post again: still one count row and one return (2 in
    // stock, 3 counted), stock 3, and the sale emptied.
    QVERIFY(inventario(*l.ctx, 9, QString()));
    QCOMPARE(l.conta(l.banco(), QStringLiteral("estoque")), 1);
    QCOMPARE(l.conta(l.banco(), QStringLiteral("devolve")), 1);
    QCOMPARE(l.estoque(1), dec("3"));
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 0);
    QVERIFY(l.diarios().filter(QStringLiteral("inventa_")).isEmpty());
    // A message names the first count's number, 8.
    QVERIFY(!l.dialogs.mensagens.filter(QStringLiteral("8")).isEmpty());
}

void TestListUtilities::promocao() {
    // From the given day, the default period is the whole next day, from 00:00 to 23:59.
    const PeriodoPromocao p = periodoinicial(QDate(2024, 5, 10));
    QCOMPARE(p.dti, QDate(2024, 5, 11));
    QCOMPARE(p.hi, QTime(0, 0));
    QCOMPARE(p.dtf, QDate(2024, 5, 11));
    QCOMPARE(p.hf, QTime(23, 59));
    // An invalid date or time falls back to the default passed in; a valid time is parsed.
    QCOMPARE(corrigedata(QStringLiteral("31/02/2024"), QDate(2024, 5, 10)), QDate(2024, 5, 10));
    QCOMPARE(corrigehora(QStringLiteral("25:00"), QTime(23, 59)), QTime(23, 59));
    QCOMPARE(corrigehora(QStringLiteral("08:30"), QTime(0, 0)), QTime(8, 30));

    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    QVERIFY(l.produto(1, "1"));
    QVERIFY(l.linha(1, 0, "1", "4,50"));
    // The title line has no shop product, so only product 1 becomes an offer.
    QVERIFY(l.linha(55, 1, "1", "80")); // a receivable title: no product of the shop
    // Answers yes to the confirmation criapromocoes asks.
    l.dialogs.respostas = {true};

    QVERIFY(criapromocoes(*l.ctx, p));

    auto ofertas = l.banco().rows(QStringLiteral("SELECT * FROM ofertas"));
    QVERIFY(ofertas);
    QCOMPARE(ofertas.value().size(), 1);
    const store::Row& o = ofertas.value().first();
    QCOMPARE(o.integer(QStringLiteral("codigo")), 1);
    // The offer price is taken from the sale line's value.
    QCOMPARE(o.decimal(QStringLiteral("venda")), dec("4,5"));
    QCOMPARE(o.date(QStringLiteral("dti")), QDate(2024, 5, 11));
    QCOMPARE(o.time(QStringLiteral("hf")), QTime(23, 59));
    QVERIFY(o.boolean(QStringLiteral("ativo")));
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 0);
}

void TestListUtilities::promocaoComFimAntesDoInicio() {
    LojaDeTeste l;
    PREPARA(l, QStringLiteral("sqlite"));
    QVERIFY(l.produto(1, "1"));
    QVERIFY(l.linha(1, 0, "1", "4,50"));
    l.dialogs.respostas = {true};

    // Ending at 09:59 on the day that starts at 10:00 is rejected: no offer is written, the sale
    // is kept and one beep sounds.
    QVERIFY(!criapromocoes(*l.ctx, {QDate(2024, 5, 11), QTime(10, 0), QDate(2024, 5, 11), QTime(9, 59)}));

    QCOMPARE(l.conta(l.banco(), QStringLiteral("ofertas")), 0);
    QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 1);
    QCOMPARE(l.dialogs.beeps, 1);
}

// No widgets are used, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestListUtilities)
#include "tst_list_utilities.moc"
