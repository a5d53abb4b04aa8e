// Journal files: writing, reading back and executing them in one transaction.
#include "store/journal.h"

#include "common/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <unistd.h>

namespace quelvo::store {

namespace {

// Each value becomes JSON null, a bool, a plain string, or a one-member object whose key tags its
// kind and whose value is text. Integers and numbers go as text so they never pass through JSON's
// double and lose digits. A double is written as a Decimal and reads back as one; any other type
// is written through toString and reads back as a QString.
QJsonValue encodeValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    // Decimal is tested before the switch because it is the project's own meta type and has no
    // QMetaType case of its own.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return QJsonObject{{QStringLiteral("n"), v.value<Decimal>().toString()}};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonObject{{QStringLiteral("i"), QString::number(v.toLongLong())}};
    case QMetaType::Double:
        return QJsonObject{{QStringLiteral("n"), Decimal::fromDouble(v.toDouble()).toString()}};
    case QMetaType::QDate: return QJsonObject{{QStringLiteral("d"), v.toDate().toString(Qt::ISODate)}};
    case QMetaType::QTime:
        return QJsonObject{{QStringLiteral("t"), v.toTime().toString(QStringLiteral("HH:mm:ss"))}};
    case QMetaType::QDateTime:
        // Seconds precision with no zone: milliseconds are not written, and decodeValue reads the
        // text back with this same format.
        return QJsonObject{{QStringLiteral("dt"), v.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))}};
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("b"), QString::fromLatin1(v.toByteArray().toBase64())}};
    default: return v.toString();
    }
}

// The inverse of encodeValue. A bare JSON number is refused because encodeValue never writes one;
// a plain string is always text.
Result<QVariant> decodeValue(const QJsonValue& j) {
    if (j.isNull())
        return QVariant();
    if (j.isBool())
        return QVariant(j.toBool());
    if (j.isString())
        return QVariant(j.toString());
    if (!j.isObject())
        return fail(QStringLiteral("valor inválido no diário"));
    const QJsonObject o = j.toObject();
    // Exactly one member keeps a value apart from the two-member row guard, which decode takes off
    // before values are read.
    if (o.size() != 1)
        return fail(QStringLiteral("valor inválido no diário"));
    const QString kind = o.begin().key();
    // A member whose value is not a string gives empty text here, which the "i" and "n" parses
    // then refuse.
    const QString text = o.begin().value().toString();
    if (kind == u"i") {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("inteiro inválido no diário"));
        return QVariant(n);
    }
    if (kind == u"n") {
        auto d = Decimal::parse(text);
        if (!d)
            return fail(QStringLiteral("número inválido no diário"));
        return QVariant::fromValue(*d);
    }
    if (kind == u"d")
        return QVariant(QDate::fromString(text, Qt::ISODate));
    if (kind == u"t")
        return QVariant(QTime::fromString(text, QStringLiteral("HH:mm:ss")));
    if (kind == u"dt")
        return QVariant(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    if (kind == u"b")
        return QVariant(QByteArray::fromBase64(text.toLatin1()));
    return fail(QStringLiteral("valor inválido no diário"));
}

// Only the header line is written with truncate, so a new recording empties a file left at the
// same path; every later line appends.
Status appendLine(const QString& file, const QByteArray& line, bool truncate) {
    QFile f(file);
    const auto mode = QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (!f.open(mode))
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(file, f.errorString()));
    // A journal holds customers' data and payments: its user's alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushed to the system at once, so a terminal process that dies keeps every line written; made
    // durable against a power cut by syncFile before the store is touched.
    if (f.write(line) != line.size() || f.write("\n", 1) != 1 || !f.flush())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(file, f.errorString()));
    return {};
}

// The journal is what survives a crash: it must be on disk before the store is touched. One sync when
// it is finished or about to run, not one per line (a sale of 200 items writes some 600 lines).
Status syncFile(const QString& file) {
    // The file is reopened read-only only to get a descriptor; fsync acts on the file, so it also
    // covers the data that appendLine wrote through its own, closed handle.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || ::fsync(f.handle()) != 0)
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(file, f.errorString()));
    return {};
}

} // namespace

// No file is touched here; the header is written by the first add, finish or execute.
Journal::Journal(QString file, QString recordingId) : m_file(std::move(file)), m_id(std::move(recordingId)) {}

// Example: sql "UPDATE t SET a=? WHERE b=?" with values 7 and a null becomes ["UPDATE t SET a=?
// WHERE b=?",{"i":"7"},null].
QByteArray Journal::encode(const Statement& s) {
    QJsonArray a;
    a.append(s.sql);
    for (const QVariant& v : s.values)
        a.append(encodeValue(v));
    // The guard goes last, as an object of two members: a value is never written that way, and a line
    // without it (every line of an older journal) reads as an unguarded statement.
    if (s.guard)
        a.append(QJsonObject{{QStringLiteral("rows"), s.guard->rows}, {QStringLiteral("message"), s.guard->message}});
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

Result<Statement> Journal::decode(const QByteArray& line) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().isEmpty() ||
        !doc.array().at(0).isString())
        return fail(QStringLiteral("linha inválida no diário"));
    const QJsonArray a = doc.array();
    Statement s;
    s.sql = a.at(0).toString();
    // `last` ends up as one past the last value: the guard, when present, is left out of the value
    // loop below.
    qsizetype last = a.size();
    if (last > 1 && a.at(last - 1).isObject() && a.at(last - 1).toObject().contains(QStringLiteral("rows"))) {
        const QJsonObject g = a.at(last - 1).toObject();
        // A guard object must have exactly "rows" (a number) and "message" (a string); anything
        // else fails the line rather than being read as a value.
        if (g.size() != 2 || !g.value(QStringLiteral("rows")).isDouble() ||
            !g.value(QStringLiteral("message")).isString())
            return fail(QStringLiteral("linha inválida no diário"));
        s.guard = RowGuard{g.value(QStringLiteral("rows")).toInt(), g.value(QStringLiteral("message")).toString()};
        --last;
    }
    // Values are taken from index 1, after the SQL text; one bad value fails the whole line.
    for (qsizetype i = 1; i < last; ++i) {
        auto v = decodeValue(a.at(i));
        if (!v)
            return fail(v.error());
        s.values.append(v.value());
    }
    return s;
}

