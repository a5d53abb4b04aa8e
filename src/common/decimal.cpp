// Fixed-point decimal arithmetic and text conversions.
#include "common/decimal.h"

#include <QtGlobal>

#include <cmath>

namespace quelvo {

std::int64_t divideRounded(__int128 a, __int128 b, RoundingMode mode) {
    Q_ASSERT(b > 0);
    const bool negative = a < 0;
    const __int128 absA = negative ? -a : a;
    __int128 q = absA / b;
    const __int128 r = absA % b;
    if (r != 0) {
        const __int128 twice = r * 2;
        bool up = false;
        switch (mode) {
        case RoundingMode::HalfEven: up = twice > b || (twice == b && (q % 2) == 1); break;
        case RoundingMode::HalfUp: up = twice >= b; break;
        case RoundingMode::Truncate: up = false; break;
        case RoundingMode::Up: up = true; break;
        case RoundingMode::Floor: up = negative; break;
        case RoundingMode::Ceiling: up = !negative; break;
        }
        if (up)
            ++q;
    }
    return std::int64_t(negative ? -q : q);
}

Decimal Decimal::fromDouble(double v) {
    if (!std::isfinite(v))
        return {};
    // Doubles read back from the store carry binary noise (0.1 → 0.1000000000000000055…); rounding
    // at six places brings back the decimal value that was written.
    return fromUnits(std::llround(v * double(Unit)));
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    bool roundUpFromTail = false;
    bool tailHasNonZero = false;
    int tailFirst = -1;
    for (QChar c : t) {
        if (c == u'.' || c == u',') {
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenSeparator) {
            whole = whole * 10 + digit;
            if (whole > __int128(INT64_MAX / Unit))
                return std::nullopt;
        } else if (fracDigits < Places) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else {
            if (tailFirst < 0)
                tailFirst = digit;
            else if (digit != 0)
                tailHasNonZero = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // Digits beyond the sixth place are rounded half-even.
    if (tailFirst > 5 || (tailFirst == 5 && (tailHasNonZero || (frac % 2) == 1)))
        roundUpFromTail = true;
    for (int i = fracDigits; i < Places; ++i)
        frac *= 10;
    __int128 units = whole * Unit + frac + (roundUpFromTail ? 1 : 0);
    // The whole-part check above still lets the fraction carry past the largest value.
    if (units > __int128(INT64_MAX))
        return std::nullopt;
    return fromUnits(std::int64_t(negative ? -units : units));
}

Decimal Decimal::fromVariant(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString();
    if (s.trimmed().isEmpty())
        return {};
    if (auto d = parse(s))
        return *d;
    // Scientific notation from a driver ("1e-05"): go through double.
    bool ok = false;
    const double dv = s.toDouble(&ok);
    return ok ? fromDouble(dv) : Decimal{};
}

std::int64_t Decimal::toInt(RoundingMode mode) const { return divideRounded(m_units, Unit, mode); }

Decimal Decimal::rounded(int places, RoundingMode mode) const {
    Q_ASSERT(places >= 0 && places <= Places);
    std::int64_t step = 1;
    for (int i = places; i < Places; ++i)
        step *= 10;
    return fromUnits(divideRounded(m_units, step, mode) * step);
}

QString Decimal::toPlain(int places) const {
    const Decimal r = rounded(places, RoundingMode::HalfEven);
    const std::int64_t u = r.m_units;
    const std::uint64_t a = u < 0 ? std::uint64_t(-(u + 1)) + 1 : std::uint64_t(u);
    QString s = QString::number(a / Unit);
    if (places > 0) {
        QString frac = QString::number(a % Unit).rightJustified(Places, u'0');
        s += u'.' + frac.left(places);
    }
    if (u < 0)
        s.prepend(u'-');
    return s;
}

QString Decimal::toString() const {
    QString s = toPlain(Places);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

Decimal Decimal::operator*(Decimal o) const {
    const __int128 p = __int128(m_units) * __int128(o.m_units);
    return fromUnits(divideRounded(p, Unit, RoundingMode::HalfEven));
}

Decimal Decimal::operator/(Decimal o) const {
    Q_ASSERT(o.m_units != 0);
    if (o.m_units == 0)
        return {};
    __int128 num = __int128(m_units) * Unit;
    __int128 den = o.m_units;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return fromUnits(divideRounded(num, den, RoundingMode::HalfEven));
}

} // namespace quelvo
