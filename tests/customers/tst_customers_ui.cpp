// The customer screens driven by keys: the search (typing, orders, filter, choice, rights) and the edit form.
#include "customer_fixture.h"
#include "customers/tfrmbuscacli.h"
#include "customers/tfrmcadcli.h"
#include "customers/tfrmfiltro.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace quelvo;
using quelvo::test::CustomerTerminal;

namespace {

// Shows the window and waits until it is the active window, so that the key clicks that follow
// reach it; returns false if activation does not happen before QTest's timeout, which fails the
// QVERIFY around it.
bool mostra(QWidget& janela) {
    janela.show();
    return QTest::qWaitForWindowActive(&janela);
}

// Runs `passo` on the modal window that the code under test is about to open with exec().
void quandoModal(std::function<void(QWidget*)> passo) {
    // exec() blocks the caller, so the step must run from the event loop of the modal window; a
    // timer polling every 10 ms does that, and it is heap-allocated so that it outlives this
    // function.
    auto* tentativa = new QTimer;
    tentativa->setInterval(10);
    QObject::connect(tentativa, &QTimer::timeout, [tentativa, passo] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks are skipped until the active modal widget is a visible Tfrmfiltro, so any other
        // modal window is ignored and the step only ever runs against the filter.
        if (!modal || !modal->isVisible() || !modal->inherits("quelvo::Tfrmfiltro")) return;
        // Stopping before calling the step means a later tick cannot run it a second time;
        // deleteLater rather than delete, because this lambda is running inside the timer's own
        // timeout signal.
        tentativa->stop();
        tentativa->deleteLater();
        passo(modal);
    });
    tentativa->start();
}

// Customers of the search tests; 13 has the reminder on.
bool semeia(CustomerTerminal& t) {
    // The && chain stops at the first failed insert and returns false. By name, 10 and 11 both
    // begin "MARIA JO", 13 sorts first, and 14 has SILVA only in its trade name.
    return t.cliente(10, QStringLiteral("MARIA JOSE SILVA"),
                     {{QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")}}) &&
           t.cliente(11, QStringLiteral("MARIA JOAQUINA"),
                     {{QStringLiteral("cnpj"), QStringLiteral("111.444.777-35")}}) &&
           t.cliente(12, QStringLiteral("JOSE CARLOS SILVA"),
                     {{QStringLiteral("cnpj"), QStringLiteral("000.000.001-91")}}) &&
           t.cliente(13, QStringLiteral("ANA PAULA"), {{QStringLiteral("alerta"), true}}) &&
           t.cliente(14, QStringLiteral("PEDRO"),
                     {{QStringLiteral("fantasia"), QStringLiteral("SILVA MATERIAIS")}});
}

} // namespace

// Each private slot is one test; a slot ending in _data fills rows that QTest feeds, one run per
// row, to the slot of the same name through QFETCH.
class TestCustomersUi : public QObject {
    Q_OBJECT

private slots:
    void digitarProcuraNomeDepoisPalavras();
    void ordens();
    void enterEscolheEAvisa();
    void escNaoEscolhe();
    void direitos_data();
    void direitos();
    void historico();
    void filtragemEDesfiltrar();
    void novoClienteSalvo();
    void documentoInvalidoAoSair_data();
    void documentoInvalidoAoSair();
    void documentoDeOutroCliente_data();
    void documentoDeOutroCliente();
    void notasIlegiveisFicamTravadas();
};

void TestCustomersUi::digitarProcuraNomeDepoisPalavras() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx);
    QVERIFY(mostra(tela));
    // The six rows expected below are the five seeded customers plus code 1.
    QCOMPARE(tela.codigoAtual(), std::optional<qint64>(1)); // opens on the consumer
    const int todos = tela.linhas();
    QCOMPARE(todos, 6);

    // A name begins so: the grid only moves, to the first such name.
    QTest::keyClicks(tela.grade(), QStringLiteral("maria jo"));
    // The search text is upper-cased as typed.
    QCOMPARE(tela.procura(), QStringLiteral("MARIA JO"));
    // 11 comes before 10 because JOAQUINA sorts before JOSE.
    QCOMPARE(tela.codigoAtual(), std::optional<qint64>(11));
    QVERIFY(!tela.filtrado());
    QCOMPARE(tela.linhas(), todos);

    // Eight backspaces for the eight characters of "maria jo", space included.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(tela.grade(), Qt::Key_Backspace);
    QVERIFY(tela.procura().isEmpty());

    // No name begins so: the words anywhere in the register's columns.
    QTest::keyClicks(tela.grade(), QStringLiteral("SILVA"));
    QVERIFY(tela.filtrado());
    QCOMPARE(tela.linhas(), 3); // 10 and 12 by name, 14 by trade name
    QTest::keyClicks(tela.grade(), QStringLiteral(" CAR"));
    // " CAR" adds a second word that only JOSE CARLOS SILVA (12) also matches.
    QCOMPARE(tela.linhas(), 1);
    QCOMPARE(tela.codigoAtual(), std::optional<qint64>(12));

    // "SILVA CAR" has nine characters, so eight backspaces leave "S", which the test expects to
    // still be filtered.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(tela.grade(), Qt::Key_Backspace);
    QCOMPARE(tela.procura(), QStringLiteral("S"));
    const auto antes = tela.codigoAtual();
    QVERIFY(antes);
    // Erasing the last character drops the filter; the customer that was current under the filter
    // is expected to stay current.
    QTest::keyClick(tela.grade(), Qt::Key_Backspace);
    QVERIFY(!tela.filtrado());
    QCOMPARE(tela.linhas(), todos);
    QCOMPARE(tela.codigoAtual(), antes); // the whole register again, on the same customer
}

