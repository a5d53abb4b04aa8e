// Journals: the statements of one multi-table write, kept in a file under "temp" until they are committed.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QList>
#include <QString>

#include <functional>

namespace quelvo::store {

// A journal file holds a header line with the recording's identifier, then one statement per line
// (its SQL text with "?" placeholders, its bound values and, for a guarded statement, its row guard,
// as JSON), and, once every statement is in, an end line with their count. Texts of any content survive.
// A guarded statement that changes another number of rows fails the whole journal with its message.
class Journal {
public:
    // Points inside execute() at which a caller may look on (the crash tests stop the process there).
    enum class Point {
        BeforeCommit, // every statement ran, the transaction is still open
        Committed,    // committed, the file not yet removed
    };

    // A new journal at `file` (created, or emptied, by the first add); `recordingId` is stored with
    // the recording so a retry can tell whether it is already in the store.
    explicit Journal(QString file, QString recordingId = {});
    // A journal left by an interrupted recording.
    static Result<Journal> load(const QString& file);

    const QString& file() const { return m_file; }
    const QString& recordingId() const { return m_id; }
    const QList<Statement>& statements() const { return m_statements; }

    // Appends the statement to the file at once, and to the list run by execute(). Refused once the
    // journal is finished.
    Status add(const Statement& s);
    Status add(const QString& sql, const QVariantList& values = {}) { return add(Statement{sql, values}); }

    // Writes the end line. A journal cut short by a crash while it was being written has none, so a
    // restarted terminal never takes half a recording for a whole one.
    Status finish();
    // Whether the end line is there and counts the statements read (a loaded journal), or finish()
    // has run (a journal being written).
    bool complete() const { return m_complete; }

    struct ExecuteOptions {
        // Run first in the same transaction and not kept in the file: row locks taken in a fixed
        // order, so that two terminals touching the same rows wait for each other instead of
        // deadlocking.
        QList<Statement> first;
        std::function<void(Point)> checkpoint;
    };
    // Runs every statement in one transaction; the file is removed only after the commit. On any
    // failure nothing is written and the file stays for inspection or a later retry.
    Status execute(Database& db) { return execute(db, ExecuteOptions{}); }
    Status execute(Database& db, const ExecuteOptions& options);

    // One statement as a journal line, and back.
    static QByteArray encode(const Statement& s);
    static Result<Statement> decode(const QByteArray& line);

private:
    Status start();

    QString m_file;
    QString m_id;
    QList<Statement> m_statements;
    bool m_started = false;
    bool m_complete = false;
};

// The journal file of a given name in the working folder's "temp" (created when missing). The name
// must be a plain file name: no folders, no "..".
Result<QString> journalPath(const QString& workDir, const QString& name);

} // namespace quelvo::store
