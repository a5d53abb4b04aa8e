// Journals: any text survives the file, a failing statement leaves nothing, the file goes only after commit.
#include "store/journal.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <latch>
#include <thread>

using namespace quelvo;
using namespace quelvo::store;

// Journal tests: encoding and decoding single lines, executing a loaded file on both engines,
// rollback on failure, confining file names to temp, guarded statements, and two connections
// racing. open builds a scratch store upgraded with Db::Shared and returns null on failure.
class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTrip();
    void textSurvives_data() { engines(); }
    void textSurvives();
    void failingStatementLeavesNothing_data();
    void failingStatementLeavesNothing();
    void journalNamesStayInTemp_data();
    void journalNamesStayInTemp();
    void guardSurvivesTheFile();
    void guardedImmediateStatement_data() { engines(); }
    void guardedImmediateStatement();
    void twoTerminalsRaceForOneRow_data() { engines(); }
    void twoTerminalsRaceForOneRow();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("pg") << QStringLiteral("pg");
    }
    std::unique_ptr<Database> open(const QString& engine) {
        QString why;
        auto db = test::openScratch(engine, m_dir, m_pg, &why);
        if (db && !upgradeSchema(*db, Db::Shared))
            return nullptr;
        return db;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
};

// Mixes quotes, doubled quotes, a semicolon, a SQL comment marker, LF, CRLF, a tab, accented
// letters, a backslash and a question mark. It breaks both a line-based file and SQL built as text
// unless each value stays a bound value.
static const QString Nasty = QStringLiteral("D'OESTE; DROP TABLE produtos; -- \"aspas\"\nlinha 2\r\n\tçãé ' '' \\ ?");

// One statement carries a string, a decimal, a 64-bit integer, a date, a time, a bool, a null and
// bytes containing a zero byte. Each must come back from decode with its type and value.
void TestJournal::valuesRoundTrip() {
    const Statement s{QStringLiteral("UPDATE x SET a=?,b=?,c=?,d=?,e=?,f=?,g=?,h=?"),
                      {Nasty, QVariant::fromValue(*Decimal::parse(u"-1234.567891")), qint64(9007199254740993LL),
                       QDate(2024, 2, 29), QTime(23, 59, 58), true, QVariant(), QByteArray("\0\x01\xff", 3)}};
    const QByteArray line = Journal::encode(s);
    // Encoded statements must stay on one line even though Nasty holds newlines.
    QVERIFY(!line.contains('\n'));
    auto back = Journal::decode(line);
    QVERIFY(back.ok());
    QCOMPARE(back.value().sql, s.sql);
    QCOMPARE(back.value().values.size(), s.values.size());
    QCOMPARE(back.value().values.at(0).toString(), Nasty);
    QCOMPARE(back.value().values.at(1).value<Decimal>(), *Decimal::parse(u"-1234.567891"));
    QCOMPARE(back.value().values.at(2).toLongLong(), 9007199254740993LL);  // beyond a double's exact range
    QCOMPARE(back.value().values.at(3).toDate(), QDate(2024, 2, 29));
    QCOMPARE(back.value().values.at(4).toTime(), QTime(23, 59, 58));
    QCOMPARE(back.value().values.at(5).toBool(), true);
    QVERIFY(back.value().values.at(6).isNull());
    QCOMPARE(back.value().values.at(7).toByteArray(), QByteArray("\0\x01\xff", 3));
    // decode fails on text that is not JSON and on a value object it does not recognise, instead
    // of returning a partial statement.
    QVERIFY(!Journal::decode("not json").ok());
    QVERIFY(!Journal::decode("[\"x\",{\"n\":\"abc\"}]").ok());
}