void TestCustomersUi::ordens() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, 13);
    QVERIFY(mostra(tela));
    QCOMPARE(tela.codigoAtual(), std::optional<qint64>(13));
    // Reads column 0 of the first row as the customer code.
    auto primeiro = [&tela] { return tela.grade()->model()->index(0, 0).data().toLongLong(); };
    QCOMPARE(tela.ordem(), Tfrmbuscacli::Ordem::Nome);
    QCOMPARE(primeiro(), qint64(13)); // ANA PAULA
    // F7 sorts by code, so code 1 comes first.
    QTest::keyClick(tela.grade(), Qt::Key_F7);
    QCOMPARE(tela.ordem(), Tfrmbuscacli::Ordem::Codigo);
    QCOMPARE(primeiro(), qint64(1));
    // F9 sorts by document.
    QTest::keyClick(tela.grade(), Qt::Key_F9);
    QCOMPARE(tela.ordem(), Tfrmbuscacli::Ordem::Documento);
    QCOMPARE(tela.grade()->model()->index(tela.linhas() - 1, 0).data().toLongLong(),
             qint64(10));                                    // 529... sorts last
    QCOMPARE(tela.codigoAtual(), std::optional<qint64>(13)); // an order keeps the customer
}

void TestCustomersUi::enterEscolheEAvisa() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, 13);
    QVERIFY(mostra(tela));
    // Enter accepts the dialog with the current customer; 13 is the one seeded with the reminder
    // on, and the test expects exactly that one message.
    QTest::keyClick(tela.grade(), Qt::Key_Return);
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    QCOMPARE(tela.escolhido(), std::optional<qint64>(13));
    QCOMPARE(t->dialogs.mensagens, QStringList{QStringLiteral("cliente 13")});
}

void TestCustomersUi::escNaoEscolhe() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, 13);
    QVERIFY(mostra(tela));
    // Escape rejects: no customer is chosen and no reminder is shown, even though 13 has it on.
    QTest::keyClick(tela.grade(), Qt::Key_Escape);
    QCOMPARE(tela.result(), int(QDialog::Rejected));
    QVERIFY(!tela.escolhido());
    QVERIFY(t->dialogs.mensagens.isEmpty());
}

void TestCustomersUi::direitos_data() {
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QList<int>>("senhas");
    // Each row gives the starting customer, the key, the single expected message and the rights
    // the screen is expected to ask a password for; the consumer row expects no password to be
    // asked.
    QTest::newRow("new without right 200")
        << qint64(13) << int(Qt::Key_Insert)
        << QStringLiteral("Usuário não autorizado a realizar a a operação ! | * * *") << QList<int>{200};
    QTest::newRow("change without right 200")
        << qint64(13) << int(Qt::Key_F2)
        << QStringLiteral("Usuário não autorizado a realizar a a operação !(200) | * * *") << QList<int>{200};
    QTest::newRow("the consumer is never changed")
        << qint64(1) << int(Qt::Key_F2) << QStringLiteral("O consumifor não pode ser alterado ! | * * *")
        << QList<int>{};
}

