// Offer periods, offer choice among several rows, and stock movements of products and kits.
#include "store/products.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

// Qt Test runs each slot once per row of its `_data` slot. `m_dir` and `m_pg` live as long as the
// test object, so every row shares the temporary folder that holds the SQLite files. Each "pg" row
// replaces `m_pg` through `openScratch`, and that drops the scratch database the previous row
// used.
class TestOffersStock : public QObject {
    Q_OBJECT

private slots:
    void offerBoundaries_data();
    void offerBoundaries();
    // The store tests take their rows from `engines()`, so each test runs once on SQLite and once
    // on PostgreSQL.
    void currentOfferAmongSeveral_data() { engines(); }
    void currentOfferAmongSeveral();
    void kitMovement_data() { engines(); }
    void kitMovement();

private:
    // The "pg" row is skipped by QUELVO_REQUIRE_DB when no test server is configured, unless CI or
    // QUELVO_PG_REQUIRED is set, in which case it fails.
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    std::unique_ptr<Database> open(const QString& engine);

    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
};

// Opens a scratch store and brings it to the full shared schema, because `upgradeSchema` is called
// without a history or target version. It returns nullptr when either step fails, and it logs the
// reason, since callers only report "no <engine> store".
std::unique_ptr<Database> TestOffersStock::open(const QString& engine) {
    QString why;
    auto db = test::openScratch(engine, m_dir, m_pg, &why);
    if (db) {
        // If the upgrade fails, the freshly opened store is discarded with `db` on return.
        if (auto s = upgradeSchema(*db, Db::Shared); !s) {
            qWarning() << s.error();
            return nullptr;
        }
    } else {
        qWarning() << why;
    }
    return db;
}

// The columns are an offer's start date and time, its end date and time, and the clock time at
// which the offer is checked. The day checked is fixed by `offerBoundaries`. Both ends are
// inclusive: an offer ending at 12:00 applies at 12:00 but not at 12:01, and one starting at 9:00
// applies at 9:00 but not at 8:59:59. The times only matter on the first and last day, as the
// "whole days around today" row shows by applying at 03:00.
void TestOffersStock::offerBoundaries_data() {
    QTest::addColumn<QDate>("dti");
    QTest::addColumn<QTime>("hi");
    QTest::addColumn<QDate>("dtf");
    QTest::addColumn<QTime>("hf");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("applies");
    const QDate today(2026, 12, 13);
    const QDate yesterday = today.addDays(-1), tomorrow = today.addDays(1);
    const QTime midnight(0, 0, 0), noon(12, 0, 0), evening(18, 0, 0);
    QTest::newRow("yesterday 00:00 to today 12:00, at 11:59") << yesterday << midnight << today << noon << QTime(11, 59) << true;
    QTest::newRow("yesterday 00:00 to today 12:00, at 12:00") << yesterday << midnight << today << noon << QTime(12, 0) << true;
    QTest::newRow("yesterday 00:00 to today 12:00, at 12:01") << yesterday << midnight << today << noon << QTime(12, 1) << false;
    QTest::newRow("today only, before start") << today << QTime(9, 0) << today << evening << QTime(8, 59, 59) << false;
    QTest::newRow("today only, at start") << today << QTime(9, 0) << today << evening << QTime(9, 0) << true;
    QTest::newRow("today only, at end") << today << QTime(9, 0) << today << evening << evening << true;
    QTest::newRow("today only, after end") << today << QTime(9, 0) << today << evening << QTime(18, 0, 1) << false;
    QTest::newRow("starts today 10:00, before") << today << QTime(10, 0) << tomorrow << noon << QTime(9, 59) << false;
    QTest::newRow("starts today 10:00, after") << today << QTime(10, 0) << tomorrow << noon << QTime(23, 0) << true;
    QTest::newRow("whole days around today") << yesterday << evening << tomorrow << midnight << QTime(3, 0) << true;
    QTest::newRow("expired yesterday") << yesterday.addDays(-5) << midnight << yesterday << evening << noon << false;
    QTest::newRow("starts tomorrow") << tomorrow << midnight << tomorrow.addDays(3) << evening << noon << false;
}

void TestOffersStock::offerBoundaries() {
    QFETCH(QDate, dti);
    QFETCH(QTime, hi);
    QFETCH(QDate, dtf);
    QFETCH(QTime, hf);
    QFETCH(QTime, now);
    QFETCH(bool, applies);
    // The day passed here must equal the `today` used to build the rows. The price 5 is the same
    // in every row, so only the period decides the result.
    QCOMPARE(offerApplies(Offer{Decimal(5), dti, hi, dtf, hf}, QDate(2026, 12, 13), now), applies);
}

