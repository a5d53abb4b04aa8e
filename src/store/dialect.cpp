// SQL text for the two engines: DDL from the catalogue, quoting, search conditions.
#include "store/dialect.h"

#include "common/decimal.h"
#include "common/safe_text.h"
#include "common/text.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QSet>
#include <QTime>

namespace quelvo::store {

namespace {

// Words that cannot stand bare as column names on either engine.
const QSet<QString>& reservedWords() {
    // Built once on first use. Entries are lowercase because id() lowercases a name before looking
    // it up.
    static const QSet<QString> words = {
        QStringLiteral("user"),    QStringLiteral("similar"), QStringLiteral("desc"),   QStringLiteral("order"),
        QStringLiteral("group"),   QStringLiteral("default"), QStringLiteral("end"),    QStringLiteral("check"),
        QStringLiteral("offset"),  QStringLiteral("limit"),   QStringLiteral("from"),   QStringLiteral("to"),
        QStringLiteral("table"),   QStringLiteral("column"),  QStringLiteral("select"), QStringLiteral("where"),
        QStringLiteral("primary"), QStringLiteral("references"), QStringLiteral("both"), QStringLiteral("case"),
        QStringLiteral("cast"),    QStringLiteral("collate"), QStringLiteral("constraint"), QStringLiteral("create"),
        QStringLiteral("do"),      QStringLiteral("else"),    QStringLiteral("except"), QStringLiteral("fetch"),
        QStringLiteral("for"),     QStringLiteral("foreign"), QStringLiteral("grant"),  QStringLiteral("having"),
        QStringLiteral("in"),      QStringLiteral("into"),    QStringLiteral("not"),    QStringLiteral("null"),
        QStringLiteral("only"),    QStringLiteral("or"),      QStringLiteral("and"),    QStringLiteral("some"),
        QStringLiteral("then"),    QStringLiteral("union"),   QStringLiteral("unique"), QStringLiteral("using"),
        QStringLiteral("when"),    QStringLiteral("window"),  QStringLiteral("with"),   QStringLiteral("all"),
        QStringLiteral("any"),     QStringLiteral("array"),   QStringLiteral("as"),     QStringLiteral("asc"),
        QStringLiteral("is"),      QStringLiteral("join"),    QStringLiteral("left"),   QStringLiteral("right"),
        QStringLiteral("like"),    QStringLiteral("natural"), QStringLiteral("inner"),  QStringLiteral("outer"),
        QStringLiteral("full"),    QStringLiteral("cross"),   QStringLiteral("current_date"),
        QStringLiteral("current_time"), QStringLiteral("current_user"), QStringLiteral("session_user"),
        QStringLiteral("returning"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("analyse"),
        QStringLiteral("analyze"), QStringLiteral("leading"), QStringLiteral("trailing"), QStringLiteral("placing"),
        QStringLiteral("binary"), QStringLiteral("verbose"), QStringLiteral("freeze"), QStringLiteral("ilike"),
        QStringLiteral("isnull"), QStringLiteral("notnull"), QStringLiteral("overlaps"), QStringLiteral("between"),
        QStringLiteral("values"), QStringLiteral("index"), QStringLiteral("key"),
    };
    return words;
}

QString lower(const char* s) { return QString::fromLatin1(s).toLower(); }

} // namespace

// NFKD splits accented letters into a base letter plus combining marks and turns compatibility
// forms into plain ones. The marks are dropped and the rest is lowercased, so "São João" becomes
// "sao joao". cityKey applies the same folding to typed city names.
QString foldForSearch(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out.append(c.toLower());
    }
    return out;
}

// Splits the pattern on whitespace, then splits each folded word into runs of letters and digits.
// For example, "AR*OZ %feij" gives three terms. AR*OZ gives ar as a prefix (from the * after it)
// and oz as exact. %feij gives feij as infix, because the leading % belongs to no run. "feij*"
// would give feij as a prefix.
QList<SearchTerm> parseSearchPattern(const QString& pattern) {
    QList<SearchTerm> terms;
    const QStringList words = pattern.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const auto isWild = [](QChar c) { return c == u'%' || c == u'*'; };
        const bool leading = !word.isEmpty() && isWild(word.front());
        const bool trailing = !word.isEmpty() && isWild(word.back());
        // Within a word, anything that is not a letter or digit separates words, as the indexes see it;
        // a wildcard typed inside a word ("AR*OZ") makes the part before it a beginning.
        struct Piece {
            QString text;
            bool wildAfter = false;
        };
        QList<Piece> pieces;
        Piece current;
        const QString folded = foldForSearch(word);
        for (QChar c : folded) {
            if (c.isLetterOrNumber()) {
                current.text.append(c);
            } else if (!current.text.isEmpty()) {
                current.wildAfter = isWild(c);
                pieces.append(current);
                current = Piece{};
            }
        }
        if (!current.text.isEmpty())
            pieces.append(current);
        for (int i = 0; i < pieces.size(); ++i) {
            SearchTerm t;
            t.text = pieces.at(i).text;
            // Wildcards are checked on the unfolded word. A leading one marks only the first
            // piece; a trailing one marks only the last.
            t.infix = leading && i == 0;
            t.prefix = pieces.at(i).wildAfter || (trailing && i == pieces.size() - 1);
            terms.append(t);
        }
    }
    return terms;
}