void TestCustomersUi::direitos() {
    QFETCH(qint64, codigo);
    QFETCH(int, tecla);
    QFETCH(QString, mensagem);
    QFETCH(QList<int>, senhas);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, codigo);
    QVERIFY(mostra(tela));
    // The key was stored as int in the data table and is cast back to Qt::Key here.
    QTest::keyClick(tela.grade(), Qt::Key(tecla));
    QCOMPARE(t->dialogs.mensagens, QStringList{mensagem});
    QCOMPARE(t->dialogs.senhasPedidas, senhas);
    // Every refusal is expected to beep once and leave the search open.
    QCOMPARE(t->dialogs.beeps, 1);
    QVERIFY(tela.isVisible());
}

void TestCustomersUi::historico() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, 14);
    QVERIFY(mostra(tela));
    // F3 asks for the history report of the current customer, 14.
    QTest::keyClick(tela.grade(), Qt::Key_F3);
    QCOMPARE(t->dialogs.mensagens.size(), 1);
    // No printer on this machine: the report goes to a PDF under temp and the operator is told where.
    QVERIFY2(t->dialogs.mensagens.first().startsWith(QStringLiteral("Nenhuma impressora disponível")),
             qPrintable(t->dialogs.mensagens.first()));
    // The file name carries the customer code, under temp in the work directory.
    QVERIFY(QFile::exists(QDir(t->ctx->workDir()).filePath(QStringLiteral("temp/historico_cliente_14.pdf"))));
}

void TestCustomersUi::filtragemEDesfiltrar() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmbuscacli tela(*t->ctx, {}, 13);
    QVERIFY(mostra(tela));
    // The step has to be armed before F10, because F10 opens the filter with exec(), which does
    // not return until the filter is closed here by btnaplicar.
    quandoModal([](QWidget* janela) {
        auto* filtro = static_cast<Tfrmfiltro*>(janela);
        filtro->campo("edtnome")->setFocus();
        QTest::keyClicks(filtro->campo("edtnome"), QStringLiteral("maria"));
        QCOMPARE(filtro->campo("edtnome")->text(), QStringLiteral("MARIA"));
        filtro->findChild<QPushButton*>(QStringLiteral("btnaplicar"))->click();
    });
    QTest::keyClick(tela.grade(), Qt::Key_F10);
    QVERIFY(tela.filtrado());
    // The two MARIA customers, 10 and 11.
    QCOMPARE(tela.linhas(), 2);
    // F11 removes the filter and all six rows come back.
    QTest::keyClick(tela.grade(), Qt::Key_F11);
    QVERIFY(!tela.filtrado());
    QCOMPARE(tela.linhas(), 6);
}

