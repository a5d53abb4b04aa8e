// Word search on both engines: the same patterns find the same rows, accents and case ignored.
#include "store/dialect.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

// Registers the list type so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<quelvo::store::SearchTerm>)

class TestTextSearch : public QObject {
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void search_data();
    void search();
    void followsUpdates_data() { engines(); }
    void followsUpdates();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    // Each engine's store is built once and reused by every row of every test.
    Database* store(const QString& engine);

    QTemporaryDir m_dir;
    // Scratch databases outlive the connections to them.
    std::map<QString, std::unique_ptr<test::PgScratch>> m_pgs;
    // `m_pgs` is declared before `m_dbs`, so members are destroyed in reverse order: the
    // connections in `m_dbs` close first, then the scratch databases are dropped.
    std::map<QString, std::unique_ptr<Database>> m_dbs;
};

// On the first call for an engine, this opens a scratch store, upgrades it, and inserts eight
// products with codes 1 to 8 in list order. Any failure returns nullptr without caching, so a
// later row tries again.
Database* TestTextSearch::store(const QString& engine) {
    auto it = m_dbs.find(engine);
    if (it != m_dbs.end())
        return it->second.get();
    QString why;
    auto db = test::openScratch(engine, m_dir, m_pgs[engine], &why);
    if (!db || !upgradeSchema(*db, Db::Shared))
        return nullptr;
    const QStringList texts = {
        QStringLiteral("ARROZ TIPO 1 5KG TIO JOAO"),
        QStringLiteral("ARROZ INTEGRAL 1KG"),
        QStringLiteral("AÇÚCAR REFINADO 1KG UNIÃO"),
        QStringLiteral("FEIJÃO CARIOCA 1KG"),
        QStringLiteral("SABÃO EM PÓ 1KG"),
        QStringLiteral("BISCOITO ÁGUA E SAL"),
        QStringLiteral("ÁGUA MINERAL SEM GÁS 500ML"),
        QStringLiteral("VINHO TINTO SANTA BÁRBARA D'OESTE"),
    };
    int code = 1;
    for (const QString& t : texts)
        if (!db->execute(QStringLiteral("INSERT INTO produtos (codigo,descricao,produto,apagado) VALUES (?,?,?,?)"),
                         {code++, t, t, false}))
            return nullptr;
    Database* raw = db.get();
    m_dbs[engine] = std::move(db);
    return raw;
}

// Each term holds the word in lower case without accents, then a flag for a trailing `*` (prefix),
// then a flag set only on a word that a `%` precedes. A trailing `%` adds nothing beyond the
// prefix flag. Repeated spaces are ignored, an apostrophe splits words, and tokens made only of
// wildcards produce no term.
void TestTextSearch::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<SearchTerm>>("terms");
    using T = SearchTerm;
    QTest::newRow("words") << QStringLiteral("Arroz  tio") << QList<T>{{QStringLiteral("arroz")}, {QStringLiteral("tio")}};
    QTest::newRow("prefixes") << QStringLiteral("ARROZ* TIO*")
                              << QList<T>{{QStringLiteral("arroz"), true}, {QStringLiteral("tio"), true}};
    QTest::newRow("percent around") << QStringLiteral("%MARIA* SILVA*%")
                                    << QList<T>{{QStringLiteral("maria"), true, true}, {QStringLiteral("silva"), true}};
    QTest::newRow("accents") << QStringLiteral("FEIJÃO") << QList<T>{{QStringLiteral("feijao")}};
    QTest::newRow("apostrophe splits") << QStringLiteral("D'OESTE*")
                                       << QList<T>{{QStringLiteral("d")}, {QStringLiteral("oeste"), true}};
    QTest::newRow("only wildcards") << QStringLiteral("%* *") << QList<T>{};
}

void TestTextSearch::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QList<SearchTerm>, terms);
    QCOMPARE(parseSearchPattern(pattern), terms);
}

// Every pattern runs on both engines, in rows named "<engine> <pattern>". The codes refer to the
// products in `store()`. For example, "1KG*" finds 2, 3, 4 and 5 but not 1, whose words are "1"
// and "5KG". The lone "*" matches all rows even though it parses to no terms, and the quotes
// around "tinto" do not stop it from matching.
void TestTextSearch::search_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("codes");
    const QList<std::pair<QString, QList<int>>> cases = {
        {QStringLiteral("ARROZ"), {1, 2}},
        {QStringLiteral("arroz tio"), {1}},
        {QStringLiteral("ARR*"), {1, 2}},
        {QStringLiteral("ARR"), {}},                 // a whole word, not a beginning
        {QStringLiteral("acucar*"), {3}},            // accents ignored
        {QStringLiteral("AÇÚCAR"), {3}},
        {QStringLiteral("agua"), {6, 7}},
        {QStringLiteral("%gua%"), {6, 7}},           // inside a word
        {QStringLiteral("%OJA%"), {}},
        {QStringLiteral("%GRAL"), {2}},              // ends a word
        {QStringLiteral("1KG*"), {2, 3, 4, 5}},
        {QStringLiteral("sabao* po*"), {5}},
        {QStringLiteral("D'OESTE*"), {8}},
        {QStringLiteral("santa barbara d'oeste"), {8}},
        {QStringLiteral("' OR 1=1 --"), {}},         // search text is never SQL
        {QStringLiteral("\"tinto\""), {8}},
        {QStringLiteral("*"), {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")})
        for (const auto& [pattern, codes] : cases)
            QTest::newRow(qPrintable(engine + u' ' + pattern)) << engine << pattern << codes;
}

// The condition is added to a query ordered by code, so `found` compares in ascending order
// against the expected list.
void TestTextSearch::search() {
    QFETCH(QString, engine);
    QFETCH(QString, pattern);
    QFETCH(QList<int>, codes);
    Database* db = store(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    auto cond = db->textSearch("produtos", "produto", pattern);
    QVERIFY2(cond.ok(), qPrintable(cond.error()));
    auto rows = db->rows(QStringLiteral("SELECT codigo FROM produtos WHERE ") + cond.value().sql +
                             QStringLiteral(" ORDER BY codigo"),
                         cond.value().values);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QList<int> found;
    for (const Row& r : rows.value())
        found << int(r.integer(QStringLiteral("codigo")));
    QCOMPARE(found, codes);
}

// The search must follow later changes to the row: a changed `produto` text, an update to another
// column, and a delete.
void TestTextSearch::followsUpdates() {
    QFETCH(QString, engine);
    Database* db = store(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    auto count = [&](const QString& pattern) {
        auto cond = db->textSearch("produtos", "produto", pattern).value();
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ") + cond.sql, cond.values).value().toInt();
    };
    QVERIFY(db->execute(QStringLiteral("INSERT INTO produtos (codigo,produto) VALUES (100,'MACARRÃO ESPAGUETE')")));
    QCOMPARE(count(QStringLiteral("macarrao")), 1);
    QVERIFY(db->execute(QStringLiteral("UPDATE produtos SET produto='MACARRÃO PARAFUSO' WHERE codigo=100")));
    QCOMPARE(count(QStringLiteral("espaguete")), 0);
    QCOMPARE(count(QStringLiteral("parafuso")), 1);
    // Updating a column other than `produto` must not drop the row from the search.
    QVERIFY(db->execute(QStringLiteral("UPDATE produtos SET qtde=5 WHERE codigo=100")));
    QCOMPARE(count(QStringLiteral("parafuso")), 1);
    QVERIFY(db->execute(QStringLiteral("DELETE FROM produtos WHERE codigo=100")));
    QCOMPARE(count(QStringLiteral("macarrao")), 0);
}

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
