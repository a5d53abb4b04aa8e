// The list utilities reached from the utilities window by their keys, with this terminal's modules:
// D posts the losses, 1 asks the count's remark and posts it, G opens the promotion screen and Enter in
// its last field saves. Each closes the window and leaves the sale used up.
#include "app/modulos_terminal.h"
#include "list_utilities_fixture.h"
#include "products/tfrmfiscal.h"
#include "products/tfrminventario.h"
#include "products/tfrmpromocaomassa.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace quelvo;
using namespace quelvo::products;
using namespace quelvo::test;

namespace {
// Once a modal window of type T shows, hands it to `faz`.
template <class T>
void naJanela(std::function<void(T*)> faz) {
    // The timer fires only once control returns to an event loop, such as the loop of the modal
    // window a key opens. It then polls up to 100 times, 50 ms apart, for an active modal window
    // of type T. If none shows, faz is never called, and the test finds out through what faz would
    // have set.
    QTimer::singleShot(50, [faz] {
        for (int i = 0; i < 100; ++i) {
            if (auto* janela = qobject_cast<T*>(QApplication::activeModalWidget())) {
                faz(janela);
                return;
            }
            QTest::qWait(50);
        }
    });
}
} // namespace

// One test drives all three keys against the same shop.
class TestTfrmUtilitarios : public QObject {
    Q_OBJECT

private slots:
    void teclasChegamAsTelas();
};

void TestTfrmUtilitarios::teclasChegamAsTelas() {
    LojaDeTeste l;
    const QString erro = l.prepara(QStringLiteral("sqlite"));
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QVERIFY(l.produto(1, "10"));
    ModulosDoTerminal modulos;

    {
        // Each block adds a new sale line, because the block before it consumed the sale.
        QVERIFY(l.linha(1, 0, "2", "5"));
        Tfrmfiscal util(*l.ctx, modulos.utilitarios());
        util.show();
        // D posts the losses directly, with no window in between.
        QTest::keyClick(&util, Qt::Key_D);
        QCOMPARE(l.conta(l.banco(), QStringLiteral("perdas")), 1);
        // The window reports the sale as consumed and closes.
        QCOMPARE(util.efeito(), Efeito::VendaConsumida);
        QVERIFY(!util.isVisible());
    }
    {
        QVERIFY(l.linha(1, 0, "4", "5"));
        l.dialogs.respostas = {true};
        bool viu = false;
        // This must be set up before the key, because the modal window blocks keyClick until it
        // closes.
        naJanela<Tfrminventario>([&viu](Tfrminventario* janela) {
            viu = true;
            auto* obs = janela->findChild<QLineEdit*>(QStringLiteral("edtobs"));
            // Types the remark, and Return confirms the count.
            QTest::keyClicks(obs, QStringLiteral("prateleira 3"));
            QTest::keyClick(obs, Qt::Key_Return);
        });
        Tfrmfiscal util(*l.ctx, modulos.utilitarios());
        util.show();
        QTest::keyClick(&util, Qt::Key_1);
        // If viu is false the count window never showed, and the recorded messages explain why.
        QVERIFY2(viu, qPrintable(l.dialogs.mensagens.join(u'/')));
        QCOMPARE(l.banco().scalar(QStringLiteral("SELECT obs FROM estoque")).value().toString(),
                 QStringLiteral("prateleira 3"));
        // The count of 4 becomes the product's stock.
        QCOMPARE(l.estoque(1), dec("4"));
        QCOMPARE(util.efeito(), Efeito::VendaConsumida);
        QVERIFY(!util.isVisible());
    }
    {
        QVERIFY(l.linha(1, 0, "1", "4,5"));
        l.dialogs.respostas = {true};
        QString inicio;
        naJanela<Tfrmpromocaomassa>([&inicio](Tfrmpromocaomassa* janela) {
            // The start field shows the day after the fixed clock's day.
            inicio = janela->findChild<QLineEdit*>(QStringLiteral("edtdti"))->text();
            auto* fim = janela->findChild<QLineEdit*>(QStringLiteral("edthf"));
            // Enter in the last field, hf, saves the promotion.
            fim->setFocus();
            QTest::keyClick(fim, Qt::Key_Return);
        });
        Tfrmfiscal util(*l.ctx, modulos.utilitarios());
        util.show();
        QTest::keyClick(&util, Qt::Key_G);
        QCOMPARE(inicio, QStringLiteral("11/05/2024"));
        QCOMPARE(l.conta(l.banco(), QStringLiteral("ofertas")), 1);
        // Saving the promotion leaves the sale empty.
        QCOMPARE(l.conta(l.dblocal(), QStringLiteral("venda")), 0);
        QCOMPARE(util.efeito(), Efeito::VendaConsumida);
        QVERIFY(!util.isVisible());
    }
}

// QTEST_MAIN creates the QApplication the windows need.
QTEST_MAIN(TestTfrmUtilitarios)
#include "tst_tfrmutilitarios.moc"
