// Opening either engine, running bound statements through a cache of prepared queries, transactions.
#include "store/database.h"

#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QDir>
#include <QSqlError>
#include <QSqlRecord>

namespace quelvo::store {

namespace {
// Cap on cached prepared statements. Once it is reached, prepared() drops the whole cache rather
// than single entries, so the statements that follow are prepared again.
constexpr int MaxCachedQueries = 256;

// Fills a copy of the given field description with the current row's values, by column position.
// The shape must come from the same query.
QSqlRecord currentRecord(const QSqlQuery& query, QSqlRecord shape) {
    for (int i = 0; i < shape.count(); ++i)
        shape.setValue(i, query.value(i));
    return shape;
}

// How many vocabulary words one infix term may expand to in textSearch; the LIMIT leaves any
// further matching words out of the search.
constexpr int MaxInfixExpansion = 400;
} // namespace

Database::Database(QString name, Engine engine, QString description)
    : m_name(std::move(name)), m_dialect(engine), m_description(std::move(description)) {}

// Cached queries go first, and the scoped QSqlDatabase copy ends before removeDatabase. Qt warns
// when a connection is removed while queries or handles still use it.
Database::~Database() {
    m_cache.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Result<std::unique_ptr<Database>> Database::openSqlite(const QString& file, const QString& connectionName) {
    const QFileInfo info(file);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("Não foi possível criar a pasta %1").arg(info.absolutePath()));
    if (!info.exists()) {
        // Create the file ourselves so it is private from the first byte (it may hold the server password).
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Não foi possível criar o banco de dados %1").arg(file));
        f.close();
    }
    // Applied on every open, so an existing file also ends up readable and writable by the owner
    // only.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The object exists before the connection is added. Each failing return below destroys it, and
    // its destructor removes the named connection again.
    std::unique_ptr<Database> d(new Database(connectionName, Engine::Sqlite, info.absoluteFilePath()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        // Waits up to 15 s for a lock held by another process before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open())
            return fail(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                            .arg(file, db.lastError().text()));
        // High precision keeps numeric values as text instead of doubles, so amounts come back
        // unrounded.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    // Several terminal processes on one machine share the file: WAL lets readers work during a write.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        if (auto s = d->execute(QString::fromLatin1(pragma)); !s)
            return fail(s.error());
    }
    return d;
}

Result<std::unique_ptr<Database>> Database::openPostgres(const ServerSettings& server,
                                                        const QString& connectionName) {
    const QString where = QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
    std::unique_ptr<Database> d(new Database(connectionName, Engine::Postgres, where));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open())
            return fail(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: %2")
                            .arg(where, db.lastError().databaseText().trimmed()));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (auto s = d->execute(QStringLiteral("SET client_min_messages TO WARNING")); !s)
        return fail(s.error());
    return d;
}

QString Database::errorText(const QSqlQuery& q) const {
    const QSqlError e = q.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// What the operator is shown of a failed statement: that the store refused it, in plain words. The
// statement and the engine's own first line go to the program's log for whoever looks into it; the
// engine's further lines (PostgreSQL's "Failing row contains" with a customer's row) and the bound
// values go nowhere.
static Error falhaComando(const QString& erro, const QString& sql) {
    const QString motivo = erro.section(u'\n', 0, 0).trimmed();
    qWarning().noquote() << "Erro no comando SQL:" << motivo << "|" << sql;
    return fail(QStringLiteral("O banco de dados recusou a operação. Os detalhes foram registrados no log."));
}

// The cache is keyed by the exact SQL text. A hit calls finish() to release that query's previous
// result set, which is why a query returned by exec stays valid only until the same text runs
// again.
Result<QSqlQuery> Database::prepared(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        it->finish();
        return *it;
    }
    if (m_cache.size() >= MaxCachedQueries)
        m_cache.clear();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return falhaComando(errorText(q), sql);
    m_cache.insert(sql, q);
    return q;
}

Result<QSqlQuery> Database::exec(const QString& sql, const QVariantList& values) {
    // Queries run here are neither cached nor reused, so later calls do not touch the returned
    // query.
    if (values.isEmpty()) {
        // Statements without values run directly: PostgreSQL cannot PREPARE DDL or transaction control.
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return falhaComando(errorText(q), sql);
        return q;
    }
    auto pq = prepared(sql);
    if (!pq)
        return pq;
    QSqlQuery q = pq.value();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, m_dialect.bindValue(values.at(i)));
    if (!q.exec()) {
        const Error e = falhaComando(errorText(q), sql);
        // The failed query is dropped from the cache, so the next run of this text prepares a
        // fresh one.
        m_cache.remove(sql);
        return e;
    }
    return q;
}

Status Database::execute(const QString& sql, const QVariantList& values) {
    auto q = exec(sql, values);
    if (!q)
        return fail(q.error());
    q.value().finish();
    return {};
}

// Unguarded statements go straight through. A guarded one outside a transaction opens its own and
// calls itself again, now taking the in-transaction branch. If that call fails, tx is destroyed
// uncommitted and rolls back.
Status Database::execute(const Statement& s) {
    if (!s.guard)
        return execute(s.sql, s.values);
    if (!m_inTransaction) {
        Transaction tx(*this);
        if (!tx.status().ok())
            return tx.status();
        if (auto st = execute(s); !st)
            return st;
        return tx.commit();
    }
    auto q = exec(s.sql, s.values);
    if (!q)
        return fail(q.error());
    // The affected-row count must equal the guard exactly. With rows = 1, an UPDATE that changed 0
    // rows (another terminal got there first) or 2 rows fails with the guard's message, and its
    // changes stay until the transaction is rolled back.
    const int changed = q.value().numRowsAffected();
    q.value().finish();
    if (changed != s.guard->rows)
        return fail(s.guard->message);
    return {};
}