QString Dialect::id(const char* name) const { return id(QString::fromLatin1(name)); }

// Names are always lowercased, and a reserved word is also wrapped in double quotes, so Order
// becomes "order". The same text then works on both engines.
QString Dialect::id(const QString& name) const {
    const QString l = name.toLower();
    if (reservedWords().contains(l))
        return u'"' + l + u'"';
    return l;
}

// Maps each catalogue type to the engine's spelling. Text without a size becomes 20 characters
// wide, and SQLite's INTEGER PRIMARY KEY makes the column the rowid alias.
QString Dialect::columnType(const ColumnDef& c) const {
    const bool pg = m_engine == Engine::Postgres;
    switch (c.type) {
    case ColumnType::AutoIncrement:
        return pg ? QStringLiteral("integer generated by default as identity primary key")
                  : QStringLiteral("INTEGER PRIMARY KEY");
    case ColumnType::Integer: return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case ColumnType::BigInt: return pg ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    case ColumnType::Numeric: return pg ? QStringLiteral("numeric") : QStringLiteral("NUMERIC");
    case ColumnType::Text:
        return pg ? QStringLiteral("varchar(%1)").arg(c.size > 0 ? c.size : 20)
                  : QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 20);
    case ColumnType::Memo: return pg ? QStringLiteral("text") : QStringLiteral("TEXT");
    case ColumnType::Boolean: return pg ? QStringLiteral("boolean") : QStringLiteral("BOOLEAN");
    case ColumnType::Date: return pg ? QStringLiteral("date") : QStringLiteral("DATE");
    // time(0) and timestamp(0) keep whole seconds, the same precision as the text bindValue sends.
    case ColumnType::Time: return pg ? QStringLiteral("time(0)") : QStringLiteral("TIME");
    case ColumnType::DateTime: return pg ? QStringLiteral("timestamp(0)") : QStringLiteral("DATETIME");
    case ColumnType::Blob: return pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    }
    return {};
}

// Returns the statements in order: CREATE TABLE with the columns and indexes whose since is not
// above version, then the full-text objects if the table declares any. Newer columns are left for
// addColumn.
QStringList Dialect::createTable(const TableDef& t, int version) const {
    QStringList cols;
    for (const auto& c : t.columns)
        if (c.since <= version)
            cols << id(c.name) + u' ' + columnType(c);
    // The table-level key is appended after the columns as its own clause.
    if (!t.primaryKey.empty()) {
        QStringList keys;
        for (const char* k : t.primaryKey)
            keys << id(k);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u','));
    }
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)").arg(id(t.name), cols.join(QStringLiteral(", ")))};
    for (const auto& i : t.indexes)
        if (i.since <= version)
            out << createIndex(t, i);
    if (!t.fullText.empty())
        out << createFullText(t);
    return out;
}

// Returns a list, like the other DDL builders, so callers can run them all the same way.
QStringList Dialect::addColumn(const TableDef& t, const ColumnDef& c) const {
    return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(id(t.name), id(c.name), columnType(c))};
}

// The index name is the table name and the index name, lowercase, joined by an underscore. The
// optional WHERE text is inserted as written, which gives a partial index.
QStringList Dialect::createIndex(const TableDef& t, const IndexDef& i) const {
    QStringList cols;
    for (const char* c : i.columns)
        cols << id(c);
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), lower(t.name) + u'_' + lower(i.name),
                           id(t.name), cols.join(u','));
    if (i.where)
        sql += QStringLiteral(" WHERE ") + QString::fromLatin1(i.where);
    return {sql};
}

QString Dialect::ftsTable(const char* table) const { return lower(table) + QStringLiteral("_fts"); }

