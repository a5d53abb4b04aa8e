// The pieces of the NFC-e that stand alone: the access key and its check digit, the numeric code, the QR
// code's hash against the worked examples of the DANFE NFC-e and QR code manual, the texts the layout
// accepts, the states' table and the file "confnf.xml".
#include "fiscal/access_key.h"
#include "fiscal/fiscal_config.h"
#include "fiscal/nfce_xml.h"
#include "fiscal/qrcode.h"
#include "fiscal/states.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::fiscal;

// QtTest suite over functions that need no database or certificate; rows feed plain inputs and
// expected outputs.
class TestNfcePieces : public QObject {
    Q_OBJECT

private slots:
    void checkDigit_data();
    void checkDigit();
    void keyComposition();
    void numericCode_data();
    void numericCode();
    void numericCodeSkipsRefused();
    void qrCodeOfTheManual_data();
    void qrCodeOfTheManual();
    void digestAsHex();
    void layoutText_data();
    void layoutText();
    void states();
    void confnfDefaultsAndFaults();
};

// Each row gives a 44-character key, the digit computed over its first 43 characters, and whether
// the key's own last character equals that digit.
void TestNfcePieces::checkDigit_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("digito");
    QTest::addColumn<bool>("valida");
    // Keys of public samples: a cancellation request of SP and an authorised NFC-e of PR are right; the
    // anonymised RS and BA samples carry a wrong digit (computed 9 and 8).
    QTest::newRow("SP") << QStringLiteral("35150300822602000124550010009923461099234656") << 6 << true;
    QTest::newRow("PR") << QStringLiteral("41170410422724000187650010000000071000012588") << 8 << true;
    // RS ends in 0 but computes 9, so chavevalida must be false; BA below ends in 9 and computes
    // 8.
    QTest::newRow("RS edited") << QStringLiteral("43211105730928000145650010000002401717268120") << 9
                               << false;
    QTest::newRow("BA edited") << QStringLiteral("29181033657677000156650010001654399001654399") << 8
                               << false;
    // An alphanumeric CNPJ (12.ABC.345/01DE-35): letters weigh their code minus 48.
    QTest::newRow("alphanumeric CNPJ") << QStringLiteral("35260712ABC34501DE35650010000001231482135701") << 1
                                       << true;
    // Remainders 0 and 1 give 0.
    QTest::newRow("remainder 1") << QStringLiteral("35260341827365000171650010000001231482135706") << 6
                                 << true;
}

void TestNfcePieces::checkDigit() {
    QFETCH(QString, chave);
    QFETCH(int, digito);
    QFETCH(bool, valida);
    // digitochave sees only the key without its check digit; chavevalida sees all 44 characters
    // and compares the last one.
    QCOMPARE(digitochave(QStringView(chave).first(43)), digito);
    QCOMPARE(chavevalida(chave), valida);
}

void TestNfcePieces::keyComposition() {
    // With state 35 and 10 March 2026, the key begins 35 2603: only year and month of the date
    // enter, then the 14-character CNPJ and model 65.
    const QString chave = montachave(35, QDate(2026, 3, 10), QStringLiteral("41827365000171"), 65, 1, 123, 1,
                                     QStringLiteral("48213570"));
    QCOMPARE(chave, QStringLiteral("35260341827365000171650010000001231482135706"));
    // Series and number come back as zero-padded text taken from the key, "001" and "000000123",
    // not as integers.
    QCOMPARE(seriedachave(chave), QStringLiteral("001"));
    QCOMPARE(numerodachave(chave), QStringLiteral("000000123"));
    QCOMPARE(codigodachave(chave), QStringLiteral("48213570"));
    // A string shorter than 43 characters yields -1 rather than a digit.
    QCOMPARE(digitochave(u"123"), -1);
    // A letter in the check-digit position makes the key invalid, although letters are accepted in
    // the CNPJ part.
    QVERIFY(!chavevalida(u"3526034182736500017165001000000123148213570A"));
    // An emitter with an alphanumeric CNPJ: its key, and the QR code over it.
    const QString alfa = montachave(35, QDate(2026, 7, 1), QStringLiteral("12ABC34501DE35"), 65, 1, 123, 1,
                                    QStringLiteral("48213570"));
    QCOMPARE(alfa, QStringLiteral("35260712ABC34501DE35650010000001231482135701"));
    const QString p = parametrosonline(alfa, Ambiente::Homologacao, QStringLiteral("000001"));
    // The online parameters are the key, a fixed 2, the environment (2 here for homologação, 1 in
    // the production row of the manual) and the CSC id without leading zeros, "000001" becoming
    // "1".
    QCOMPARE(p, alfa + QStringLiteral("|2|2|1"));
    // The hash is 40 uppercase hex characters computed over the parameters and the CSC.
    QCOMPARE(hashqrcode(p, QStringLiteral("CSC0TESTE0HOMOLOGACAO0123456789A")),
             QStringLiteral("AFC4CE8EA1BA3AA8CEE68982207BB0689138F38C"));
}

