// Counter draws (also from two connections at once) and the counter repair.
#include "store/counters.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>
#include <QThread>

#include <set>

using namespace quelvo;
using namespace quelvo::store;

// Runs each counter test on sqlite and on pg. Every test opens a new store upgraded with
// Db::Shared; a null store is handed to QUELVO_REQUIRE_DB with a message naming the engine.
class TestCounters : public QObject {
    Q_OBJECT

private slots:
    void draws_data() { engines(); }
    void draws();
    void concurrentDraws_data() { engines(); }
    void concurrentDraws();
    void repair_data();
    void repair();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    // Returns null both when openScratch yields nothing and when the schema upgrade fails; the
    // reason in why is not passed on.
    std::unique_ptr<Database> open(const QString& engine) {
        QString why;
        auto db = test::openScratch(engine, m_dir, m_pg, &why);
        if (db && !upgradeSchema(*db, Db::Shared))
            return nullptr;
        return db;
    }
    // Opens another connection to the same store as `db`.
    std::unique_ptr<Database> reopen(const Database& db, const QString& engine);

    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
};

// For sqlite the store is found again through description(), so that must be a file openSqlite
// accepts. For pg m_pg's settings are used, so an earlier open for pg must have set m_pg. Any
// failure returns null.
std::unique_ptr<Database> TestCounters::reopen(const Database& db, const QString& engine) {
    auto other = engine == u"sqlite"
                     ? Database::openSqlite(db.description(), test::connectionName(QStringLiteral("again")))
                     : Database::openPostgres(m_pg->settings(), test::connectionName(QStringLiteral("again")));
    return other ? std::move(other.value()) : nullptr;
}

void TestCounters::draws() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    // No shop row: a clear failure, not a number.
    auto none = proximonumero(*db, Counter::Cupom);
    QVERIFY(!none.ok());
    QVERIFY(!proximomovimento(*db).ok());

    // A shop row with code 1 whose counter columns are all left empty.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO sistema (codigo) VALUES (1)")));
    // Empty counters start at 1 and keep counting (an empty counter used to stay empty).
    QCOMPARE(proximonumero(*db, Counter::Cupom).value(), 1);
    QCOMPARE(proximonumero(*db, Counter::Cupom).value(), 2);
    QCOMPARE(proximomovimento(*db).value(), 1);
    QCOMPARE(proximomovimento(*db).value(), 2);
    // proximonumeronfce with false reads without advancing and with true draws. Trace: false gives
    // 0, true gives 1, and false then gives 1.
    QCOMPARE(proximonumeronfce(*db, false).value(), 0);
    QCOMPARE(proximonumeronfce(*db, true).value(), 1);
    QCOMPARE(proximonumeronfce(*db, false).value(), 1);
    // Each counter runs on its own: Cliente still starts at 1 after Cupom reached 2.
    QCOMPARE(proximonumero(*db, Counter::Cliente).value(), 1);
}

namespace {
// Drawer is a thread that opens its own connection inside run, so the connection is created and
// used on the drawing thread. It draws m_count Cupom numbers and stops at the first failure.
class Drawer : public QThread {
public:
    Drawer(std::function<std::unique_ptr<Database>()> open, int count) : m_open(std::move(open)), m_count(count) {}
    void run() override {
        auto db = m_open();
        if (!db) {
            error = QStringLiteral("could not connect");
            return;
        }
        for (int i = 0; i < m_count; ++i) {
            auto n = proximonumero(*db, Counter::Cupom);
            if (!n) {
                error = n.error();
                return;
            }
            numbers.push_back(n.value());
        }
    }
    // numbers and error are written by the thread and read only after wait() has returned.
    std::vector<qint64> numbers;
    QString error;

private:
    std::function<std::unique_ptr<Database>()> m_open;
    int m_count;
};
} // namespace

