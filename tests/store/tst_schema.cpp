// Schema versions: an older store is brought up to date with its data kept; a newer one is refused.
#include "store/catalogue.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

// Each row opens its own scratch store. `m_pg` keeps the current PostgreSQL scratch database alive
// until the next "pg" row replaces it.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void upgradeKeepsData_data() { engines(); }
    void upgradeKeepsData();
    void wholeCatalogueCreates_data() { engines(); }
    void wholeCatalogueCreates();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
};

// A small history: version 2 adds a column to an old table, a new table and an index.
static std::vector<TableDef> history() {
    using enum ColumnType;
    // Each column entry ends with the version that introduces it. Here "marca", the "marca" index
    // and the whole "novidades" table arrive in version 2. "locais" belongs to the local store, so
    // a Shared upgrade never creates it.
    return {
        TableDef{.name = "itens",
                 .columns = {{"codigo", AutoIncrement, 0, 1},
                             {"descricao", Text, 40, 1},
                             {"preco", Numeric, 0, 1},
                             {"similar", Text, 10, 1},
                             {"marca", Text, 30, 2}},
                 .indexes = {IndexDef{.name = "descricao", .columns = {"descricao"}},
                             IndexDef{.name = "marca", .columns = {"marca"}, .since = 2}},
                 .fullText = {"descricao"}},
        TableDef{.name = "novidades", .columns = {{"codigo", Integer, 0, 2}, {"texto", Memo, 0, 2}}, .since = 2},
        TableDef{.name = "locais", .db = Db::Local, .columns = {{"x", Integer, 0, 1}}},
    };
}

void TestSchema::upgradeKeepsData() {
    QFETCH(QString, engine);
    QString why;
    auto db = test::openScratch(engine, m_dir, m_pg, &why);
    QUELVO_REQUIRE_DB(db, why);
    // Upgrading to version 1 creates "itens" without "marca" and skips everything marked for
    // version 2.
    auto s = upgradeSchema(*db, Db::Shared, history(), 1);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QVERIFY(!db->tableExists(QStringLiteral("novidades")));
    QVERIFY(!db->tableExists(QStringLiteral("locais")));  // local tables never go to the shared store
    // Only "similar" goes through the dialect's identifier quoting. The other column names in this
    // insert are written plainly.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO itens (descricao,preco,%1) VALUES (?,?,?)").arg(db->dialect().id("similar")),
                        {QStringLiteral("AÇÚCAR CRISTAL"), QVariant::fromValue(*Decimal::parse(u"4.99")), QStringLiteral("000001")}));

    // The second run adds "marca" to the existing table, creates "novidades", and records version
    // 2. The row written at version 1 must survive it.
    s = upgradeSchema(*db, Db::Shared, history(), 2);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(storedSchemaVersion(*db).value(), 2);
    auto row = db->firstRow(QStringLiteral("SELECT * FROM itens"));
    QCOMPARE(row.value().text(QStringLiteral("descricao")), QStringLiteral("AÇÚCAR CRISTAL"));
    QCOMPARE(row.value().decimal(QStringLiteral("preco")), *Decimal::parse(u"4.99"));
    QVERIFY(row.value().has(QStringLiteral("marca")));
    // The row that existed before the column was added reads NULL in it.
    QVERIFY(row.value().isNull(QStringLiteral("marca")));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO novidades (codigo,texto) VALUES (1,'x')")));
    // Rows written before the upgrade are still found by word.
    auto cond = db->textSearch("itens", "descricao", QStringLiteral("acucar"));
    QVERIFY(cond.ok());
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM itens WHERE ") + cond.value().sql, cond.value().values).value().toInt(), 1);

    // Running again changes nothing; a program older than the store refuses it.
    QVERIFY(upgradeSchema(*db, Db::Shared, history(), 2).ok());
    // The store now records version 2, so asking for version 1 is refused with an error.
    auto older = upgradeSchema(*db, Db::Shared, history(), 1);
    QVERIFY(!older.ok());
    QVERIFY(older.error().contains(QStringLiteral("mais nova")));
}

// The whole catalogue is split by `db`. Shared tables go in the scratch store of the row's engine,
// and local tables go in a separate SQLite file. Each table is checked in the store its `db` field
// names.
void TestSchema::wholeCatalogueCreates() {
    QFETCH(QString, engine);
    QString why;
    auto db = test::openScratch(engine, m_dir, m_pg, &why);
    QUELVO_REQUIRE_DB(db, why);
    auto s = upgradeSchema(*db, Db::Shared);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    // The local store is SQLite in both rows. The file and the connection get names from two
    // separate `connectionName` calls, so the two names differ.
    auto local = Database::openSqlite(m_dir.filePath(test::connectionName(QStringLiteral("local"))),
                                      test::connectionName(QStringLiteral("local")));
    QVERIFY(local.ok());
    s = upgradeSchema(*local.value(), Db::Local);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    for (const TableDef& t : catalogue()) {
        Database& where = t.db == Db::Shared ? *db : *local.value();
        QVERIFY2(where.tableExists(QString::fromLatin1(t.name)), t.name);
        // Every column can be selected by its name as the code writes it.
        for (const ColumnDef& c : t.columns)
            QVERIFY2(where.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(where.dialect().id(c.name), where.dialect().id(t.name))).ok(),
                     c.name);
    }
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