void TestOffersStock::currentOfferAmongSeveral() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    const QDate today(2026, 12, 13);
    // The expired offer is stored first: the current one, stored after it, must still be found.
    const QString ins = QStringLiteral("INSERT INTO ofertas (codigo,ref,venda,dti,hi,dtf,hf,ativo) VALUES (?,?,?,?,?,?,?,?)");
    // The current offer below is stored with `ativo` false and is still expected to be chosen at
    // 11:59, so that flag does not gate the choice in this case.
    QVERIFY(db->execute(ins, {7, QStringLiteral("A"), QVariant::fromValue(*Decimal::parse(u"3.10")), today.addDays(-30),
                              QTime(0, 0), today.addDays(-20), QTime(23, 0), true}));
    QVERIFY(db->execute(ins, {7, QStringLiteral("A"), QVariant::fromValue(*Decimal::parse(u"4.25")), today.addDays(-1),
                              QTime(0, 0), today, QTime(12, 0), false}));
    // The list price is what `precooferta` returns when no stored offer covers the moment.
    const Decimal list = *Decimal::parse(u"5.99");
    auto at = [&](int h, int m) { return QDateTime(today, QTime(h, m)); };
    // At 11:59 only the second row covers the moment (yesterday 00:00 to today 12:00), so its
    // price of 4.25 is returned. The expired row stored before it is passed over.
    auto before = precooferta(*db, 7, list, at(11, 59));
    QVERIFY2(before.ok(), qPrintable(before.error()));
    QCOMPARE(before.value(), *Decimal::parse(u"4.25"));
    // At 12:01 the second offer has ended, so the list price 5.99 comes back unchanged.
    QCOMPARE(precooferta(*db, 7, list, at(12, 1)).value(), list);
    // At 11:00 the second offer is running, so product 7 counts as being on offer.
    QCOMPARE(emoferta(*db, 7, at(11, 0)).value(), true);
    QCOMPARE(precooferta(*db, 8, list, at(11, 0)).value(), list);  // no offer rows at all
}

// Product 10 is a kit whose parts are listed in `prod1`: 3 units of product 11 and 0.5 of product
// 12. Moving the kit moves each part by the quantity times the part's own quantity, and leaves the
// kit's own stock as it is.
void TestOffersStock::kitMovement() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    const QString ins = QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,qtde,apagado) VALUES (?,?,?,?,?)");
    QVERIFY(db->execute(ins, {10, QStringLiteral("KIT"), QStringLiteral("CESTA"), 5, false}));
    QVERIFY(db->execute(ins, {11, QStringLiteral("A"), QStringLiteral("ARROZ"), 20, false}));
    QVERIFY(db->execute(ins, {12, QStringLiteral("B"), QStringLiteral("FEIJAO"), QVariant(), false}));  // empty stock
    QVERIFY(db->execute(ins, {13, QStringLiteral("C"), QStringLiteral("APAGADO"), 4, true}));
    const QString part = QStringLiteral("INSERT INTO prod1 (produto,codigo,qtde) VALUES (?,?,?)");
    QVERIFY(db->execute(part, {10, 11, 3}));
    QVERIFY(db->execute(part, {10, 12, QVariant::fromValue(*Decimal::parse(u"0.5"))}));

    const QDate day(2026, 12, 13);
    // The product code is passed as text.
    auto s = movimentaproduto(*db, QStringLiteral("10"), StockMove::Out, day, Decimal(2), 0);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    // Reads a product's stored `qtde` back as a Decimal, so the checks below compare exact
    // amounts.
    auto stock = [&](int code) {
        return Decimal::fromVariant(db->scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {code}).value());
    };
    QCOMPARE(stock(11), Decimal(14));            // 20 - 2 × 3
    QCOMPARE(stock(12), Decimal(-1));            // empty counts as 0: 0 - 2 × 0.5
    QCOMPARE(stock(10), Decimal(5));             // the kit's own stock stays
    // Only the part's sale date is checked: an out movement stamps it with the day given.
    QCOMPARE(variantToDate(db->scalar(QStringLiteral("SELECT data_ultima_venda FROM produtos WHERE codigo=11")).value()), day);

    // A plain product moves itself; a deleted or unknown one moves nothing.
    QVERIFY(movimentaproduto(*db, QStringLiteral("11"), StockMove::In, day, *Decimal::parse(u"1.5"), 1).ok());
    QCOMPARE(stock(11), *Decimal::parse(u"15.5"));
    // Product 13 is marked `apagado`, so its stock of 4 stays even though the call succeeds.
    QVERIFY(movimentaproduto(*db, QStringLiteral("13"), StockMove::Out, day, Decimal(1), 0).ok());
    QCOMPARE(stock(13), Decimal(4));
    // An unknown code still reports success.
    QVERIFY(movimentaproduto(*db, QStringLiteral("999"), StockMove::Out, day, Decimal(1), 0).ok());
    // A Count sets the stock to the amount given instead of adding to it: 15.5 becomes 7.
    QVERIFY(movimentaestoque(*db, 11, StockMove::Count, day, Decimal(7), 0).ok());
    QCOMPARE(stock(11), Decimal(7));

    // The journal form writes the same movement and changes nothing until executed.
    Journal j(m_dir.filePath(QStringLiteral("kit-%1.txt").arg(engine)));
    // Moving one kit out through the journal should take 3 from product 11 and 0.5 from product
    // 12, but only once `j.execute` runs.
    QVERIFY(movimentaprodutojornal(*db, j, QStringLiteral("10"), StockMove::Out, day, Decimal(1), 0).ok());
    QCOMPARE(stock(11), Decimal(7));
    QVERIFY(j.execute(*db).ok());
    // Product 11 goes from 7 to 4 (7 − 1 × 3), and product 12 from −1 to −1.5 (−1 − 1 × 0.5).
    QCOMPARE(stock(11), Decimal(4));
    QCOMPARE(stock(12), *Decimal::parse(u"-1.5"));
}

// A GUI-less test main, because these tests need no application window.
QTEST_GUILESS_MAIN(TestOffersStock)
#include "tst_offers_stock.moc"