// On PostgreSQL this builds one trigram GIN index per column on quelvo_fold(column), so
// prepareStore must have run first. On SQLite an external-content FTS5 table reads the base table
// by rowid, and an fts5vocab table lists its words for infix search. Three triggers keep it in
// step, and the update trigger fires only for the indexed columns.
QStringList Dialect::createFullText(const TableDef& t) const {
    QStringList out;
    const QString table = id(t.name);
    if (m_engine == Engine::Postgres) {
        for (const char* c : t.fullText)
            out << QStringLiteral("CREATE INDEX %1_%2_trgm ON %3 USING gin (quelvo_fold(%4) gin_trgm_ops)")
                       .arg(lower(t.name), lower(c), table, id(c));
        return out;
    }
    const QString fts = ftsTable(t.name);
    QStringList cols, newCols, oldCols;
    for (const char* c : t.fullText) {
        cols << id(c);
        newCols << QStringLiteral("new.") + id(c);
        oldCols << QStringLiteral("old.") + id(c);
    }
    const QString colList = cols.join(u',');
    // remove_diacritics 2 makes the tokenizer ignore accents, matching what foldForSearch does to
    // the search terms.
    out << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='rowid', "
                          "tokenize='unicode61 remove_diacritics 2')")
               .arg(fts, colList, lower(t.name));
    out << QStringLiteral("CREATE VIRTUAL TABLE %1_terms USING fts5vocab(%1, 'row')").arg(fts);
    out << QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN INSERT INTO %1(rowid,%3) "
                          "VALUES (new.rowid,%4); END")
               .arg(fts, table, colList, newCols.join(u','));
    // An external-content table learns of a removed row through the 'delete' command inserted with
    // that row's old values.
    out << QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN INSERT INTO %1(%1,rowid,%3) "
                          "VALUES ('delete',old.rowid,%4); END")
               .arg(fts, table, colList, oldCols.join(u','));
    out << QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %3 ON %2 BEGIN "
                          "INSERT INTO %1(%1,rowid,%3) VALUES ('delete',old.rowid,%4); "
                          "INSERT INTO %1(rowid,%3) VALUES (new.rowid,%5); END")
               .arg(fts, table, colList, oldCols.join(u','), newCols.join(u','));
    // Rows already in the table when the index is created.
    out << QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(fts);
    return out;
}

// Empty on SQLite. On PostgreSQL it installs the accent and trigram extensions and the quelvo_fold
// function that the indexes and pgSearchCondition call.
QStringList Dialect::prepareStore() const {
    if (m_engine == Engine::Sqlite)
        return {};
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS unaccent"),
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
        // unaccent() is only STABLE; an index needs an IMMUTABLE function with its dictionary named.
        QStringLiteral("CREATE OR REPLACE FUNCTION quelvo_fold(text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE STRICT AS $$ SELECT lower(public.unaccent('public.unaccent'::regdictionary, "
                       "$1)) $$"),
    };
}

// BEGIN IMMEDIATE takes SQLite's write lock at the start. A terminal therefore waits for another's
// write at begin, under the busy timeout, instead of failing later while upgrading a read lock.
QString Dialect::beginWrite() const {
    return m_engine == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// An invalid QVariant passes through unchanged and binds as NULL. Decimals go as their text, so no
// binary rounding occurs. Dates and times go as fixed ISO text so both engines store the same
// form, and a null date becomes a null string.
QVariant Dialect::bindValue(const QVariant& v) const {
    if (!v.isValid())
        return v;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return QVariant(v.value<Decimal>().toString());
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QString:
        // The last guard: a NUL or a lone surrogate that came in some way nobody cleaned is dropped
        // here, so both engines store the same text and the PostgreSQL driver never breaks on it.
        return textoinseguro(v.toString()) ? QVariant(textoseguro(v.toString())) : v;
    case QMetaType::Bool:
        // SQLite stores booleans as 0/1, which `=true` matches.
        return m_engine == Engine::Sqlite ? QVariant(v.toBool() ? 1 : 0) : v;
    default:
        return v;
    }
}

// Two placeholders, bound with the lower and upper bounds from prefixValues.
QString Dialect::prefixCondition(const QString& column) const {
    // A range on the plain index works on both engines (SQLite's LIKE ignores case and skips indexes).
    return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
}

QVariantList Dialect::prefixValues(const QString& prefix) {
    return {prefix, prefix + QChar(0xFFFF)};
}

// The table name is ignored. The condition matches the folded column against a bound regex, the
// one pgSearchRegex builds for each term.
QString Dialect::pgSearchCondition(const QString& table, const QString& column) const {
    Q_UNUSED(table);
    return QStringLiteral("quelvo_fold(%1) ~ ?").arg(column);
}

// \m and \M are PostgreSQL's word-start and word-end anchors. For example, feij as a prefix gives
// \mfeij (any word beginning with feij), and as exact it gives \mfeij\M. As infix it gives feij\M
// (a word ending in feij), and as infix plus prefix plain feij, found anywhere.
QString Dialect::pgSearchRegex(const SearchTerm& t) {
    // Terms hold only letters and digits, so nothing needs escaping.
    QString re = t.infix ? QString() : QStringLiteral("\\m");
    re += t.text;
    if (!t.prefix)
        re += QStringLiteral("\\M");
    return re;
}

} // namespace quelvo::store
