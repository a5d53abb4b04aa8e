// CPF, CNPJ, every state's registration and CEP: published examples pass, altered ones and wrong states fail.
#include "customers/documents.h"

#include <QTest>

using namespace quelvo;

class TestDocuments : public QObject {
    Q_OBJECT

private slots:
    void cpfCnpj_data();
    void cpfCnpj();
    void stateRegistration_data();
    void stateRegistration();
    void cep_data();
    void cep();
};

// Each row gives an input, the expected TaxId kind as an int, and the formatted text, which is
// empty for every kind other than Cpf and Cnpj.
void TestDocuments::cpfCnpj_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("formatado");
    auto row = [](const char* name, const char* t, TaxId::Kind k, const char* f) {
        QTest::newRow(name) << QString::fromUtf8(t) << int(k) << QString::fromUtf8(f);
    };
    row("cpf bare", "52998224725", TaxId::Cpf, "529.982.247-25");
    row("cpf punctuated", "529.982.247-25", TaxId::Cpf, "529.982.247-25");
    row("cpf another", "11144477735", TaxId::Cpf, "111.444.777-35");
    // A CPF has two check digits; changing either one alone must make it invalid.
    row("cpf wrong first digit", "52998224735", TaxId::Invalid, "");
    row("cpf wrong second digit", "52998224726", TaxId::Invalid, "");
    // Eleven equal digits pass the check-digit arithmetic yet are rejected; fourteen zeros are the
    // same case for CNPJ.
    row("cpf all alike", "111.111.111-11", TaxId::Invalid, "");
    row("cnpj bare", "11222333000181", TaxId::Cnpj, "11.222.333/0001-81");
    row("cnpj punctuated", "11.444.777/0001-61", TaxId::Cnpj, "11.444.777/0001-61");
    row("cnpj wrong digit", "11.222.333/0001-82", TaxId::Invalid, "");
    row("cnpj zeros", "00000000000000", TaxId::Invalid, "");
    // The alphanumeric CNPJ may carry letters in its first twelve characters and is upper-cased on
    // output; its last two characters must still be digits, as the row ending in 3A shows.
    row("cnpj alphanumeric", "12.ABC.345/01DE-35", TaxId::Cnpj, "12.ABC.345/01DE-35");
    row("cnpj alphanumeric lower case", "12abc34501de35", TaxId::Cnpj, "12.ABC.345/01DE-35");
    row("cnpj alphanumeric wrong digit", "12ABC34501DE36", TaxId::Invalid, "");
    row("cnpj letter in check digits", "12ABC34501DE3A", TaxId::Invalid, "");
    // Changing one letter alters the check digits, so letters take part in the calculation.
    row("cnpj one letter changed", "12ABD34501DE35", TaxId::Invalid, "");
    // Letters are accepted only in the 14-character shape; an 11-character text with a letter is
    // invalid.
    row("letters in a cpf", "5299822472A", TaxId::Invalid, "");
    row("other length", "1234567890", TaxId::Invalid, "");
    // Blank input is its own kind, distinct from Invalid.
    row("empty", "  ", TaxId::Empty, "");
}

// parseTaxId and the two single checks must agree: isValidCpf is true exactly on Cpf rows and
// isValidCnpj exactly on Cnpj rows.
void TestDocuments::cpfCnpj() {
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    QFETCH(QString, formatado);
    const TaxId t = parseTaxId(texto);
    QCOMPARE(int(t.kind), tipo);
    QCOMPARE(t.formatted, formatado);
    QCOMPARE(isValidCpf(texto), tipo == TaxId::Cpf);
    QCOMPARE(isValidCnpj(texto), tipo == TaxId::Cnpj);
}