void TestJournal::textSurvives() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    const QString file = m_dir.filePath(QStringLiteral("cupom_1-%1.txt").arg(engine));
    {
        // The block ends this Journal's life before the file is loaded, as a restarted terminal
        // would find it.
        Journal j(file, QStringLiteral("rec-1"));
        QVERIFY(j.add(QStringLiteral("INSERT INTO grupos (codigo,descricao) VALUES (?,?)"), {1, Nasty.left(40)}).ok());
        QVERIFY(j.add(QStringLiteral("INSERT INTO produtos (codigo,descricao,produto,venda) VALUES (?,?,?,?)"),
                      {5, Nasty.left(60), Nasty, QVariant::fromValue(*Decimal::parse(u"0.10"))})
                    .ok());
    }
    // What a restarted terminal finds in the file is what it executes.
    auto loaded = Journal::load(file);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded.value().recordingId(), QStringLiteral("rec-1"));
    QCOMPARE(loaded.value().statements().size(), 2);
    // A successful execute deletes the file, as the next check confirms.
    auto s = loaded.value().execute(*db);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QVERIFY(!QFile::exists(file));
    auto row = db->firstRow(QStringLiteral("SELECT descricao,produto,venda FROM produtos WHERE codigo=5"));
    QCOMPARE(row.value().text(QStringLiteral("produto")), Nasty);
    QCOMPARE(row.value().text(QStringLiteral("descricao")), Nasty.left(60));
    // Written as 0.10 and read back equal to 0.1, so decimals compare by value, not by text.
    QCOMPARE(row.value().decimal(QStringLiteral("venda")), *Decimal::parse(u"0.1"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT descricao FROM grupos WHERE codigo=1")).value().toString(), Nasty.left(40));
}

// Six rows: on each engine the failing statement is the first, middle or last of three.
void TestJournal::failingStatementLeavesNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("failingAt");
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")})
        for (int k : {0, 1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1 statement %2").arg(engine).arg(k))) << engine << k;
}

void TestJournal::failingStatementLeavesNothing() {
    QFETCH(QString, engine);
    QFETCH(int, failingAt);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    const QString file = m_dir.filePath(QStringLiteral("fail-%1-%2.txt").arg(engine).arg(failingAt));
    Journal j(file);
    // The statement at failingAt targets a table that does not exist; the others insert grupos
    // rows with codes i+1.
    for (int i = 0; i < 3; ++i) {
        const QString sql = i == failingAt ? QStringLiteral("INSERT INTO tabela_inexistente (x) VALUES (?)")
                                           : QStringLiteral("INSERT INTO grupos (codigo,descricao) VALUES (?,?)");
        QVERIFY(j.add(sql, i == failingAt ? QVariantList{i} : QVariantList{i + 1, QStringLiteral("G")}).ok());
    }
    // The failure undoes every statement, including those run before the failing one, so grupos
    // stays empty.
    QVERIFY(!j.execute(*db).ok());
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM grupos")).value().toInt(), 0);
    QVERIFY(QFile::exists(file));  // kept for the retry
    // No transaction may be left open, or the next write on this connection would join the
    // rolled-back one.
    QVERIFY(!db->inTransaction());
    // The connection is usable again after the rollback.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO grupos (codigo,descricao) VALUES (?,?)"), {9, QStringLiteral("OK")}));
}

// Only a plain file name is accepted. Parent references, "..", absolute paths, backslashes and an
// empty name are refused.
void TestJournal::journalNamesStayInTemp_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QStringLiteral("cupom_12.txt") << true;
    QTest::newRow("parent") << QStringLiteral("../x.txt") << false;
    QTest::newRow("dots") << QStringLiteral("..") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\x.txt") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestJournal::journalNamesStayInTemp() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // An accepted name resolves to the temp folder under the given path, for example
    // temp/cupom_12.txt.
    auto p = journalPath(m_dir.path(), name);
    QCOMPARE(p.ok(), accepted);
    if (accepted)
        QCOMPARE(p.value(), m_dir.filePath(QStringLiteral("temp/") + name));
}

void TestJournal::guardSurvivesTheFile() {
    // A guarded statement carries a message (here Nasty) and an expected row count of 1, and must
    // decode equal to what was encoded.
    const Statement guarded = Statement::guarded(QStringLiteral("UPDATE cr SET baixado=? WHERE nro=? AND baixado=?"),
                                                 {true, 7, false}, Nasty, 1);
    auto back = Journal::decode(Journal::encode(guarded));
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QVERIFY(back.value() == guarded);
    // A line written before statements had guards reads as an unguarded statement.
    auto old = Journal::decode(R"(["UPDATE x SET a=?",{"i":"3"},"t"])");
    QVERIFY(old.ok());
    QVERIFY(!old.value().guard);
    // In the old line the object and "t" are both read as values, so it has two values and no
    // guard.
    QCOMPARE(old.value().values.size(), 2);
    // A guard object whose rows field is not a number is refused.
    QVERIFY(!Journal::decode(R"(["UPDATE x SET a=?",{"rows":"um","message":"m"}])").ok());
}

void TestJournal::guardedImmediateStatement() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    for (int c : {1, 2})
        QVERIFY(db->execute(QStringLiteral("INSERT INTO grupos (codigo,descricao) VALUES (?,?)"), {c, QStringLiteral("A")}));
    const QString sql = QStringLiteral("UPDATE grupos SET descricao=? WHERE descricao=?");
    // Two rows where one was expected: refused, and neither row changed.
    auto s = db->execute(Statement::guarded(sql, {QStringLiteral("B"), QStringLiteral("A")}, QStringLiteral("Já alterado !")));
    QCOMPARE(s.ok(), false);
    QCOMPARE(s.error(), QStringLiteral("Já alterado !"));
    // Both rows still read 'A', so the refused update was undone as a whole.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM grupos WHERE descricao='A'")).value().toInt(), 2);
    QVERIFY(!db->inTransaction());
    // With an expected count of 2 the same update matches and succeeds.
    QVERIFY(db->execute(Statement::guarded(sql, {QStringLiteral("B"), QStringLiteral("A")}, QString(), 2)));
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM grupos WHERE descricao='B'")).value().toInt(), 2);
}

