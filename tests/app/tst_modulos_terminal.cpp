// The terminal window with the screens this build has: an ambiguous reference opens the product search,
// F2 without a code opens the customer search, and what is chosen there joins the sale; F11 opens the
// utilities, where C opens the shopping list; a customer chosen shows his dues; every activation repairs
// the counters.
#include "app/modulos_terminal.h"
#include "app/tfrmprinc.h"
#include "customers/tfrmbuscacli.h"
#include "scripted_dialogs.h"
#include "products/tfrmfiscal.h"
#include "terminal/tfrmbuscaprod.h"
#include "terminal/tfrmlistadecompras.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quelvo;
using namespace quelvo::test;

class TestModulosTerminal : public QObject {
    Q_OBJECT

private slots:
    void searchesOpenFromTheWindow();
    void utilitiesOpenTheShoppingList();
    void duesShownAndCountersRepaired();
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

namespace {
// A demo shop in a scratch folder and a signed-in terminal window on it with this build's screens.
struct TerminalReal {
    QTemporaryDir dir;
    FixedClock relogio{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;
    std::unique_ptr<SingleInstance> instancia;
    ModulosDoTerminal modulos;
    std::unique_ptr<Tfrmprinc> janela;

    QString inicia() {
        store::PathConnection c;
        c.local = true;
        if (auto s = tools::prepareWorkDir(dir.path(), c); !s) return s.error();
        {
            auto tdm = store::Tdm::open(dir.path(), connectionName(QStringLiteral("demo")));
            if (!tdm) return tdm.error();
            if (auto s = tools::fillDemoData(tdm.value()->banco(), relogio.now().date().addDays(-30)); !s)
                return s.error();
        }
        auto tdm = store::Tdm::open(dir.path(), connectionName(QStringLiteral("t")));
        if (!tdm) return tdm.error();
        ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), relogio, dialogs,
                                                TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
        instancia = std::make_unique<SingleInstance>(dir.path());
        janela = std::make_unique<Tfrmprinc>(*ctx, modulos, *instancia);
        modulos.setJanela(janela.get());
        dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111")));
        dialogs.respostas.push_back(true);
        QSignalSpy iniciado(janela.get(), &Tfrmprinc::iniciado);
        janela->show();
        if (iniciado.isEmpty() && !iniciado.wait(10000)) return QStringLiteral("no start");
        if (!iniciado.first().first().toBool()) return QStringLiteral("start refused");
        if (!QTest::qWaitForWindowActive(janela.get())) return QStringLiteral("not active");
        return {};
    }
};
} // namespace

void TestModulosTerminal::searchesOpenFromTheWindow() {
    TerminalReal t;
    const QString erro = t.inicia();
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    auto& janela = *t.janela;
    auto& ctx = *t.ctx;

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

void TestModulosTerminal::utilitiesOpenTheShoppingList() {
    TerminalReal t;
    const QString erro = t.inicia();
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    auto* ref = t.janela->findChild<QLineEdit*>(QStringLiteral("edtref"));
    QVERIFY(ref);

    // F11 opens the utilities window; there C opens the shopping list, whose Esc brings the utilities
    // back, and Esc there returns to the terminal window.
    bool viuUtilitarios = false, viuLista = false, entregasDesabilitado = false, tefDesabilitado = false;
    QTimer::singleShot(50, [&] {
        products::Tfrmfiscal* util = nullptr;
        for (int i = 0; i < 100 && !util; ++i) {
            util = qobject_cast<products::Tfrmfiscal*>(QApplication::activeModalWidget());
            if (!util) QTest::qWait(50);
        }
        if (!util) return;
        viuUtilitarios = true;
        entregasDesabilitado = !util->findChild<QPushButton*>(QStringLiteral("btE"))->isEnabled();
        tefDesabilitado = !util->findChild<QPushButton*>(QStringLiteral("btT"))->isEnabled();
        respondeJanela<terminal::Tfrmlistadecompras>(Qt::Key_Escape, &viuLista);
        QTest::keyClick(util, Qt::Key_C);
        QTest::keyClick(util, Qt::Key_Escape);
    });
    const QStringList antes = t.dialogs.mensagens;
    QTest::keyClick(ref, Qt::Key_F11);
    QVERIFY(viuUtilitarios);
    QVERIFY(viuLista);
    // The demo terminal does not take cards through PayGo; deliveries open by their key only.
    QVERIFY(tefDesabilitado);
    QVERIFY(entregasDesabilitado);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(t.dialogs.mensagens, antes);
    t.janela->close();
}

// A customer chosen by code shows what he owes (an open title, the open balance of his record; a settled
// title and a cancelled one do not count), and the window, active again, raises a counter another program
// left behind its table.
void TestModulosTerminal::duesShownAndCountersRepaired() {
    TerminalReal t;
    const QString erro = t.inicia();
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    auto& janela = *t.janela;
    auto& banco = t.ctx->banco();
    QVERIFY(banco.execute(QStringLiteral("DELETE FROM cr WHERE codigo=3")));
    QVERIFY(banco.execute(QStringLiteral("DELETE FROM ficha WHERE codigo=3")));
    const QString titulo =
        QStringLiteral("INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,3,?,?,?)");
    QVERIFY(banco.execute(titulo, {900001, QStringLiteral("100.00"), false, false}));
    QVERIFY(banco.execute(titulo, {900002, QStringLiteral("50.00"), true, false}));
    QVERIFY(banco.execute(titulo, {900003, QStringLiteral("70.00"), false, true}));
    QVERIFY(banco.execute(
        QStringLiteral("INSERT INTO ficha (codigo,debito,credito,desconto,baixado) VALUES (3,40,10,10,?)"),
        {false}));

    auto* ref = janela.findChild<QLineEdit*>(QStringLiteral("edtref"));
    QVERIFY(ref);
    QTest::keyClicks(ref, QStringLiteral("3"));
    QTest::keyClick(ref, Qt::Key_F2);
    QTRY_COMPARE(t.ctx->venda().Venda_Codigo_Cliente, QStringLiteral("3"));
    // 100,00 + (40,00 - 10,00 - 10% of 40,00)
    QTRY_COMPARE(janela.findChild<QLineEdit*>(QStringLiteral("edtvlcr"))->text(), QStringLiteral("126,00"));

    QVERIFY(banco.execute(QStringLiteral("UPDATE sistema SET CLI_Numero_sequencial=1")));
    QWidget outra;
    outra.show();
    outra.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&outra));
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    const auto maior = banco.scalar(QStringLiteral("SELECT MAX(codigo) FROM cliente")).value().toLongLong();
    QTRY_COMPARE(banco.scalar(QStringLiteral("SELECT CLI_Numero_sequencial FROM sistema")).value().toLongLong(),
                 maior);
    janela.close();
}

QTEST_MAIN(TestModulosTerminal)
#include "tst_modulos_terminal.moc"
