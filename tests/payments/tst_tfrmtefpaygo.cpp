// The TEF's option list and field entry driven by their keys: numbers that name no option, lengths out of
// bounds, and characters a field's kind does not take.
#include "payments/tfrmtefpaygo.h"
#include "scripted_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace quelvo;
using namespace quelvo::payments;
using namespace quelvo::test;

class TestTfrmtefpaygo : public QObject {
    Q_OBJECT

private slots:
    void menuByNumber_data();
    void menuByNumber();
    void fieldChecks_data();
    void fieldChecks();
};

// Each row types text into the list, then presses one key. escolha is the zero-based index
// expected back, or -1 when nothing is chosen. mensagem is the last dialog text, empty when none
// is shown.
void TestTfrmtefpaygo::menuByNumber_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("escolha");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("second by its number") << QStringLiteral("2") << int(Qt::Key_Return) << 1 << QString();
    QTest::newRow("the current one") << QString() << int(Qt::Key_Return) << 0 << QString();
    // Only two options exist, so 5 names none: the choice stays -1, a message goes through the
    // scripted dialogs, and the list stays on screen.
    QTest::newRow("no such number") << QStringLiteral("5") << int(Qt::Key_Return) << -1
                                    << QStringLiteral("Não existe opção para o número digitado! | * * *");
    // Esc closes the list with no choice and no message.
    QTest::newRow("Esc") << QString() << int(Qt::Key_Escape) << -1 << QString();
}

void TestTfrmtefpaygo::menuByNumber() {
    QFETCH(QString, digitado);
    QFETCH(int, tecla);
    QFETCH(int, escolha);
    QFETCH(QString, mensagem);
    ScriptedDialogs d;
    // The option labels number from 1 while escolha counts from 0, so typing 2 yields 1.
    Tfrmmenutefpaygo janela(d, QStringLiteral("TIPO DO CARTÃO"), {QStringLiteral("1 - CRÉDITO"), QStringLiteral("2 - DÉBITO")});
    janela.show();
    QTest::keyClicks(janela.lista(), digitado);
    QTest::keyClick(janela.lista(), Qt::Key(tecla));
    QCOMPARE(janela.escolha(), escolha);
    QCOMPARE(janela.isVisible(), !mensagem.isEmpty()); // a wrong number leaves the list open
    // d.mensagens collects what the window would show. Comparing its last entry, or a null string
    // when it is empty, checks both that the expected message appeared and that none appeared when
    // none was expected.
    QCOMPARE(d.mensagens.isEmpty() ? QString() : d.mensagens.last(), mensagem);
}

// tipoEntrada picks which characters the field takes, and each row's name says what its number
// lets through. campo is the editor text after typing, showing what was filtered out, and aceito
// says whether Return yields a value.
void TestTfrmtefpaygo::fieldChecks_data() {
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<int>("tipoEntrada");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("mensagem");
    // Two characters against a minimum of 4: the text stays in the editor, Return gives no value,
    // and the minimum is reported.
    QTest::newRow("too short") << QString() << 2 << 4 << 4 << QStringLiteral("12") << QStringLiteral("12") << false
                               << QStringLiteral("O Tamanho Mínimo para este campo é: 4 | * * *");
    QTest::newRow("digits only") << QString() << 2 << 1 << 6 << QStringLiteral("1a2b3") << QStringLiteral("123") << true
                                 << QString();
    // With the money mask the letter x is dropped and only two digits follow the comma, so 12x,345
    // ends as 12,34.
    QTest::newRow("money only") << QStringLiteral("R$ @.@@@,@@") << 0 << 1 << 12 << QStringLiteral("12x,345")
                                << QStringLiteral("12,34") << true << QString();
    // Letters come in upper-cased and the digit is dropped, so ab1c becomes ABC.
    QTest::newRow("upper-case letters") << QString() << 3 << 1 << 10 << QStringLiteral("ab1c") << QStringLiteral("ABC")
                                        << true << QString();
}

void TestTfrmtefpaygo::fieldChecks() {
    QFETCH(QString, mascara);
    QFETCH(int, tipoEntrada);
    QFETCH(int, minimo);
    QFETCH(int, maximo);
    QFETCH(QString, digitado);
    QFETCH(QString, campo);
    QFETCH(bool, aceito);
    QFETCH(QString, mensagem);
    ScriptedDialogs d;
    CampoTef c;
    c.titulo = QStringLiteral("INFORME");
    c.mascara = mascara;
    c.tipoEntrada = tipoEntrada;
    c.minimo = minimo;
    c.maximo = maximo;
    Tfrmobtemcampotefpaygo janela(d, c);
    janela.show();
    QTest::keyClicks(janela.edit(), digitado);
    // Filtering happens while typing, before Return, so the editor text is checked first.
    QCOMPARE(janela.edit()->text(), campo);
    QTest::keyClick(janela.edit(), Qt::Key_Return);
    QCOMPARE(janela.valor().has_value(), aceito);
    // valor() is dereferenced only in accepted rows, where it holds a value.
    if (aceito) QCOMPARE(*janela.valor(), campo);
    QCOMPARE(d.mensagens.isEmpty() ? QString() : d.mensagens.last(), mensagem);
    // Esc must leave the window hidden in every row, including the too-short one.
    QTest::keyClick(janela.edit(), Qt::Key_Escape);
    QVERIFY(!janela.isVisible());
}

QTEST_MAIN(TestTfrmtefpaygo)
#include "tst_tfrmtefpaygo.moc"
