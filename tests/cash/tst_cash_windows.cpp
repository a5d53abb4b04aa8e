// The cash windows driven by their keys: one operation per opening of the supply window, the summary's
// F6 refused while a sale recording is unresolved, and a closed shift showing the same figures in the
// browser.
#include "app/operation_journal.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "cash/shifts.h"
#include "cash/tfrmresumo.h"
#include "cash/tfrmsuprimento.h"
#include "cash/tfrmturnos.h"
#include "cash_fixture.h"
#include "common/formats.h"
#include "store/counters.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

using namespace quelvo;
using namespace quelvo::cash;

namespace {

std::unique_ptr<test::Terminal> abre(test::CashStore& store, QString* why) {
    if (!store.prepare(QStringLiteral("sqlite"), why)) return nullptr;
    auto t = store.terminal(test::terminalA(), 1, why);
    if (!t || !test::CashStore::seed(t->ctx->banco())) return nullptr;
    if (!t->ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formatroco='DINHEIRO'")) ||
        !t->ctx->reabrePath() || !abreturno(*t->ctx, 1).value())
        return nullptr;
    return t;
}

void lanca(TerminalContext& ctx, int status, const char* forma, int entrada, int saida) {
    Movimento m;
    m.status = status;
    m.movimento = store::proximomovimento(ctx.banco()).value();
    m.entrada = entrada;
    m.saida = saida;
    m.forma = QString::fromLatin1(forma);
    QVERIFY(lancamovimento(ctx, m).ok());
}

} // namespace

class TestCashWindows : public QObject {
    Q_OBJECT

private slots:
    void umaOperacaoPorAbertura();
    void camposDoSuprimento();
    void encerramentoPeloResumo();
};

void TestCashWindows::umaOperacaoPorAbertura() {
    test::CashStore store;
    QString why;
    auto t = abre(store, &why);
    QVERIFY2(t, qPrintable(why));
    TerminalContext& ctx = *t->ctx;
    Tfrmsuprimento janela(ctx);
    janela.show();
    janela.edtvalor()->setText(QStringLiteral("50"));
    janela.edtforma()->setText(QStringLiteral("DINHEIRO"));
    // A second press (a held Enter) arrives while the voucher question is on screen.
    t->dialogs.enquantoPergunta = [&] { janela.executa(OperacaoValores::Sangria); };
    t->dialogs.respostas = {false};
    janela.executa(OperacaoValores::Sangria);
    QVERIFY(janela.lancamento());
    janela.executa(OperacaoValores::Sangria);
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 1);
    QCOMPARE(janela.result(), int(QDialog::Accepted));
}

void TestCashWindows::camposDoSuprimento() {
    test::CashStore store;
    QString why;
    auto t = abre(store, &why);
    QVERIFY2(t, qPrintable(why));
    TerminalContext& ctx = *t->ctx;
    QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE formas SET atalho='C' WHERE descricao='CREDIARIO'")));
    Tfrmsuprimento janela(ctx);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QCOMPARE(janela.edtvalor()->text(), QStringLiteral("0,00"));
    QCOMPARE(janela.edtforma()->text(), QStringLiteral("DINHEIRO"));
    QCOMPARE(janela.findChild<QLineEdit*>(QStringLiteral("edtnomeoperador"))->text(), QStringLiteral("ANA"));

    janela.edtvalor()->setFocus();
    janela.edtvalor()->clear();
    QTest::keyClicks(janela.edtvalor(), QStringLiteral("12a.5"));
    QCOMPARE(janela.edtvalor()->text(), QStringLiteral("12,5"));
    QTest::keyClick(janela.edtvalor(), Qt::Key_Return);
    QCOMPARE(janela.edtvalor()->text(), QStringLiteral("12,50"));
    QVERIFY(janela.edtforma()->hasFocus());
    // A letter without a shortcut leaves the method; one with a shortcut takes it and moves on.
    QTest::keyClick(janela.edtforma(), Qt::Key_Z);
    QCOMPARE(janela.edtforma()->text(), QStringLiteral("DINHEIRO"));
    QTest::keyClick(janela.edtforma(), Qt::Key_C);
    QCOMPARE(janela.edtforma()->text(), QStringLiteral("CREDIARIO"));
    QVERIFY(janela.edtdescricao()->hasFocus());
    QTest::keyClicks(janela.edtdescricao(), QStringLiteral("a\"b"));
    QCOMPARE(janela.edtdescricao()->text(), QStringLiteral("ab"));
    QTest::keyClick(janela.edtdescricao(), Qt::Key_Up);
    QVERIFY(janela.edtforma()->hasFocus());
}

void TestCashWindows::encerramentoPeloResumo() {
    test::CashStore store;
    QString why;
    auto t = abre(store, &why);
    QVERIFY2(t, qPrintable(why));
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    const qint64 numero = ctx.turno().turno_numero;
    lanca(ctx, OpVenda, "DINHEIRO", 80, 0);
    lanca(ctx, OpVenda, "CREDIARIO", 45, 0);
    {
        // A sale recording cut short with its journal complete.
        operations::OperationIdentity id;
        id.kind = operations::OperationKind::Sale;
        id.file = QStringLiteral("cupom_000000009.txt");
        id.numero = 9;
        id.movimento = store::proximomovimento(banco).value();
        operations::OperationJournal op(ctx, id);
        QVERIFY(op.keepPending().ok());
        Movimento m;
        m.status = OpVenda;
        m.cupom = 9;
        m.movimento = id.movimento;
        m.entrada = 20;
        m.forma = QStringLiteral("DINHEIRO");
        QVERIFY(op.add(instrucaomovimento(ctx, m).value()).ok());
        QVERIFY(op.finish().ok());
    }

    Tfrmresumo resumo(ctx);
    resumo.show();
    resumo.recalcula();
    QCOMPARE(resumo.findChild<QLineEdit*>(QStringLiteral("edtsaldo"))->text(), QStringLiteral("125,00"));
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE gravacoes RENAME TO gravacoes_fora")));
    QTest::keyClick(&resumo, Qt::Key_F6);
    QVERIFY(!resumo.encerrou());
    QVERIFY2(t->dialogs.mensagens.last().contains(QStringLiteral("gravação pendente")),
             qPrintable(t->dialogs.mensagens.join(u'\n')));
    QVERIFY(turnoaberto(ctx));

    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE gravacoes_fora RENAME TO gravacoes")));
    t->dialogs.respostas = {true, false};
    QTest::keyClick(&resumo, Qt::Key_F6);
    QVERIFY2(resumo.encerrou(), qPrintable(t->dialogs.mensagens.join(u'\n')));
    QVERIFY(!turnoaberto(ctx));
    const Decimal saldo =
        banco.firstRow(QStringLiteral("SELECT saldo FROM pdv WHERE numero=?"), {numero})->decimal(QStringLiteral("saldo"));
    // Cash (100 with the recovered sale) went out at closing; credit stays.
    QCOMPARE(saldo, Decimal(45));

    Tfrmturnos turnos(ctx, {});
    turnos.show();
    turnos.aplicar();
    QCOMPARE(turnos.turnos().size(), 1);
    turnos.mostraResumo();
    QCOMPARE(turnos.paginas()->currentIndex(), 1);
    QCOMPARE(turnos.edtsaldo()->text(), formatavalor(saldo).trimmed());
    QCOMPARE(turnos.resumo().formas.size(), 2);
    QTest::keyClick(&turnos, Qt::Key_Escape);
    QCOMPARE(turnos.paginas()->currentIndex(), 0);
}

QTEST_MAIN(TestCashWindows)
#include "tst_cash_windows.moc"
