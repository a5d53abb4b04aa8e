// The dialog windows driven by keys and clicks: alerts, date prompts, the password window, the city and
// employee searches, the dialogs service and the saved grid layouts.
#include "common/gridlayout.h"
#include "common/qtdialogs.h"
#include "common/tfrmalerta.h"
#include "common/tfrmalerta2.h"
#include "common/tfrmalertatef.h"
#include "common/tfrmaviso.h"
#include "common/tfrmavisocli.h"
#include "common/tfrmbuscacidades.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmselecaodatas.h"
#include "common/tfrmselecionadata.h"
#include "common/tfrmsenha.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace quelvo;

namespace {

// Shows a window and waits until it takes keys.
bool mostra(QWidget& janela) {
    // Returns false when the window never becomes active. Callers wrap it in QVERIFY, so no keys
    // are sent to a window that would not get them.
    janela.show();
    return QTest::qWaitForWindowActive(&janela);
}

// Runs `passo` on the modal window that the code under test is about to open with exec().
void quandoModal(std::function<void(QWidget*)> passo) {
    // exec() blocks the test until the modal closes, so the step has to run from the event loop
    // that exec() turns. The timer polls every 10 ms for the window to appear.
    auto* tentativa = new QTimer;
    tentativa->setInterval(10);
    QObject::connect(tentativa, &QTimer::timeout, [tentativa, passo] {
        QWidget* modal = QApplication::activeModalWidget();
        // Between the call and exec() showing the window there may be no modal yet, or one that is
        // still hidden, so the timer keeps polling.
        if (!modal || !modal->isVisible()) return;
        // The timer is stopped before the step so the step runs once. deleteLater is used because
        // the timer is still inside its own timeout slot.
        tentativa->stop();
        tentativa->deleteLater();
        passo(modal);
    });
    tentativa->start();
}

// The dialogs the password window talks to: records what it was told.
class DialogsGravados final : public Dialogs {
public:
    // Counts beep() calls. senha expects exactly one before a refusal message.
    int beeps = 0;
    QStringList mostrados; // "linha1|tipo|linha2"

    void beep() override { ++beeps; }
    bool avisa(const QString& linha1, int tipo, const QString& linha2) override {
        mostrados << QStringLiteral("%1|%2|%3").arg(linha1).arg(tipo).arg(linha2);
        // Answers false, as a notice the operator did not confirm would.
        return false;
    }
    bool avisalista(const QString& l1, const QString& l2, const std::optional<QStringList>&, bool,
                    int t) override {
        // Drops the list and the flag and records the call as a plain avisa. Note that the type
        // and the second line trade places between the two signatures.
        return avisa(l1, t, l2);
    }
    void avisatef(const QString&, int, int) override {}
    void avisocliente(const AvisoCliente&) override {}
    // Returns an empty pointer, so no waiting window is ever shown through this service.
    std::unique_ptr<AvisoEspera> aviso(const QString&, const QString&, const QString&) override { return {}; }
    // Gives back the same value the real date prompt returns on Esc.
    QDate pedirdata(const QString&, const QDate&) override { return dataCancelada(); }
    std::optional<Periodo> pedirperiodo() override { return std::nullopt; }
    std::optional<OperadorAutorizado> pedesenha(int, const VerificaSenha&, const VerificaCracha&) override {
        return std::nullopt;
    }
};

// A GTIN-13 badge beginning with 56, and the same digits with a wrong check digit.
const QString crachaValido = QStringLiteral("5601234567892");
const QString crachaInvalido = QStringLiteral("5601234567893");

QDate dia(int d, int m, int a) {
    // Takes day, month, year in the order Brazilian dates are written, and swaps them into QDate's
    // year-first order.
    return QDate(a, m, d);
}

} // namespace

class TestDialogsUi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void alertas_data();
    void alertas();
    void alertaTefFechaSozinho();
    void avisoEspera();
    void avisoClienteSoFechaComEsc();

    void pedirdata_data();
    void pedirdata();
    void pedirperiodo_data();
    void pedirperiodo();
    void periodoNoCalendario();
    void servicoModal();

    void senha_data();
    void senha();
    void senhaTeclas();

    void cidadesProcura_data();
    void cidadesProcura();
    void cidadesEscolha_data();
    void cidadesEscolha();
    void cidadesNomeExato_data();
    void cidadesNomeExato();

    void funcionarios_data();
    void funcionarios();

    void layoutDeGrade();
    void layoutRecusado_data();
    void layoutRecusado();

private:
    // Holds the scratch database and the layout files written by the layout tests. All of it is
    // removed with the object.
    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
    // Members are destroyed in reverse order, so m_db closes before m_pg and m_dir go away.
    std::unique_ptr<store::Database> m_db;
    // A leap day, used as today by the date windows and the fixed clocks. Prompts with no date
    // start on it.
    const QDate m_hoje = dia(29, 2, 2024);
};

