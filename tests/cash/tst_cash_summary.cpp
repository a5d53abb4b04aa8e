// A shift's summary (figures, cancellations, the 40-column text), the closed-shift filter, and the
// closing from the summary with a sale recording left pending.
#include "app/operation_journal.h"
#include "cash/closed_shifts.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "cash/shift_closing.h"
#include "cash/shifts.h"
#include "cash/summary.h"
#include "cash/summary_print.h"
#include "cash_fixture.h"
#include "common/formats.h"
#include "store/counters.h"

using namespace quelvo;
using namespace quelvo::cash;

namespace {

// Prepares the engine, opens a context for the terminal with operator 1, seeds it and opens a
// shift as operator 1. Any failed step returns null. Only prepare and terminal receive why, so a
// failed seed or shift opening returns null without a reason from this helper.
std::unique_ptr<test::Terminal> abre(test::CashStore& store, const QString& engine, QString* why,
                                     const QString& terminal = test::terminalA()) {
    if (!store.prepare(engine, why)) return nullptr;
    auto t = store.terminal(terminal, 1, why);
    if (!t || !test::CashStore::seed(t->ctx->banco()) || !abreturno(*t->ctx, 1).value()) return nullptr;
    return t;
}

// Stores one movement in the open shift. A failed QVERIFY2 here records the failure but returns
// only from this helper, so the calling test keeps running.
void lanca(TerminalContext& ctx, int status, const char* forma, int entrada, int saida, qint64 cupom = 0) {
    Movimento m;
    m.status = status;
    m.cupom = cupom;
    // Each call draws a new number from the store counter, so two calls never share a movement.
    m.movimento = store::proximomovimento(ctx.banco()).value();
    m.entrada = entrada;
    m.saida = saida;
    m.forma = QString::fromLatin1(forma);
    auto s = lancamovimento(ctx, m);
    QVERIFY2(s.ok(), qPrintable(s.error()));
}

// Runs the statements in order and stops at the first that fails, warning with the statement and
// its error. Statements already run are not undone here, so the caller must treat false as a
// broken store.
bool executa(store::Database& b, const QStringList& sql) {
    for (const QString& s : sql)
        if (auto st = b.execute(s); !st) {
            qWarning() << s << st.error();
            return false;
        }
    return true;
}

} // namespace

class TestCashSummary : public QObject {
    Q_OBJECT

private slots:
    // Each test with a _data slot runs once per engine row the fixture supplies. semItensRemovidos
    // has none and runs only on sqlite.
    void soTroco_data() { test::engines(); }
    void soTroco();
    void cancelamentos_data() { test::engines(); }
    void cancelamentos();
    void semItensRemovidos();
    void turnosFechados_data() { test::engines(); }
    void turnosFechados();
    void fechamentoComGravacaoPendente_data() { test::engines(); }
    void fechamentoComGravacaoPendente();
};

// Two change movements of 15 and 5 are listed but counted in no figure: no payment method, no
// operation, and every total is 0,00.
void TestCashSummary::soTroco() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    lanca(ctx, OpTroco, "DINHEIRO", 0, 15);
    lanca(ctx, OpTroco, "DINHEIRO", 0, 5);
    auto r = carregaresumo(ctx.banco(), ctx.turno().turno_numero, true);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r->movimentos.size(), 2); // still listed on the "Operações" page
    QVERIFY(r->formas.isEmpty());
    QVERIFY(r->operacoes.isEmpty());
    // Each figure is compared as formatted and trimmed text, the way the printed summary shows it.
    for (Decimal v : {r->entradas, r->saidas, r->saldo, r->vendas, r->outras}) QCOMPARE(formatavalor(v).trimmed(), QStringLiteral("0,00"));

    // A shift the store does not hold: every figure empty, no failure.
    auto nenhum = carregaresumo(ctx.banco(), 999, true);
    // A missing shift is not an error: ok() holds while encontrado is false and every list and the
    // cancellations are empty.
    QVERIFY(nenhum.ok() && !nenhum->encontrado && nenhum->movimentos.isEmpty() && !nenhum->cancelamentos);
}

