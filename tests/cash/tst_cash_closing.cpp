// Closing a shift: the figures, the closing withdrawal, the detailed posting, all-or-nothing, never twice.
#include "cash/closing.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "cash/shifts.h"
#include "cash/summary.h"
#include "cash_fixture.h"
#include "store/counters.h"

using namespace quelvo;
using namespace quelvo::cash;

// Tests closing a shift with encerraturno, on both the sqlite and pg engines. Each test opens its
// own shift on terminal A in a fresh store, posts a few movements, loads the summary with
// carregaresumo and then checks what the closing wrote to pdv1, caixa and pdv.
class TestCashClosing : public QObject {
    Q_OBJECT

private slots:
    // test::engines adds one row per engine, so each closing test runs once on sqlite and once on
    // pg.
    void summarisedClosing_data() { test::engines(); }
    void summarisedClosing();
    void failureLeavesStoreAsItWas_data();
    void failureLeavesStoreAsItWas();
    void detailedClosing_data() { test::engines(); }
    void detailedClosing();

private:
    // Prepares the store for `engine` and seeds it. It then signs attendant 1 in on terminal A and
    // opens a shift for operator 1. It returns nullptr, with `why` set where the step gives a
    // reason, when the engine is unavailable or any step fails, so QUELVO_REQUIRE_DB can skip the
    // row.
    std::unique_ptr<test::Terminal> openShift(test::CashStore& store, const QString& engine, QString* why) {
        if (!store.prepare(engine, why)) return nullptr;
        auto t = store.terminal(test::terminalA(), 1, why);
        if (!t || !test::CashStore::seed(t->ctx->banco()) || !abreturno(*t->ctx, 1).value()) return nullptr;
        return t;
    }
    // Posts one movement through lancamovimento. The number comes from the store's counter first,
    // so movements are numbered 1, 2, 3… in posting order. The later checks on movements 8 to 10
    // rely on that order. A failed QVERIFY2 returns from lanca only, and the calling test goes on.
    static void lanca(TerminalContext& ctx, int status, int evento, const char* forma, int entrada, int saida,
                      qint64 cupom = 0, const QString& descricao = {}) {
        Movimento m;
        m.status = status;
        m.evento = evento;
        m.cupom = cupom;
        m.movimento = store::proximomovimento(ctx.banco()).value();
        m.entrada = entrada;
        m.saida = saida;
        m.forma = QString::fromLatin1(forma);
        m.descricao = descricao;
        auto s = lancamovimento(ctx, m);
        QVERIFY2(s.ok(), qPrintable(s.error()));
    }
    // A day at the counter: cash, card, credit and a method the shop no longer has; change (code 20) is
    // left out of every figure.
    static void diaDeVendas(TerminalContext& ctx) {
        // Figures traced through the summary: entradas 100+50+40+70+10 = 270 and saidas 20, so the
        // balance is 250. Sales are 100+40+70 = 210 and others 50+10−20 = 40. DINHEIRO comes to
        // 100+50−20 = 130. The troco's 30 counts in none of these.
        lanca(ctx, OpVenda, EventoDinheiro, "DINHEIRO", 100, 0);
        lanca(ctx, OpSuprimento, EventoDinheiro, "DINHEIRO", 50, 0);
        lanca(ctx, OpSangria, EventoDinheiro, "DINHEIRO", 0, 20);
        lanca(ctx, OpTroco, EventoDinheiro, "DINHEIRO", 0, 30);
        lanca(ctx, OpVenda, EventoTefPaygo, "CARTAO PAYGO", 40, 0);
        lanca(ctx, OpVendaPrazo, 1, "CREDIARIO", 70, 0);
        lanca(ctx, OpRecebimentoConta, EventoDinheiro, "VALE ANTIGO", 10, 0);
    }
};

