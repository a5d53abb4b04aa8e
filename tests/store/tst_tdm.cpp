// Opening a terminal's two stores from its working folder, embedded or on the server.
#include "store/schema.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

// Each test builds its own temporary working folder. Only `serverStore` needs the PostgreSQL test
// server.
class TestTdm : public QObject {
    Q_OBJECT

private slots:
    void unconfiguredTerminal();
    void embeddedStore();
    void serverStore();
};

// Opening a folder that holds no configuration fails, yet it still leaves a "temp" folder behind.
// A folder that does not exist fails too.
void TestTdm::unconfiguredTerminal() {
    QTemporaryDir dir;
    auto tdm = Tdm::open(dir.path(), test::connectionName(QStringLiteral("t")));
    QVERIFY(!tdm.ok());
    QVERIFY2(tdm.error().contains(QStringLiteral("não está configurado")), qPrintable(tdm.error()));
    QVERIFY(QDir(dir.filePath(QStringLiteral("temp"))).exists());
    auto missing = Tdm::open(dir.filePath(QStringLiteral("nao-existe")), test::connectionName(QStringLiteral("t")));
    QVERIFY(!missing.ok());
}

void TestTdm::embeddedStore() {
    QTemporaryDir dir;
    PathConnection c;
    c.local = true;  // empty dados: the data folder is "dados" under the working folder
    // `prepareWorkDir` writes the folder's connection settings. With `local` set, `Tdm::open` then
    // creates the shared store under "dados", the receipts folder, and both stores at the current
    // schema version.
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    auto tdm = Tdm::open(dir.path(), test::connectionName(QStringLiteral("t")));
    QVERIFY2(tdm.ok(), qPrintable(tdm.error()));
    QCOMPARE(tdm.value()->pastadados(), dir.filePath(QStringLiteral("dados")));
    QVERIFY(QFileInfo::exists(sharedStoreFile(dir.filePath(QStringLiteral("dados")))));
    QVERIFY(QDir(dir.filePath(QStringLiteral("dados/comprovantes_tef"))).exists());
    QCOMPARE(storedSchemaVersion(tdm.value()->banco()).value(), currentSchemaVersion());
    QCOMPARE(storedSchemaVersion(tdm.value()->dblocal()).value(), currentSchemaVersion());
    // The local store may hold the server password: only its owner reads it.
    const auto perms = QFileInfo(localStoreFile(dir.path())).permissions();
    // Neither group nor others may read the local store file, and others may not write it.
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    // "venda" lives only in the local store, and "produtos" lives in the shared one.
    QVERIFY(tdm.value()->dblocal().tableExists(QStringLiteral("venda")));
    QVERIFY(!tdm.value()->banco().tableExists(QStringLiteral("venda")));
    QVERIFY(tdm.value()->banco().tableExists(QStringLiteral("produtos")));
}

void TestTdm::serverStore() {
    test::PgScratch pg;
    // The macro only tests for null, so the scratch object's address stands for success.
    QUELVO_REQUIRE_DB(pg.ok() ? &pg : nullptr, pg.error());
    QTemporaryDir dir;
    PathConnection c;
    c.local = false;
    conectaAoPg(c, pg);
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    auto tdm = Tdm::open(dir.path(), test::connectionName(QStringLiteral("t")));
    QVERIFY2(tdm.ok(), qPrintable(tdm.error()));
    QCOMPARE(tdm.value()->banco().engine(), Engine::Postgres);
    QVERIFY(tdm.value()->banco().tableExists(QStringLiteral("produtos")));
    // The connection's description must not contain the configured password.
    QVERIFY(!tdm.value()->banco().description().contains(c.pw.isEmpty() ? QStringLiteral("\x01") : c.pw));
    // The first connection is closed before the folder's settings are rewritten and the terminal
    // is opened again.
    tdm.value().reset();

    // A wrong password is refused with a message that does not repeat it.
    c.pw = QStringLiteral("senha-errada-123");
    // The settings are rewritten in place with only the password changed.
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    auto bad = Tdm::open(dir.path(), test::connectionName(QStringLiteral("t")));
    QVERIFY(!bad.ok());
    QVERIFY(!bad.error().contains(c.pw));
}

QTEST_GUILESS_MAIN(TestTdm)
#include "tst_tdm.moc"
