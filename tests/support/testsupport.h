// Test fixtures shared by the store tests: scratch SQLite files and scratch PostgreSQL databases.
#pragma once

#include "store/database.h"
#include "store/tdm.h"

#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <optional>

namespace quelvo::test {

// The PostgreSQL server the test script started (QUELVO_PG_* variables), as its superuser.
std::optional<store::ServerSettings> pgAdmin();

// A new empty database on the test server, owned by the admin user, dropped when this goes away.
class PgScratch {
public:
    PgScratch();
    ~PgScratch();
    PgScratch(const PgScratch&) = delete;
    PgScratch& operator=(const PgScratch&) = delete;
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    const store::ServerSettings& settings() const { return m_settings; }

private:
    store::ServerSettings m_settings;
    bool m_ok = false;
    QString m_error;
};

// Points a working folder's connection at the scratch database `pg` (a store on a server).
void conectaAoPg(store::PathConnection& c, const PgScratch& pg);

// A service of a test that must listen on a fixed port takes a loopback address of its own (127.x.y.z,
// drawn at random), so that it meets nobody else's service there: the first address where `escuta`
// succeeds, or an empty string after `tentativas` draws.
QString loopbackProprio(const std::function<bool(const QString& endereco)>& escuta, int tentativas = 8);

// A unique connection name for this process.
QString connectionName(const QString& hint);

// Opens a fresh store of the named engine ("sqlite" in `dir`, or "pg" on a new scratch database kept
// alive by `pg`). Returns nullptr and sets `why` when the engine is not available.
std::unique_ptr<store::Database> openScratch(const QString& engine, const QTemporaryDir& dir,
                                             std::unique_ptr<PgScratch>& pg, QString* why);

} // namespace quelvo::test

// Skips the current test when PostgreSQL is not available, fails in CI where it must be.
#define QUELVO_REQUIRE_DB(db, why)                                                                  \
    do {                                                                                            \
        if (!(db)) {                                                                                \
            if (qEnvironmentVariableIsSet("CI") || qEnvironmentVariableIsSet("QUELVO_PG_REQUIRED")) \
                QFAIL(qPrintable(why));                                                             \
            QSKIP(qPrintable(why));                                                                 \
        }                                                                                           \
    } while (0)
