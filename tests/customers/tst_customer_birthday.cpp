// The birthday alert rules: today, a window of days that may cross months and years, 29 February, always.
#include "customers/birthday.h"

#include <QTest>

using namespace quelvo;

// Lets the optional result be a QTest data column; an empty optional means no alert.
Q_DECLARE_METATYPE(std::optional<Aniversario>)

class TestBirthday : public QObject {
    Q_OBJECT

private slots:
    void regra_data();
    void regra();
};

// Columns are the rule number, today, the birth date and the expected class. As the rows show,
// rule 1 is today only, rule 2 reaches six days ahead, rule 4 thirty days, rule 3 at least into
// the next month, rule 5 always, and 0 or an unknown number never.
void TestBirthday::regra_data() {
    QTest::addColumn<int>("regra");
    QTest::addColumn<QDate>("hoje");
    QTest::addColumn<QDate>("nascimento");
    QTest::addColumn<std::optional<Aniversario>>("esperado");
    const std::optional<Aniversario> nada;
    const auto hoje = std::optional(Aniversario::Hoje);
    const auto proximo = std::optional(Aniversario::Proximo);
    const auto sempre = std::optional(Aniversario::Sempre);
    QTest::newRow("rule 0 never") << 0 << QDate(2024, 3, 25) << QDate(1980, 3, 25) << nada;
    QTest::newRow("rule 1 today") << 1 << QDate(2024, 3, 25) << QDate(1980, 3, 25) << hoje;
    QTest::newRow("rule 1 tomorrow is not today") << 1 << QDate(2024, 3, 25) << QDate(1980, 3, 26) << nada;
    // A birthday falling today is classed as today even under a rule that also covers coming days.
    QTest::newRow("rule 3 today wins over near") << 3 << QDate(2024, 3, 25) << QDate(1980, 3, 25) << hoje;
    QTest::newRow("rule 3 into next month") << 3 << QDate(2024, 3, 25) << QDate(1980, 4, 2) << proximo;
    QTest::newRow("rule 3 rest of this month") << 3 << QDate(2024, 3, 25) << QDate(1980, 3, 31) << proximo;
    // Past days never count: yesterday's birthday is no alert.
    QTest::newRow("rule 3 yesterday") << 3 << QDate(2024, 3, 25) << QDate(1980, 3, 24) << nada;
    // From 25 March, 31 March is six days ahead and inside rule 2; 1 April is day seven and falls
    // out.
    QTest::newRow("rule 2 last day of the window")
        << 2 << QDate(2024, 3, 25) << QDate(1980, 3, 31) << proximo;
    QTest::newRow("rule 2 a day past the window") << 2 << QDate(2024, 3, 25) << QDate(1980, 4, 1) << nada;
    // A 30-day window from the end of January covers all of February.
    QTest::newRow("rule 4 whole month between") << 4 << QDate(2023, 1, 31) << QDate(1975, 2, 15) << proximo;
    // 31 January 2023 plus 30 days, with a 28-day February, lands on 2 March, which is in; 3 March
    // is day 31 and is out.
    QTest::newRow("rule 4 last day in March") << 4 << QDate(2023, 1, 31) << QDate(1975, 3, 2) << proximo;
    QTest::newRow("rule 4 past the window") << 4 << QDate(2023, 1, 31) << QDate(1975, 3, 3) << nada;
    // The window wraps into the next year: 28 December to 2 January is five days; 4 January is
    // seven and too far.
    QTest::newRow("rule 2 across the new year") << 2 << QDate(2023, 12, 28) << QDate(1990, 1, 2) << proximo;
    QTest::newRow("rule 2 across the new year, too far")
        << 2 << QDate(2023, 12, 28) << QDate(1990, 1, 4) << nada;
    QTest::newRow("rule 4 December to January") << 4 << QDate(2023, 12, 10) << QDate(1990, 1, 8) << proximo;
    // In a common year a 29 February birthday falls on 28 February; in a leap year only the 29th
    // itself counts.
    QTest::newRow("29 Feb on 28 Feb of a common year")
        << 1 << QDate(2023, 2, 28) << QDate(2000, 2, 29) << hoje;
    QTest::newRow("29 Feb on 28 Feb of a leap year") << 1 << QDate(2024, 2, 28) << QDate(2000, 2, 29) << nada;
    QTest::newRow("29 Feb on 29 Feb") << 1 << QDate(2024, 2, 29) << QDate(2000, 2, 29) << hoje;
    QTest::newRow("29 Feb near in a common year") << 2 << QDate(2023, 2, 25) << QDate(2000, 2, 29) << proximo;
    // Across a 28-day February, 27 February to 1 March is two days, inside rule 2.
    QTest::newRow("1 March across a common February")
        << 2 << QDate(2023, 2, 27) << QDate(1990, 3, 1) << proximo;
    QTest::newRow("rule 5 always") << 5 << QDate(2024, 3, 25) << QDate(1980, 9, 9) << sempre;
    // Rule 5 needs no birth date; every other rule gives nothing when the date is null.
    QTest::newRow("rule 5 without a birth date") << 5 << QDate(2024, 3, 25) << QDate() << sempre;
    QTest::newRow("no birth date") << 3 << QDate(2024, 3, 25) << QDate() << nada;
    QTest::newRow("unknown rule") << 9 << QDate(2024, 3, 25) << QDate(1980, 3, 25) << nada;
}

// Compares the optionals whole, so both presence and kind must match.
void TestBirthday::regra() {
    QFETCH(int, regra);
    QFETCH(QDate, hoje);
    QFETCH(QDate, nascimento);
    QFETCH(std::optional<Aniversario>, esperado);
    QVERIFY(classificaAniversario(regra, hoje, nascimento) == esperado);
}

QTEST_GUILESS_MAIN(TestBirthday)
#include "tst_customer_birthday.moc"