// Rows are judged against document number 123 and sale number 4711, the values numericCode passes.
void TestNfcePieces::numericCode_data() {
    QTest::addColumn<QString>("cNF");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("random") << QStringLiteral("48213570") << true;
    // 00000123 and 00004711 are the document and sale numbers padded to eight digits, so neither
    // may serve as the code.
    QTest::newRow("the document number") << QStringLiteral("00000123") << false;
    QTest::newRow("the sale number") << QStringLiteral("00004711") << false;
    QTest::newRow("zeros") << QStringLiteral("00000000") << false;
    QTest::newRow("repeated") << QStringLiteral("77777777") << false;
    QTest::newRow("rising") << QStringLiteral("12345678") << false;
    // A rising run that wraps from 9 to 0 is refused like a plain one.
    QTest::newRow("rising through zero") << QStringLiteral("90123456") << false;
    QTest::newRow("from zero") << QStringLiteral("01234567") << false;
    // Fewer than eight digits is refused.
    QTest::newRow("short") << QStringLiteral("1234") << false;
}

void TestNfcePieces::numericCode() {
    QFETCH(QString, cNF);
    QFETCH(bool, aceito);
    QCOMPARE(codigonumericovalido(cNF, 123, 4711), aceito);
}

void TestNfcePieces::numericCodeSkipsRefused() {
    // The generator's first answers are the number, the sale and a predictable code; the code taken is
    // the first acceptable one.
    QList<quint32> respostas = {123, 4711, 12345678, 348213570};
    const QString cNF = geracodigonumerico([&respostas] { return respostas.takeFirst(); }, 123, 4711);
    QCOMPARE(cNF, QStringLiteral("48213570"));
    // Every answer was consumed, so exactly four draws were made.
    QVERIFY(respostas.isEmpty());
    for (int i = 0; i < 50; ++i) {
        // An empty function makes geracodigonumerico use its own source; fifty draws check that
        // its output always passes the validator.
        const QString aleatorio = geracodigonumerico({}, 123, 4711);
        QVERIFY(codigonumericovalido(aleatorio, 123, 4711));
    }
}

void TestNfcePieces::qrCodeOfTheManual_data() {
    QTest::addColumn<QString>("parametros");
    QTest::addColumn<QString>("esperados");
    QTest::addColumn<QString>("hash");
    // The manual's CSC: "SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES", identifier 1, production.
    QTest::newRow("online") << parametrosonline(
                                   QStringLiteral("28170800156225000131650110000151341562040824"),
                                   Ambiente::Producao, QStringLiteral("000001"))
                            << QStringLiteral("28170800156225000131650110000151341562040824|2|1|1")
                            << QStringLiteral("DC6AE2C2B9A992BE59679AC365E29922DE6B7511");
    // The day 2 becomes "02", Decimal units 60'900'000 become "60.90", and each character of the
    // base64 digest becomes two hex digits, so its 28 characters give 56.
    QTest::newRow("offline") << parametrosoffline(
                                    QStringLiteral("28170800156225000131650110000151349562040824"),
                                    Ambiente::Producao, 2, Decimal::fromUnits(60'900'000),
                                    QStringLiteral("yzGYhUx1/XYYzksWB+fPR3Qc50c="), QStringLiteral("1"))
                             << QStringLiteral("28170800156225000131650110000151349562040824|2|1|02|60.90|"
                                               "797a4759685578312f5859597a6b7357422b6650523351633530633d|1")
                             << QStringLiteral("4615A93BB0D7C4E780F8D30EE77EDD5BA55C7D66");
}

void TestNfcePieces::qrCodeOfTheManual() {
    QFETCH(QString, parametros);
    QFETCH(QString, esperados);
    QFETCH(QString, hash);
    const QString csc = QStringLiteral("SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES");
    // The parameter string is checked before hashing, so a hash mismatch points at hashqrcode and
    // not at the builder.
    QCOMPARE(parametros, esperados);
    QCOMPARE(hashqrcode(parametros, csc), hash);
    // urlqrcode appends "?p=", the parameters, a pipe and the hash to the state's address.
    QCOMPARE(urlqrcode(QStringLiteral("http://www.sefazexemplo.gov.br/nfce/qrcode"), parametros, csc),
             QStringLiteral("http://www.sefazexemplo.gov.br/nfce/qrcode?p=") + esperados + u'|' + hash);
}

