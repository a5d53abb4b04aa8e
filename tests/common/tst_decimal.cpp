// Fixed-point decimal: reading text, rounding by each mode, products and quotients.
#include "common/decimal.h"

#include <QTest>

using quelvo::Decimal;
using quelvo::RoundingMode;

// Registers RoundingMode with the meta-type system so that rounded_data can declare a column of
// that type and rounded can read it back with QFETCH.
Q_DECLARE_METATYPE(quelvo::RoundingMode)

namespace quelvo {
// Lets QCOMPARE print the values when they differ.
char* toString(const Decimal& d) {
    // QTest frees the char array that QTest::toString returns. Because the function sits in
    // Decimal's namespace, argument-dependent lookup finds it when a QCOMPARE of two Decimals
    // fails.
    return QTest::toString(d.toString());
}
} // namespace quelvo

namespace {

// Dereferences the parse result without checking it, so callers pass only text that the parse rows
// show to be accepted.
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromUtf8(text));
}

} // namespace

class TestDecimal : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The value read is kept in millionths: six decimal places held in a qint64.
        QTest::addColumn<qint64>("units");

        // 12.5 becomes 12.5 × 1,000,000 = 12,500,000 units. A comma works as the decimal point
        // too, as the next row shows.
        QTest::newRow("point") << QStringLiteral("12.5") << true << qint64(12'500'000);
        QTest::newRow("comma, negative") << QStringLiteral("-0,125") << true << qint64(-125'000);
        QTest::newRow("plus sign, blanks") << QStringLiteral(" +7 ") << true << qint64(7'000'000);
        // A seventh decimal place is rounded half to even. 0.0000005 is 0.5 unit, so it goes to
        // the even 0. 0.0000015 is 1.5 units, so it goes to 2.
        QTest::newRow("seventh place, tie to even 0") << QStringLiteral("0.0000005") << true << qint64(0);
        QTest::newRow("seventh place, tie to even 2") << QStringLiteral("0.0000015") << true << qint64(2);
        // 0.00000051 is 0.51 unit, which is above the tie, so it becomes 1.
        QTest::newRow("seventh place, above tie") << QStringLiteral("0.00000051") << true << qint64(1);
        // 0.9999995 is 999,999.5 units. The tie rounds to the even 1,000,000, which carries into
        // the whole part as 1.0.
        QTest::newRow("carry into the whole part")
            << QStringLiteral("0.9999995") << true << qint64(1'000'000);
        // The largest accepted value is qint64's maximum read as millionths. One more unit, in the
        // next row, overflows and is refused.
        QTest::newRow("largest") << QStringLiteral("9223372036854.775807") << true
                                 << qint64(9'223'372'036'854'775'807);
        QTest::newRow("fraction past the largest")
            << QStringLiteral("9223372036854.775808") << false << qint64(0);
        // 9223372036855 whole units would need more than 63 bits once multiplied by a million.
        QTest::newRow("whole part too large") << QStringLiteral("9223372036855") << false << qint64(0);
        QTest::newRow("two separators") << QStringLiteral("1.234,5") << false << qint64(0);
        QTest::newRow("sign only") << QStringLiteral("-") << false << qint64(0);
        // A null QString is refused just like text that holds only a sign.
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("12a") << false << qint64(0);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        // Units are compared only for accepted text. The rejected rows carry 0 only to fill the
        // column.
        if (ok) QCOMPARE(d->units(), units);
    }

    void rounded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<RoundingMode>("mode");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char* v, int places, RoundingMode m, const char* e) {
            // The row name joins value, places and the mode's integer, so the same value rounded
            // by two modes gets two distinct rows.
            QTest::addRow("%s/%d/%d", v, places, int(m))
                << QString::fromUtf8(v) << places << m << QString::fromUtf8(e);
        };
        // 0.125 to two places is a tie. Its kept digit 2 is even, so it stays 0.12. For 0.135 the
        // kept digit 3 is odd, so it goes to 0.14.
        row("0.125", 2, RoundingMode::HalfEven, "0.12");
        row("0.135", 2, RoundingMode::HalfEven, "0.14");
        // Half-even treats negatives like positives, so -0.125 becomes -0.12.
        row("-0.125", 2, RoundingMode::HalfEven, "-0.12");
        // One millionth past the tie is no longer a tie, so even half-even rounds it up.
        row("0.125001", 2, RoundingMode::HalfEven, "0.13");
        row("0.125", 2, RoundingMode::HalfUp, "0.13");
        row("-0.125", 2, RoundingMode::HalfUp, "-0.13");
        // Truncate drops digits toward zero and Up moves away from zero, each the same on both
        // signs. Floor always goes down and Ceiling always goes up, so their negative rows differ
        // from their positive ones.
        row("0.129", 2, RoundingMode::Truncate, "0.12");
        row("-0.129", 2, RoundingMode::Truncate, "-0.12");
        row("0.121", 2, RoundingMode::Up, "0.13");
        row("-0.121", 2, RoundingMode::Up, "-0.13");
        row("-0.121", 2, RoundingMode::Floor, "-0.13");
        row("0.129", 2, RoundingMode::Floor, "0.12");
        row("-0.129", 2, RoundingMode::Ceiling, "-0.12");
        row("0.121", 2, RoundingMode::Ceiling, "0.13");
        // With zero places the whole number is rounded: 2.5 stays 2 and 3.5 becomes 4, both
        // landing on even.
        row("2.5", 0, RoundingMode::HalfEven, "2");
        row("3.5", 0, RoundingMode::HalfEven, "4");
    }
    void rounded() {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(RoundingMode, mode);
        QFETCH(QString, expected);
        // Compares Decimals rather than text, so 0.12 and 0.120 would count as equal here.
        QCOMPARE(Decimal::parse(value)->rounded(places, mode), *Decimal::parse(expected));
    }

    void arithmetic_data() {
        QTest::addColumn<Decimal>("result");
        QTest::addColumn<QString>("expected");

        // Quotients keep six places, rounding the seventh: 2/3 = 0.6666666…, which becomes
        // -0.666667 with the sign.
        QTest::newRow("1/3") << Decimal(1) / Decimal(3) << QStringLiteral("0.333333");
        QTest::newRow("-2/3") << Decimal(-2) / Decimal(3) << QStringLiteral("-0.666667");
        QTest::newRow("divide by negative") << Decimal(1) / Decimal(-8) << QStringLiteral("-0.125");
        // 0.000001 × 0.5 = 0.0000005, a tie that goes to the even 0. 0.000003 × 0.5 = 0.0000015,
        // which goes to 0.000002.
        QTest::newRow("product tie to even 0") << dec("0.000001") * dec("0.5") << QStringLiteral("0");
        QTest::newRow("product tie to even 2") << dec("0.000003") * dec("0.5") << QStringLiteral("0.000002");
        // 12.99 × 0.347 = 3.897 + 0.61053 = 4.50753 exactly, which fits in six places with no
        // rounding.
        QTest::newRow("price times weight") << dec("12.99") * dec("0.347") << QStringLiteral("4.50753");
        // The raw units multiply to 10^12 × 10^12 = 10^24, which is beyond qint64. The result,
        // 10^18 units, still fits.
        QTest::newRow("large product") << dec("1000000") * dec("1000000") << QStringLiteral("1000000000000");
        QTest::newRow("sum") << dec("0.1") + dec("0.2") << QStringLiteral("0.3");
    }
    void arithmetic() {
        QFETCH(Decimal, result);
        QFETCH(QString, expected);
        // toString drops trailing zeros, so these expected strings are written at their shortest.
        QCOMPARE(result.toString(), expected);
    }

    void text_data() {
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<QString>("plain2");
        QTest::addColumn<QString>("string");

        // toPlain(2) always shows two places, while toString shows only the digits needed.
        QTest::newRow("zero") << Decimal() << QStringLiteral("0.00") << QStringLiteral("0");
        // toPlain rounds too: the tie 0.125 becomes 0.12 under half-even.
        QTest::newRow("tie") << dec("0.125") << QStringLiteral("0.12") << QStringLiteral("0.125");
        QTest::newRow("negative") << dec("-1234.5") << QStringLiteral("-1234.50")
                                  << QStringLiteral("-1234.5");
        // Rounded away to 0.00, the value loses its minus sign in toPlain, while toString keeps
        // -0.001.
        QTest::newRow("rounds to zero")
            << dec("-0.001") << QStringLiteral("0.00") << QStringLiteral("-0.001");
    }
    void text() {
        QFETCH(Decimal, value);
        QFETCH(QString, plain2);
        QFETCH(QString, string);
        QCOMPARE(value.toPlain(2), plain2);
        QCOMPARE(value.toString(), string);
    }

    void fromVariant_data() {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<QString>("expected");

        // A null QVariant and an empty string both read as zero.
        QTest::newRow("null") << QVariant() << QStringLiteral("0");
        QTest::newRow("integer") << QVariant(qint64(3)) << QStringLiteral("3");
        // 0.1 + 0.2 as a double is a hair above 0.3. At six places it comes out as exactly 0.3.
        QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
        QTest::newRow("numeric text") << QVariant(QStringLiteral("-12.345")) << QStringLiteral("-12.345");
        // Text in exponent form is accepted: 1e-05 becomes 0.00001.
        QTest::newRow("scientific text") << QVariant(QStringLiteral("1e-05")) << QStringLiteral("0.00001");
        QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("0");
    }
    void fromVariant() {
        QFETCH(QVariant, variant);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::fromVariant(variant).toString(), expected);
    }
};

// These tests build no widgets, so they run without a QApplication.
QTEST_APPLESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
