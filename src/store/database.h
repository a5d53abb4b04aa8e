// One open database of either engine: bound-parameter statements, write transactions, text search.
#pragma once

#include "common/result.h"
#include "store/dialect.h"
#include "store/row.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace quelvo::store {

// Where a PostgreSQL store is and who connects to it.
struct ServerSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;  // never logged or shown
};

// How many rows a statement must change, and what the operator is told when it changes any other
// number. A claim on something another terminal could take at the same moment (an open title, a
// pre-sale, a service order) is an UPDATE guarded to one row: of two terminals, one changes the row
// and the other changes none and gets the message.
struct RowGuard {
    int rows = 1;
    QString message;
    bool operator==(const RowGuard&) const = default;
};

// One statement with its bound values; the form in which journals carry statements.
struct Statement {
    QString sql;
    QVariantList values;
    std::optional<RowGuard> guard = {};
    bool operator==(const Statement&) const = default;

    // A statement that fails with `message` unless it changes exactly `rows` rows.
    static Statement guarded(QString sql, QVariantList values, QString message, int rows = 1) {
        return Statement{std::move(sql), std::move(values), RowGuard{rows, std::move(message)}};
    }
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) an SQLite file; the file is readable only by this user.
    static Result<std::unique_ptr<Database>> openSqlite(const QString& file, const QString& connectionName);
    static Result<std::unique_ptr<Database>> openPostgres(const ServerSettings& server,
                                                          const QString& connectionName);

    const Dialect& dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }
    const QString& connectionName() const { return m_name; }
    // What this database is, for messages: the file, or host/database (never the password).
    const QString& description() const { return m_description; }

    // Runs one statement with bound values ("?" placeholders). The query stays valid until the same
    // SQL text runs again on this database.
    Result<QSqlQuery> exec(const QString& sql, const QVariantList& values = {});
    Status execute(const QString& sql, const QVariantList& values = {});
    // A guarded statement that changes another number of rows fails with the guard's message: inside a
    // transaction the caller's guard then rolls everything back; outside one it runs in a transaction
    // of its own, so nothing of it stays.
    Status execute(const Statement& s);
    // The first column of the first row, or an invalid QVariant when no row came back.
    Result<QVariant> scalar(const QString& sql, const QVariantList& values = {});
    Result<Row> firstRow(const QString& sql, const QVariantList& values = {});
    Result<QList<Row>> rows(const QString& sql, const QVariantList& values = {});

    bool inTransaction() const { return m_inTransaction; }
    Status begin();
    Status commit();
    void rollback();

    // Condition (with bound values) that a column contains every word of a search pattern, accents
    // and case ignored; a "*" or "%" after a word matches its beginning, before it anywhere inside.
    Result<Statement> textSearch(const char* table, const char* column, const QString& pattern);

    bool tableExists(const QString& table);

private:
    Database(QString name, Engine engine, QString description);
    Result<QSqlQuery> prepared(const QString& sql);
    QString errorText(const QSqlQuery& q) const;

    QString m_name;
    Dialect m_dialect;
    QString m_description;
    QHash<QString, QSqlQuery> m_cache;
    bool m_inTransaction = false;
};

// Rolls back unless committed; the way every write of more than one statement runs.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction could be opened.
    const Status& status() const { return m_status; }
    Status commit();

private:
    Database& m_db;
    Status m_status;
    bool m_open = false;
};

} // namespace quelvo::store
