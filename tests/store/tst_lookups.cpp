// City and product look-ups on both engines: apostrophes, accents, deleted products, prefixes.
#include "store/cities.h"
#include "store/product_lookup.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

// Both engines share one fixture per engine, built on first use and kept in m_dbs so every row
// reuses it. m_pgs holds the pg scratch server for each engine name.
class TestLookups : public QObject {
    Q_OBJECT

private slots:
    void cities_data();
    void cities();
    void products_data() { engines(); }
    void products();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    Database* store(const QString& engine);

    QTemporaryDir m_dir;
    std::map<QString, std::unique_ptr<test::PgScratch>> m_pgs;
    std::map<QString, std::unique_ptr<Database>> m_dbs;
};

// Returns the cached store when there is one. Otherwise it creates and upgrades a store, inserts
// five cities and five products, and caches it. A failure at any step returns null without
// caching, so the next call starts again.
Database* TestLookups::store(const QString& engine) {
    if (auto it = m_dbs.find(engine); it != m_dbs.end())
        return it->second.get();
    QString why;
    auto db = test::openScratch(engine, m_dir, m_pgs[engine], &why);
    if (!db || !upgradeSchema(*db, Db::Shared))
        return nullptr;
    const QString city = QStringLiteral("INSERT INTO cidades (id,codigouf,uf,codigo,cidade) VALUES (?,?,?,?,?)");
    // Names are stored without accents while the rows look them up with accents. AGUA BOA exists
    // in both MT and MG for the ambiguous case.
    const QList<QVariantList> cities = {
        {QStringLiteral("3545803"), QStringLiteral("35"), QStringLiteral("SP"), 1, QStringLiteral("SANTA BARBARA D'OESTE")},
        {QStringLiteral("3150539"), QStringLiteral("31"), QStringLiteral("MG"), 2, QStringLiteral("PINGO-D'AGUA")},
        {QStringLiteral("5100250"), QStringLiteral("51"), QStringLiteral("MT"), 3, QStringLiteral("AGUA BOA")},
        {QStringLiteral("3100906"), QStringLiteral("31"), QStringLiteral("MG"), 4, QStringLiteral("AGUA BOA")},
        {QStringLiteral("3550308"), QStringLiteral("35"), QStringLiteral("SP"), 5, QStringLiteral("SAO PAULO")},
    };
    for (const auto& c : cities)
        if (!db->execute(city, c))
            return nullptr;
    const QString prod = QStringLiteral("INSERT INTO produtos (codigo,ref,ref1,ref2,barra,descricao,apagado) VALUES (?,?,?,?,?,?,?)");
    // Product 4 is marked deleted, product 5 has a lower-case ref, a null apagado and no barcode,
    // and references also sit in ref1 (XY1) and ref2 (AB150).
    const QList<QVariantList> products = {
        {1, QStringLiteral("AB100"), QString(), QString(), QStringLiteral("7891000100103"), QStringLiteral("CAFE"), false},
        {2, QStringLiteral("AB200"), QStringLiteral("XY1"), QString(), QStringLiteral("7891000100110"), QStringLiteral("ACUCAR"), false},
        {3, QStringLiteral("ZZ9"), QString(), QStringLiteral("AB150"), QStringLiteral("7891000100127"), QStringLiteral("BOLO"), false},
        {4, QStringLiteral("AB300"), QString(), QString(), QStringLiteral("7891000100134"), QStringLiteral("APAGADO"), true},
        {5, QStringLiteral("ab400"), QString(), QString(), QString(), QStringLiteral("MINUSCULO"), QVariant()},
    };
    for (const auto& p : products)
        if (!db->execute(prod, p))
            return nullptr;
    Database* raw = db.get();
    m_dbs[engine] = std::move(db);
    return raw;
}