// The counter starts at 100 and two threads each draw 500 numbers at the same time, each on its
// own connection.
void TestCounters::concurrentDraws() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO sistema (codigo,CUPOM_Numero_sequencial) VALUES (1,100)")));
    const QString file = db->description();
    // Empty for sqlite, where m_pg is never set; the opener then uses only file.
    const auto settings = m_pg ? m_pg->settings() : ServerSettings{};
    // The lambda captures by value, so each thread keeps its own copies of engine, file and
    // settings.
    auto opener = [engine, file, settings]() -> std::unique_ptr<Database> {
        auto r = engine == u"sqlite" ? Database::openSqlite(file, test::connectionName(QStringLiteral("drawer")))
                                     : Database::openPostgres(settings, test::connectionName(QStringLiteral("drawer")));
        return r ? std::move(r.value()) : nullptr;
    };
    Drawer a(opener, 500), b(opener, 500);
    a.start();
    b.start();
    // Waits at most 120000 ms per thread; wait returns false on a timeout and fails the test.
    QVERIFY(a.wait(120000));
    QVERIFY(b.wait(120000));
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    std::set<qint64> all(a.numbers.begin(), a.numbers.end());
    all.insert(b.numbers.begin(), b.numbers.end());
    // 1000 distinct values from 1000 draws means no number was handed out twice. With the minimum
    // at 101 and the maximum at 1100, there is also no gap.
    QCOMPARE(all.size(), size_t(1000));
    QCOMPARE(*all.begin(), 101);
    QCOMPARE(*all.rbegin(), 1100);
}

// After the repair the Cupom counter is the larger of its old value and the highest sale, and 1
// when both are empty. Example: counter 90 and sales up to 120 give 120.
void TestCounters::repair_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QVariant>("counter");  // CUPOM_Numero_sequencial before the repair (invalid: empty)
    QTest::addColumn<int>("maxSale");       // highest sale number stored, 0 for none
    QTest::addColumn<int>("expected");
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        const QByteArray e = engine.toLatin1();
        QTest::newRow(e + " empty counter, sales up to 120") << engine << QVariant() << 120 << 120;
        QTest::newRow(e + " empty counter, no sales") << engine << QVariant() << 0 << 1;
        QTest::newRow(e + " counter ahead of its table") << engine << QVariant(150) << 120 << 150;
        QTest::newRow(e + " counter behind its table") << engine << QVariant(90) << 120 << 120;
    }
}

void TestCounters::repair() {
    QFETCH(QString, engine);
    QFETCH(QVariant, counter);
    QFETCH(int, maxSale);
    QFETCH(int, expected);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    // An invalid QVariant becomes a typed null int so the column is really NULL. The Cliente
    // counter starts at 5 while a cliente with code 9 exists.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO sistema (codigo,CUPOM_Numero_sequencial,CLI_Numero_sequencial) "
                                       "VALUES (1,?,?)"),
                        {counter.isValid() ? counter : QVariant(QMetaType::fromType<int>()), 5}));
    // Stores the sales maxSale/2 and maxSale, for example 60 and 120. maxSale 0 stores none.
    for (int n : {maxSale / 2, maxSale})
        if (n > 0)
            QVERIFY(db->execute(QStringLiteral("INSERT INTO cupom (numero) VALUES (?)"), {n}));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO cliente (codigo,nome) VALUES (9,'X')")));
    auto s = reparacontadores(*db);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(db->scalar(QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema")).value().toInt(), expected);
    // The next draw after the repair continues from the repaired value, for example 120 then 121.
    QCOMPARE(proximonumero(*db, Counter::Cupom).value(), expected + 1);
    // The Cliente counter was raised from 5 to 9, the highest cliente code stored.
    QCOMPARE(db->scalar(QStringLiteral("SELECT CLI_Numero_sequencial FROM sistema")).value().toInt(), 9);
    // Empty tables set their empty counters to 1.
    QCOMPARE(db->scalar(QStringLiteral("SELECT OS_Numero_sequencial FROM sistema")).value().toInt(), 1);
}

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