void TestCustomersUi::novoClienteSalvo() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    // Code 0 opens the form on a new record, as novo() confirms.
    Tfrmcadcli tela(*t->ctx, 0);
    QVERIFY(mostra(tela));
    QVERIFY(tela.novo());
    // Tab 1 stays hidden while the record is new; after the save it is expected to be shown and
    // current.
    QVERIFY(!tela.paginas()->isTabVisible(1));
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtprocurar"));
    // A new record is expected to start with customer, supplier and fee checked, and alert
    // unchecked.
    QVERIFY(tela.caixa("ckcliente")->isChecked() && tela.caixa("ckfornecedor")->isChecked() &&
            tela.caixa("cktaxa")->isChecked() && !tela.caixa("ckalerta")->isChecked());

    // "Procurar" with a CPF nobody has: it is checked, formatted, and goes to the CPF/CNPJ field.
    QTest::keyClicks(tela.campo("edtprocurar"), QStringLiteral("52998224725"));
    // Enter in the search field formats the CPF into edtcnpj and moves the focus to the name.
    QTest::keyClick(tela.campo("edtprocurar"), Qt::Key_Return);
    QCOMPARE(tela.campo("edtcnpj")->text(), QStringLiteral("529.982.247-25"));
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtnome"));
    QTest::keyClicks(tela.campo("edtnome"), QStringLiteral("JOAO \"JJ\" SOUZA"));
    QCOMPARE(tela.campo("edtnome")->text(), QStringLiteral("JOAO JJ SOUZA")); // no double quotes
    // Ctrl+A in the name field turns the alert box on.
    QTest::keyClick(tela.campo("edtnome"), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(tela.caixa("ckalerta")->isChecked());

    // The limit: "." is typed as ","; a shown "1.500,00" reads 1500; leaving it at 0 clears its box.
    QLineEdit* limite = tela.campo("edtlimite");
    limite->setFocus();
    limite->selectAll(); // as when Enter arrives at it
    // The "." is taken as the decimal comma and the "x" is not kept, so Enter formats "1,5" as
    // "1,50"; a limit above zero checks cklimitar.
    QTest::keyClicks(limite, QStringLiteral("1.5x"));
    QTest::keyClick(limite, Qt::Key_Return);
    QCOMPARE(limite->text(), QStringLiteral("1,50"));
    QVERIFY(tela.caixa("cklimitar")->isChecked());
    limite->setFocus();
    // setText skips the key handling, but Enter still formats 0 as "0,00" and unchecks the box.
    limite->setText(QStringLiteral("0"));
    QTest::keyClick(limite, Qt::Key_Return);
    QCOMPARE(limite->text(), QStringLiteral("0,00"));
    QVERIFY(!tela.caixa("cklimitar")->isChecked());
    limite->setFocus();
    // "1.500,00" is kept as shown and is the value saved, 1500 (checked in the database below).
    limite->setText(QStringLiteral("1.500,00"));
    QTest::keyClick(limite, Qt::Key_Return);
    QCOMPARE(limite->text(), QStringLiteral("1.500,00"));
    QVERIFY(tela.caixa("cklimitar")->isChecked());

    tela.campo("edtemail")->setFocus();
    QTest::keyClicks(tela.campo("edtemail"), QStringLiteral("joao@ex.com"));
    // Enter in the e-mail field copies the address into the NF-e and financial e-mail fields.
    QTest::keyClick(tela.campo("edtemail"), Qt::Key_Return);
    QCOMPARE(tela.campo("edtemailnfe")->text(), QStringLiteral("joao@ex.com"));
    QCOMPARE(tela.campo("edtemailfinanceiro")->text(), QStringLiteral("joao@ex.com"));

    // An empty message list means the save raised no warning or error.
    tela.salva();
    QVERIFY2(t->dialogs.mensagens.isEmpty(), qPrintable(t->dialogs.mensagens.join(u'\n')));
    // After saving, the form stays open, leaves the new state, shows tab 1 as current, and
    // edtcodigo holds the code given, 201.
    QCOMPARE(tela.codigoSalvo(), std::optional<qint64>(201));
    QVERIFY(!tela.novo());
    QVERIFY(tela.isVisible());
    QVERIFY(tela.paginas()->isTabVisible(1));
    QCOMPARE(tela.paginas()->currentIndex(), 1);
    QCOMPARE(tela.campo("edtcodigo")->text(), QStringLiteral("201"));
    auto r = t->banco().firstRow(
        QStringLiteral("SELECT nome,cnpj,limite,limitar,alerta,email_nfe FROM cliente WHERE codigo=201"));
    // r.ok() means the query ran; !isEmpty() means the row exists.
    QVERIFY(r.ok() && !r->isEmpty());
    QCOMPARE(r->text(QStringLiteral("nome")), QStringLiteral("JOAO JJ SOUZA"));
    QCOMPARE(r->text(QStringLiteral("cnpj")), QStringLiteral("529.982.247-25"));
    QCOMPARE(r->decimal(QStringLiteral("limite")), Decimal(1500));
    QVERIFY(r->boolean(QStringLiteral("limitar")) && r->boolean(QStringLiteral("alerta")));
}

void TestCustomersUi::documentoInvalidoAoSair_data() {
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("ie");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("mensagem");
    // Columns: the CPF/CNPJ typed, the UF set beforehand, the IE typed, the field expected to be
    // cleared, and the single expected message. The last two rows share a CNPJ that must pass so
    // the IE check is reached.
    QTest::newRow("short CPF/CNPJ") << QStringLiteral("1234") << QString() << QString()
                                    << QStringLiteral("edtcnpj")
                                    << QStringLiteral("CNPJ / CPF inválido !! | * * *");
    // The same digits as the valid CPF seeded above, except the last.
    QTest::newRow("wrong CPF digit") << QStringLiteral("52998224726") << QString() << QString()
                                     << QStringLiteral("edtcnpj")
                                     << QStringLiteral("CNPJ / CPF inválido !! | * * *");
    QTest::newRow("IE of another state")
        << QStringLiteral("11222333000181") << QStringLiteral("RS") << QStringLiteral("110042490114")
        << QStringLiteral("edtie") << QStringLiteral("Inscrição estadual inválida para a UF ! | * * *");
    QTest::newRow("IE without a state")
        << QStringLiteral("11222333000181") << QString() << QStringLiteral("110042490114")
        << QStringLiteral("edtie") << QStringLiteral("Inscrição estadual inválida para a UF ! | * * *");
}