// Two terminals, each on its own connection and thread, claim the same row in a journal that also
// writes a row of its own. The first to reach the row holds it until its commit; the other then finds
// the row taken, changes nothing at all, and gets the message.
void TestJournal::twoTerminalsRaceForOneRow() {
    QFETCH(QString, engine);
    auto db = open(engine);
    QUELVO_REQUIRE_DB(db, QStringLiteral("no %1 store").arg(engine));
    // Created per run, so each engine's race starts from one unowned row.
    QVERIFY(db->execute(QStringLiteral("CREATE TABLE disputa (id INTEGER PRIMARY KEY, dono VARCHAR(20))")));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO disputa (id,dono) VALUES (1,NULL)")));
    const QString taken = QStringLiteral("Título já baixado por outro terminal !");

    struct Terminal {
        QString name;
        Status result;
    };
    Terminal terminals[2] = {{QStringLiteral("caixa-01"), {}}, {QStringLiteral("caixa-02"), {}}};
    // Both threads wait here before executing so their journals really overlap. A thread that
    // cannot connect still counts down, so the other is never left waiting.
    std::latch start(2);
    auto work = [&](Terminal& t, int code) {
        // Each terminal opens its own connection on its own thread; a pg row needs m_pg, set by
        // the open above.
        auto own = engine == u"pg" ? Database::openPostgres(m_pg->settings(), test::connectionName(t.name))
                                   : Database::openSqlite(db->description(), test::connectionName(t.name));
        if (!own) {
            t.result = fail(own.error());
            start.count_down();
            return;
        }
        Journal j(m_dir.filePath(QStringLiteral("disputa-%1-%2.txt").arg(engine, t.name)), t.name);
        // Each terminal's own grupos row, code 11 or 12. The loser's must vanish with its
        // rollback, as the final count of 1 checks.
        j.add(QStringLiteral("INSERT INTO grupos (codigo,descricao) VALUES (?,?)"), {code, t.name});
        // The update only matches while dono IS NULL. After the winner commits it matches no row,
        // so the guard refuses with taken.
        j.add(Statement::guarded(QStringLiteral("UPDATE disputa SET dono=? WHERE id=? AND dono IS NULL"),
                                 {t.name, 1}, taken));
        Journal::ExecuteOptions o;
        // The winner holds the row long enough for the other to be waiting on it.
        o.checkpoint = [](Journal::Point p) {
            if (p == Journal::Point::BeforeCommit)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        start.arrive_and_wait();
        t.result = j.execute(*own.value(), o);
    };
    // std::ref makes each thread write its result into the terminals array that is read after
    // join.
    std::thread a(work, std::ref(terminals[0]), 11);
    std::thread b(work, std::ref(terminals[1]), 12);
    a.join();
    b.join();

    // Exactly one terminal may succeed; both succeeding would mean the row was claimed twice.
    const int winners = int(terminals[0].result.ok()) + int(terminals[1].result.ok());
    QCOMPARE(winners, 1);
    const Terminal& winner = terminals[0].result.ok() ? terminals[0] : terminals[1];
    const Terminal& loser = terminals[0].result.ok() ? terminals[1] : terminals[0];
    QCOMPARE(loser.result.error(), taken);
    QCOMPARE(db->scalar(QStringLiteral("SELECT dono FROM disputa WHERE id=1")).value().toString(), winner.name);
    QCOMPARE(db->scalar(QStringLiteral("SELECT descricao FROM grupos")).value().toString(), winner.name);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM grupos")).value().toInt(), 1);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