void TestLookups::cities_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("uf");
    // -1 means no city found; ambiguous is what cidadeambigua reports for the name alone.
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("ambiguous");
    for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        const QByteArray t = e.toLatin1() + ' ';
        QTest::newRow(t + "apostrophe") << e << QStringLiteral("SANTA BÁRBARA D'OESTE") << QStringLiteral("SP") << qint64(3545803) << false;
        QTest::newRow(t + "apostrophe lower case") << e << QStringLiteral("santa bárbara d'oeste") << QStringLiteral("sp") << qint64(3545803) << false;
        QTest::newRow(t + "hyphen and apostrophe") << e << QStringLiteral("PINGO-D'ÁGUA") << QStringLiteral("MG") << qint64(3150539) << false;
        QTest::newRow(t + "apostrophe typed as blank") << e << QStringLiteral("PINGO-D ÁGUA") << QStringLiteral("MG") << qint64(3150539) << false;
        QTest::newRow(t + "accents") << e << QStringLiteral("São Paulo") << QStringLiteral("SP") << qint64(3550308) << false;
        QTest::newRow(t + "two states") << e << QStringLiteral("ÁGUA BOA") << QStringLiteral("MG") << qint64(3100906) << true;
        QTest::newRow(t + "other state") << e << QStringLiteral("SAO PAULO") << QStringLiteral("RJ") << qint64(-1) << false;
        // A name that reads like SQL is only an unknown city: -1, not every row.
        QTest::newRow(t + "unknown") << e << QStringLiteral("' OR 1=1 --") << QStringLiteral("SP") << qint64(-1) << false;
    }
}

void TestLookups::cities() {
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(QString, uf);
    QFETCH(qint64, id);
    QFETCH(bool, ambiguous);
    Database* db = store(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    auto got = idcidade(*db, name, uf);
    // Not finding a city is still a successful look-up that returns -1.
    QVERIFY2(got.ok(), qPrintable(got.error()));
    QCOMPARE(got.value(), id);
    // cidadeambigua gets no uf, so "AGUA BOA" is ambiguous even when MG already picks one id.
    QCOMPARE(cidadeambigua(*db, name).value(), ambiguous);
}

void TestLookups::products() {
    QFETCH(QString, engine);
    Database* db = store(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    QCOMPARE(productByBarcode(*db, QStringLiteral("7891000100110")).value().integer(QStringLiteral("codigo")), 2);
    // The barcode of product 4 finds nothing because that product is deleted.
    QVERIFY(productByBarcode(*db, QStringLiteral("7891000100134")).value().isEmpty());  // deleted
    QCOMPARE(productByReference(*db, QStringLiteral("AB100")).value().integer(QStringLiteral("codigo")), 1);
    // productByReference matches only ref, so XY1 in ref1 is not found. productByAnyReference
    // below finds ref1, ref2 and the lower-case ref.
    QVERIFY(productByReference(*db, QStringLiteral("XY1")).value().isEmpty());
    QCOMPARE(productByAnyReference(*db, QStringLiteral("XY1")).value().integer(QStringLiteral("codigo")), 2);
    QCOMPARE(productByAnyReference(*db, QStringLiteral("AB150")).value().integer(QStringLiteral("codigo")), 3);
    QCOMPARE(productByAnyReference(*db, QStringLiteral("ab400")).value().integer(QStringLiteral("codigo")), 5);

    // "AB" matches AB100, AB200 and AB150 (in ref2), giving CAFE, ACUCAR and BOLO. The deleted
    // AB300 and the lower-case ab400 are not among them. They come back as ACUCAR, BOLO, CAFE, the
    // descriptions' alphabetical order.
    auto prefix = productsByReferencePrefix(*db, QStringLiteral("AB"), 10);
    QVERIFY2(prefix.ok(), qPrintable(prefix.error()));
    QStringList names;
    for (const Row& r : prefix.value())
        names << r.text(QStringLiteral("descricao"));
    QCOMPARE(names, (QStringList{QStringLiteral("ACUCAR"), QStringLiteral("BOLO"), QStringLiteral("CAFE")}));
    // The limit caps the three matches at two.
    QCOMPARE(productsByReferencePrefix(*db, QStringLiteral("AB"), 2).value().size(), 2);
    // "AB1" matches AB100 and AB150 only.
    QCOMPARE(productsByReferencePrefix(*db, QStringLiteral("AB1"), 10).value().size(), 2);
    // The % is taken literally, so no reference matches it.
    QCOMPARE(productsByReferencePrefix(*db, QStringLiteral("AB%"), 10).value().size(), 0);  // no LIKE wildcards
}

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
