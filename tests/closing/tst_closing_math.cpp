// The rules behind the closing screen's small dialogs: the general discount, the charge rate and the
// consumer's CPF/CNPJ.
#include "closing/charge_rate.h"
#include "closing/consumer_id.h"
#include "closing/discount_math.h"

#include <QTest>

Q_DECLARE_METATYPE(quelvo::closing::ChargeRate)

using namespace quelvo;
using namespace quelvo::closing;

namespace {

Decimal d(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

} // namespace

class TestClosingMath : public QObject {
    Q_OBJECT

private slots:
    void discount_data();
    void discount();
    void charge_data();
    void charge();
    void chargeConfirmable_data();
    void chargeConfirmable();
    void consumer_data();
    void consumer();
};

// Which field the operator left.
enum Campo { Percentual, Valor, Liquido };

void TestClosingMath::discount_data() {
    QTest::addColumn<Decimal>("bruto");
    QTest::addColumn<int>("campo");
    QTest::addColumn<Decimal>("digitado");
    QTest::addColumn<Decimal>("percentual");
    QTest::addColumn<Decimal>("valor");
    QTest::addColumn<Decimal>("liquido");
    QTest::newRow("percent") << d("200") << int(Percentual) << d("10") << d("10") << d("20") << d("180");
    QTest::newRow("percent 0 leaves the gross")
        << d("200") << int(Percentual) << d("0") << d("0") << d("0") << d("200");
    // 33,33 × 12,5 % = 4,16625: the value shown is rounded half-even, and the net follows the value.
    QTest::newRow("percent rounds the value")
        << d("33.33") << int(Percentual) << d("12.5") << d("12.5") << d("4.17") << d("29.16");
    QTest::newRow("value") << d("200") << int(Valor) << d("30") << d("15") << d("30") << d("170");
    QTest::newRow("value rounds the percent")
        << d("30") << int(Valor) << d("10") << d("33.33") << d("10") << d("20");
    QTest::newRow("net") << d("200") << int(Liquido) << d("150") << d("25") << d("50") << d("150");
    // A net above the gross is a surcharge: the discount turns negative.
    QTest::newRow("net above the gross")
        << d("100") << int(Liquido) << d("110") << d("-10") << d("-10") << d("110");
    QTest::newRow("net without gross") << d("0") << int(Liquido) << d("0") << d("0") << d("0") << d("0");
    // No gross to take a share of: the percent stays 0 instead of a division by zero.
    QTest::newRow("value without gross") << d("0") << int(Valor) << d("10") << d("0") << d("10") << d("-10");
}

void TestClosingMath::discount() {
    QFETCH(Decimal, bruto);
    QFETCH(int, campo);
    QFETCH(Decimal, digitado);
    const DescontoGeral r = campo == Percentual ? discountFromPercent(bruto, digitado)
                            : campo == Valor    ? discountFromValue(bruto, digitado)
                                                : discountFromNet(bruto, digitado);
    QTEST(r.percentual, "percentual");
    QTEST(r.valor, "valor");
    QTEST(r.liquido, "liquido");
}

// Which field was left, in order; the figures typed are in `antes`.
enum Saida { Abre, SaiValor, SaiTaxa, SaiEncargos, SaiTotal };

void TestClosingMath::charge_data() {
    QTest::addColumn<int>("saida");
    QTest::addColumn<Decimal>("taxaInicial");
    QTest::addColumn<ChargeRate>("antes");
    QTest::addColumn<ChargeRate>("depois");
    const Decimal dois = d("2");
    QTest::newRow("opening") << int(Abre) << dois << ChargeRate{d("100"), dois, {}, {}}
                             << ChargeRate{d("100"), dois, d("2"), d("102")};
    QTest::newRow("opening without value")
        << int(Abre) << dois << ChargeRate{d("0"), dois, {}, {}} << ChargeRate{};
    QTest::newRow("rate") << int(SaiTaxa) << dois << ChargeRate{d("100"), d("3.5"), d("2"), d("102")}
                          << ChargeRate{d("100"), d("3.5"), d("3.5"), d("103.5")};
    QTest::newRow("rate rounds the charge")
        << int(SaiTaxa) << dois << ChargeRate{d("33.33"), d("2.5"), d("0"), d("0")}
        << ChargeRate{d("33.33"), d("2.5"), d("0.83"), d("34.16")};
    QTest::newRow("charges") << int(SaiEncargos) << dois << ChargeRate{d("100"), dois, d("4"), d("102")}
                             << ChargeRate{d("100"), d("4"), d("4"), d("104")};
    QTest::newRow("charges without value")
        << int(SaiEncargos) << dois << ChargeRate{d("0"), d("7"), d("4"), d("4")}
        << ChargeRate{d("0"), dois, d("0"), d("0")};
    QTest::newRow("total") << int(SaiTotal) << dois << ChargeRate{d("100"), dois, d("2"), d("105")}
                           << ChargeRate{d("100"), d("5"), d("5"), d("105")};
    QTest::newRow("total 0 goes back to the rate")
        << int(SaiTotal) << dois << ChargeRate{d("100"), d("9"), d("9"), d("0")}
        << ChargeRate{d("100"), dois, d("2"), d("102")};
    QTest::newRow("value changes only the total")
        << int(SaiValor) << dois << ChargeRate{d("50"), dois, d("2"), d("102")}
        << ChargeRate{d("50"), dois, d("2"), d("52")};
}

void TestClosingMath::charge() {
    QFETCH(int, saida);
    QFETCH(Decimal, taxaInicial);
    QFETCH(ChargeRate, antes);
    QFETCH(ChargeRate, depois);
    ChargeRate r;
    switch (saida) {
    case Abre:
        r = chargeOnOpening(antes.valor, antes.taxa);
        break;
    case SaiValor:
        r = chargeAfterValue(antes);
        break;
    case SaiTaxa:
        r = chargeAfterRate(antes);
        break;
    case SaiEncargos:
        r = chargeAfterCharges(antes, taxaInicial);
        break;
    case SaiTotal:
        r = chargeAfterTotal(antes, taxaInicial);
        break;
    }
    QCOMPARE(r.valor, depois.valor);
    QCOMPARE(r.taxa, depois.taxa);
    QCOMPARE(r.vl_encargos, depois.vl_encargos);
    QCOMPARE(r.total, depois.total);
}

void TestClosingMath::chargeConfirmable_data() {
    QTest::addColumn<ChargeRate>("figuras");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("charged") << ChargeRate{d("100"), d("2"), d("2"), d("102")} << true;
    QTest::newRow("no charge") << ChargeRate{d("100"), d("0"), d("0"), d("100")} << true;
    QTest::newRow("no value") << ChargeRate{} << false;
    QTest::newRow("total below the value") << ChargeRate{d("100"), d("-5"), d("-5"), d("95")} << false;
}

void TestClosingMath::chargeConfirmable() {
    QFETCH(ChargeRate, figuras);
    QTEST(closing::chargeConfirmable(figuras), "aceito");
}

void TestClosingMath::consumer_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipo");
    QTest::newRow("empty") << QString() << int(ConsumerId::Empty);
    QTest::newRow("blanks and punctuation only") << QStringLiteral(" ..-/ ") << int(ConsumerId::Empty);
    QTest::newRow("cpf with punctuation") << QStringLiteral("123.456.789-09") << int(ConsumerId::Cpf);
    QTest::newRow("cpf bare") << QStringLiteral("52998224725") << int(ConsumerId::Cpf);
    QTest::newRow("cpf wrong check digit") << QStringLiteral("123.456.789-08") << int(ConsumerId::Invalid);
    QTest::newRow("cpf all alike") << QStringLiteral("111.111.111-11") << int(ConsumerId::Invalid);
    QTest::newRow("cnpj") << QStringLiteral("11.222.333/0001-81") << int(ConsumerId::Cnpj);
    QTest::newRow("cnpj wrong check digit")
        << QStringLiteral("11.222.333/0001-82") << int(ConsumerId::Invalid);
    QTest::newRow("12 digits") << QStringLiteral("123456789012") << int(ConsumerId::Invalid);
    QTest::newRow("10 digits") << QStringLiteral("1234567890") << int(ConsumerId::Invalid);
    QTest::newRow("15 digits") << QStringLiteral("112223330001810") << int(ConsumerId::Invalid);
}

void TestClosingMath::consumer() {
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    const ConsumerId id = identifyConsumer(texto);
    QCOMPARE(int(id.kind), tipo);
    QCOMPARE(id.accepted(), tipo != ConsumerId::Invalid);
}

QTEST_APPLESS_MAIN(TestClosingMath)
#include "tst_closing_math.moc"
