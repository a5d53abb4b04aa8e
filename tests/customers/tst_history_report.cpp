// The printed customer history: its pages, and the PDF a terminal without printers writes.
#include "customers/history_report.h"
#include "scripted_dialogs.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QFile>
#include <QTest>

using namespace quelvo;

// Qt Test suite for the customer history report: `pages` writes the PDF directly from prepared
// lines, and `customerHistoryWithoutPrinter` prints it through a whole terminal context on a
// terminal that has no printers.
class TestHistoryReport : public QObject {
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void customerHistoryWithoutPrinter();
};

// Each row pairs a number of item lines with whether the PDF should need more than one page; zero
// lines must still succeed and give at most one page.
void TestHistoryReport::pages_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("a few") << 12 << false;
    QTest::newRow("many") << 400 << true;
}

// Builds `lines` copies of one fixed-width item line, each prefixed with its index right-aligned
// to four characters, e.g. "  12 ARROZ...".
void TestHistoryReport::pages() {
    QFETCH(int, lines);
    QFETCH(bool, severalPages);
    QTemporaryDir dir;
    QStringList linhas;
    for (int i = 0; i < lines; ++i)
        linhas << QStringLiteral("%1 ARROZ BRANCO TIPO 1 5KG          2,000       25,90").arg(i, 4);
    const QString arquivo = dir.filePath(QStringLiteral("h.pdf"));
    // The result carries the page count on success and an error text on failure; the header holds
    // a store name, a title and a fixed print time.
    auto paginas = gravahistoricoPdf(arquivo, {QStringLiteral("MERCADO"), QStringLiteral("HISTÓRICO DE CLIENTE - 2 ANA"),
                                               QDateTime(QDate(2024, 3, 15), QTime(10, 0))},
                                     linhas);
    QVERIFY2(paginas.ok(), qPrintable(paginas.error()));
    // Only "more than one page" is checked against the row, so the exact page count is left free.
    QCOMPARE(paginas.value() > 1, severalPages);
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The written file must begin with the PDF signature.
    QVERIFY(f.read(5) == "%PDF-");
}

// Prepares a local work directory, fills it with demo data for a fixed day, and opens a terminal
// context with a fixed clock and scripted dialogs; both reopen steps must succeed before anything
// is printed.
void TestHistoryReport::customerHistoryWithoutPrinter() {
    QTemporaryDir dir;
    store::PathConnection c;
    c.local = true;
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    auto tdm = store::Tdm::open(dir.path(), test::connectionName(QStringLiteral("h")));
    QVERIFY(tdm.ok());
    QVERIFY(tools::fillDemoData(tdm.value()->banco(), QDate(2024, 3, 15)).ok());
    test::ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    TerminalContext ctx(std::move(tdm.value()), clock, dialogs, {QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
    QVERIFY(ctx.reabrePath().ok());
    QVERIFY(ctx.reabreSistema().ok());
    QVERIFY(imprimehistoricocliente(ctx, 2));
    // With no printer, the history of customer 2 must land as a PDF under the work directory's
    // temp folder, and the last dialog message must report that no printer is available.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("temp/historico_cliente_2.pdf"))));
    QVERIFY(!dialogs.mensagens.isEmpty());
    QVERIFY(dialogs.mensagens.last().startsWith(QStringLiteral("Nenhuma impressora disponível")));
    QVERIFY(!imprimehistoricocliente(ctx, 999999));  // not in the register
}

QTEST_MAIN(TestHistoryReport)
#include "tst_history_report.moc"