void TestCashSummary::cancelamentos() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    // The shift number ties sales 50 to 52 and both pdv2 rows to this shift. Sale 53 uses n + 1 so
    // it falls outside.
    const qint64 n = ctx.turno().turno_numero;
    // Sale 50 reversed with product 10 on two lines; sale 51 reversed with a product deleted since;
    // sale 52 not reversed; sale 53 reversed in another shift.
    QVERIFY(executa(
        ctx.banco(),
        {QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,un,marca) VALUES (10,'PN-1','PANELA','UN','FORTIS')"),
         QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,un,marca) VALUES (11,'CP-1','COPO','CX','VIDRALUX')"),
         QStringLiteral("INSERT INTO cupom (numero,Turno_Numero,estornado,total) VALUES (50,%1,true,100.5)").arg(n),
         QStringLiteral("INSERT INTO cupom (numero,Turno_Numero,estornado,total) VALUES (51,%1,true,20)").arg(n),
         QStringLiteral("INSERT INTO cupom (numero,Turno_Numero,estornado,total) VALUES (52,%1,false,7)").arg(n),
         QStringLiteral("INSERT INTO cupom (numero,Turno_Numero,estornado,total) VALUES (53,%1,true,9)").arg(n + 1),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (50,1,10,1.5)"),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (50,2,11,1)"),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (50,3,10,2)"),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (51,1,99,4)"),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (52,1,10,8)"),
         QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde) VALUES (53,1,10,16)"),
         QStringLiteral("INSERT INTO pdv2 (numero,codigo,qtde,valor,data,hora,operador) "
                        "VALUES (%1,11,3,2.5,'2024-02-29','10:00:00',1)").arg(n),
         QStringLiteral("INSERT INTO pdv2 (numero,codigo,qtde,valor,data,hora,operador) "
                        "VALUES (%1,10,1,10,'2024-02-29','11:00:00',2)").arg(n)}));

    // Expected figures: reversed sales in this shift are 50 and 51, so 2 sales worth 100.5 + 20 =
    // 120.5. Sale 52 is not reversed and sale 53 is in another shift.
    auto r = carregaresumo(ctx.banco(), n, true);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    const Cancelamentos& c = r->cancelamentos.value();
    QCOMPARE(c.cupons, 2);
    QCOMPARE(c.valorCupons, Decimal::parse(u"120.5").value());
    // Returns come from the reversed sales' lines. Product 10 sums 1.5 + 2 = 3.5 with its marca as
    // the class, and product 11 has 1. Product 99 of sale 51 has no produtos row and yields no
    // entry, so there are 2.
    QCOMPARE(c.devolucoes.size(), 2);
    QCOMPARE(c.devolucoes[0].codigo, 10);
    QCOMPARE(c.devolucoes[0].qtde, Decimal::parse(u"3.5").value());
    QCOMPARE(c.devolucoes[0].classe, QStringLiteral("FORTIS"));
    QCOMPARE(c.devolucoes[1].codigo, 11);
    // Removed items come from the two pdv2 rows. Their value is quantity times value: 3 × 2.5 + 1
    // × 10 = 17.5.
    QCOMPARE(c.itens, 2);
    QCOMPARE(c.valorItens, Decimal::parse(u"17.5").value());
    QCOMPARE(c.removidos[0].descricao, QStringLiteral("COPO"));
    // The second removal was made by operator 2, shown by name, so the summary resolves the
    // operator code to a name.
    QCOMPARE(c.removidos[1].nomeOperador, QStringLiteral("BETO"));

    const QStringList l = linhasresumo40(r.value(), TipoResumo::Terminal, true, QStringLiteral("caixa-01"),
                                         test::momento(), QStringLiteral("ANA"));
    // The quantity is printed with three decimals, 3.5 as 3,500, after the product description.
    QVERIFY(l.contains(QStringLiteral("PANELA                             3,500")));
    // A removed item's line starts with the date and time of its pdv2 row, then the description,
    // then the quantity.
    QVERIFY(l.contains(QStringLiteral("29/02/2024 10:00:00 COPO") + QString(17, u' ') + QStringLiteral("3,000")));
    // The summary closes with the count and value of removed items (2 and 17,50), not of the
    // reversed sales (2 and 120,50).
    QCOMPARE(l.at(l.size() - 2), QStringLiteral("  Qtde.Cancelamentos  ->2"));
    QCOMPARE(l.last(), QStringLiteral("  Vl.Cancelamentos R$ ->         17,50"));
}

