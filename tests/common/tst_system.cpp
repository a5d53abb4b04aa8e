// The operation log, the single-instance lock and the file helpers.
#include "common/system.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;

// Each slot works inside its own QTemporaryDir, so no test reads files left by another.
class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void logLine();
    void logNeverStops();
    void singleInstance();
    void tags_data();
    void tags();
    void files();
    void sharedFilesStayInside_data();
    void sharedFilesStayInside();
};

void TestSystem::logLine() {
    QTemporaryDir dir;
    // The fixed clock makes both the file name and the timestamp in each line known in advance.
    FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    QVERIFY(registralog(dir.path(), clock, QStringLiteral("caixa-01.loja.local"), QStringLiteral("Venda 12 finalizada"), 3,
                        QStringLiteral("JOAO CAIXA")));
    // A second call on the same day adds a line to the same file rather than replacing it.
    QVERIFY(registralog(dir.path(), clock, QStringLiteral("caixa-01.loja.local"), QStringLiteral("Gaveta aberta"), 1,
                        QStringLiteral("AUTOMATICO")));
    // The log goes into a qfx_log folder under the given path, in a file named after the clock's
    // date as year, month and day.
    QFile f(dir.filePath(QStringLiteral("qfx_log/ZV_log_20240229.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // After a fixed prefix, each line holds the date as day-month-year and the time, then host,
    // message and number separated by colons, a blank, the name and a newline.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("Z.V. 29-02-2024 23:59:58:caixa-01.loja.local:Venda 12 finalizada:3 JOAO CAIXA\n"
                            "Z.V. 29-02-2024 23:59:58:caixa-01.loja.local:Gaveta aberta:1 AUTOMATICO\n"));
}

void TestSystem::logNeverStops() {
    QTemporaryDir dir;
    // "qfx_log" is a file, so the folder cannot be made: the call says so and returns.
    QFile blocker(dir.filePath(QStringLiteral("qfx_log")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The clock's time does not matter here, since the call fails before anything is written.
    SystemClock clock;
    QVERIFY(!registralog(dir.path(), clock, QStringLiteral("pc"), QStringLiteral("x"), 1, QStringLiteral("A")));
}

void TestSystem::singleInstance() {
    QTemporaryDir dir;
    {
        // The block ends both objects before the stale-lock part below.
        SingleInstance first(dir.path());
        QVERIFY(first.acquire());
        SingleInstance second(dir.path());
        // A second object on the same folder is refused while the first still holds the lock.
        QVERIFY(!second.acquire());
    }
    // A lock left by a process that died does not block the next start.
    QFile stale(dir.filePath(QStringLiteral("quelvo.lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    QProcess dead;
    // Runs the true command and waits for it to end, to obtain the id of a process that is no
    // longer running.
    dead.start(QStringLiteral("true"));
    QVERIFY(dead.waitForFinished());
    // The lock holds a process id, the name quelvo and this host's name, one per line; 999999 is
    // used when processId reports 0.
    stale.write(QByteArray::number(dead.processId() ? dead.processId() : 999999) + "\nquelvo\n" +
                QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance again(dir.path());
    // acquire succeeds although a lock file with this content already exists.
    QVERIFY(again.acquire());
}

void TestSystem::tags_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("value");
    QTest::newRow("found") << QStringLiteral("cStat") << QStringLiteral("<a><cStat>100</cStat></a>") << QStringLiteral("100");
    // lertag trims blanks from the tag name before searching.
    QTest::newRow("name trimmed") << QStringLiteral(" xMotivo ") << QStringLiteral("<xMotivo>Autorizado</xMotivo>") << QStringLiteral("Autorizado");
    // Only the first occurrence is read.
    QTest::newRow("first of two") << QStringLiteral("n") << QStringLiteral("<n>1</n><n>2</n>") << QStringLiteral("1");
    // A tag with no closing tag gives a null QString, the same as a missing tag.
    QTest::newRow("no closing") << QStringLiteral("n") << QStringLiteral("<n>1") << QString();
    QTest::newRow("missing") << QStringLiteral("x") << QStringLiteral("<n>1</n>") << QString();
}

void TestSystem::tags() {
    QFETCH(QString, tag);
    QFETCH(QString, xml);
    QFETCH(QString, value);
    QCOMPARE(lertag(tag, xml), value);
}

void TestSystem::files() {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("obs.txt"));
    QVERIFY(!learquivo(f).has_value());  // a failed read is not an empty text
    // learquivotexto gives an empty string for a file that cannot be read.
    QCOMPARE(learquivotexto(f), QString());
    QVERIFY(gravaarquivo(QStringLiteral("linha 1\nçãé\n"), f).ok());
    QCOMPARE(learquivo(f).value(), QStringLiteral("linha 1\nçãé\n"));
    // learquivotexto drops the final newline that learquivo keeps.
    QCOMPARE(learquivotexto(f), QStringLiteral("linha 1\nçãé"));
    // Reading a folder may either fail or give empty text; both are accepted.
    QVERIFY(learquivo(dir.path()) == std::nullopt || learquivo(dir.path())->isEmpty());
    // gravalinha writes into a temp folder under the given path.
    QVERIFY(gravalinha(QStringLiteral("a;b"), QStringLiteral("j.txt"), dir.path()).ok());
    // Each call appends one line ending in its own newline.
    QVERIFY(gravalinha(QStringLiteral("c"), QStringLiteral("j.txt"), dir.path()).ok());
    QCOMPARE(learquivo(dir.filePath(QStringLiteral("temp/j.txt"))).value(), QStringLiteral("a;b\nc\n"));
    // A name that leads out of that temp folder is refused.
    QVERIFY(!gravalinha(QStringLiteral("x"), QStringLiteral("../fora.txt"), dir.path()).ok());
}

void TestSystem::sharedFilesStayInside_data() {
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<bool>("copied");
    QTest::newRow("picture") << QStringLiteral("imagens") << QStringLiteral("foto.jpg") << true;
    QTest::newRow("missing") << QStringLiteral("imagens") << QStringLiteral("outra.jpg") << false;
    // This row and the two after it try to leave dados by a parent folder, by folders in the name
    // or by an absolute folder; none may copy anything.
    QTest::newRow("parent folder") << QStringLiteral("../segredo") << QStringLiteral("foto.jpg") << false;
    QTest::newRow("name with folder") << QStringLiteral("imagens") << QStringLiteral("../../segredo/foto.jpg") << false;
    QTest::newRow("absolute folder") << QStringLiteral("/etc") << QStringLiteral("hostname") << false;
}

void TestSystem::sharedFilesStayInside() {
    QFETCH(QString, pasta);
    QFETCH(QString, arquivo);
    QFETCH(bool, copied);
    QTemporaryDir root;
    const QString dados = root.filePath(QStringLiteral("dados"));
    const QString work = root.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(dados + QStringLiteral("/imagens")) && QDir().mkpath(work) &&
            QDir().mkpath(root.filePath(QStringLiteral("segredo"))));
    QVERIFY(gravaarquivo(QStringLiteral("JPG"), dados + QStringLiteral("/imagens/foto.jpg")).ok());
    // A file of the same name outside dados holds different content, so a copy taken from the
    // wrong place would show.
    QVERIFY(gravaarquivo(QStringLiteral("SEGREDO"), root.filePath(QStringLiteral("segredo/foto.jpg"))).ok());
    // buscaarquivo looks for arquivo under dados/pasta and, when found, copies it into work/temp;
    // its result says whether it copied.
    QCOMPARE(buscaarquivo(dados, pasta, arquivo, work), copied);
    if (copied)
        QCOMPARE(learquivo(work + QStringLiteral("/temp/") + arquivo).value(), QStringLiteral("JPG"));
    else
        QVERIFY(!QFile::exists(work + QStringLiteral("/temp/foto.jpg")));
}

// Creates a QCoreApplication without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
