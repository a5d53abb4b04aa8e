// The shipped municipality list loads once and the city helpers find names with apostrophes in it.
#include "store/cities.h"
#include "store/schema.h"
#include "testsupport.h"
#include "tools/cities_loader.h"

#include <QTest>

using namespace quelvo;

class TestCitiesLoader : public QObject {
    Q_OBJECT

private slots:
    void loadsOnce();
};

// Loads the shipped list into a fresh SQLite store and checks the lookups afterwards.
void TestCitiesLoader::loadsOnce() {
    QTemporaryDir dir;
    std::unique_ptr<test::PgScratch> pg;
    QString why;
    auto db = test::openScratch(QStringLiteral("sqlite"), dir, pg, &why);
    QVERIFY2(db, qPrintable(why));
    QVERIFY(store::upgradeSchema(*db, store::Db::Shared).ok());
    // The result carries the number of cities inserted.
    auto n = tools::loadCities(*db);
    QVERIFY2(n.ok(), qPrintable(n.error()));
    QCOMPARE(n.value(), 5570);
    // A second load must insert nothing.
    QCOMPARE(tools::loadCities(*db).value(), 0);
    // Accents and an apostrophe in the name must still find the city.
    QCOMPARE(store::idcidade(*db, QStringLiteral("Santa Bárbara d'Oeste"), QStringLiteral("SP")).value(), 3545803);
    // The upper-case spelling with hyphen, accent and apostrophe must match too.
    QCOMPARE(store::idcidade(*db, QStringLiteral("PINGO-D'ÁGUA"), QStringLiteral("MG")).value(), 3150539);
    QCOMPARE(store::idcidade(*db, QStringLiteral("Campinas"), QStringLiteral("SP")).value(), 3509502);
    // A name shared by more than one city counts as ambiguous; a single one does not.
    QVERIFY(store::cidadeambigua(*db, QStringLiteral("Água Boa")).value());
    QVERIFY(!store::cidadeambigua(*db, QStringLiteral("Campinas")).value());
}

QTEST_GUILESS_MAIN(TestCitiesLoader)
#include "tst_cities_loader.moc"