// The 40-column summary, line by line: a shift without removed items ends its item block with 0.
void TestCashSummary::semItensRemovidos() {
    // Movements: sale 7 brings in 100 and a withdrawal takes out 30, so DINHEIRO totals 100 − 30 =
    // 70,00.
    test::CashStore store;
    QString why;
    auto t = abre(store, QStringLiteral("sqlite"), &why);
    QVERIFY2(t, qPrintable(why));
    TerminalContext& ctx = *t->ctx;
    lanca(ctx, OpVenda, "DINHEIRO", 100, 0, 7);
    lanca(ctx, OpSangria, "DINHEIRO", 0, 30);
    auto r = carregaresumo(ctx.banco(), ctx.turno().turno_numero, true);
    const QString fileira(40, u'-');
    const QStringList simples = {
        QString(),
        QStringLiteral("   R E S U M O   D E   T E R M I N A L  "),
        fileira,
        QStringLiteral("Terminal.:caixa-01"),
        QStringLiteral("Data.....:29/02/2024  Hora.:23:59:58"),
        QStringLiteral("Operador.:1 ANA"),
        QStringLiteral("Abertura.:29/02/2024 Hora.:23:59:58"),
        fileira,
        QStringLiteral("      T O T A I S   E M   C A I X A     "),
        fileira,
        QStringLiteral("   Forma de Pagamento     Valor R$"),
        QStringLiteral("   ==================== =============="),
        QStringLiteral("   DINHEIRO                      70,00"),
        QStringLiteral("   ==================== =============="),
        QString(),
    };
    // With the detail flag false, the terminal summary is exactly these lines and ends with an
    // empty line after the totals block.
    QCOMPARE(linhasresumo40(r.value(), TipoResumo::Terminal, false, QStringLiteral("caixa-01"), test::momento(),
                            QStringLiteral("ANA")),
             simples);
    // The closed kind omits the terminal line. Its last line shows other operations as −30, the
    // withdrawal.
    const QStringList fechado = linhasresumo40(r.value(), TipoResumo::Fechado, true, QString(), test::momento(),
                                               QStringLiteral("ANA"));
    QVERIFY(!fechado.contains(QStringLiteral("Terminal.:")));
    QCOMPARE(fechado.last(), QStringLiteral("   Outras operacoes R$ -> ") + formatavalor(Decimal(-30)));

    const QStringList detalhado = linhasresumo40(r.value(), TipoResumo::Terminal, true, QStringLiteral("caixa-01"),
                                                 test::momento(), QStringLiteral("ANA"));
    // The detailed form repeats the simple lines, then opens the movements block whose first entry
    // is the sale's 100,00.
    QCOMPARE(detalhado.mid(simples.size(), 6),
             QStringList({fileira, QStringLiteral("R E S U M O   D E  L A N C A M E N T O S"), fileira,
                          QStringLiteral("   Descricao do Lcto.     Valor R$"),
                          QStringLiteral("  ==================== ==============="),
                          QStringLiteral("   Zirivo                       100,00")}));
    // With no pdv2 rows, the removed-items table still closes with a count of 0 and a zero value.
    QCOMPARE(detalhado.mid(detalhado.size() - 3),
             QStringList({QStringLiteral("========== ======== =================== ======"),
                          QStringLiteral("  Qtde.Cancelamentos  ->0"),
                          QStringLiteral("  Vl.Cancelamentos R$ ->") + formatavalor(Decimal())}));
}

