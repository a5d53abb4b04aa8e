// Weighed-item labels split by the shop's reading mask.
#include "terminal/scale_label.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::terminal;

class TestTerminalScaleLabel : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

// Each row pairs a reading mask with a label, whether it must decode, and the code, total and
// weight expected; an empty mask must read the same label as "2CCCC0TTTTTTDV" does.
void TestTerminalScaleLabel::decode_data() {
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<bool>("lida");
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("total"); // empty: none on the label
    QTest::addColumn<QString>("peso");
    // With the default layout "2004200012347" splits as 2, 0042, 0, 001234 and 7, giving code 42
    // and total 12.34.
    QTest::newRow("default layout") << ""
                                    << "2004200012347" << true << qint64(42) << "12.34"
                                    << "";
    // Five C positions take "12345" whole, and the total still falls in the six T positions.
    QTest::newRow("five-digit code") << "2CCCCCTTTTTTDV"
                                     << "2123450012343" << true << qint64(12345) << "12.34"
                                     << "";
    // The mask is matched without regard to case; the five weight positions read 01500 and must
    // come back as 1.5 with no total.
    QTest::newRow("weight, lower-case mask") << "2cccc00ppppPdv"
                                             << "2004200015003" << true << qint64(42) << ""
                                             << "1.5";
    // Blanks around the mask must not shift the positions.
    QTest::newRow("mask with blanks around") << "  2CCCC0TTTTTTDV "
                                             << "2004200012347" << true << qint64(42) << "12.34"
                                             << "";
    QTest::newRow("twelve digits") << ""
                                   << "200420001234" << false << qint64(0) << ""
                                   << "";
    QTest::newRow("letters") << ""
                             << "20042000123A7" << false << qint64(0) << ""
                             << "";
    // A mask with no code positions, or none for the amount, rejects even a well-formed label.
    QTest::newRow("mask without code") << "2XXXX0TTTTTTDV"
                                       << "2004200012347" << false << qint64(0) << ""
                                       << "";
    QTest::newRow("mask without amount") << "2CCCC0XXXXXXDV"
                                         << "2004200012347" << false << qint64(0) << ""
                                         << "";
}

// A label that fails to decode stops after the first check, since its fields carry nothing to
// compare.
void TestTerminalScaleLabel::decode() {
    QFETCH(QString, mascara);
    QFETCH(QString, etiqueta);
    QFETCH(bool, lida);
    QFETCH(qint64, codigo);
    QFETCH(QString, total);
    QFETCH(QString, peso);
    const auto e = decodificaEtiqueta(etiqueta, mascara);
    QCOMPARE(e.has_value(), lida);
    if (!e) return;
    QCOMPARE(e->codigo, codigo);
    // An empty expected string stands for an absent field, so the comparison is against
    // std::nullopt, not a parsed zero.
    QCOMPARE(e->total, total.isEmpty() ? std::nullopt : Decimal::parse(total));
    QCOMPARE(e->peso, peso.isEmpty() ? std::nullopt : Decimal::parse(peso));
}

QTEST_GUILESS_MAIN(TestTerminalScaleLabel)
#include "tst_terminal_scale_label.moc"
