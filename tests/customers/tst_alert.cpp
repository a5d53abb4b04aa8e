// The customer reminder: shown only for customers marked, with their notes, never with lost notes.
#include "customers/alert.h"
#include "scripted_dialogs.h"
#include "testsupport.h"
#include "tools/workdir.h"

#include <QDir>
#include <QTest>

using namespace quelvo;

class TestAlert : public QObject {
    Q_OBJECT

private slots:
    void reminder();
};

// Builds a sqlite terminal by hand and checks three customers: 5 marked with readable notes, 6 not
// marked, and 7 marked but with a folder where its notes file should be.
void TestAlert::reminder() {
    QTemporaryDir dir;
    store::PathConnection c;
    c.local = true;
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    auto tdm = store::Tdm::open(dir.path(), test::connectionName(QStringLiteral("alert")));
    QVERIFY2(tdm.ok(), qPrintable(tdm.error()));
    test::ScriptedDialogs dialogs;
    SystemClock clock;
    TerminalContext ctx(std::move(tdm.value()), clock, dialogs, {QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
    const QString ins = QStringLiteral("INSERT INTO cliente (codigo,nome,alerta) VALUES (?,?,?)");
    QVERIFY(ctx.banco().execute(ins, {5, QStringLiteral("ANA"), true}));
    QVERIFY(ctx.banco().execute(ins, {6, QStringLiteral("BETO"), false}));
    QVERIFY(ctx.banco().execute(ins, {7, QStringLiteral("CAIO"), true}));
    const QDir docs(ctx.pastadados() + QStringLiteral("/documentos"));
    QVERIFY(docs.mkpath(QStringLiteral(".")));
    QFile notes(docs.filePath(QStringLiteral("obscli_5.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Só vende à vista.\n");
    notes.close();
    QVERIFY(docs.mkpath(QStringLiteral("obscli_7.txt")));  // cannot be read as a file

    // avisocliente returns true for a marked customer, an unmarked one and an unknown code alike;
    // only code 5 leaves a dialog message behind.
    QVERIFY(avisocliente(ctx, 5));
    QVERIFY(avisocliente(ctx, 6));
    QVERIFY(avisocliente(ctx, 99));
    QCOMPARE(dialogs.mensagens, QStringList{QStringLiteral("cliente 5")});
    // The alert carries the notes file's text unchanged, trailing newline included.
    QCOMPARE(alertaDoCliente(ctx, 5).value()->observacoes, QStringLiteral("Só vende à vista.\n"));
    QCOMPARE(alertaDoCliente(ctx, 5).value()->nome, QStringLiteral("ANA"));
    // An unmarked customer is a successful lookup with no alert.
    QVERIFY(!alertaDoCliente(ctx, 6).value().has_value());
    // Unreadable notes do not fail the lookup: the alert comes back with an explanatory text in
    // place of the notes.
    const QString unreadable = alertaDoCliente(ctx, 7).value()->observacoes;
    QVERIFY2(unreadable.contains(QStringLiteral("não foi possível ler")), qPrintable(unreadable));
}

QTEST_GUILESS_MAIN(TestAlert)
#include "tst_alert.moc"
