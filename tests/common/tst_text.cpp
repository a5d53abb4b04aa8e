// Text helpers: cleaning, padding, flags, typed dates and times, digits and GTIN check digits.
#include "common/text.h"

#include <QTest>

namespace {

// Selects which of the three alignment functions a row of align calls.
enum class Align { Direita, Esquerda, Centro };

// Decodes UTF-8 literals so that accented input and expected texts keep their letters.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Registers Align so it can be held in a data column.
Q_DECLARE_METATYPE(Align)

class TestText : public QObject {
    Q_OBJECT

private slots:
    void limpatexto_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The ampersand becomes E and both single quotes become blanks, which is why two blanks
        // follow CAFE.
        QTest::newRow("description") << u8("AÇÚCAR & CAFÉ 'ESPECIAL'") << u8("ACUCAR E CAFE  ESPECIAL ");
        QTest::newRow("every mapped letter")
            << u8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ&") << u8("aaeouaoaeioucuAAEOUAOAEIOUCUE");
        // Percent, plus, both quote marks and both accent signs each become one blank.
        QTest::newRow("blanked signs") << u8("a%b+c'd\"e´f`g") << u8("a b c d e f g");
        // A combining accent written as a separate character is dropped, leaving the plain letter.
        QTest::newRow("accent as a second character") << u8("Cafe\u0301 Pa\u0303o") << u8("Cafe Pao");
        // Letters and signs outside the mapped list pass through unchanged.
        QTest::newRow("letters outside the list stay") << u8("ñèÿ-/.") << u8("ñèÿ-/.");
    }
    void limpatexto() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(quelvo::limpatexto(text), expected);
    }

    void zeros_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");

        QTest::newRow("padded") << qint64(7) << 3 << u8("007");
        // When the number has more digits than the width, only its last digits are kept.
        QTest::newRow("cut to the last digits") << qint64(12345) << 3 << u8("345");
        QTest::newRow("zero") << qint64(0) << 2 << u8("00");
        // The minus sign counts in the width, so -7 in three places is the sign and two digits.
        QTest::newRow("negative keeps its sign") << qint64(-7) << 3 << u8("-07");
        // Width zero gives a null string rather than any zeros.
        QTest::newRow("no width") << qint64(5) << 0 << QString();
    }
    void zeros() {
        QFETCH(qint64, n);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(quelvo::zeros(n, width), expected);
    }

    void align_data() {
        QTest::addColumn<Align>("align");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");

        QTest::newRow("right") << Align::Direita << u8("ab") << 5 << u8("   ab");
        // Right alignment keeps the last characters of a text that is too long; left alignment
        // keeps the first ones.
        QTest::newRow("right, too long") << Align::Direita << u8("abcdef") << 3 << u8("def");
        QTest::newRow("left") << Align::Esquerda << u8("ab") << 5 << u8("ab   ");
        QTest::newRow("left, too long") << Align::Esquerda << u8("abcdef") << 3 << u8("abc");
        // Centring splits the blanks, and an odd one goes to the right: three blanks around ab
        // become two before and one after.
        QTest::newRow("centre, even share") << Align::Centro << u8("ab") << 6 << u8("  ab  ");
        QTest::newRow("centre, odd share") << Align::Centro << u8("ab") << 5 << u8("  ab ");
        // A text that is too long loses characters from both ends: abcdefg cut to 3 drops two on
        // each side and keeps cde.
        QTest::newRow("centre, too long") << Align::Centro << u8("abcdefg") << 3 << u8("cde");
        // Width is counted in characters, so pão, three of them, gets two blanks in a width of
        // five.
        QTest::newRow("accented letters count once") << Align::Direita << u8("pão") << 5 << u8("  pão");
        QTest::newRow("no width") << Align::Centro << u8("ab") << 0 << QString();
        // A negative width gives an empty string, like zero.
        QTest::newRow("negative width") << Align::Esquerda << u8("ab") << -2 << QString();
    }
    void align() {
        QFETCH(Align, align);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QString got;
        switch (align) {
        case Align::Direita:
            got = quelvo::alinhadireita(text, width);
            break;
        case Align::Esquerda:
            got = quelvo::alinhaesquerda(text, width);
            break;
        case Align::Centro:
            got = quelvo::centraliza(text, width);
            break;
        }
        QCOMPARE(got, expected);
        // Checked on every row: espacos gives width blanks, and none for a zero or negative width.
        QCOMPARE(quelvo::espacos(width), QString(qMax(width, 0), u' '));
    }

    void ehverdade_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");

        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("bool false") << QVariant(false) << false;
        QTest::newRow("integer 1") << QVariant(1) << true;
        QTest::newRow("integer 0") << QVariant(qint64(0)) << false;
        // Among texts, only TRUE, true, t and 1 read as true in these rows; f, FALSE, empty text
        // and other words such as sim read as false.
        QTest::newRow("TRUE") << QVariant(u8("TRUE")) << true;
        QTest::newRow("true") << QVariant(u8("true")) << true;
        QTest::newRow("t") << QVariant(u8("t")) << true;
        QTest::newRow("text 1") << QVariant(u8("1")) << true;
        QTest::newRow("f") << QVariant(u8("f")) << false;
        QTest::newRow("FALSE") << QVariant(u8("FALSE")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("other text") << QVariant(u8("sim")) << false;
        // Both an empty QVariant and a null QVariant of type bool read as false.
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<bool>()) << false;
    }
    void ehverdade() {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(quelvo::ehverdade(value), expected);
    }

    void dataehvalida_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid when the text is not a date

        QTest::newRow("leap day") << u8("29/02/2024") << QDate(2024, 2, 29);
        QTest::newRow("not a leap year") << u8("29/02/2023") << QDate();
        // Day and month may have one digit, and blanks around the text are ignored.
        QTest::newRow("one-digit fields") << u8("1/2/2020") << QDate(2020, 2, 1);
        QTest::newRow("blanks around") << u8(" 05/06/2021 ") << QDate(2021, 6, 5);
        // A date in 1800 is accepted like any other valid date.
        QTest::newRow("cancelled prompt") << u8("01/01/1800") << QDate(1800, 1, 1);
        QTest::newRow("day 31 of April") << u8("31/04/2020") << QDate();
        QTest::newRow("month 13") << u8("01/13/2020") << QDate();
        // The year must have four digits, the separator must be a slash and there must be exactly
        // three fields.
        QTest::newRow("two-digit year") << u8("01/01/20") << QDate();
        QTest::newRow("empty mask") << u8("  /  /    ") << QDate();
        QTest::newRow("dashes") << u8("01-01-2020") << QDate();
        QTest::newRow("trailing field") << u8("01/01/2020/1") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void dataehvalida() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // Both helpers are checked on each row: dataehvalida must agree with whether a date is
        // expected, and parseDate must give that date or nothing, which value_or turns into an
        // invalid QDate.
        QCOMPARE(quelvo::dataehvalida(text), expected.isValid());
        QCOMPARE(quelvo::parseDate(text).value_or(QDate()), expected);
    }

    void horaehvalida_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected");

        QTest::newRow("last second") << u8("23:59:59") << QTime(23, 59, 59);
        // Seconds are optional and the hour may have one digit, but the minutes need two.
        QTest::newRow("no seconds") << u8("08:05") << QTime(8, 5);
        QTest::newRow("one-digit hour") << u8("8:05") << QTime(8, 5);
        // Hours run from 0 to 23 and minutes from 0 to 59.
        QTest::newRow("hour 24") << u8("24:00:00") << QTime();
        QTest::newRow("minute 60") << u8("12:60") << QTime();
        QTest::newRow("one-digit minute") << u8("12:5") << QTime();
        // A colon after the minutes must be followed by the seconds.
        QTest::newRow("empty seconds") << u8("08:05:") << QTime();
        QTest::newRow("empty mask") << u8("  :  :  ") << QTime();
        QTest::newRow("empty") << QString() << QTime();
    }
    void horaehvalida() {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        QCOMPARE(quelvo::horaehvalida(text), expected.isValid());
        QCOMPARE(quelvo::parseTime(text).value_or(QTime()), expected);
    }

    void digits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onlyDigits");
        QTest::addColumn<QString>("digits");

        // Empty text counts as all digits and yields an empty result.
        QTest::newRow("empty") << QString() << true << QString();
        QTest::newRow("digits") << u8("0123") << true << u8("0123");
        // extraidigitos keeps the digits and drops points, dashes and blanks, while somentedigitos
        // is false once anything else is present.
        QTest::newRow("document") << u8("123.456.789-09") << false << u8("12345678909");
        QTest::newRow("blank inside") << u8("12 34") << false << u8("1234");
        // Digits from other scripts are neither accepted nor extracted.
        QTest::newRow("other scripts' digits") << u8("١٢٣") << false << QString();
    }
    void digits() {
        QFETCH(QString, text);
        QFETCH(bool, onlyDigits);
        QFETCH(QString, digits);
        QCOMPARE(quelvo::somentedigitos(text), onlyDigits);
        QCOMPARE(quelvo::extraidigitos(text), digits);
    }

    void digitoean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: no digit

        // The expected digits follow the GTIN rule: in 400638133393 weights 1 and 3 alternate from
        // the left, the products add up to 89, and 10 minus its last digit 9 gives 1.
        QTest::newRow("check 1") << u8("400638133393") << 1;
        QTest::newRow("check 7") << u8("590123412345") << 7;
        // Twelve zeros add up to 0, and the expected digit is 0, not 10.
        QTest::newRow("check 0") << u8("000000000000") << 0;
        // With thirteen digits given, the result is the same as for the first twelve, so the last
        // digit is not used.
        QTest::newRow("full code given") << u8("5901234123450") << 7;
        // Fewer than twelve digits, or a non-digit among them, gives no result, which value_or
        // turns into -1.
        QTest::newRow("too short") << u8("59012341234") << -1;
        QTest::newRow("not a digit") << u8("59012341234X") << -1;
    }
    void digitoean() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // value_or maps an empty result to -1, the marker used in the expected column.
        QCOMPARE(quelvo::digitoean(text).value_or(-1), expected);
    }

    void gtinvalido_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");

        // gtinvalido accepts codes of 8, 12, 13 and 14 digits when the last digit matches the
        // rule.
        QTest::newRow("GTIN-13") << u8("4006381333931") << true;
        QTest::newRow("GTIN-13 wrong digit") << u8("4006381333932") << false;
        QTest::newRow("GTIN-8") << u8("96385074") << true;
        QTest::newRow("GTIN-8 wrong digit") << u8("96385075") << false;
        QTest::newRow("GTIN-12") << u8("036000291452") << true;
        QTest::newRow("GTIN-12 wrong digit") << u8("036000291453") << false;
        QTest::newRow("GTIN-14") << u8("10012345678902") << true;
        QTest::newRow("GTIN-14 wrong digit") << u8("10012345678901") << false;
        // Eleven digits is not an accepted length.
        QTest::newRow("11 digits") << u8("03600029145") << false;
        // The code is not trimmed, so a trailing blank makes it invalid.
        QTest::newRow("trailing blank") << u8("4006381333931 ") << false;
        QTest::newRow("letters") << u8("SEM GTIN") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void gtinvalido() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(quelvo::gtinvalido(code), valid);
    }

    void diasdomes_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        // February has 29 days in 2024 and 28 in 2023.
        QTest::newRow("leap February") << QDate(2024, 2, 10) << u8("01/02/2024") << u8("29/02/2024");
        QTest::newRow("February") << QDate(2023, 2, 1) << u8("01/02/2023") << u8("28/02/2023");
        QTest::newRow("last day of the year") << QDate(2024, 12, 31) << u8("01/12/2024") << u8("31/12/2024");
        QTest::newRow("30-day month") << QDate(2025, 4, 15) << u8("01/04/2025") << u8("30/04/2025");
    }
    void diasdomes() {
        QFETCH(QDate, today);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The fixed clock sets today to the row's date at 23:59:59; both results are texts in
        // day/month/year form for the first and last days of that month.
        const quelvo::FixedClock clock(QDateTime(today, QTime(23, 59, 59)));
        QCOMPARE(quelvo::primeirodiadomes(clock), first);
        QCOMPARE(quelvo::ultimodiadomes(clock), last);
    }
};

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
