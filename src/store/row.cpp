// Typed reading of values as the two engines return them.
#include "store/row.h"

namespace quelvo::store {

// Numbers mean true when non-zero. Any other type falls back to its text, trimmed and lowercased,
// so " Sim " and "S" read true while "no", "f" and empty text read false.
bool variantIsTrue(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong() != 0;
    case QMetaType::Double: return v.toDouble() != 0.0;
    default: break;
    }
    const QString s = v.toString().trimmed().toLower();
    return s == u"t" || s == u"true" || s == u"1" || s == u"y" || s == u"yes" || s == u"s" || s == u"sim";
}

// Text is read from its first ten characters as yyyy-MM-dd, so a date-time text gives its date
// part and any other layout gives an invalid date.
QDate variantToDate(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QTime variantToTime(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    QString s = v.toString();
    // Text with at least 19 characters and a space or 'T' at position 10 is taken as a date-time,
    // and only its part from position 11 is kept. The first eight characters must then match
    // HH:mm:ss, so a time without seconds reads as invalid.
    if (s.size() >= 19 && (s.at(10) == u' ' || s.at(10) == u'T'))  // a date-time text
        s = s.mid(11);
    return QTime::fromString(s.left(8), QStringLiteral("HH:mm:ss"));
}

qint64 Row::integer(const QString& name, qint64 ifNull) const {
    const QVariant v = m_record.value(name);
    if (v.isNull() || !v.isValid())
        return ifNull;
    // Text is parsed as a decimal and truncated, so "12.9" reads 12; other types go through
    // toLongLong.
    if (v.typeId() == QMetaType::QString)
        return Decimal::fromVariant(v).toInt(RoundingMode::Truncate);
    return v.toLongLong();
}

} // namespace quelvo::store