// Runs once before every test function. It fills the cities and employees that the search windows
// read.
void TestDialogsUi::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString why;
    m_db = test::openScratch(QStringLiteral("sqlite"), m_dir, m_pg, &why);
    // openScratch returns null on failure and puts the reason in why.
    QVERIFY2(m_db, qPrintable(why));
    const Status schema = store::upgradeSchema(*m_db, store::Db::Shared);
    QVERIFY2(schema, qPrintable(schema.error()));

    // Several names begin with or contain SANTA BARBARA, and AGUA BOA appears in two states. These
    // feed the prefix, inner-word and exact-name cases.
    const QList<QStringList> cidades = {
        {QStringLiteral("2927507"), QStringLiteral("BA"), QStringLiteral("SANTA BARBARA")},
        {QStringLiteral("3157203"), QStringLiteral("MG"), QStringLiteral("SANTA BARBARA")},
        {QStringLiteral("3157252"), QStringLiteral("MG"), QStringLiteral("SANTA BARBARA DO LESTE")},
        {QStringLiteral("3545803"), QStringLiteral("SP"), QStringLiteral("SANTA BARBARA D'OESTE")},
        {QStringLiteral("4316709"), QStringLiteral("RS"), QStringLiteral("SANTA BARBARA DO SUL")},
        {QStringLiteral("4117214"), QStringLiteral("PR"), QStringLiteral("NOVA SANTA BARBARA")},
        {QStringLiteral("3500550"), QStringLiteral("SP"), QStringLiteral("AGUAS DE SANTA BARBARA")},
        {QStringLiteral("3150539"), QStringLiteral("MG"), QStringLiteral("PINGO-D'AGUA")},
        {QStringLiteral("3100609"), QStringLiteral("MG"), QStringLiteral("AGUA BOA")},
        {QStringLiteral("5100201"), QStringLiteral("MT"), QStringLiteral("AGUA BOA")},
        {QStringLiteral("4217204"), QStringLiteral("SC"), QStringLiteral("SAO MIGUEL DO OESTE")},
        {QStringLiteral("1600600"), QStringLiteral("AP"), QStringLiteral("SANTANA")},
    };
    for (const QStringList& c : cidades) {
        // The seven-digit code goes in as the text id, as its first two characters for codigouf,
        // and as a number for codigo. For example, "2927507" gives codigouf "29" and codigo
        // 2927507.
        const Status s = m_db->execute(
            QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES (?,?,?,?,?)"),
            {c[0], c[0].left(2), c[1], c[0].toLongLong(), c[2]});
        QVERIFY2(s, qPrintable(s.error()));
    }
    // Codes skip 4. Sorted by name the order is ANA PAULA 1, BEATRIZ 3, BRUNO 2, CARLOS 5, which
    // differs from code order.
    const QList<std::pair<int, QString>> funcionarios = {{1, QStringLiteral("ANA PAULA")},
                                                         {2, QStringLiteral("BRUNO")},
                                                         {3, QStringLiteral("BEATRIZ")},
                                                         {5, QStringLiteral("CARLOS")}};
    for (const auto& [codigo, nome] : funcionarios) {
        const Status s =
            m_db->execute(QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (?,?)"), {codigo, nome});
        QVERIFY2(s, qPrintable(s.error()));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Alerts

void TestDialogsUi::alertas_data() {
    QTest::addColumn<bool>("longo"); // Tfrmalerta2, with a list
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("confirmado");
    // Every key case runs once against each window, and the window name prefixes the row name.
    for (const bool longo : {false, true}) {
        const char* janela = longo ? "alerta2" : "alerta";
        // A notice closes on Enter without confirming, just as it does on Esc.
        QTest::addRow("%s: Enter on a notice is no", janela)
            << longo << int(Aviso) << int(Qt::Key_Return) << false;
        QTest::addRow("%s: Esc on a notice", janela) << longo << int(Aviso) << int(Qt::Key_Escape) << false;
        QTest::addRow("%s: Enter on a question is yes", janela)
            << longo << int(Pergunta) << int(Qt::Key_Return) << true;
        QTest::addRow("%s: keypad Enter on a question", janela)
            << longo << int(Pergunta) << int(Qt::Key_Enter) << true;
        QTest::addRow("%s: Esc on a question is no", janela)
            << longo << int(Pergunta) << int(Qt::Key_Escape) << false;
    }
}

void TestDialogsUi::alertas() {
    QFETCH(bool, longo);
    QFETCH(int, tipo);
    QFETCH(int, tecla);
    QFETCH(bool, confirmado);

    std::unique_ptr<QDialog> janela;
    std::function<bool()> resposta;
    // Kept as a plain pointer to the dialog's own button. It is read only after mostra, since
    // isVisible needs the window shown.
    QPushButton* ok = nullptr;
    if (longo) {
        auto* a = new Tfrmalerta2(QStringLiteral("Itens sem estoque"), QStringLiteral("* * *"),
                                  {QStringLiteral("ARROZ 5KG   3,000"), QStringLiteral("FEIJAO 1KG  1,000")},
                                  true, tipo);
        QCOMPARE(a->obs()->toPlainText(), QStringLiteral("ARROZ 5KG   3,000\nFEIJAO 1KG  1,000"));
        QVERIFY(a->obs()->isReadOnly());
        ok = a->botaoOk();
        // The lambda holds the raw dialog pointer. It stays valid because janela owns the dialog
        // until the end of the function.
        resposta = [a] { return a->confirmado(); };
        janela.reset(a);
    } else {
        auto* a = new Tfrmalerta(QStringLiteral("Confirma o cancelamento ?"), tipo, QStringLiteral("* * *"));
        ok = a->botaoOk();
        resposta = [a] { return a->confirmado(); };
        janela.reset(a);
    }
    QVERIFY(mostra(*janela));
    // A notice has nothing to confirm: its OK button is not there.
    QCOMPARE(ok->isVisible(), tipo == Pergunta);

    // The key goes to the focused widget when there is one, and otherwise to the dialog itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : janela.get(), Qt::Key(tecla));
    // Every row expects the key to close the window, whatever the answer.
    QVERIFY(!janela->isVisible());
    QCOMPARE(resposta(), confirmado);
}

void TestDialogsUi::alertaTefFechaSozinho() {
    // The third argument is the wait in milliseconds. Zero means no countdown.
    Tfrmalertatef janela(QStringLiteral("RETIRE O CARTAO\rAGUARDE"), Aviso, 1200);
    // The carriage return of the payment library's text makes a second line, and the label room for it.
    Tfrmalertatef umaLinha(QStringLiteral("RETIRE O CARTAO"), Aviso, 0);
    QCOMPARE(janela.texto()->text(), QStringLiteral("RETIRE O CARTAO\nAGUARDE"));
    QVERIFY(janela.texto()->minimumHeight() > umaLinha.texto()->minimumHeight());

    QVERIFY(mostra(janela));
    // The button counts the wait down in whole seconds, 2 and then 1. When it runs out, the window
    // closes as confirmed.
    QCOMPARE(janela.botaoOk()->text(), QStringLiteral("OK (2)"));
    QTRY_COMPARE_WITH_TIMEOUT(janela.botaoOk()->text(), QStringLiteral("OK (1)"), 1500);
    QTRY_VERIFY_WITH_TIMEOUT(!janela.isVisible(), 1500);
    QVERIFY(janela.confirmado());

    // Without a wait there is no countdown: it stays until a key.
    QVERIFY(mostra(umaLinha));
    // Longer than one second, so any countdown would already have changed the button text.
    QTest::qWait(1100);
    QVERIFY(umaLinha.isVisible());
    QCOMPARE(umaLinha.botaoOk()->text(), QStringLiteral("OK"));
    QTest::keyClick(&umaLinha, Qt::Key_Escape);
    QVERIFY(!umaLinha.isVisible());

    // Closed by a key before its time, the countdown does not come back to answer "OK".
    Tfrmalertatef cedo(QStringLiteral("APROXIME O CARTAO"), Aviso, 300);
    QVERIFY(mostra(cedo));
    QTest::keyClick(&cedo, Qt::Key_Escape);
    // Waits past the 300 ms wait, so a timer left running would have had time to confirm.
    QTest::qWait(500);
    QVERIFY(!cedo.confirmado());
}

void TestDialogsUi::avisoEspera() {
    FixedClock relogio(QDateTime(m_hoje, QTime(10, 0)));
    // The service reads its time from the fixed clock, not from the machine.
    QtDialogs dialogs(relogio);
    auto aviso = dialogs.aviso(QStringLiteral("Envio de e-mail"), QStringLiteral("TRANSMITINDO EMAIL..."),
                               QStringLiteral("Aguarde !!"));
    // Visible at once, before the caller's work runs: no event loop is turned here.
    auto* janela = qobject_cast<Tfrmaviso*>(QApplication::activeModalWidget());
    QVERIFY(janela);
    QVERIFY(janela->isVisible());
    QCOMPARE(janela->windowTitle(), QStringLiteral("A  T  E  N  Ç  Ã  O"));
    QCOMPARE(janela->avisar()->text(), QStringLiteral("TRANSMITINDO EMAIL..."));
    // The operator cannot take it away; only the work that opened it.
    QTest::keyClick(janela, Qt::Key_Escape);
    QVERIFY(janela->isVisible());
    // The text changes in place; an empty second argument is accepted.
    aviso->atualiza(QStringLiteral("ENVIADO"), QString());
    QCOMPARE(janela->avisar()->text(), QStringLiteral("ENVIADO"));
    // The QPointer goes null when the window is deleted. QTRY_VERIFY turns the event loop, so a
    // deletion deferred with deleteLater also counts.
    QPointer<Tfrmaviso> vigia(janela);
    aviso.reset();
    QTRY_VERIFY(!vigia);
}

void TestDialogsUi::avisoClienteSoFechaComEsc() {
    // Aggregate order: code, name, data lines, then the observations shown in the text box.
    AvisoCliente cliente{42,
                         QStringLiteral("MARIA DAS DORES"),
                         {QStringLiteral("CPF 123.456.789-09")},
                         QStringLiteral("Cheque devolvido em 03/2024.")};
    Tfrmavisocli janela(cliente);
    QVERIFY(mostra(janela));
    QVERIFY(janela.dados()->text().contains(QStringLiteral("MARIA DAS DORES")));
    // The observations appear exactly as given.
    QCOMPARE(janela.observacoes()->toPlainText(), cliente.observacoes);
    // An Enter meant for the sale must not dismiss the warning.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(janela.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!janela.isVisible());
}

// ---------------------------------------------------------------------------------------------------------
// Date prompts

void TestDialogsUi::pedirdata_data() {
    QTest::addColumn<QDate>("aberto");
    QTest::addColumn<bool>("noCalendario"); // keys go to the calendar instead of the field
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QDate>("esperado");
    // 10/05/2023 is the date most rows open on.
    const QDate maio = dia(10, 5, 2023);
    QTest::newRow("Enter keeps the date") << maio << false << QString() << int(Qt::Key_Return) << maio;
    QTest::newRow("Esc cancels") << maio << false << QString() << int(Qt::Key_Escape) << dataCancelada();
    // An invalid date opens on the third constructor argument, m_hoje.
    QTest::newRow("no date opens on today") << QDate() << false << QString() << int(Qt::Key_Return) << m_hoje;
    // Digits are typed without slashes into the masked field: 25122024 becomes 25/12/2024.
    QTest::newRow("typed date") << maio << false << QStringLiteral("25122024") << int(Qt::Key_Return)
                                << dia(25, 12, 2024);
    QTest::newRow("leap day typed") << maio << false << QStringLiteral("29022024") << int(Qt::Key_Return)
                                    << dia(29, 2, 2024);
    // 31/02 is no date: "ENTER - Ok" puts the calendar's day in its place, the last date the field held on
    // the way (31/05, from "31" typed over 10/05).
    QTest::newRow("impossible date takes the calendar's")
        << maio << false << QStringLiteral("31022023") << int(Qt::Key_Return) << dia(31, 5, 2023);
    // A lone 0 leaves the field half filled, so the calendar's 10/05 is taken. The keypad Enter
    // works like Return.
    QTest::newRow("half typed takes the calendar's")
        << maio << false << QStringLiteral("0") << int(Qt::Key_Enter) << maio;
    // Right moves the calendar to 11/05, which is then accepted with Enter.
    QTest::newRow("Enter in the calendar")
        << maio << true << QString() << int(Qt::Key_Return) << maio.addDays(1);
    QTest::newRow("Esc in the calendar")
        << maio << true << QString() << int(Qt::Key_Escape) << dataCancelada();
}

void TestDialogsUi::pedirdata() {
    QFETCH(QDate, aberto);
    QFETCH(bool, noCalendario);
    QFETCH(QString, digitado);
    QFETCH(int, tecla);
    QFETCH(QDate, esperado);

    Tfrmselecionadata janela(QStringLiteral("Data de vencimento"), aberto, m_hoje);
    QVERIFY(mostra(janela));
    QCOMPARE(janela.calendario()->selectedDate(), aberto.isValid() ? aberto : m_hoje);
    QWidget* alvo = janela.campo();
    if (noCalendario) {
        // The keys go to the calendar's inner QTableView, found with findChild, because that is
        // the widget that handles the arrows.
        alvo = janela.calendario()->findChild<QTableView*>();
        QVERIFY(alvo);
        alvo->setFocus();
        // The next day on the calendar is copied into the field at once.
        QTest::keyClick(alvo, Qt::Key_Right);
        QCOMPARE(janela.campo()->text(), aberto.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    }
    // An empty string sends no keys.
    QTest::keyClicks(alvo, digitado);
    QTest::keyClick(alvo, Qt::Key(tecla));
    QVERIFY(!janela.isVisible());
    QCOMPARE(janela.data(), esperado);
}

void TestDialogsUi::pedirperiodo_data() {
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("definido");
    QTest::addColumn<QDate>("de");
    QTest::addColumn<QDate>("ate");
    QTest::newRow("today by default")
        << QString() << QString() << int(Qt::Key_Return) << true << m_hoje << m_hoje;
    QTest::newRow("typed period") << QStringLiteral("01012024") << QStringLiteral("31012024")
                                  << int(Qt::Key_Return) << true << dia(1, 1, 2024) << dia(31, 1, 2024);
    QTest::newRow("typed backwards comes in order")
        << QStringLiteral("31012024") << QStringLiteral("01012024") << int(Qt::Key_Return) << true
        << dia(1, 1, 2024) << dia(31, 1, 2024);
    QTest::newRow("Esc") << QStringLiteral("01012024") << QStringLiteral("31012024") << int(Qt::Key_Escape)
                         << false << QDate() << QDate();
}

void TestDialogsUi::pedirperiodo() {
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(int, tecla);
    QFETCH(bool, definido);
    QFETCH(QDate, de);
    QFETCH(QDate, ate);

    Tfrmselecaodatas janela(m_hoje);
    QVERIFY(mostra(janela));
    // Both fields start on today, 29/02/2024.
    QCOMPARE(janela.dataInicio()->text(), QStringLiteral("29/02/2024"));
    QCOMPARE(janela.dataFim()->text(), QStringLiteral("29/02/2024"));
    janela.dataInicio()->setFocus();
    // With the cursor at the start, the typed digits overwrite the mask from the first position.
    janela.dataInicio()->setCursorPosition(0);
    QTest::keyClicks(janela.dataInicio(), inicio);
    janela.dataFim()->setFocus();
    janela.dataFim()->setCursorPosition(0);
    QTest::keyClicks(janela.dataFim(), fim);
    // Focus is now on the end field, so the key lands there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));

    QVERIFY(!janela.isVisible());
    QCOMPARE(janela.definido(), definido);
    QCOMPARE(janela.periodo().has_value(), definido);
    if (definido) {
        QCOMPARE(janela.periodo()->inicio, de);
        QCOMPARE(janela.periodo()->fim, ate);
        // The order is also written back into the field: typing 31/01 as the start still shows
        // 01/01 after closing.
        QCOMPARE(janela.dataInicio()->text(), de.toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        // After Esc the start field is cleared, leaving only its separators.
        QCOMPARE(janela.dataInicio()->text(), QStringLiteral("//"));
    }
}

void TestDialogsUi::periodoNoCalendario() {
    Tfrmselecaodatas janela(m_hoje);
    QVERIFY(mostra(janela));
    auto* vista = janela.calendario()->findChild<QTableView*>();
    QVERIFY(vista);
    // Days 15 to 21 appear once on any month page: the neighbouring months show only their ends.
    auto clica = [vista](int diaDoMes, Qt::KeyboardModifiers mods) {
        for (int l = 0; l < vista->model()->rowCount(); ++l)
            for (int c = 0; c < vista->model()->columnCount(); ++c) {
                const QModelIndex i = vista->model()->index(l, c);
                if (i.data().toString() == QString::number(diaDoMes)) {
                    QTest::mouseClick(vista->viewport(), Qt::LeftButton, mods, vista->visualRect(i).center());
                    return true;
                }
            }
        return false;
    };
    // A plain click puts the same day at both ends and makes it the anchor for shift-clicks.
    QVERIFY(clica(20, Qt::NoModifier));
    QCOMPARE(janela.dataInicio()->text(), QStringLiteral("20/02/2024"));
    QCOMPARE(janela.dataFim()->text(), QStringLiteral("20/02/2024"));
    // Shift stretches the period from the last single day, to either side.
    QVERIFY(clica(15, Qt::ShiftModifier));
    QCOMPARE(janela.dataInicio()->text(), QStringLiteral("15/02/2024"));
    QCOMPARE(janela.dataFim()->text(), QStringLiteral("20/02/2024"));
    // The anchor is still 20, so 21 gives 20 to 21, not 15 to 21.
    QVERIFY(clica(21, Qt::ShiftModifier));
    QCOMPARE(janela.dataInicio()->text(), QStringLiteral("20/02/2024"));
    QCOMPARE(janela.dataFim()->text(), QStringLiteral("21/02/2024"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(janela.periodo()->inicio, dia(20, 2, 2024));
    QCOMPARE(janela.periodo()->fim, dia(21, 2, 2024));
}

// The service opens each window modally and hands back what it answered.
void TestDialogsUi::servicoModal() {
    // 23:59 on the leap day. The period prompt below opens on this clock's day.
    FixedClock relogio(QDateTime(m_hoje, QTime(23, 59)));
    QtDialogs dialogs(relogio);

    QString janela;
    // Queued before each call, because the call blocks in exec() until the step closes the window.
    quandoModal([&](QWidget* w) {
        // The class name comes back with its namespace, as the comparison shows.
        janela = QString::fromLatin1(w->metaObject()->className());
        QTest::keyClick(w, Qt::Key_Return);
    });
    // Enter confirms a question, so avisa returns true.
    QVERIFY(dialogs.avisa(QStringLiteral("Confirma ?"), Pergunta, QStringLiteral("* * *")));
    QCOMPARE(janela, QStringLiteral("quelvo::Tfrmalerta"));

    // Without a list the long alert is the short one.
    quandoModal([&](QWidget* w) {
        janela = QString::fromLatin1(w->metaObject()->className());
        QTest::keyClick(w, Qt::Key_Return);
    });
    // A nullopt list falls back to the short alert. Enter on a notice returns false.
    QVERIFY(
        !dialogs.avisalista(QStringLiteral("Aviso"), QStringLiteral("* * *"), std::nullopt, false, Aviso));
    QCOMPARE(janela, QStringLiteral("quelvo::Tfrmalerta"));

    quandoModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(dialogs.pedirdata(QStringLiteral("Vencimento"), dia(1, 3, 2024)), dataCancelada());

    quandoModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    const auto periodo = dialogs.pedirperiodo();
    QVERIFY(periodo);
    QCOMPARE(periodo->inicio, m_hoje);

    // QVERIFY inside the lambda only returns from the lambda, not from the test.
    quandoModal([](QWidget* w) {
        auto* senha = qobject_cast<Tfrmsenha*>(w);
        QVERIFY(senha);
        // Both fields upper-case what is typed, so the check receives ANA and X1.
        QTest::keyClicks(senha->edtuser(), QStringLiteral("ana"));
        QTest::keyClick(senha->edtuser(), Qt::Key_Return);
        QTest::keyClicks(senha->edtsenha(), QStringLiteral("x1"));
        QTest::keyClick(senha->edtsenha(), Qt::Key_Return);
    });
    const auto quem =
        dialogs.pedesenha(211,
                          [](const QString& u, const QString& s) -> std::optional<OperadorAutorizado> {
                              // The password check gets the upper-cased user and password and
                              // returns the operator, or nullopt to refuse.
                              if (u == QStringLiteral("ANA") && s == QStringLiteral("X1"))
                                  return OperadorAutorizado{1, QStringLiteral("ANA PAULA")};
                              return std::nullopt;
                          },
                          {});
    QVERIFY(quem);
    QCOMPARE(quem->nome, QStringLiteral("ANA PAULA"));
}

// ---------------------------------------------------------------------------------------------------------
// Password window

void TestDialogsUi::senha_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("senha"); // typed after Enter in the user field, when the window is still there
    QTest::addColumn<int>("crachaExiste"); // 0 unknown, 1 holds the right, 2 lacks it
    QTest::addColumn<QStringList>("verificado"); // what the password check received; empty when not called
    QTest::addColumn<QString>("crachaLido");
    QTest::addColumn<bool>("autorizado");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QStringList>("mostrado");

    const QStringList nada;
    // Typed in lower case, the pair reaches the check upper-cased.
    QTest::newRow("user and password in upper case")
        << QStringLiteral("joao") << QStringLiteral("abc1") << 0
        << QStringList{QStringLiteral("JOAO"), QStringLiteral("ABC1")} << QString() << true << true << nada;
    // The badge check reports a known badge without the right. The window closes refused, with no
    // message and no password step.
    QTest::newRow("badge of someone without the right closes refused")
        << crachaValido << QString() << 2 << nada << crachaValido << false << true << nada;
    QTest::newRow("wrong password closes refused")
        << QStringLiteral("JOAO") << QStringLiteral("errada") << 0
        << QStringList{QStringLiteral("JOAO"), QStringLiteral("ERRADA")} << QString() << false << true
        << nada;
    // An empty password never reaches the check and is refused.
    QTest::newRow("empty password is not checked")
        << QStringLiteral("JOAO") << QString() << 0 << nada << QString() << false << true << nada;
    QTest::newRow("badge") << crachaValido << QString() << 1 << nada << crachaValido << true << true
                           << nada;
    QTest::newRow("unknown badge") << crachaValido << QString() << 0 << nada << crachaValido << false
                                   << false
                                   << QStringList{QStringLiteral("Usuário não encontrado !|0|* * *")};
    // Not read as a badge, even though the badge check would accept it. It goes through the
    // password check as a user name instead.
    QTest::newRow("56 with a wrong check digit is a user name")
        << crachaInvalido << QStringLiteral("x") << 1 << QStringList{crachaInvalido, QStringLiteral("X")}
        << QString() << true << true << nada;
}

void TestDialogsUi::senha() {
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    QFETCH(int, crachaExiste);
    QFETCH(QStringList, verificado);
    QFETCH(QString, crachaLido);
    QFETCH(bool, autorizado);
    QFETCH(bool, fechou);
    QFETCH(QStringList, mostrado);

    DialogsGravados dialogs;
    QStringList recebido;
    QString lido;
    const OperadorAutorizado joao{7, QStringLiteral("JOAO DA SILVA")};
    Tfrmsenha janela(
        211,
        [&](const QString& u, const QString& s) -> std::optional<OperadorAutorizado> {
            recebido = {u, s};
            if (s == QStringLiteral("ERRADA")) return std::nullopt;
            return joao;
        },
        [&](const QString& c) -> ResultadoCracha {
            lido = c;
            // crachaExiste 1 gives an existing badge with its operator, 2 an existing badge with
            // no operator, and 0 an unknown badge.
            if (crachaExiste == 1) return {true, joao};
            return {crachaExiste == 2, std::nullopt};
        },
        dialogs);
    QVERIFY(mostra(janela));
    // The user field takes focus when the window opens.
    QCOMPARE(QApplication::focusWidget(), janela.edtuser());
    QTest::keyClicks(janela.edtuser(), usuario);
    QCOMPARE(janela.edtuser()->text(), usuario.toUpper());
    QTest::keyClick(janela.edtuser(), Qt::Key_Return);
    // Enter in the user field either settles a badge, which may close the window, or moves focus
    // to the password. The password is typed only in the second case.
    if (janela.isVisible() && QApplication::focusWidget() == janela.edtsenha()) {
        QTest::keyClicks(janela.edtsenha(), senha);
        QTest::keyClick(janela.edtsenha(), Qt::Key_Return);
    }

    QCOMPARE(recebido, verificado);
    QCOMPARE(lido, crachaLido);
    QCOMPARE(janela.autorizado(), autorizado);
    // The operator is checked only when access was granted.
    if (autorizado) QCOMPARE(janela.operador()->codigo, joao.codigo);
    QCOMPARE(!janela.isVisible(), fechou);
    QCOMPARE(dialogs.mostrados, mostrado);
    if (!mostrado.isEmpty()) {
        // Refusal convention: the beep first; then the fields are empty for the next try.
        QCOMPARE(dialogs.beeps, 1);
        QVERIFY(janela.edtuser()->text().isEmpty());
        QVERIFY(janela.edtsenha()->text().isEmpty());
    }
}

void TestDialogsUi::senhaTeclas() {
    DialogsGravados dialogs;
    int verificacoes = 0;
    QString lido;
    Tfrmsenha janela(
        211,
        [&](const QString&, const QString&) -> std::optional<OperadorAutorizado> {
            ++verificacoes;
            return std::nullopt;
        },
        [&](const QString& c) -> ResultadoCracha {
            lido = c;
            return {true, OperadorAutorizado{9, QStringLiteral("CRACHA")}};
        },
        dialogs);
    QVERIFY(mostra(janela));
    // Down and Up move between the two fields. PageDown neither closes nor confirms.
    QTest::keyClick(janela.edtuser(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), janela.edtsenha());
    QTest::keyClicks(janela.edtsenha(), QStringLiteral("segredo"));
    QTest::keyClick(janela.edtsenha(), Qt::Key_PageDown);
    QVERIFY(janela.isVisible());
    QCOMPARE(janela.edtsenha()->text(), QStringLiteral("SEGREDO"));
    QTest::keyClick(janela.edtsenha(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), janela.edtuser());

    // A badge read while the password already holds text is still a badge, from either field.
    QTest::keyClicks(janela.edtuser(), crachaValido);
    QTest::keyClick(janela.edtuser(), Qt::Key_Down);
    QTest::keyClick(janela.edtsenha(), Qt::Key_Return);
    QCOMPARE(lido, crachaValido);
    QVERIFY(janela.autorizado());
    QCOMPARE(verificacoes, 0);

    Tfrmsenha cancelada(
        211, [&](const QString&, const QString&) { return std::optional<OperadorAutorizado>(); }, {},
        dialogs);
    QVERIFY(mostra(cancelada));
    QTest::keyClicks(cancelada.edtuser(), QStringLiteral("ANA"));
    // Esc closes without an operator, even with a user typed.
    QTest::keyClick(cancelada.edtuser(), Qt::Key_Escape);
    QVERIFY(!cancelada.isVisible());
    QVERIFY(!cancelada.operador());
}

// ---------------------------------------------------------------------------------------------------------
// City search

void TestDialogsUi::cidadesProcura_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("apagados");   // Backspaces after typing
    QTest::addColumn<QString>("cidade"); // the current row; empty for none
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("filtrado");
    QTest::addColumn<int>("linhas");

    // A matching beginning only moves the current row. All 12 rows stay and no filter is applied.
    QTest::newRow("beginning") << QStringLiteral("SANTA B") << 0 << QStringLiteral("SANTA BARBARA")
                               << QStringLiteral("BA") << false << 12;
    QTest::newRow("lower case, apostrophe")
        << QStringLiteral("santa barbara d'") << 0 << QStringLiteral("SANTA BARBARA D'OESTE")
        << QStringLiteral("SP") << false << 12;
    // A blank matches the apostrophe in the name.
    QTest::newRow("blank for the apostrophe")
        << QStringLiteral("SANTA BARBARA D OESTE") << 0 << QStringLiteral("SANTA BARBARA D'OESTE")
        << QStringLiteral("SP") << false << 12;
    QTest::newRow("hyphen and apostrophe")
        << QStringLiteral("PINGO-D'AGUA") << 0 << QStringLiteral("PINGO-D'AGUA") << QStringLiteral("MG")
        << false << 12;
    // No name begins with OESTE, so the grid filters to names containing it. Those are SANTA
    // BARBARA D'OESTE and SAO MIGUEL DO OESTE, and the current row is the first of them.
    QTest::newRow("word inside the name")
        << QStringLiteral("OESTE") << 0 << QStringLiteral("SANTA BARBARA D'OESTE") << QStringLiteral("SP")
        << true << 2;
    // Each typed word must appear in the name, which leaves only SANTA BARBARA DO SUL.
    QTest::newRow("two words inside")
        << QStringLiteral("BARBARA SUL") << 0 << QStringLiteral("SANTA BARBARA DO SUL")
        << QStringLiteral("RS") << true << 1;
    QTest::newRow("nothing at all") << QStringLiteral("XYZ") << 0 << QString() << QString() << true << 0;
    // AGUA BX matches nothing. One Backspace leaves AGUA B, a beginning, so the filter is dropped
    // and the row goes to AGUA BOA of MG.
    QTest::newRow("back from nothing to a beginning")
        << QStringLiteral("AGUA BX") << 1 << QStringLiteral("AGUA BOA") << QStringLiteral("MG") << false
        << 12;
    // Erasing all five letters returns the full list with the row on AGUA BOA of MG.
    QTest::newRow("all erased") << QStringLiteral("OESTE") << 5 << QStringLiteral("AGUA BOA")
                                << QStringLiteral("MG") << false << 12;
    // Digits are not part of names: they neither change the search nor move the row.
    QTest::newRow("digits ignored") << QStringLiteral("SAO 1") << 0 << QStringLiteral("SAO MIGUEL DO OESTE")
                                    << QStringLiteral("SC") << false << 12;
}

void TestDialogsUi::cidadesProcura() {
    QFETCH(QString, digitado);
    QFETCH(int, apagados);
    QFETCH(QString, cidade);
    QFETCH(QString, uf);
    QFETCH(bool, filtrado);
    QFETCH(int, linhas);

    Tfrmbuscacidades janela(*m_db);
    QVERIFY(mostra(janela));
    // Focus starts on the grid, and letters typed there build the search.
    QCOMPARE(QApplication::focusWidget(), janela.grade());
    QTest::keyClicks(janela.grade(), digitado);
    for (int i = 0; i < apagados; ++i)
        QTest::keyClick(janela.grade(), Qt::Key_Backspace);

    const auto atual = janela.atual();
    QCOMPARE(atual ? atual->cidade : QString(), cidade);
    QCOMPARE(atual ? atual->uf : QString(), uf);
    QCOMPARE(janela.filtrado(), filtrado);
    QCOMPARE(janela.grade()->model()->rowCount(), linhas);
    // The visible search field always mirrors the search text held by the window.
    QCOMPARE(janela.campoProcura()->text(), janela.procura());
}

void TestDialogsUi::cidadesEscolha_data() {
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("id");
    QTest::newRow("Enter") << QStringLiteral("enter") << QStringLiteral("3545803");
    QTest::newRow("double click") << QStringLiteral("duplo") << QStringLiteral("3545803");
    QTest::newRow("Esc") << QStringLiteral("esc") << QString();
}

void TestDialogsUi::cidadesEscolha() {
    QFETCH(QString, acao);
    QFETCH(QString, id);

    Tfrmbuscacidades janela(*m_db);
    QVERIFY(mostra(janela));
    QTest::keyClicks(janela.grade(), QStringLiteral("SANTA BARBARA D'"));
    if (acao == QStringLiteral("enter")) {
        QTest::keyClick(janela.grade(), Qt::Key_Return);
    } else if (acao == QStringLiteral("esc")) {
        QTest::keyClick(janela.grade(), Qt::Key_Escape);
    } else {
        const QRect celula = janela.grade()->visualRect(janela.grade()->currentIndex());
        // A real double click starts with a single one on the same row.
        QTest::mouseClick(janela.grade()->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(janela.grade()->viewport(), Qt::LeftButton, {}, celula.center());
    }
    QVERIFY(!janela.isVisible());
    // Esc leaves no id, which value_or turns into the empty string expected.
    QCOMPARE(janela.idEscolhido().value_or(QString()), id);
}

void TestDialogsUi::cidadesNomeExato_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ufs");
    // Accents and case are ignored, so Água Boa finds the AGUA BOA of both states.
    QTest::newRow("two states") << QStringLiteral("Água Boa")
                                << QStringList{QStringLiteral("MG"), QStringLiteral("MT")};
    QTest::newRow("apostrophe") << QStringLiteral("Santa Bárbara d'Oeste")
                                << QStringList{QStringLiteral("SP")};
    // Not SANTA BARBARA DO LESTE and the others that only begin so.
    QTest::newRow("whole name only") << QStringLiteral("SANTA BARBARA")
                                     << QStringList{QStringLiteral("BA"), QStringLiteral("MG")};
}

void TestDialogsUi::cidadesNomeExato() {
    QFETCH(QString, nome);
    QFETCH(QStringList, ufs);

    // With a name given, the grid holds only cities of exactly that name.
    Tfrmbuscacidades janela(*m_db, nome);
    QVERIFY(mostra(janela));
    const QAbstractItemModel* m = janela.grade()->model();
    QStringList vistas;
    // Column 2 holds the state.
    for (int l = 0; l < m->rowCount(); ++l)
        vistas << m->index(l, 2).data().toString();
    QCOMPARE(vistas, ufs);
    QTest::keyClick(janela.grade(), Qt::Key_Return);
    // Enter picks the current row, which starts on the first.
    QCOMPARE(janela.escolhida()->uf, ufs.first());
}

// ---------------------------------------------------------------------------------------------------------
// Employee search (by name: ANA PAULA 1, BEATRIZ 3, BRUNO 2, CARLOS 5)

void TestDialogsUi::funcionarios_data() {
    QTest::addColumn<qint64>("vendedor");
    QTest::addColumn<QString>("noCampo");
    QTest::addColumn<QString>("naGrade");
    QTest::addColumn<int>("apagados"); // Backspaces in the grid
    QTest::addColumn<QString>("procura");
    QTest::addColumn<qint64>("atual");
    QTest::addColumn<int>("beeps");

    // Salesperson 0 starts on the first name, ANA PAULA, code 1.
    QTest::newRow("starts on the first")
        << qint64(0) << QString() << QString() << 0 << QString() << qint64(1) << 0;
    QTest::newRow("starts on the salesperson")
        << qint64(2) << QString() << QString() << 0 << QString() << qint64(2) << 0;
    // An unknown salesperson also starts on the first name.
    QTest::newRow("unknown salesperson")
        << qint64(99) << QString() << QString() << 0 << QString() << qint64(1) << 0;
    QTest::newRow("case ignored") << qint64(0) << QStringLiteral("be") << QString() << 0
                                  << QStringLiteral("be") << qint64(3) << 0;
    // After br no name continues with x. The x is refused with one beep, and the search stays br
    // on BRUNO, code 2.
    QTest::newRow("no such beginning")
        << qint64(0) << QStringLiteral("brx") << QString() << 0 << QStringLiteral("br") << qint64(2) << 1;
    // Letters typed in the grid are appended to the search field.
    QTest::newRow("typed in the grid") << qint64(0) << QStringLiteral("b") << QStringLiteral("r") << 0
                                       << QStringLiteral("br") << qint64(2) << 0;
    // car minus two Backspaces leaves c, which puts CARLOS, code 5, on the current row.
    QTest::newRow("Backspace in the grid")
        << qint64(0) << QStringLiteral("car") << QString() << 2 << QStringLiteral("c") << qint64(5) << 0;
    // The grid refuses a letter that matches nothing, with a beep, just as the field does.
    QTest::newRow("refused in the grid") << qint64(0) << QStringLiteral("c") << QStringLiteral("z") << 0
                                         << QStringLiteral("c") << qint64(5) << 1;
}

void TestDialogsUi::funcionarios() {
    QFETCH(qint64, vendedor);
    QFETCH(QString, noCampo);
    QFETCH(QString, naGrade);
    QFETCH(int, apagados);
    QFETCH(QString, procura);
    QFETCH(qint64, atual);
    QFETCH(int, beeps);

    int bipes = 0;
    Tfrmbuscafunc janela(*m_db, vendedor, [&] { ++bipes; });
    QVERIFY(mostra(janela));
    QTest::keyClicks(janela.campoProcura(), noCampo);
    janela.grade()->setFocus();
    QTest::keyClicks(janela.grade(), naGrade);
    for (int i = 0; i < apagados; ++i)
        QTest::keyClick(janela.grade(), Qt::Key_Backspace);

    QCOMPARE(janela.campoProcura()->text(), procura);
    // value_or(-1) makes no current row fail against any expected code.
    QCOMPARE(janela.codigoAtual().value_or(-1), atual);
    QCOMPARE(bipes, beeps);

    QTest::keyClick(janela.grade(), Qt::Key_Return);
    QVERIFY(!janela.isVisible());
    QCOMPARE(janela.codigoEscolhido().value_or(-1), atual);

    // Opens on salesperson 2 and is cancelled from the search field, so nothing is chosen.
    Tfrmbuscafunc cancelada(*m_db, 2, [] {});
    QVERIFY(mostra(cancelada));
    QTest::keyClick(cancelada.campoProcura(), Qt::Key_Escape);
    QVERIFY(!cancelada.isVisible());
    QVERIFY(!cancelada.codigoEscolhido());
}

// ---------------------------------------------------------------------------------------------------------
// Saved grid layouts

namespace {

// A grid of four columns as a screen designs it.
std::unique_ptr<QTableView> grade() {
    // Column widths are 80, 90, 100 and 110. layoutRecusado checks that a refused load leaves
    // exactly these.
    auto g = std::make_unique<QTableView>();
    // The model is parented to the view, so it is freed with it.
    auto* m = new QStandardItemModel(2, 4, g.get());
    m->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                  QStringLiteral("Qtde"), QStringLiteral("Valor")});
    g->setModel(m);
    for (int c = 0; c < 4; ++c)
        g->setColumnWidth(c, 80 + c * 10);
    return g;
}

} // namespace

void TestDialogsUi::layoutDeGrade() {
    const QString arquivo = m_dir.filePath(QStringLiteral("gridzv.cnf"));
    auto salva = grade();
    // Moves logical column 3, Valor, to the first visual place.
    salva->horizontalHeader()->moveSection(3, 0);
    salva->setColumnWidth(1, 321);
    salva->setColumnHidden(2, true);
    const Status s = saveGridLayout(salva.get(), arquivo);
    QVERIFY2(s, qPrintable(s.error()));

    // A fresh grid with the designed layout, so everything checked below comes from the file.
    auto abre = grade();
    QVERIFY(loadGridLayout(abre.get(), arquivo));
    QCOMPARE(abre->horizontalHeader()->visualIndex(3), 0);
    QCOMPARE(abre->columnWidth(1), 321);
    QVERIFY(abre->isColumnHidden(2));
}

void TestDialogsUi::layoutRecusado_data() {
    QTest::addColumn<QByteArray>("conteudo"); // empty: no file at all
    // What a grid leaves in its file after its first column was widened and moved to the end.
    auto salvo = [this](QTableView& g) {
        g.setColumnWidth(0, 333);
        g.horizontalHeader()->moveSection(0, g.horizontalHeader()->count() - 1);
        const QString arquivo = m_dir.filePath(QStringLiteral("salvo.cnf"));
        if (!saveGridLayout(&g, arquivo)) return QByteArray();
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("garbage") << QByteArray("[Columns]\nWidth=80\n");
    const QByteArray inteiro = salvo(*grade());
    QVERIFY(!inteiro.isEmpty());
    // The last seven bytes are dropped to get a file that was cut off.
    QTest::newRow("cut short") << inteiro.left(inteiro.size() - 7);
    // Saved before the grid had its fourth column.
    QTableView tres;
    // A three-column layout saved for a grid that now has four.
    tres.setModel(new QStandardItemModel(1, 3, &tres));
    QTest::newRow("grid with other columns") << salvo(tres);
}

void TestDialogsUi::layoutRecusado() {
    QFETCH(QByteArray, conteudo);
    const QString arquivo = m_dir.filePath(QStringLiteral("recusado.cnf"));
    // Removes the file left by the previous row, so the missing row really has no file.
    QFile::remove(arquivo);
    if (!conteudo.isEmpty()) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    auto g = grade();
    // A refused load leaves the grid as built: visual order, widths and visible columns all
    // unchanged.
    QVERIFY(!loadGridLayout(g.get(), arquivo));
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(g->horizontalHeader()->visualIndex(c), c);
        QCOMPARE(g->columnWidth(c), 80 + c * 10);
        QVERIFY(!g->isColumnHidden(c));
    }
}

// QTEST_MAIN creates the QApplication that the windows and key events need.
QTEST_MAIN(TestDialogsUi)
#include "tst_dialogs_ui.moc"
