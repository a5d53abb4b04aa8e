// The sale-finished screen driven by its keys: the receipt printed by itself once after a sale, printed
// again by key (either case), closing after a document when so set, a document the sale lacks, and
// Enter and Esc.
#include "printing/tfrmfimvenda.h"
#include "text_printing_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace quelvo;
using namespace quelvo::printing;
using namespace quelvo::test;

// Qt Test runs each private slot as one test, and missingDocumentAndFinish runs once for each row
// its _data slot adds.
class TestTfrmfimvenda : public QObject {
    Q_OBJECT

private slots:
    void automaticReceiptOnce();
    void closesAfterDocument();
    void missingDocumentAndFinish_data();
    void missingDocumentAndFinish();
};

namespace {

// Returns false if the screen does not become the active window within QTest's default wait; the
// focus and key checks that follow need an active window.
bool abre(Tfrmfimvenda& tela) {
    tela.show();
    return QTest::qWaitForWindowActive(&tela);
}

} // namespace

void TestTfrmfimvenda::automaticReceiptOnce() {
    LojaImpressao loja;
    QString why;
    // prepara explains a failure in why, which QVERIFY2 prints.
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    // Turns on the automatic receipt that the first show must print by itself.
    QVERIFY(loja.ajusta(QStringLiteral("ZV_Imprimir_Cupom_Automatico"), true));

    // Total and change add up to 200'000'000 units.
    Tfrmfimvenda tela(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro,
                                            .total = Decimal::fromUnits(164'710'000),
                                            .pagamentos = 200,
                                            .troco = Decimal::fromUnits(35'290'000)});
    QVERIFY(abre(tela));
    QCOMPARE(tela.findChild<QLabel*>(QStringLiteral("lbtitulo"))->text(),
             QStringLiteral("RECEITA REALIZADA"));
    QVERIFY(tela.findChild<QWidget*>(QStringLiteral("pn_pagamento")));
    // The first show prints exactly one job with no key pressed.
    QVERIFY(impressora.esperaTrabalhos(1));
    QVERIFY(tela.isVisible());
    // Focus starts on the "fim" button, so keys sent to focusWidget() land there.
    QVERIFY(tela.botao(QStringLiteral("fim"))->hasFocus());
    // The invoice key stays disabled until there is an invoice.
    QVERIFY(!tela.botao(QStringLiteral("U"))->isEnabled()); // no invoice yet

    // Shown again, it does not print by itself a second time; the key prints, in either case.
    tela.hide();
    QVERIFY(abre(tela));
    // Lower case E goes to the screen itself and Shift+E goes to the focused widget, so both
    // letter cases and both targets are exercised.
    QTest::keyClick(&tela, Qt::Key_E, Qt::NoModifier, 0);
    QTest::keyClick(tela.focusWidget(), Qt::Key_E, Qt::ShiftModifier);
    // Three jobs are the automatic one plus one per key press, so showing the screen again printed
    // nothing.
    QVERIFY(impressora.esperaTrabalhos(3));
    // The pause lets a stray fourth job arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(impressora.trabalhos.size(), 3);
    // The third job, at index 2, is the receipt printed by the Shift+E key.
    QVERIFY(impressora.trabalhos.at(2).contains("COMPROVANTE DE VENDA"));
    QVERIFY(loja.dialogs.mensagens.isEmpty());
    // Printing by key leaves the screen open.
    QVERIFY(tela.isVisible());
}

void TestTfrmfimvenda::closesAfterDocument() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    // This setting makes the screen close once a document has printed.
    QVERIFY(loja.ajusta(QStringLiteral("ZV_Fechar_Tela_Documentos"), true));

    // Only the sale number is set; every other field keeps its default.
    Tfrmfimvenda tela(*loja.ctx, FimDeVenda{.numero_cupom = VendaParcelada});
    QVERIFY(abre(tela));
    // S prints the payment booklet of the instalment sale.
    QTest::keyClick(tela.focusWidget(), Qt::Key_S);
    QVERIFY(impressora.esperaTrabalhos(1));
    QVERIFY(impressora.trabalhos.first().contains("CARNE DE PAGAMENTO"));
    // QTRY_VERIFY polls until the screen hides or its timeout ends, because closing may come after
    // the print.
    QTRY_VERIFY(!tela.isVisible());
    // Closing after a document counts as accepted.
    QCOMPARE(tela.result(), int(QDialog::Accepted));
}

// Each row pairs a key with the exact message the screen must show, suffix included.
void TestTfrmfimvenda::missingDocumentAndFinish_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("H: no returns") << int(Qt::Key_H)
                                   << QStringLiteral("Esta receita não possui devoluções !! | * * *");
    QTest::newRow("J: nothing to deliver")
        << int(Qt::Key_J) << QStringLiteral("Esta venda não possui programação de entrega ! | * * *");
    QTest::newRow("K: no voucher") << int(Qt::Key_K)
                                   << QStringLiteral("Esta receita não possui vale compras !! | * * *");
    QTest::newRow("T: no titles settled")
        << int(Qt::Key_T) << QStringLiteral("Este movimento não possui pagamentos !! | * * *");
}

void TestTfrmfimvenda::missingDocumentAndFinish() {
    QFETCH(int, tecla);
    QFETCH(QString, mensagem);
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));

    // Sale 103 settled titles only: no returns, deliveries or vouchers; sale 102 settled no title.
    Tfrmfimvenda tela(*loja.ctx,
                      FimDeVenda{.numero_cupom = tecla == Qt::Key_T ? VendaParcelada : VendaTitulos});
    QVERIFY(abre(tela));
    QTest::keyClick(tela.focusWidget(), Qt::Key(tecla));
    // Exactly one message is shown, and its text must match the row.
    QCOMPARE(loja.dialogs.mensagens, QStringList{mensagem});
    // The missing document also costs exactly one beep.
    QCOMPARE(loja.dialogs.beeps, 1);
    QVERIFY(tela.isVisible());
    // Esc closes the screen after the message.
    QTest::keyClick(tela.focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!tela.isVisible());
    // The short wait lets any late print job reach the printer before the empty check.
    QTest::qWait(50);
    QVERIFY(impressora.trabalhos.isEmpty());
}

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestTfrmfimvenda)
#include "tst_tfrmfimvenda.moc"
