// The shared record of an operation, its pending row, and running its journal with product locks.
#include "app/operation_store.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace quelvo::operations::detail {

// Returns an empty optional when the query finds no row, because firstRow gives an empty Row then;
// a query error is passed on as a failure. Callers tell "stored" from "not stored" by whether the
// optional holds a value.
Result<std::optional<store::Row>> recordOf(store::Database& banco, const QString& id) {
    auto row = banco.firstRow(QStringLiteral("SELECT * FROM gravacoes WHERE id=?"), {id});
    if (!row) return fail(row.error());
    if (row->isEmpty()) return std::optional<store::Row>{};
    return std::optional<store::Row>(row.value());
}

namespace {

// Row locks on the products the journal's stock statements change, taken first and in code order:
// terminals changing the same products in different orders then queue instead of deadlocking.
// SQLite needs none: its write transaction holds the whole file from the start.
QList<store::Statement> productLocks(store::Database& banco, const store::Journal& journal) {
    if (banco.engine() != store::Engine::Postgres) return {};
    QSet<qint64> codes;
    // Only statements shaped "UPDATE produtos SET … WHERE codigo=?" with at least one bound value
    // count. The code is read from the last value, which binds the WHERE placeholder. The set
    // keeps a product changed by several statements from being locked twice.
    for (const store::Statement& s : journal.statements())
        if (s.sql.startsWith(QLatin1String("UPDATE produtos SET "), Qt::CaseInsensitive) &&
            s.sql.endsWith(QLatin1String(" WHERE codigo=?"), Qt::CaseInsensitive) && !s.values.isEmpty())
            codes.insert(s.values.constLast().toLongLong());
    if (codes.isEmpty()) return {};
    QList<qint64> order(codes.begin(), codes.end());
    // For example, codes {42, 7, 42} give the order 7, 42, the query "… IN (?,?) … FOR UPDATE" and
    // the values [7, 42]. Every terminal then asks for the same rows in the same ascending order.
    std::sort(order.begin(), order.end());
    QStringList marks;
    QVariantList values;
    for (qint64 c : order) {
        marks << QStringLiteral("?");
        values << c;
    }
    return {{QStringLiteral("SELECT codigo FROM produtos WHERE codigo IN (%1) ORDER BY codigo FOR UPDATE")
                 .arg(marks.join(u',')),
             values}};
}

} // namespace

// The lock statement goes in ExecuteOptions.first, ahead of the journal's own statements. The
// checkpoint is passed through unchanged, and resolveOne passes an empty one.
Status runJournal(store::Database& banco, store::Journal& journal,
                  const std::function<void(store::Journal::Point)>& checkpoint) {
    store::Journal::ExecuteOptions o;
    o.first = productLocks(banco, journal);
    o.checkpoint = checkpoint;
    return journal.execute(banco, o);
}

// An empty string stands for "no file": callers test isEmpty before touching the disk.
QString journalFile(TerminalContext& ctx, const QString& name) {
    auto path = store::journalPath(ctx.workDir(), name);
    return path ? path.value() : QString();
}

void removeJournal(TerminalContext& ctx, const QString& name) {
    // The result of QFile::remove is not checked, so a file that is already gone is no error.
    if (const QString f = journalFile(ctx, name); !f.isEmpty()) QFile::remove(f);
}

// Gives one encoded statement per line, so an empty list gives an empty string. decodeCleanup
// splits on '\n', so the round trip holds only while an encoded statement has no newline in it.
QString encodeCleanup(const QList<store::Statement>& cleanup) {
    QStringList lines;
    for (const store::Statement& s : cleanup)
        lines << QString::fromUtf8(store::Journal::encode(s));
    return lines.join(u'\n');
}

Result<QList<store::Statement>> decodeCleanup(const QString& text) {
    QList<store::Statement> out;
    // SkipEmptyParts makes empty text an empty list. The first line that fails to decode fails the
    // whole call, and no partial list is returned.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        auto s = store::Journal::decode(line.toUtf8());
        if (!s) return fail(s.error());
        out << s.value();
    }
    return out;
}

Status concludeLocal(TerminalContext& ctx, const QString& id, const QList<store::Statement>& cleanup) {
    store::Database& local = ctx.dblocal();
    store::Transaction tx(local);
    if (!tx.status().ok()) return tx.status();
    // Cleanup runs before the pending row is deleted. Any failure returns before commit, so the
    // row never goes without all of its cleanup.
    for (const store::Statement& s : cleanup)
        if (auto st = local.execute(s); !st) return st;
    if (auto st = local.execute(QStringLiteral("DELETE FROM gravacao WHERE id=?"), {id}); !st) return st;
    return tx.commit();
}

Status discardLocal(TerminalContext& ctx, const QString& id, const QString& file) {
    // The journal file goes first and is not checked. The result is only that of deleting the row.
    removeJournal(ctx, file);
    return ctx.dblocal().execute(QStringLiteral("DELETE FROM gravacao WHERE id=?"), {id});
}

} // namespace quelvo::operations::detail
