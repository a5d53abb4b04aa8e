// Column formats of money and quantities, and reading them back.
#include "common/formats.h"

#include <QTest>

#include <functional>

using quelvo::Decimal;

namespace quelvo {
// QTest finds this overload by argument-dependent lookup in Decimal's namespace, so a failed
// QCOMPARE prints both Decimals as text.
char* toString(const Decimal& d) {
    return QTest::toString(d.toString());
}
} // namespace quelvo

namespace {

enum class Format { Valor, Qtde, Quatro, Cinco, Curto };

struct FormatInfo {
    QString (*format)(Decimal);
    int width;
    int places;
    quelvo::RoundingMode mode;
};

FormatInfo info(Format f) {
    using quelvo::RoundingMode;
    switch (f) {
    case Format::Valor:
        return {quelvo::formatavalor, 14, 2, RoundingMode::HalfEven};
    case Format::Qtde:
        return {quelvo::formataqtde, 14, 3, RoundingMode::HalfUp};
    case Format::Quatro:
        return {quelvo::formata4, 14, 4, RoundingMode::HalfUp};
    case Format::Cinco:
        return {quelvo::formata5, 17, 5, RoundingMode::HalfEven};
    case Format::Curto:
        return {quelvo::formatacurto, 10, 2, RoundingMode::Truncate};
    }
    // The switch returns for every enumerator, so control gets here only with a value outside
    // Format.
    Q_UNREACHABLE();
}

// The optional from Decimal::parse is dereferenced without a check, so only literals that parse
// may be passed.
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromUtf8(text));
}

} // namespace

// Registers Format with the meta-type system, which addColumn<Format> and QFETCH need in order to
// hold it in a data row.
Q_DECLARE_METATYPE(Format)