void TestCashClosing::summarisedClosing() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = openShift(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    diaDeVendas(ctx);
    const qint64 numero = ctx.turno().turno_numero;

    // The summary is loaded once, before any closing attempt. The same object is then passed to
    // every encerraturno call below, including the ones after the shift is closed.
    auto resumo = carregaresumo(banco, numero);
    QVERIFY2(resumo.ok(), qPrintable(resumo.error()));
    // Seven movements includes the troco, which is listed although it adds to no total. The four
    // methods are DINHEIRO, CARTAO PAYGO, CREDIARIO and VALE ANTIGO, the last being absent from
    // formas.
    QCOMPARE(resumo->movimentos.size(), 7);
    QCOMPARE(resumo->entradas, Decimal(270));
    QCOMPARE(resumo->saidas, Decimal(20));
    QCOMPARE(resumo->saldo, Decimal(250));
    QCOMPARE(resumo->vendas, Decimal(210));
    QCOMPARE(resumo->outras, Decimal(40));
    QCOMPARE(resumo->formas.size(), 4);
    QCOMPARE(resumo->formas[0].forma, QStringLiteral("DINHEIRO"));
    QCOMPARE(resumo->formas[0].valor, Decimal(130));
    // The summary has five operations for the six statuses posted, once the troco is left out. The
    // test expects SANGRIA as the third, with its outflow shown as a negative value.
    QCOMPARE(resumo->operacoes.size(), 5);
    QCOMPARE(resumo->operacoes[2].descricao, QStringLiteral("SANGRIA"));
    QCOMPARE(resumo->operacoes[2].valor, Decimal(-20));

    // Another window on the same shift, with the same summary, for the second closing below.
    auto outra = store.terminal(test::terminalA(), 1);
    // Attaches the second context to the shift already open in the store. Its later closing
    // attempt then runs against a shift that its own context still believes is open.
    QVERIFY(buscaturnoaberto(*outra->ctx).ok());

    // A "no" to the closing question gives Fechamento::Desistiu. Nothing reaches the cash book and
    // the shift stays open.
    t->dialogs.respostas = {false};
    QCOMPARE(encerraturno(ctx, resumo.value()).value(), Fechamento::Desistiu);
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 0);
    QVERIFY(turnoaberto(ctx));

    int impressos = 0;
    // The first "yes" confirms the closing and the second accepts printing the summary. That
    // answer is what calls imprimeResumo, exactly once.
    t->dialogs.respostas = {true, true};
    auto fechou = encerraturno(ctx, resumo.value(), {.imprimeResumo = [&] { ++impressos; }});
    QVERIFY2(fechou.ok(), qPrintable(fechou.error()));
    QCOMPARE(fechou.value(), Fechamento::Fechado);
    QCOMPARE(impressos, 1);
    // mid(1) leaves out the first recorded message. The compared list is then just this attempt's
    // two questions.
    QCOMPARE(t->dialogs.mensagens.mid(1), QStringList({QStringLiteral("Deseja fechar o caixa ?! | * * *"),
                                                       QStringLiteral("Imprimir resumo ?! | * * *")}));
    QVERIFY(!turnoaberto(ctx));

    // Cash and TEF PAYGO leave the drawer; credit and the unknown method stay. Movements 1-7 were the
    // day's, 8 is the withdrawal's document, 9 and 10 its movements.
    auto sangrias =
        banco.rows(QStringLiteral("SELECT * FROM pdv1 WHERE status=21 AND movimento>7 ORDER BY movimento"));
    // There is one closing withdrawal per method that leaves the drawer: DINHEIRO for 130 and
    // CARTAO PAYGO for 40.
    QCOMPARE(sangrias->size(), 2);
    auto caixa = banco.rows(QStringLiteral("SELECT * FROM caixa ORDER BY movimento"));
    QCOMPARE(caixa->size(), 2);
    const QStringList formas = {QStringLiteral("DINHEIRO"), QStringLiteral("CARTAO PAYGO")};
    const Decimal valores[] = {130, 40};
    for (int i = 0; i < 2; ++i) {
        const store::Row& p = sangrias->at(i);
        const store::Row& c = caixa->at(i);
        QCOMPARE(p.text(QStringLiteral("forma")), formas[i]);
        QCOMPARE(p.decimal(QStringLiteral("saida")), valores[i]);
        QCOMPARE(p.decimal(QStringLiteral("entrada")), Decimal(0));
        // Each cash-book entry carries the same movement number as the pdv1 withdrawal it mirrors.
        // That number is stored in both movimento and movimentocaixa.
        QCOMPARE(p.integer(QStringLiteral("movimento")), 9 + i);
        QCOMPARE(p.text(QStringLiteral("coo")), QStringLiteral("000008"));
        QCOMPARE(p.integer(QStringLiteral("numero")), numero);
        QCOMPARE(c.text(QStringLiteral("forma")), formas[i]);
        QCOMPARE(c.decimal(QStringLiteral("entrada")), valores[i]);
        QCOMPARE(c.decimal(QStringLiteral("saida")), Decimal(0));
        QCOMPARE(c.integer(QStringLiteral("movimento")), 9 + i);
        QCOMPARE(c.integer(QStringLiteral("movimentocaixa")), 9 + i);
        QCOMPARE(c.text(QStringLiteral("descricao")), QStringLiteral("SANGRIA FECHAMENTO DE CAIXA"));
        QCOMPARE(c.text(QStringLiteral("status")), QStringLiteral("INCLUSÃO"));
        QCOMPARE(c.text(QStringLiteral("origem")), QStringLiteral("BALCAO"));
        QCOMPARE(c.integer(QStringLiteral("id")), 81);
        QCOMPARE(c.integer(QStringLiteral("caixa")), 1); // sistema.contacaixa is empty
        QCOMPARE(c.text(QStringLiteral("terminal")), test::terminalA());
        QCOMPARE(c.text(QStringLiteral("serial")), QStringLiteral("10.0.0.7"));
        QCOMPARE(c.integer(QStringLiteral("operador")), 1);
        QCOMPARE(c.date(QStringLiteral("data")), test::momento().date());
    }

    // The shift keeps the balance its summary shows from now on, closing withdrawals included.
    auto pdv = banco.firstRow(QStringLiteral("SELECT * FROM pdv WHERE numero=?"), {numero});
    // The closing date and time come from the terminal's FixedClock, so they equal
    // test::momento().
    QVERIFY(pdv->boolean(QStringLiteral("fechou")));
    QCOMPARE(pdv->date(QStringLiteral("dtf")), test::momento().date());
    QCOMPARE(pdv->time(QStringLiteral("hf")), test::momento().time());
    auto depois = carregaresumo(banco, numero);
    // The balance after closing is 250 − (130 + 40) = 80. Entradas stay at 270 and saidas grow
    // from 20 to 190, and the shift row stores exactly these three figures.
    QCOMPARE(depois->saldo, Decimal(80));
    QCOMPARE(pdv->decimal(QStringLiteral("saldo")), depois->saldo);
    QCOMPARE(pdv->decimal(QStringLiteral("entrada")), depois->entradas);
    QCOMPARE(pdv->decimal(QStringLiteral("saida")), depois->saidas);

    // Closing again, here or from the other window, posts nothing.
    const qint64 movimentos = test::count(banco, QStringLiteral("pdv1"));
    // The repeat attempts answer "yes" to closing and "no" to printing. Both fail, and neither
    // adds a row to pdv1 or caixa.
    t->dialogs.respostas = {true, false};
    QVERIFY(!encerraturno(ctx, resumo.value()).ok());
    outra->dialogs.respostas = {true, false};
    auto denovo = encerraturno(*outra->ctx, resumo.value());
    QVERIFY(!denovo.ok());
    QVERIFY2(denovo.error().contains(QStringLiteral("já foi encerrado")), qPrintable(denovo.error()));
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), movimentos);
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 2);
}