Result<QVariant> Database::scalar(const QString& sql, const QVariantList& values) {
    auto q = exec(sql, values);
    if (!q)
        return fail(q.error());
    QSqlQuery& query = q.value();
    QVariant v;
    if (query.next())
        v = query.value(0);
    query.finish();
    return v;
}

Result<Row> Database::firstRow(const QString& sql, const QVariantList& values) {
    auto q = exec(sql, values);
    if (!q)
        return fail(q.error());
    QSqlQuery& query = q.value();
    Row row;
    if (query.next())
        row = Row(currentRecord(query, query.record()));
    query.finish();
    return row;
}

Result<QList<Row>> Database::rows(const QString& sql, const QVariantList& values) {
    auto q = exec(sql, values);
    if (!q)
        return fail(q.error());
    QSqlQuery& query = q.value();
    QList<Row> out;
    // The driver rebuilds every field description on each record() call; take the shape once and
    // fill in the values of each row.
    QSqlRecord shape;
    bool haveShape = false;
    while (query.next()) {
        if (!haveShape) {
            shape = query.record();
            haveShape = true;
        }
        out.append(Row(currentRecord(query, shape)));
    }
    query.finish();
    return out;
}

Status Database::begin() {
    Q_ASSERT(!m_inTransaction);
    if (auto s = execute(m_dialect.beginWrite()); !s)
        return s;
    m_inTransaction = true;
    return {};
}

Status Database::commit() {
    Q_ASSERT(m_inTransaction);
    // Finishing every cached query first leaves no result set open across the end of the
    // transaction.
    for (auto& q : m_cache)
        q.finish();
    auto s = execute(QStringLiteral("COMMIT"));
    if (!s) {
        // A failed COMMIT rolls back, which also clears m_inTransaction, so the object never stays
        // inside a half-ended transaction.
        rollback();
        return s;
    }
    m_inTransaction = false;
    return {};
}

void Database::rollback() {
    if (!m_inTransaction)
        return;
    for (auto& q : m_cache)
        q.finish();
    // Runs directly rather than through exec, so a failing ROLLBACK is neither logged nor
    // reported, and the flag is cleared anyway.
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

// The name is lowercased, as id() writes table names. A failed query counts as a missing table.
bool Database::tableExists(const QString& table) {
    const QString sql = engine() == Engine::Sqlite
                            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?")
                            : QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname=current_schema() AND "
                                             "tablename=?");
    auto v = scalar(sql, {table.toLower()});
    return v.ok() && v.value().isValid();
}

// An empty pattern gives 1=1, which matches every row. On PostgreSQL each term becomes one regex
// condition on the folded column, and all are joined by AND. On SQLite the terms form one FTS5
// MATCH expression. For example, "arroz *fei" gives {column} : ("arroz" AND ("…" OR …)), where the
// second part lists the indexed words ending in fei.
Result<Statement> Database::textSearch(const char* table, const char* column, const QString& pattern) {
    const QList<SearchTerm> terms = parseSearchPattern(pattern);
    if (terms.isEmpty())
        return Statement{QStringLiteral("1=1"), {}};
    const QString col = m_dialect.id(column);
    if (engine() == Engine::Postgres) {
        Statement st;
        QStringList conds;
        for (const auto& t : terms) {
            conds << m_dialect.pgSearchCondition(QString::fromLatin1(table), col);
            st.values << Dialect::pgSearchRegex(t);
        }
        st.sql = u'(' + conds.join(QStringLiteral(" AND ")) + u')';
        return st;
    }
    const QString fts = m_dialect.ftsTable(table);
    QStringList phrases;
    for (const auto& t : terms) {
        if (!t.infix) {
            phrases << u'"' + t.text + u'"' + (t.prefix ? QStringLiteral("*") : QString());
            continue;
        }
        // FTS5 matches words from their start; a word found inside other words is looked up in the
        // index's vocabulary and searched as all of them.
        const QString like = u'%' + t.text + (t.prefix ? QStringLiteral("%") : QString());
        auto found = rows(QStringLiteral("SELECT term FROM %1_terms WHERE term LIKE ? LIMIT %2")
                              .arg(fts)
                              .arg(MaxInfixExpansion),
                          {like});
        if (!found)
            return fail(found.error());
        // An infix term that no indexed word contains can match nothing, so the whole condition
        // becomes 1=0 without running the MATCH.
        if (found.value().isEmpty())
            return Statement{QStringLiteral("1=0"), {}};
        QStringList alternatives;
        for (const Row& r : found.value())
            alternatives << u'"' + r.text(QStringLiteral("term")).replace(u'"', QStringLiteral("\"\"")) + u'"';
        phrases << u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
    }
    const QString match = QStringLiteral("{%1} : (%2)").arg(QString::fromLatin1(column).toLower(),
                                                             phrases.join(QStringLiteral(" AND ")));
    return Statement{
        QStringLiteral("%1.rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)").arg(m_dialect.id(table), fts),
        {match}};
}

// A failed begin is kept in m_status and leaves the transaction closed, so the destructor does not
// roll back.
Transaction::Transaction(Database& db) : m_db(db) {
    m_status = m_db.begin();
    m_open = m_status.ok();
}

Transaction::~Transaction() {
    if (m_open)
        m_db.rollback();
}

Status Transaction::commit() {
    // A second commit, or a commit after a failed begin, reports the begin error or "already
    // ended" instead of committing.
    if (!m_open)
        return m_status.ok() ? Status(fail(QStringLiteral("Transação já encerrada"))) : m_status;
    m_open = false;
    return m_db.commit();
}

} // namespace quelvo::store