void TestCashSummary::turnosFechados() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    // A failed engine preparation goes through the same macro as the other tests.
    if (!store.prepare(engine, &why)) QUELVO_REQUIRE_DB(false, why);
    auto t = store.terminal(test::terminalA(), 1, &why);
    QVERIFY(t && test::CashStore::seed(t->ctx->banco()));
    store::Database& b = t->ctx->banco();
    // Builds a pdv insert. With no closing date, dtf is NULL and fechou false (an open shift);
    // otherwise both dates are quoted and fechou is true. numero is not given, so the store
    // assigns it. The trailing comments are those numbers, 1 to 6 in insertion order.
    const auto turno = [&](const char* terminal, const char* dti, const char* dtf, int codigo, int loja) {
        const QString fim = dtf ? QStringLiteral("'%1'").arg(QString::fromLatin1(dtf)) : QStringLiteral("NULL");
        return QStringLiteral("INSERT INTO pdv (codigo,terminal,dti,hi,dtf,hf,saldo,abriu,fechou,loja,caixa) "
                              "VALUES (%1,'%2','%3','08:00:00',%4,'18:00:00',10,true,%5,%6,1)")
            .arg(codigo)
            .arg(QString::fromLatin1(terminal), QString::fromLatin1(dti), fim,
                 dtf ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(loja);
    };
    QVERIFY(executa(b, {turno("caixa_1", "2024-02-01", "2024-02-01", 1, 1),  // 1
                        turno("caixaX1", "2024-02-10", "2024-02-10", 2, 1),  // 2
                        turno("caixa_1", "2024-01-31", "2024-02-01", 1, 1),  // 3: opened last month
                        turno("caixa_2", "2024-02-29", "2024-03-01", 1, 2),  // 4: closed next month
                        turno("caixa_9", "2024-02-20", nullptr, 1, 1),        // 5: still open
                        turno("caixa%x", "2024-02-05", "2024-02-05", 1, 2)})); // 6
    // A fixed day makes the default period February 2024, ending on the 29th as a leap year.
    const QDate hoje(2024, 2, 15);
    const auto numeros = [&](const FiltroTurnos& f) {
        QList<qint64> n;
        const QList<store::Row> rows = turnosfechados(b, f, hoje).value();
        for (const store::Row& r : rows) n << r.integer(QStringLiteral("numero"));
        return n;
    };
    // The default keeps only shifts opened and closed inside the period. That drops 3 (opened in
    // January), 4 (closed in March) and 5 (still open).
    QCOMPARE(numeros({}), QList<qint64>({1, 2, 6}));
    // A blank date mask and an impossible date such as 31/02/2024 fall back to the default period,
    // giving the same result.
    QCOMPARE(numeros({QStringLiteral("  /  /    "), QStringLiteral("31/02/2024"), {}, {}, {}, {}}),
             QList<qint64>({1, 2, 6}));
    // Widening the period to 1 Jan – 1 Mar brings in 3 and 4. Shift 5 stays out because it is not
    // closed.
    QCOMPARE(numeros({QStringLiteral("01/01/2024"), QStringLiteral("01/03/2024"), {}, {}, {}, {}}),
             QList<qint64>({1, 2, 3, 4, 6}));
    // The typed "_" and "%" are characters of the name, not wildcards.
    QCOMPARE(numeros({{}, {}, {}, QStringLiteral("caixa_"), {}, {}}), QList<qint64>({1}));
    // Unescaped, "caixa%" would match every terminal. Only shift 6, named "caixa%x", remains.
    QCOMPARE(numeros({{}, {}, {}, QStringLiteral("caixa%"), {}, {}}), QList<qint64>({6}));
    // The third field filters by codigo. Only shift 2 was inserted with codigo 2.
    QCOMPARE(numeros({{}, {}, QStringLiteral("2"), {}, {}, {}}), QList<qint64>({2}));
    // The fifth field filters by loja after trimming spaces. Shifts 4 and 6 are in loja 2, but 4
    // lies outside the period.
    QCOMPARE(numeros({{}, {}, {}, {}, QStringLiteral(" 2 "), {}}), QList<qint64>({6}));
    const PeriodoTurnos p = periodoturnos({}, hoje);
    QCOMPARE(p.inicio, QDate(2024, 2, 1));
    QCOMPARE(p.fim, QDate(2024, 2, 29));
    auto r = turnosfechados(b, {}, hoje).value();
    // Each row carries a nome for the shift's codigo. Shift 1 has codigo 1, which the seeded data
    // names ANA.
    QCOMPARE(r.first().text(QStringLiteral("nome")), QStringLiteral("ANA"));
}

