// One row read from either engine, with typed getters that hide how each engine returns a type.
#pragma once

#include "common/decimal.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <QVariant>

namespace quelvo::store {

// Whether a value read from either engine means true (PostgreSQL: bool; SQLite: 0/1; text "t"/"true").
bool variantIsTrue(const QVariant& v);
QDate variantToDate(const QVariant& v);
QTime variantToTime(const QVariant& v);

class Row {
public:
    Row() = default;
    explicit Row(QSqlRecord record) : m_record(std::move(record)) {}

    bool isEmpty() const { return m_record.isEmpty(); }
    bool has(const QString& name) const { return m_record.indexOf(name) >= 0; }
    QVariant value(const QString& name) const { return m_record.value(name); }
    bool isNull(const QString& name) const { return m_record.isNull(name); }

    QString text(const QString& name) const { return m_record.value(name).toString(); }
    qint64 integer(const QString& name, qint64 ifNull = 0) const;
    Decimal decimal(const QString& name) const { return Decimal::fromVariant(m_record.value(name)); }
    bool boolean(const QString& name) const { return variantIsTrue(m_record.value(name)); }
    QDate date(const QString& name) const { return variantToDate(m_record.value(name)); }
    QTime time(const QString& name) const { return variantToTime(m_record.value(name)); }

    const QSqlRecord& record() const { return m_record; }

private:
    QSqlRecord m_record;
};

} // namespace quelvo::store