// Each row drops one column so that a single step of the closing fails partway through. `tipo` is
// the column type used to add it back afterwards.
void TestCashClosing::failureLeavesStoreAsItWas_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("tabela"); // the column dropped to make one step of the closing fail
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("tipo");
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        // Row names are prefixed with the engine, e.g. "pg shift row refuses".
        const QByteArray e = engine.toLatin1() + ' ';
        // After the first withdrawal movement is in.
        QTest::newRow(e + "cash book refuses")
            << engine << QStringLiteral("caixa") << QStringLiteral("serial") << QStringLiteral("varchar(30)");
        // The last step, after every withdrawal and cash-book entry.
        QTest::newRow(e + "shift row refuses")
            << engine << QStringLiteral("pdv") << QStringLiteral("hf") << QStringLiteral("time");
    }
}

void TestCashClosing::failureLeavesStoreAsItWas() {
    QFETCH(QString, engine);
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, tipo);
    test::CashStore store;
    QString why;
    auto t = openShift(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    diaDeVendas(ctx);
    const qint64 numero = ctx.turno().turno_numero;
    auto resumo = carregaresumo(banco, numero);

    // Drops the column on the live store. It is dropped after the day's movements and the summary
    // are in, so only the closing's own writes can hit it.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(tabela, coluna)));
    t->dialogs.respostas = {true, false};
    auto falhou = encerraturno(ctx, resumo.value());
    QVERIFY(!falhou.ok());
    QVERIFY(falhou.error().startsWith(QStringLiteral("O turno não foi fechado.")));
    // All of the day's seven movements are still there and none of the withdrawals. The shift row
    // keeps fechou false, dtf null and saldo 0, because only a successful closing writes that
    // balance.
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), 7);
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 0);
    auto pdv = banco.firstRow(QStringLiteral("SELECT fechou,dtf,saldo FROM pdv WHERE numero=?"), {numero});
    QVERIFY(!pdv->boolean(QStringLiteral("fechou")));
    QVERIFY(pdv->isNull(QStringLiteral("dtf")));
    QCOMPARE(pdv->decimal(QStringLiteral("saldo")), Decimal(0));
    // The terminal's context must still see the shift as open after the failure. That is why the
    // same context can retry below.
    QVERIFY(turnoaberto(ctx));

    // Once the store is whole again the same closing goes through, once.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, tipo)));
    // Retrying after the column is restored succeeds. The result is 7 + 2 = 9 pdv1 rows and two
    // cash-book entries, the same as a first-time closing.
    t->dialogs.respostas = {true, false};
    auto fechou = encerraturno(ctx, resumo.value());
    QVERIFY2(fechou.ok(), qPrintable(fechou.error()));
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), 9);
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 2);
}