// A sale whose recording was cut short belongs to the shift: F6 settles it first, and refuses to
// close while the store cannot say whether it is there.
void TestCashSummary::fechamentoComGravacaoPendente() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    const qint64 numero = ctx.turno().turno_numero;
    // Sale 1 brings in 100 before the interrupted recording.
    lanca(ctx, OpVenda, "DINHEIRO", 100, 0, 1);
    {
        // Builds a sale 2 journal that is kept pending, receives its movement statement and is
        // finished, but the statement is never run. This leaves a recording cut short.
        operations::OperationIdentity id;
        id.kind = operations::OperationKind::Sale;
        id.file = QStringLiteral("cupom_000000002.txt");
        id.numero = 2;
        // The movement number is drawn now, so the pending statement already carries it.
        id.movimento = store::proximomovimento(banco).value();
        id.description = QStringLiteral("Venda 2");
        operations::OperationJournal op(ctx, id);
        QVERIFY(op.keepPending().ok());
        Movimento m;
        m.status = OpVenda;
        m.cupom = 2;
        m.movimento = id.movimento;
        m.entrada = 25;
        m.forma = QStringLiteral("DINHEIRO");
        auto st = instrucaomovimento(ctx, m);
        QVERIFY(op.add(st.value()).ok());
        QVERIFY(op.finish().ok());
        // The terminal stops here: journal complete, never run.
    }

    // Hiding gravacoes stops the closing from reading pending recordings. It must refuse, leaving
    // the shift open, no caixa rows and fechou false.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE gravacoes RENAME TO gravacoes_fora")));
    auto recusado = fechaturnoterminal(ctx);
    QVERIFY(!recusado.ok());
    QVERIFY2(recusado.error().contains(QStringLiteral("gravação pendente")), qPrintable(recusado.error()));
    QVERIFY(turnoaberto(ctx));
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 0);
    QVERIFY(!banco.scalar(QStringLiteral("SELECT fechou FROM pdv WHERE numero=?"), {numero}).value().toBool());

    // With the table back, the two queued yes answers take the closing through its dialogs.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE gravacoes_fora RENAME TO gravacoes")));
    int impressos = 0;
    Decimal impresso;
    t->dialogs.respostas = {true, true};
    // The callback receives the summary to print. It counts the calls and keeps the balance.
    auto fechou = fechaturnoterminal(ctx, [&](const ResumoTurno& r) {
        ++impressos;
        impresso = r.saldo;
    });
    QVERIFY2(fechou.ok(), qPrintable(fechou.error()));
    QCOMPARE(fechou.value(), Fechamento::Fechado);
    // The summary printed at closing has the recovered sale in it.
    QCOMPARE(impressos, 1);
    // 125 is the first sale's 100 plus the 25 of the recovered sale.
    QCOMPARE(impresso, Decimal(125));
    // The recovered sale's 25 went into the closing withdrawal with the rest.
    QCOMPARE(banco.scalar(QStringLiteral("SELECT saida FROM pdv1 WHERE status=21")).value().toString().toDouble(), 125.0);
    auto fechado = carregaresumo(banco, numero);
    // After closing, the stored balance matches the recomputed one. Both are 0 because the
    // withdrawal emptied the shift, while entries still total 125.
    QCOMPARE(fechado->turno.decimal(QStringLiteral("saldo")), fechado->saldo);
    QCOMPARE(fechado->saldo, Decimal(0));
    QCOMPARE(fechado->entradas, Decimal(125));
}

QTEST_GUILESS_MAIN(TestCashSummary)
#include "tst_cash_summary.moc"