// An empty expected text means rejection; otherwise it is the canonical form, which may differ
// from the input: DF, MA, MS and PR drop punctuation, and MT adds leading zeros.
void TestDocuments::stateRegistration_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("ie");
    QTest::addColumn<QString>("formatado"); // empty: invalid
    auto ok = [](const char* uf, const char* ie, const char* f) {
        // Rows are named by state and number, so a failing case is easy to find.
        QTest::addRow("%s %s", uf, ie)
            << QString::fromLatin1(uf) << QString::fromLatin1(ie) << QString::fromLatin1(f);
    };
    auto bad = [](const char* uf, const char* ie) {
        QTest::addRow("%s %s invalid", uf, ie)
            << QString::fromLatin1(uf) << QString::fromLatin1(ie) << QString();
    };
    // Published examples of each state's rule, and the same numbers with one digit changed.
    ok("AC", "01.004.823/001-12", "01.004.823/001-12");
    // AC has two check digits; here the last one is changed.
    bad("AC", "0100482300113");
    bad("AC", "0200482300112"); // must begin with 01
    ok("AL", "240000048", "240000048");
    bad("AL", "240000049");
    ok("AP", "030123459", "030123459");
    bad("AP", "030123458");
    ok("AP", "030170071", "030170071"); // second range: its own constant, and 11 stands for 1
    bad("AP", "030170070");
    ok("AM", "04.155.203-2", "04.155.203-2");
    ok("AM", "00.000.001-9", "00.000.001-9"); // a sum below 11 is taken from 11 whole
    bad("AM", "041552038");
    ok("BA", "123456-63", "123456-63"); // 8 digits, modulus 10
    bad("BA", "12345664");
    ok("BA", "612345-57", "612345-57"); // 8 digits, modulus 11
    bad("BA", "61234558");
    ok("BA", "1000003-06", "1000003-06"); // 9 digits, modulus 10
    bad("BA", "100000307");
    ok("CE", "06000001-5", "06000001-5");
    bad("CE", "060000016");
    // DF output keeps only the hyphen before the two check digits.
    ok("DF", "07.300001.001-09", "07300001001-09");
    bad("DF", "0730000100108");
    ok("ES", "99999999-0", "99999999-0");
    bad("ES", "999999991");
    ok("GO", "10.987.654-7", "10.987.654-7");
    bad("GO", "109876548");
    bad("GO", "159876547"); // no such prefix
    // MA and MS come back as bare digits even when typed with punctuation.
    ok("MA", "12000038-5", "120000385");
    bad("MA", "120000386");
    ok("MT", "0013000001-9", "0013000001-9");
    ok("MT", "13000001-9", "0013000001-9"); // written without its leading zeros
    bad("MT", "00130000018");
    ok("MS", "28.312.312-5", "283123125");
    bad("MS", "283123126");
    ok("MG", "062.307.904/0081", "062.307.904/0081");
    // Each of MG's two check digits is tested: ending 0082 alters the last, ending 0091 the one
    // before it.
    bad("MG", "0623079040082");
    bad("MG", "0623079040091");
    ok("PA", "15-999999-5", "15-999999-5");
    bad("PA", "159999996");
    ok("PB", "06000001-5", "06000001-5");
    bad("PB", "060000014");
    // PR drops the dot but keeps the hyphen.
    ok("PR", "123.45678-50", "12345678-50");
    bad("PR", "1234567851");
    ok("PE", "0321418-40", "0321418-40");
    bad("PE", "032141841");
    // PE accepts both its current nine-digit form and the fourteen-digit one, each with its own
    // check.
    ok("PE", "18.1.001.0000004-9", "18.1.001.0000004-9"); // the older 14 digits
    bad("PE", "18100100000048");
    ok("PI", "012345679", "012345679");
    bad("PI", "012345678");
    ok("RJ", "99.999.99-3", "99.999.99-3");
    bad("RJ", "99999994");
    ok("RN", "20.040.040-1", "20.040.040-1");
    // RN accepts a nine-digit and a ten-digit form.
    ok("RN", "20.0.040.040-0", "20.0.040.040-0");
    bad("RN", "200400402");
    ok("RS", "224/3658792", "224/3658792");
    bad("RS", "2243658793");
    ok("RO", "0000000062521-3", "0000000062521-3");
    ok("RO", "101.62521-3", "101.62521-3"); // the older 9 digits
    bad("RO", "00000000625214");
    ok("RR", "24006628-1", "24006628-1");
    bad("RR", "240066282");
    ok("SC", "251.040.852", "251.040.852");
    bad("SC", "251040853");
    ok("SP", "110.042.490.114", "110.042.490.114");
    // SP has check digits in two places, the ninth and twelfth digits; each is altered on its own,
    // in this row and the next.
    bad("SP", "110042490115");
    bad("SP", "110042491114");
    ok("SP", "P-01100424.3/002", "P-01100424.3/002"); // rural producer
    // The producer form's check digit is altered from 3 to 4.
    bad("SP", "P-01100424.4/002");
    ok("SE", "27123456-3", "27123456-3");
    bad("SE", "271234564");
    ok("TO", "29.01.022783-6", "29.01.022783-6");
    ok("TO", "29022783-6", "29022783-6");
    bad("TO", "29050227836"); // kind of company 05 does not exist
    // The exemption word is accepted in any case and returned upper-case.
    ok("SP", "isento", "ISENTO");
    // A valid SP number checked as RS fails: each state's rule applies only to its own code.
    bad("RS", "110.042.490.114"); // another state's number
    // An unknown state code rejects every number.
    bad("XX", "123456789");
    // Empty input is invalid, not exempt.
    bad("SP", "");
}

// checkStateRegistration returns the canonical text or nothing, and isValidStateRegistration must
// agree with it on every row.
void TestDocuments::stateRegistration() {
    QFETCH(QString, uf);
    QFETCH(QString, ie);
    QFETCH(QString, formatado);
    const auto r = checkStateRegistration(ie, uf);
    QCOMPARE(r.value_or(QString()), formatado);
    QCOMPARE(isValidStateRegistration(ie, uf), !formatado.isEmpty());
}

// Validity and formatting are separate: formatCep puts the hyphen after the fifth character even
// for invalid input, as 0131A100 gives 0131A-100, and leaves short input as typed.
void TestDocuments::cep_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("formatado");
    QTest::newRow("bare") << QStringLiteral("01310100") << true << QStringLiteral("01310-100");
    QTest::newRow("hyphen") << QStringLiteral("01310-100") << true << QStringLiteral("01310-100");
    QTest::newRow("short") << QStringLiteral("0131010") << false << QStringLiteral("0131010");
    // Eight zeros are well formed but rejected.
    QTest::newRow("zeros") << QStringLiteral("00000-000") << false << QStringLiteral("00000-000");
    QTest::newRow("letters") << QStringLiteral("0131A100") << false << QStringLiteral("0131A-100");
}

void TestDocuments::cep() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QFETCH(QString, formatado);
    QCOMPARE(isValidCep(texto), valido);
    QCOMPARE(formatCep(texto), formatado);
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_customer_documents.moc"