void TestNfcePieces::digestAsHex() {
    // The offline sample of BA: its QR code carries the DigestValue of its signature this way.
    QCOMPARE(digesthex(QStringLiteral("m9ZrQTKMxv7A1Blnf/nmNGVX+N8=")),
             QStringLiteral("6d395a7251544b4d7876374131426c6e662f6e6d4e4756582b4e383d"));
    // idcsc strips leading zeros but keeps a lone zero.
    QCOMPARE(idcsc(QStringLiteral("000123")), QStringLiteral("123"));
    QCOMPARE(idcsc(QStringLiteral("0")), QStringLiteral("0"));
}

void TestNfcePieces::layoutText_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<QString>("esperado");
    // Runs of spaces, tabs and newlines collapse to one space, and the ends are trimmed.
    QTest::newRow("blanks") << QStringLiteral("  ARROZ\tTIPO 1\n 5KG  ") << 60
                            << QStringLiteral("ARROZ TIPO 1 5KG");
    QTest::newRow("Latin-1 stays") << QStringLiteral("Açúcar Cristal") << 60
                                   << QStringLiteral("Açúcar Cristal");
    // ź becomes z, while Ł, the dash and the emoji are dropped; the spaces left around the dash
    // collapse to one.
    QTest::newRow("beyond Latin-1") << QStringLiteral("Caf\u00e9 \u2014 \u0141\u00f3d\u017a \U0001F600") << 60
                                    << QStringLiteral("Café ódz");
    // Cutting to 4 characters gives "ABC " and the trailing space is then trimmed.
    QTest::newRow("cut and trimmed") << QStringLiteral("ABC DEF") << 4 << QStringLiteral("ABC");
}

void TestNfcePieces::layoutText() {
    QFETCH(QString, texto);
    QFETCH(int, maximo);
    QFETCH(QString, esperado);
    QCOMPARE(textonfe(texto, maximo), esperado);
}

void TestNfcePieces::states() {
    // A lowercase abbreviation with surrounding spaces still finds the state.
    const UnidadeFederada* sp = unidadefederada(u" sp ");
    QVERIFY(sp);
    QCOMPARE(sp->codigo, 35);
    // Lookup by code returns the same table entry, compared by pointer.
    QCOMPARE(unidadefederada(35), sp);
    QCOMPARE(sp->urlQrCode(Ambiente::Homologacao),
             QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"));
    QCOMPARE(sp->urlChave(Ambiente::Producao),
             QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    QVERIFY(!unidadefederada(u"XX"));
    // Every state has an address of each kind that fits the layout (urlChave: 21 to 85 characters).
    for (int codigo = 11; codigo <= 53; ++codigo) {
        const UnidadeFederada* u = unidadefederada(codigo);
        if (!u) continue;
        for (Ambiente a : {Ambiente::Producao, Ambiente::Homologacao}) {
            QVERIFY2(u->urlQrCode(a).startsWith(u"http"), u->sigla);
            QVERIFY2(u->urlChave(a).size() >= 21 && u->urlChave(a).size() <= 85, u->sigla);
        }
    }
}

void TestNfcePieces::confnfDefaultsAndFaults() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Missing: written with the defaults, read back the same.
    auto lido = leconfnf(dir.path());
    QVERIFY2(lido.ok(), qPrintable(lido.error()));
    QCOMPARE(lido.value(), ConfNF{});
    QVERIFY(QFile::exists(arquivoconfnf(dir.path())));
    QCOMPARE(lido->retentativas, 3);
    QCOMPARE(lido->TimeOut, 10000);

    ConfNF mudado;
    mudado.retentativas = 1;
    mudado.AjustaAguardaConsultaRet = true;
    // Writing and then reading must give back exactly the changed values.
    QVERIFY(gravaconfnf(dir.path(), mudado).ok());
    QCOMPARE(leconfnf(dir.path()).value(), mudado);

    // A file that is there but cannot be read is an error, never replaced by the defaults.
    QFile f(arquivoconfnf(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A non-numeric Tentativas makes the read fail, and the error names that element.
    f.write("<confnf><Tentativas>cinco</Tentativas></confnf>");
    f.close();
    auto ruim = leconfnf(dir.path());
    QVERIFY(!ruim.ok());
    QVERIFY2(ruim.error().contains(u"Tentativas"), qPrintable(ruim.error()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated XML must fail too, not fall back to the defaults.
    f.write("<confnf><Tentativas>5</Tent");
    f.close();
    QVERIFY(!leconfnf(dir.path()).ok());
}

QTEST_GUILESS_MAIN(TestNfcePieces)
#include "tst_nfce_pieces.moc"
