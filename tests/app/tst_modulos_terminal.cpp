// The terminal window with the screens this build has: an ambiguous reference opens the product search,
// F2 without a code opens the customer search, and what is chosen there joins the sale.
#include "app/modulos_terminal.h"
#include "app/tfrmprinc.h"
#include "customers/tfrmbuscacli.h"
#include "scripted_dialogs.h"
#include "terminal/tfrmbuscaprod.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::test;

class TestModulosTerminal : public QObject {
    Q_OBJECT

private slots:
    void searchesOpenFromTheWindow();
};

namespace {
// Answers the next modal window of type T with a key, once it shows.
template <class T>
void respondeJanela(Qt::Key tecla, bool* viu) {
    QTimer::singleShot(50, [tecla, viu] {
        for (int i = 0; i < 100; ++i) {
            if (auto* janela = qobject_cast<T*>(QApplication::activeModalWidget())) {
                *viu = true;
                QWidget* alvo = QApplication::focusWidget();
                QTest::keyClick(alvo && alvo->window() == janela ? alvo : janela, tecla);
                return;
            }
            QTest::qWait(50);
        }
    });
}
} // namespace

void TestModulosTerminal::searchesOpenFromTheWindow() {
    QTemporaryDir dir;
    store::PathConnection c;
    c.local = true;
    QVERIFY(tools::prepareWorkDir(dir.path(), c).ok());
    const QDateTime agora(QDate(2024, 3, 15), QTime(10, 30));
    {
        auto tdm = store::Tdm::open(dir.path(), connectionName(QStringLiteral("demo")));
        QVERIFY(tdm.ok());
        QVERIFY(tools::fillDemoData(tdm.value()->banco(), agora.date().addDays(-30)).ok());
    }
    auto tdm = store::Tdm::open(dir.path(), connectionName(QStringLiteral("t")));
    QVERIFY(tdm.ok());
    FixedClock relogio(agora);
    ScriptedDialogs dialogs;
    TerminalContext ctx(std::move(tdm.value()), relogio, dialogs, {QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
    SingleInstance instancia(dir.path());
    ModulosDoTerminal modulos;
    Tfrmprinc janela(ctx, modulos, instancia);
    modulos.setJanela(&janela);
    dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111")));
    dialogs.respostas.push_back(true);
    QSignalSpy iniciado(&janela, &Tfrmprinc::iniciado);
    janela.show();
    QVERIFY(!iniciado.isEmpty() || iniciado.wait(10000));
    QVERIFY(iniciado.first().first().toBool());
    QVERIFY(QTest::qWaitForWindowActive(&janela));

    auto* ref = janela.findChild<QLineEdit*>(QStringLiteral("edtref"));
    QVERIFY(ref);
    // "MER01" begins the references of many products: the search window opens on them and Enter takes one.
    bool viuBusca = false;
    respondeJanela<terminal::Tfrmbuscaprod>(Qt::Key_Return, &viuBusca);
    QTest::keyClicks(ref, QStringLiteral("MER01"));
    QTest::keyClick(ref, Qt::Key_Return);
    QVERIFY(viuBusca);
    // The offscreen platform does not hand activation back when a modal window closes.
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    for (int i = 0; i < 5 && QApplication::focusWidget() != ref; ++i) {
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTRY_COMPARE(ctx.dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).value().toInt(), 1);
    const QString escolhido = ctx.dblocal().scalar(QStringLiteral("SELECT ref FROM venda")).value().toString();
    QVERIFY2(escolhido.startsWith(QStringLiteral("MER01")), qPrintable(escolhido));

    // F2 with nothing typed opens the customer search; Enter there makes its current row the customer.
    bool viuClientes = false;
    respondeJanela<Tfrmbuscacli>(Qt::Key_Return, &viuClientes);
    QTest::keyClick(ref, Qt::Key_F2);
    QVERIFY(viuClientes);
    janela.activateWindow();
    QTRY_VERIFY(!ctx.venda().Venda_Codigo_Cliente.isEmpty());
    janela.close();
}

QTEST_MAIN(TestModulosTerminal)
#include "tst_modulos_terminal.moc"