void TestCustomersUi::documentoInvalidoAoSair() {
    QFETCH(QString, cnpj);
    QFETCH(QString, uf);
    QFETCH(QString, ie);
    QFETCH(QString, campo);
    QFETCH(QString, mensagem);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    Tfrmcadcli tela(*t->ctx, 0);
    QVERIFY(mostra(tela));
    // The UF is set directly, before any typing; the first two rows leave it empty.
    tela.campo("edtuf")->setText(uf);
    tela.campo("edtcnpj")->setFocus();
    QTest::keyClicks(tela.campo("edtcnpj"), cnpj);
    QTest::keyClick(tela.campo("edtcnpj"), Qt::Key_Return);
    // Only the IE rows type an IE.
    if (!ie.isEmpty()) {
        QTest::keyClicks(tela.campo("edtie"), ie);
        QTest::keyClick(tela.campo("edtie"), Qt::Key_Return);
    }
    QCOMPARE(t->dialogs.mensagens, QStringList{mensagem});
    // Besides the message, the field holding the bad document is expected to be cleared.
    QVERIFY(tela.campo(qPrintable(campo))->text().isEmpty());
}

void TestCustomersUi::documentoDeOutroCliente_data() {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("declined: nothing saved") << false;
    QTest::newRow("confirmed: the existing customer is updated") << true;
}

void TestCustomersUi::documentoDeOutroCliente() {
    QFETCH(bool, confirma);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    // Stored without punctuation by another program; the form types it punctuated.
    QVERIFY(t->cliente(30, QStringLiteral("JOAO ANTIGO"),
                       {{QStringLiteral("cnpj"), QStringLiteral("52998224725")},
                        {QStringLiteral("id"), QStringLiteral("5407000000307")}}));
    Tfrmcadcli tela(*t->ctx, 0);
    QVERIFY(mostra(tela));
    tela.campo("edtnome")->setText(QStringLiteral("JOAO NOVO"));
    tela.campo("edtcnpj")->setText(QStringLiteral("529.982.247-25"));
    // The answer to the "update?" question comes from this row.
    t->dialogs.respostas = {confirma};
    // The save has to match customer 30 even though the form's CPF is punctuated and the stored
    // one is not.
    tela.salva();
    QCOMPARE(t->dialogs.mensagens,
             QStringList{QStringLiteral("Cliente já cadastrado. Atualizar dados ?! | * * *")});
    QCOMPARE(t->dialogs.beeps, 1);
    // Two rows whichever the answer is: customer 30 and customer 1, so the save never inserts a
    // new customer.
    QCOMPARE(t->banco().scalar(QStringLiteral("SELECT COUNT(*) FROM cliente")).value().toInt(), 2);
    const auto linha = t->banco().firstRow(QStringLiteral("SELECT nome,id FROM cliente WHERE codigo=30"));
    QVERIFY(linha.ok());
    QCOMPARE(linha->text(QStringLiteral("nome")),
             confirma ? QStringLiteral("JOAO NOVO") : QStringLiteral("JOAO ANTIGO"));
    // The id of customer 30 survives the update too.
    QCOMPARE(linha->text(QStringLiteral("id")), QStringLiteral("5407000000307"));
    QCOMPARE(tela.codigoSalvo(), confirma ? std::optional<qint64>(30) : std::nullopt);
    // On a decline the form stays open and nothing is saved.
    QCOMPARE(tela.isVisible(), !confirma); // an update closes the screen
}

void TestCustomersUi::notasIlegiveisFicamTravadas() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->cliente(40, QStringLiteral("COM NOTAS")));
    // Creates a directory at the notes path of customer 40; opening the form is then expected to
    // report the notes as unreadable.
    QVERIFY(QDir().mkpath(t->notas(40)));
    Tfrmcadcli tela(*t->ctx, 40);
    QVERIFY(mostra(tela));
    QVERIFY(tela.notasIlegiveis());
    auto* memo = tela.findChild<QPlainTextEdit*>(QStringLiteral("memoobs"));
    // Unreadable notes are locked read-only and replaced by the warning text.
    QVERIFY(memo->isReadOnly());
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Não foi possível ler")));
    // The focus still goes to the name field, with the whole name selected.
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtnome"));
    QCOMPARE(tela.campo("edtnome")->selectedText(), QStringLiteral("COM NOTAS"));
}

// QTEST_MAIN supplies main() and runs every slot; the .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCustomersUi)
#include "tst_customers_ui.moc"
