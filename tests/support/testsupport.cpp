// Scratch stores for tests.
#include "testsupport.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvo::test {

// A test server is only assumed when QUELVO_PG_PORT is set. Host, user and password fall back to
// defaults when unset. The connection always targets the "postgres" maintenance database, where
// databases can be created and dropped.
std::optional<store::ServerSettings> pgAdmin() {
    if (!qEnvironmentVariableIsSet("QUELVO_PG_PORT"))
        return std::nullopt;
    store::ServerSettings s;
    s.host = qEnvironmentVariable("QUELVO_PG_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("QUELVO_PG_PORT");
    s.user = qEnvironmentVariable("QUELVO_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("QUELVO_PG_PASSWORD");
    s.database = QStringLiteral("postgres");
    return s;
}

// Copies the scratch database's settings into a working folder's connection, with the port as
// text.
void conectaAoPg(store::PathConnection& c, const PgScratch& pg) {
    c.local = false;
    c.ipserver = pg.settings().host;
    c.portabanco = QString::number(pg.settings().port);
    c.banco = pg.settings().database;
    c.user = pg.settings().user;
    c.pw = pg.settings().password;
}

// Each draw picks the second byte from 1 to 254, the third from 0 to 255 and the fourth from 1 to
// 254, since `bounded` excludes its upper limit. It stops at the first address where `escuta`
// succeeds. With `tentativas` at zero or below, it returns an empty string at once.
QString loopbackProprio(const std::function<bool(const QString& endereco)>& escuta, int tentativas) {
    for (int i = 0; i < tentativas; ++i) {
        const QString endereco = QStringLiteral("127.%1.%2.%3")
                                     .arg(QRandomGenerator::global()->bounded(1, 255))
                                     .arg(QRandomGenerator::global()->bounded(0, 256))
                                     .arg(QRandomGenerator::global()->bounded(1, 255));
        if (escuta(endereco)) return endereco;
    }
    return {};
}

QString connectionName(const QString& hint) {
    static QAtomicInteger<int> counter;  // only ever incremented; names must not repeat in one process
    // For example, three calls with the hint "pg" yield "pg-0", "pg-1" and "pg-2".
    return QStringLiteral("%1-%2").arg(hint).arg(counter.fetchAndAddRelaxed(1));
}

namespace {
// Each call opens its own named connection, runs one statement and closes it. The `QSqlDatabase`
// handle lives in an inner block so it is gone before `removeDatabase`, which Qt expects. The
// error text comes from the failed open or from the failed query, and `error` may be null.
bool adminExec(const store::ServerSettings& admin, const QString& sql, QString* error) {
    const QString name = connectionName(QStringLiteral("pgadmin"));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(admin.host);
        db.setPort(admin.port);
        db.setUserName(admin.user);
        db.setPassword(admin.password);
        db.setDatabaseName(admin.database);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

// The database name joins the process id with 24 random bits written as six zero-padded hex
// digits. `ok()` is true only if CREATE DATABASE succeeded. `template0` is needed because
// PostgreSQL only accepts a locale that differs from the default template when copying from it.
PgScratch::PgScratch() {
    auto admin = pgAdmin();
    if (!admin) {
        m_error = QStringLiteral("PostgreSQL de teste indisponível (QUELVO_PG_PORT não definido)");
        return;
    }
    m_settings = *admin;
    m_settings.database = QStringLiteral("qt_%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QRandomGenerator::system()->generate() & 0xffffff, 6, 16, QChar(u'0'));
    // C collation: prefix ranges and LIKE use the plain indexes, as on the shops' servers we create.
    m_ok = adminExec(*admin,
                     QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                                    "LC_CTYPE 'C.UTF-8'")
                         .arg(m_settings.database),
                     &m_error);
}

// A database is only dropped if this object created it. FORCE ends sessions still connected to it,
// so the drop does not fail on them.
PgScratch::~PgScratch() {
    if (!m_ok)
        return;
    auto admin = pgAdmin();
    if (admin)
        adminExec(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.database),
                  nullptr);
}

// Each SQLite call gets a new file, so no two rows share data. The "pg" path replaces `pg`, which
// drops the scratch database the previous owner held. `why` is only written on failure and must
// point to a string.
std::unique_ptr<store::Database> openScratch(const QString& engine, const QTemporaryDir& dir,
                                             std::unique_ptr<PgScratch>& pg, QString* why) {
    if (engine == u"sqlite") {
        auto db = store::Database::openSqlite(dir.filePath(connectionName(QStringLiteral("store")) + QStringLiteral(".db")),
                                              connectionName(QStringLiteral("sqlite")));
        if (!db) {
            *why = db.error();
            return nullptr;
        }
        return std::move(db.value());
    }
    pg = std::make_unique<PgScratch>();
    if (!pg->ok()) {
        *why = pg->error();
        return nullptr;
    }
    auto db = store::Database::openPostgres(pg->settings(), connectionName(QStringLiteral("pg")));
    if (!db) {
        *why = db.error();
        return nullptr;
    }
    return std::move(db.value());
}

} // namespace quelvo::test