// m_started is also set by load, so a loaded journal is never truncated by a later add, finish or
// execute.
Status Journal::start() {
    if (m_started)
        return {};
    const QJsonObject header{{QStringLiteral("journal"), 1}, {QStringLiteral("id"), m_id}};
    if (auto s = appendLine(m_file, QJsonDocument(header).toJson(QJsonDocument::Compact), true); !s)
        return s;
    m_started = true;
    return {};
}

// The line goes to the file before the statement goes into the list, so if the write fails the
// statement is not listed either.
Status Journal::add(const Statement& s) {
    if (m_complete)
        return fail(QStringLiteral("O diário %1 já foi encerrado.").arg(m_file));
    if (auto st = start(); !st)
        return st;
    if (auto st = appendLine(m_file, encode(s), false); !st)
        return st;
    m_statements.append(s);
    return {};
}

Result<Journal> Journal::load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(file, f.errorString()));
    // A file ending in a newline gives an empty last element; the loop below skips empty lines.
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty())
        return fail(QStringLiteral("Diário vazio: %1").arg(file));
    const QJsonDocument header = QJsonDocument::fromJson(lines.first());
    // The header must be an object with "journal" equal to 1; its "id" becomes the recording
    // identifier.
    if (!header.isObject() || header.object().value(QStringLiteral("journal")).toInt() != 1)
        return fail(QStringLiteral("Diário inválido: %1").arg(file));
    Journal j(file, header.object().value(QStringLiteral("id")).toString());
    j.m_started = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        if (j.m_complete)
            return fail(QStringLiteral("Diário inválido: %1 (linha %2 depois do fim)").arg(file).arg(i + 1));
        // Statement lines are JSON arrays and start with '[', so a line starting with '{' can only
        // be the end line.
        if (lines.at(i).startsWith('{')) {
            // The end line: complete only when it counts exactly the statements before it.
            const QJsonDocument end = QJsonDocument::fromJson(lines.at(i));
            const QJsonValue n = end.isObject() ? end.object().value(QStringLiteral("end")) : QJsonValue();
            // Example: three statement lines then {"end":3} mark the journal complete; {"end":2}
            // fails the load. A journal with no end line loads without error but with complete()
            // false.
            if (!n.isDouble() || qint64(n.toDouble()) != j.m_statements.size())
                return fail(QStringLiteral("Diário inválido: %1 (linha %2)").arg(file).arg(i + 1));
            j.m_complete = true;
            continue;
        }
        auto s = decode(lines.at(i));
        if (!s)
            return fail(QStringLiteral("%1 (%2, linha %3)").arg(s.error(), file).arg(i + 1));
        j.m_statements.append(s.value());
    }
    return j;
}

// start() runs first, so a journal with no statements still gets its header and an end line of
// {"end":0}. m_complete is set only after the sync succeeds.
Status Journal::finish() {
    if (m_complete)
        return {};
    if (auto st = start(); !st)
        return st;
    const QJsonObject end{{QStringLiteral("end"), qint64(m_statements.size())}};
    if (auto st = appendLine(m_file, QJsonDocument(end).toJson(QJsonDocument::Compact), false); !st)
        return st;
    if (auto st = syncFile(m_file); !st)
        return st;
    m_complete = true;
    return {};
}

Status Journal::execute(Database& db, const ExecuteOptions& options) {
    if (auto st = start(); !st)
        return st;
    // The sync comes before the transaction opens, so the journal is on disk before any row of the
    // store changes.
    if (auto st = syncFile(m_file); !st)
        return st;
    {
        Transaction tx(db);
        if (!tx.status().ok())
            return tx.status();
        // The cast gives both pointers the same const type so the braced list can be deduced;
        // options.first runs before the journal's own statements.
        for (const QList<Statement>* list : {&options.first, static_cast<const QList<Statement>*>(&m_statements)})
            for (const Statement& s : *list)
                if (auto st = db.execute(s); !st)
                    return st;  // the guard rolls back
        if (options.checkpoint)
            options.checkpoint(Point::BeforeCommit);
        // The transaction object is scoped to this block, so it is gone before the Committed
        // checkpoint and before the file is removed.
        if (auto st = tx.commit(); !st)
            return st;
    }
    if (options.checkpoint)
        options.checkpoint(Point::Committed);
    QFile::remove(m_file);
    return {};
}

// Example: workDir "/w" and name "venda1" give "/w/temp/venda1"; "../x" is refused for its '/'.
// Each call also resets "temp" to owner-only access.
Result<QString> journalPath(const QString& workDir, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u".." ||
        name.contains(QChar(0)))
        return fail(QStringLiteral("Nome de arquivo inválido: %1").arg(name));
    QDir dir(workDir);
    if (!dir.mkpath(QStringLiteral("temp")))
        return fail(QStringLiteral("Não foi possível criar a pasta temp em %1").arg(workDir));
    QFile::setPermissions(dir.filePath(QStringLiteral("temp")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.filePath(QStringLiteral("temp/") + name);
}

} // namespace quelvo::store
