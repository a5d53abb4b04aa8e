// Fixed-point decimal for money, quantities and rates: six decimal places in a 64-bit integer.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace quelvo {

enum class RoundingMode {
    HalfEven,  // ABNT NBR 5891: a tie goes to the even neighbour
    HalfUp,    // a tie goes away from zero
    Truncate,  // toward zero
    Up,        // away from zero
    Floor,
    Ceiling,
};

class Decimal {
public:
    static constexpr int Places = 6;
    static constexpr std::int64_t Unit = 1'000'000;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : m_units(std::int64_t(v) * Unit) {}
    static constexpr Decimal fromUnits(std::int64_t units) {
        Decimal d;
        d.m_units = units;
        return d;
    }
    static constexpr Decimal fromInt(std::int64_t v) { return fromUnits(v * Unit); }
    // Values that arrive as binary floating point (SQLite REAL columns) are taken to six places.
    static Decimal fromDouble(double v);
    // Plain text with "." or "," as the decimal separator and no thousands separator
    // ("12.5", "-0,125", "3"). Returns nothing for anything else.
    static std::optional<Decimal> parse(QStringView text);
    // A value read from SQL: integers, reals and numeric text; NULL and empty read 0.
    static Decimal fromVariant(const QVariant& v);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Unit); }
    std::int64_t toInt(RoundingMode mode = RoundingMode::HalfEven) const;

    Decimal rounded(int places, RoundingMode mode) const;
    // Plain text with "." and exactly `places` decimals (rounded half-even first).
    QString toPlain(int places) const;
    // Plain text with "." and no trailing zeros: what journals and SQL text carry.
    QString toString() const;
    QVariant toVariant() const { return QVariant(toString()); }

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Decimal abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    constexpr Decimal operator-() const { return fromUnits(-m_units); }
    constexpr Decimal operator+(Decimal o) const { return fromUnits(m_units + o.m_units); }
    constexpr Decimal operator-(Decimal o) const { return fromUnits(m_units - o.m_units); }
    Decimal operator*(Decimal o) const;  // exact product rounded half-even to six places
    Decimal operator/(Decimal o) const;  // quotient rounded half-even to six places; asserts o != 0
    Decimal& operator+=(Decimal o) { m_units += o.m_units; return *this; }
    Decimal& operator-=(Decimal o) { m_units -= o.m_units; return *this; }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal& operator/=(Decimal o) { return *this = *this / o; }

    constexpr auto operator<=>(const Decimal&) const = default;
    constexpr bool operator==(const Decimal&) const = default;

private:
    std::int64_t m_units = 0;
};

// Divides a by b (b > 0) and rounds the quotient to an integer by the given mode.
std::int64_t divideRounded(__int128 a, __int128 b, RoundingMode mode);

} // namespace quelvo

Q_DECLARE_METATYPE(quelvo::Decimal)