class TestFormats : public QObject {
    Q_OBJECT

private slots:
    // Expected texts are given without their padding; the test checks the padding against the width.
    void formats_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char* name, Format f, const char* v, const char* e) {
            QTest::newRow(name) << f << dec(v) << QString::fromUtf8(e);
        };
        row("valor thousands", Format::Valor, "1234.5", "1.234,50");
        row("valor zero", Format::Valor, "0", "0,00");
        // Valor rounds half to even: 0.125 sits on a tie and its kept 2 is even, so it stays 0,12,
        // while 0.135 keeps an odd 3 and goes up to 0,14.
        row("valor tie down to even", Format::Valor, "0.125", "0,12");
        row("valor tie up to even", Format::Valor, "0.135", "0,14");
        row("valor just above a tie", Format::Valor, "0.125001", "0,13");
        row("valor negative tie", Format::Valor, "-0.125", "-0,12");
        row("valor negative", Format::Valor, "-1234.5", "-1.234,50");
        // -0.004 rounds to zero, and the expected text carries no minus sign.
        row("valor negative rounding to zero", Format::Valor, "-0.004", "0,00");
        // "123.456.789,00" is exactly 14 characters, the Valor width, so no padding is left.
        row("valor fills the column", Format::Valor, "123456789", "123.456.789,00");
        // Seventeen characters against a width of 14: the text grows to fit rather than being cut.
        row("valor wider than the column", Format::Valor, "12345678901.23", "12.345.678.901,23");
        row("valor negative wider", Format::Valor, "-123456789", "-123.456.789,00");

        row("qtde one", Format::Qtde, "1", "1,000");
        // Qtde rounds ties away from zero in both signs, unlike Valor.
        row("qtde tie away from zero", Format::Qtde, "0.0005", "0,001");
        row("qtde negative tie", Format::Qtde, "-0.0005", "-0,001");
        row("qtde millions", Format::Qtde, "1234567.8915", "1.234.567,892");

        row("quatro tie away from zero", Format::Quatro, "1.23445", "1,2345");
        row("quatro negative", Format::Quatro, "-0.00005", "-0,0001");

        row("cinco thousands", Format::Cinco, "1234.5", "1.234,50000");
        // Cinco ties to even at the fifth place: 0.000015 goes up to 0,00002 and 0.000025 goes
        // down to it.
        row("cinco tie up to even", Format::Cinco, "0.000015", "0,00002");
        row("cinco tie down to even", Format::Cinco, "0.000025", "0,00002");
        row("cinco wider than the column", Format::Cinco, "-123456789012.5", "-123.456.789.012,50000");

        // Curto drops the extra places instead of rounding, toward zero for negatives too.
        row("curto truncates", Format::Curto, "1.999", "1,99");
        row("curto truncates toward zero", Format::Curto, "-1.999", "-1,99");
        row("curto fills the column", Format::Curto, "999999.99", "999.999,99");
        row("curto wider than the column", Format::Curto, "1234567.891", "1.234.567,89");
    }
    void formats() {
        QFETCH(Format, format);
        QFETCH(Decimal, value);
        QFETCH(QString, expected);
        const FormatInfo f = info(format);
        const QString text = f.format(value);
        QCOMPARE(text.trimmed(), expected);
        // The text is as long as the column, or as the expected text when that is longer, and ends
        // with it, so any padding is blanks on the left.
        QCOMPARE(text.size(), qMax<qsizetype>(f.width, expected.size()));
        QVERIFY(text.endsWith(expected));
    }

    // Values travel between screens as formatted text: reading one back must give the value as that
    // format rounded it, whatever its width or sign.
    void roundTrip_data() {
        QTest::addColumn<Decimal>("value");
        for (const char* v : {"0", "0.125", "-0.135", "1234.56789", "-98765432.123456", "12345678901.999999"})
            QTest::newRow(v) << dec(v);
    }
    void roundTrip() {
        QFETCH(Decimal, value);
        // For each format the text read back must equal the value rounded as that format rounds:
        // -0.135 gives -0.14 under Valor's half to even and -0.13 under Curto's truncation.
        for (Format fmt : {Format::Valor, Format::Qtde, Format::Quatro, Format::Cinco, Format::Curto}) {
            const FormatInfo f = info(fmt);
            const QString text = f.format(value);
            QCOMPARE(quelvo::valordetexto(text), value.rounded(f.places, f.mode));
        }
    }

    void valordetexto_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Decimal>("expected");

        const auto row = [](const char* text, const char* e) {
            QTest::newRow(text) << QString::fromUtf8(text) << dec(e);
        };
        row("1.234,56", "1234.56");
        row("", "0");
        // A currency sign and blanks before the number are skipped, and the comma is the decimal
        // separator.
        row("R$ -3,5", "-3.5");
        row("      1.234,50", "1234.5");
        row(",5", "0.5");
        row("0,1234565", "0.123456"); // beyond six places, ties to even
        row("12.5", "125");           // a point is a thousands separator here, never a decimal one
        // Text that does not parse, such as letters, a bare sign, a trailing sign or two commas,
        // reads as zero rather than failing.
        row("abc", "0");
        row("-", "0");
        row("3-", "0");
        row("1,2,3", "0");
        row("99.999.999.999.999,00", "0"); // beyond what a value can hold
    }
    void valordetexto() {
        QFETCH(QString, text);
        QFETCH(Decimal, expected);
        QCOMPARE(quelvo::valordetexto(text), expected);
    }

    void valorsql_data() {
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<QString>("expected");

        // valorsql writes five places after a point, with no thousands separators; the zero row
        // shows a default Decimal printing as 0.00000.
        QTest::newRow("thousands") << dec("1234.5") << QStringLiteral("1234.50000");
        QTest::newRow("zero") << Decimal() << QStringLiteral("0.00000");
        QTest::newRow("negative tie to even") << dec("-0.000015") << QStringLiteral("-0.00002");
        QTest::newRow("tie to even") << dec("0.000025") << QStringLiteral("0.00002");
        QTest::newRow("wide") << dec("12345678901.5") << QStringLiteral("12345678901.50000");
    }
    void valorsql() {
        QFETCH(Decimal, value);
        QFETCH(QString, expected);
        QCOMPARE(quelvo::valorsql(value), expected);
        // The Cinco screen text, read back and printed with five plain places, must give the same
        // text as valorsql.
        QCOMPARE(quelvo::valordetexto(quelvo::formata5(value)).toPlain(5), expected);
    }
};

QTEST_APPLESS_MAIN(TestFormats)
#include "tst_formats.moc"
