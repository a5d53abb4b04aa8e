// The few places where SQLite and PostgreSQL differ: column types, DDL, quoting, write locks, text search.
#pragma once

#include "store/catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace quelvo::store {

enum class Engine { Sqlite, Postgres };

// One word of a text-search pattern, folded (lower case, no accents).
struct SearchTerm {
    QString text;
    bool prefix = false;  // "*" or "%" after it: the word starts with it
    bool infix = false;   // "*" or "%" before it: the text may start inside a word
    bool operator==(const SearchTerm&) const = default;
};

// Splits a search pattern ("%ARROZ* TIO*%", "d'oeste") into the words every row must contain.
QList<SearchTerm> parseSearchPattern(const QString& pattern);
// Lower case without accents, as both engines' indexes store words.
QString foldForSearch(const QString& text);

class Dialect {
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }

    // A column or table name as it must appear in SQL text (reserved words quoted).
    QString id(const char* name) const;
    QString id(const QString& name) const;

    QString columnType(const ColumnDef& c) const;
    QStringList createTable(const TableDef& t, int version) const;
    QStringList addColumn(const TableDef& t, const ColumnDef& c) const;
    QStringList createIndex(const TableDef& t, const IndexDef& i) const;
    // Full-text support of a table: an FTS5 table kept in step by triggers on SQLite, trigram indexes
    // on PostgreSQL.
    QStringList createFullText(const TableDef& t) const;
    // Statements run once on a new store before any table.
    QStringList prepareStore() const;

    // The statement that opens a write transaction (SQLite takes the write lock at once, so two
    // processes never deadlock upgrading a read lock).
    QString beginWrite() const;

    // Turns our value types into what the driver binds exactly (Decimal as text, dates as ISO text).
    QVariant bindValue(const QVariant& v) const;

    // Condition that `column` of `table` starts with a prefix, using its index: two bound values.
    QString prefixCondition(const QString& column) const;
    static QVariantList prefixValues(const QString& prefix);

    // PostgreSQL only: the condition for one search term.
    QString pgSearchCondition(const QString& table, const QString& column) const;
    static QString pgSearchRegex(const SearchTerm& t);

    QString ftsTable(const char* table) const;

private:
    Engine m_engine;
};

} // namespace quelvo::store