// A detailed closing posts each cash movement to the cash book on its own, instead of one
// withdrawal per method.
void TestCashClosing::detailedClosing() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = openShift(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    // Sets sistema.contasangria to 3; the cash-book entries below expect caixa = 3.
    QVERIFY(banco.execute(QStringLiteral("UPDATE sistema SET contasangria=3")));
    lanca(ctx, OpVenda, EventoDinheiro, "DINHEIRO", 100, 0, 7, QStringLiteral("VENDA"));
    lanca(ctx, OpVenda, 1, "CREDIARIO", 70, 0, 8, QStringLiteral("VENDA"));
    lanca(ctx, OpTroco, EventoDinheiro, "DINHEIRO", 0, 30);
    lanca(ctx, OpSuprimento, EventoDinheiro, "DINHEIRO", 50, 0, 0, QStringLiteral("SUPRIMENTO INICIAL"));
    const qint64 numero = ctx.turno().turno_numero;
    auto resumo = carregaresumo(banco, numero);

    OpcoesFechamento opcoes;
    opcoes.detalhado = true;
    // The name is appended to a posting's description: "VENDA" becomes "VENDA MARIA". Postings
    // that get an empty name, like the supply, keep their description unchanged.
    opcoes.nomeDoLancamento = [](const store::Row& m) -> Result<QString> {
        return m.integer(QStringLiteral("status")) == OpVenda ? QStringLiteral("MARIA") : QString();
    };
    t->dialogs.respostas = {true, false};
    auto fechou = encerraturno(ctx, resumo.value(), opcoes);
    QVERIFY2(fechou.ok(), qPrintable(fechou.error()));

    // Only cash postings reach the cash book, one entry each, as they stood in the drawer.
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), 4);
    auto caixa = banco.rows(QStringLiteral("SELECT * FROM caixa ORDER BY movimento"));
    QCOMPARE(caixa->size(), 2);
    const store::Row& venda = caixa->at(0);
    QCOMPARE(venda.text(QStringLiteral("descricao")), QStringLiteral("VENDA MARIA"));
    // documento is the sale's coupon number as text, "7", taken from cupom 7.
    QCOMPARE(venda.text(QStringLiteral("documento")), QStringLiteral("7"));
    QCOMPARE(venda.integer(QStringLiteral("cupom")), 7);
    QCOMPARE(venda.decimal(QStringLiteral("entrada")), Decimal(100));
    // The entry keeps the original posting's movement number, 1, rather than drawing a new one.
    QCOMPARE(venda.integer(QStringLiteral("movimento")), 1);
    QCOMPARE(venda.integer(QStringLiteral("movimentocaixa")), 1);
    QCOMPARE(venda.integer(QStringLiteral("id")), 99);
    // A detailed entry is written with status "INCLUSAO" and origem "ZV". A summarised closing
    // writes "INCLUSÃO" and "BALCAO" instead.
    QCOMPARE(venda.text(QStringLiteral("status")), QStringLiteral("INCLUSAO"));
    QCOMPARE(venda.text(QStringLiteral("origem")), QStringLiteral("ZV"));
    QCOMPARE(venda.integer(QStringLiteral("caixa")), 3);
    QCOMPARE(venda.integer(QStringLiteral("cc")), 0); // sistema.ccvenda is empty
    QCOMPARE(venda.text(QStringLiteral("terminal")), test::terminalA());
    const store::Row& suprimento = caixa->at(1);
    QCOMPARE(suprimento.text(QStringLiteral("descricao")), QStringLiteral("SUPRIMENTO INICIAL"));
    QCOMPARE(suprimento.integer(QStringLiteral("cupom")), 0);
    QCOMPARE(suprimento.decimal(QStringLiteral("entrada")), Decimal(50));

    auto pdv = banco.firstRow(QStringLiteral("SELECT * FROM pdv WHERE numero=?"), {numero});
    QVERIFY(pdv->boolean(QStringLiteral("fechou")));
    // The shift keeps 100 + 70 + 50 = 220. Nothing was withdrawn and the troco's 30 is left out.
    QCOMPARE(pdv->decimal(QStringLiteral("saldo")), Decimal(220));
}

QTEST_GUILESS_MAIN(TestCashClosing)
#include "tst_cash_closing.moc"
