// Reversing a recorded sale: what it undoes and books on both engines, its refusals, a terminal killed at
// each stage of it, and two terminals reversing the same sale.
#include "doubles/scripted_payments.h"
#include "history/reversal.h"
#include "reversal_fixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <map>

using namespace quelvo;
using namespace quelvo::test::once;
using namespace quelvo::test::estorno;
using operations::Stage;

namespace {
// Shorthand for the fixture's conta, used below both for COUNT(*) queries and for single integer
// lookups such as a sale's movimento.
qint64 n(store::Database& b, const QString& sql, const QVariantList& v = {}) {
    return conta(b, sql, v);
}
// Reads the query's single scalar and converts it with Decimal::fromVariant, so it is only used on
// queries that return one value, such as a SUM.
Decimal soma(store::Database& b, const QString& sql, const QVariantList& v = {}) {
    return Decimal::fromVariant(b.scalar(sql, v).value());
}
// Lists the files in the data folder's logs subfolder whose names start with the sale number
// between dashes. For example, sale 42 matches cupom-estornado-42-a but not cupom-estornado-420-a,
// because the pattern keeps the dash after the number.
QStringList registros(const QString& pastaDados, qint64 numero) {
    QStringList out;
    QDirIterator it(QDir(pastaDados).filePath(QStringLiteral("logs")), {QStringLiteral("cupom-estornado-%1-*").arg(numero)},
                    QDir::Files);
    while (it.hasNext())
        out << it.next();
    return out;
}
} // namespace

class TestReversal : public QObject {
    Q_OBJECT

private slots:
    void undoesTheSale_data();
    void undoesTheSale();
    void refusals();
    void secondCardRefusedThenRetried();
    void killedAndRestarted_data();
    void killedAndRestarted();
    void twoTerminalsOneSale();

private:
    // Keeps one prepared Loja per engine for the whole run, so each database is set up once. When
    // prepara fails it returns nullptr with why filled and caches nothing, so a later call tries
    // again.
    Loja* loja(const QString& engine, QString* why) {
        auto it = m_lojas.find(engine);
        if (it == m_lojas.end()) {
            auto l = std::make_unique<Loja>();
            if (!l->prepara(engine, 3, why)) return nullptr;
            it = m_lojas.emplace(engine, std::move(l)).first;
        }
        return it->second.get();
    }
    std::map<QString, std::unique_ptr<Loja>> m_lojas;
};

// Four rows, each engine paired with a cash sale and an instalment sale, named for example "sqlite
// cash" and "pg instalments".
void TestReversal::undoesTheSale_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("soDinheiro");
    for (const char* e : {"sqlite", "pg"})
        for (bool d : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(e),
                                                                  d ? QStringLiteral("cash") : QStringLiteral("instalments"))))
                << QString::fromLatin1(e) << d;
}

void TestReversal::undoesTheSale() {
    QFETCH(QString, engine);
    QFETCH(bool, soDinheiro);
    QString why;
    Loja* l = loja(engine, &why);
    QUELVO_REQUIRE_DB(l, why);
    auto c = l->caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    // Stock before the sale; once the sale is reversed it must be back to exactly this value.
    const Decimal antes = estoque(b);
    const qint64 numero = gravaVenda(ctx, soDinheiro, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    // The sale's movement, given to the older title inserted below so that both share it.
    const qint64 movimento = n(b, QStringLiteral("SELECT movimento FROM cupom WHERE numero=?"), {numero});
    QVERIFY(estoque(b) < antes);
    // An instalment sale leaves one receivable and a cash sale none. That count is compared later
    // with the number of annulled titles.
    const qint64 recebiveis = n(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=?"), {numero});
    QCOMPARE(recebiveis, soDinheiro ? 0 : 1);
    // An older title on the same movement (as a title paid in the sale carries it) must survive.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO cr (nro,codigo,valor,baixado,movimento,cupom) VALUES (?,?,?,?,?,?)"),
                      {900000 + numero, Cliente, QVariant::fromValue(Decimal(7)), true, movimento, 0})
                .ok());

    // The first reversal, which must succeed with no warnings.
    auto r = history::estornavenda(ctx, numero);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QVERIFY2(r->avisos.isEmpty(), qPrintable(r->avisos.join(u'/')));

    QCOMPARE(estoque(b), antes);
    QVERIFY(b.scalar(QStringLiteral("SELECT estornado FROM cupom WHERE numero=?"), {numero}).value().toBool());
    // Every receivable of the sale is annulled: as many as were counted right after the sale.
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND anulado=?"), {numero, true}), recebiveis);
    // The older title on the same movement stays settled and is not annulled, so the reversal
    // picks titles by sale, not by movement.
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE nro=? AND anulado IS NOT TRUE AND baixado=?"),
               {900000 + numero, true}),
             1);
    // Every sold line back as returned goods, with its full quantity on the line.
    const Decimal vendido = soma(b, QStringLiteral("SELECT SUM(qtde) FROM cupom1 WHERE numero=?"), {numero});
    // Only returns in a batch (devolucao_lote>0) are counted. Their quantities must add up to the
    // whole quantity sold.
    QCOMPARE(soma(b, QStringLiteral("SELECT SUM(qtde) FROM devolve WHERE cupom=? AND devolucao_lote>0"), {numero}),
             vendido);
    QCOMPARE(soma(b, QStringLiteral("SELECT SUM(cupom14.qtde_devolvida) FROM cupom14 INNER JOIN cupom1 ON "
                                    "cupom14.item=cupom1.item WHERE cupom1.numero=?"),
                  {numero}),
             vendido);
    // One distinct sold-item number in devolve for each line in cupom1, so no line is skipped or
    // merged.
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(DISTINCT numero_do_item_da_venda) FROM devolve WHERE cupom=?"), {numero}),
             n(b, QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=?"), {numero}));
    // One cash reversal per settlement line, its net value going out.
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}),
             n(b, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {numero}));
    // The money paid out in the status 99 cash rows equals the net value of the settlement lines.
    QCOMPARE(soma(b, QStringLiteral("SELECT SUM(saida) FROM pdv1 WHERE cupom=? AND status=99"), {numero}),
             soma(b, QStringLiteral("SELECT SUM(vl_pgto_liquido) FROM cupom2 WHERE numero=?"), {numero}));
    // The log file is checked only on sqlite, where exactly one must exist for the sale.
    if (engine == u"sqlite") QCOMPARE(registros(ctx.pastadados(), numero).size(), 1);

    // Once only.
    auto again = history::estornavenda(ctx, numero);
    // A second attempt is refused with the no-movement message and leaves stock unchanged, so
    // goods are never put back twice.
    QVERIFY(!again.ok());
    QCOMPARE(again.error(), history::mensagemSemMovimento());
    QCOMPARE(estoque(b), antes);
}

void TestReversal::refusals() {
    QString why;
    Loja* l = loja(QStringLiteral("sqlite"), &why);
    QUELVO_REQUIRE_DB(l, why);
    auto c = l->caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, false, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const Decimal depois = estoque(b);
    const qint64 pdv1 = n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1"));
    // Compares the store with the snapshot taken right after the sale: stock, cash row count, the
    // sale's flag and its annulled receivables. It is called after each refusal to prove that a
    // refusal changes nothing.
    auto nadaMudou = [&] {
        QCOMPARE(estoque(b), depois);
        QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1")), pdv1);
        QVERIFY(!b.scalar(QStringLiteral("SELECT estornado FROM cupom WHERE numero=?"), {numero}).value().toBool());
        QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND anulado=?"), {numero, true}), 0);
    };

    // Not confirmed; then confirmed without the right and no password given.
    c->dialogs.respostas = {false, true};
    QVERIFY(!history::estorna(ctx, numero));
    nadaMudou();
    QVERIFY(!history::estorna(ctx, numero));
    // The dialog double records messages with " | * * *" after the text, and the last one must be
    // the authorisation refusal.
    QCOMPARE(c->dialogs.mensagens.last(), QStringLiteral("Usuário não autorizado a realizar a operação ! | * * *"));
    nadaMudou();

    // A sale with goods returned since.
    const qint64 item = n(b, QStringLiteral("SELECT MIN(item) FROM cupom1 WHERE numero=?"), {numero});
    // A cupom14 row stands for goods returned since the sale. It is deleted again so that the next
    // refusal is tested on its own.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                      {numero, item, 1}).ok());
    auto r = history::estornavenda(ctx, numero);
    QCOMPARE(r.error(), history::mensagemProdutosDevolvidos());
    nadaMudou();
    QVERIFY(b.execute(QStringLiteral("DELETE FROM cupom14 WHERE numero=?"), {numero}).ok());

    // Its instalment received meanwhile.
    QVERIFY(b.execute(QStringLiteral("UPDATE cr SET baixado=? WHERE cupom=?"), {true, numero}).ok());
    // With the instalment marked as received the reversal is refused. The flag is set back
    // afterwards for the final success.
    r = history::estornavenda(ctx, numero);
    QCOMPARE(r.error(), QStringLiteral("Receita com títulos já recebidos. Estorno não permitido !"));
    nadaMudou();
    QVERIFY(b.execute(QStringLiteral("UPDATE cr SET baixado=? WHERE cupom=?"), {false, numero}).ok());

    // With the right, confirmed: reversed; the second time there is nothing to cancel.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (1,219)")).ok());
    // With the access row present, a single confirmation is enough.
    c->dialogs.respostas = {true};
    c->dialogs.mensagens.clear();
    QVERIFY(history::estorna(ctx, numero));
    // No message containing "não" means that no refusal or failure was shown to the operator.
    QVERIFY(c->dialogs.mensagens.filter(QStringLiteral("não")).isEmpty());
    QVERIFY(!history::estorna(ctx, numero));
    // A second estorna shows the no-movement message in the dialog's format.
    QCOMPARE(c->dialogs.mensagens.last(), history::mensagemSemMovimento() + QStringLiteral(" | * * *"));
}

// The first card is cancelled, the second refused: nothing in the store changes but the note of the first
// cancellation, and the retry cancels the second card only.
void TestReversal::secondCardRefusedThenRetried() {
    QString why;
    Loja* l = loja(QStringLiteral("sqlite"), &why);
    QUELVO_REQUIRE_DB(l, why);
    auto c = l->caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    // Scripted card services record which NSUs were cancelled and refuse the ones listed in
    // naoCancelar.
    test::PagamentosDeTeste servicos;
    ctx.instalaPagamentos(&servicos);
    const qint64 numero = gravaVendaDoisCartoes(ctx, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const Decimal depois = estoque(b);

    // Only the second card's cancellation fails, so the reversal stops after the first card has
    // been cancelled.
    servicos.naoCancelar = {QStringLiteral("NSU-B")};
    auto r = history::estornavenda(ctx, numero);
    QVERIFY(!r.ok());
    QVERIFY2(r.error().startsWith(history::mensagemEstornoFinanceiro()), qPrintable(r.error()));
    QCOMPARE(servicos.cancelados, QStringList{QStringLiteral("NSU-A")});
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM cupom2_cancelado WHERE numero=? AND NSU=?"),
               {numero, QStringLiteral("NSU-A")}),
             1);
    QVERIFY(!b.scalar(QStringLiteral("SELECT estornado FROM cupom WHERE numero=?"), {numero}).value().toBool());
    // Stock and cash are untouched after the failed attempt; only the cupom2_cancelado note for
    // NSU-A remains.
    QCOMPARE(estoque(b), depois);
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}), 0);

    servicos.naoCancelar.clear();
    r = history::estornavenda(ctx, numero);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    // The list ends as NSU-A, NSU-B: A comes from the first run and B from the retry. A is not
    // sent again because its cancellation is already noted.
    QCOMPARE(servicos.cancelados, (QStringList{QStringLiteral("NSU-A"), QStringLiteral("NSU-B")}));
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM cupom2_cancelado WHERE numero=?"), {numero}), 2);
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}), 2);
    // Detaches the local services, which go out of scope before c does.
    ctx.instalaPagamentos(nullptr);
}

void TestReversal::killedAndRestarted_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("etapa");
    // Seven stages for each engine, fourteen rows in all, named by the stage's integer value.
    for (const char* e : {"sqlite", "pg"})
        for (Stage s : {Stage::Pending, Stage::JournalWritten, Stage::JournalComplete, Stage::BeforeCommit,
                        Stage::Committed, Stage::Stored, Stage::Concluded})
            QTest::newRow(qPrintable(QStringLiteral("%1 stage %2").arg(QString::fromLatin1(e)).arg(int(s))))
                << QString::fromLatin1(e) << int(s);
}

void TestReversal::killedAndRestarted() {
    QFETCH(QString, engine);
    QFETCH(int, etapa);
    QString why;
    Loja* l = loja(engine, &why);
    QUELVO_REQUIRE_DB(l, why);
    // The data folder of caixa-01, handed to the child process, which works on the same store.
    const QString pasta = l->pasta(QStringLiteral("caixa-01"));
    qint64 numero = 0;
    Decimal antes;
    {
        auto c = l->caixa(QStringLiteral("caixa-01"), &why);
        QVERIFY2(c, qPrintable(why));
        antes = estoque(c->ctx->banco());
        numero = gravaVenda(*c->ctx, false, &why);
        QVERIFY2(numero > 0, qPrintable(why));
    }
    QProcess filho;
    // The child gets the folder, the sale number and the stage, and must crash at that stage of
    // the reversal.
    filho.start(QString::fromUtf8(HISTORY_CHILD), {pasta, QString::number(numero), QString::number(etapa)});
    QVERIFY2(filho.waitForFinished(120000), "the reversal did not end");
    // A normal exit means the child did not die where expected; its output is shown to explain
    // why.
    QVERIFY2(filho.exitStatus() == QProcess::CrashExit,
             qPrintable(QString::fromUtf8(filho.readAllStandardError() + filho.readAllStandardOutput())));

    // Started again, the operator reverses the sale once more: it ends reversed exactly once.
    auto c = Loja::abre(pasta, &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    auto r = history::estornavenda(ctx, numero);
    // From JournalComplete on, the interrupted reversal is expected to be finished on reopen, so
    // the operator's attempt finds nothing. Before that, the operator's attempt must do the whole
    // reversal.
    const bool jaEstava = etapa >= int(Stage::JournalComplete);
    QCOMPARE(r.ok(), !jaEstava);
    if (jaEstava) QCOMPARE(r.error(), history::mensagemSemMovimento());
    store::Database& b = ctx.banco();
    QCOMPARE(estoque(b), antes);
    // Whatever the stage, exactly one Reversal record exists for the sale, with cash rows matching
    // its settlement lines.
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes WHERE tipo=? AND numero=?"),
               {int(operations::OperationKind::Reversal), numero}),
             1);
    QCOMPARE(n(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}),
             n(b, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {numero}));
    // The local journal is empty, so nothing is left pending for the next start.
    QCOMPARE(n(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM gravacao")), 0);
}

void TestReversal::twoTerminalsOneSale() {
    QString why;
    Loja* l = loja(QStringLiteral("pg"), &why);
    QUELVO_REQUIRE_DB(l, why);
    auto a = l->caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(a, qPrintable(why));
    const Decimal antes = estoque(a->ctx->banco());
    const qint64 numero = gravaVenda(*a->ctx, false, &why);
    QVERIFY2(numero > 0, qPrintable(why));

    // The second terminal starts its reversal while the first one's is about to commit: it waits on the
    // sale's rows and then finds the sale already claimed.
    Result<history::EstornoFeito> deB = fail(QStringLiteral("not run"));
    std::unique_ptr<QThread> b;
    QSemaphore pronto;
    history::OpcoesEstorno opcoes;
    // Runs at each stage of A's reversal, but starts B only once, the first time A reaches
    // BeforeCommit, while A's work is still uncommitted.
    opcoes.etapa = [&](Stage s) {
        if (s != Stage::BeforeCommit || b) return;
        b.reset(QThread::create([&] {
            QString w;
            auto cb = l->caixa(QStringLiteral("caixa-02"), &w);
            // Released as soon as caixa-02 is opened, even when opening fails, so acquire below
            // cannot block for ever.
            pronto.release();
            if (!cb) {
                deB = fail(w);
                return;
            }
            deB = history::estornavenda(*cb->ctx, numero);
        }));
        b->start();
        pronto.acquire();
        // Holds A before its commit for 1.5 s, so B's reversal reaches the sale's rows while A
        // still holds them.
        QThread::msleep(1500);
    };
    // A's reversal carries the callback, so B starts from inside it.
    auto deA = history::estornavenda(*a->ctx, numero, opcoes);
    QVERIFY(b);
    QVERIFY(b->wait(60000));
    QVERIFY2(deA.ok(), qPrintable(deA.error()));
    // B, having waited for A's commit, finds the sale already reversed.
    QVERIFY(!deB.ok());
    QCOMPARE(deB.error(), history::mensagemSemMovimento());
    store::Database& db = a->ctx->banco();
    QCOMPARE(estoque(db), antes);
    QCOMPARE(n(db, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}),
             n(db, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {numero}));
    // The race ends with a single Reversal record and with stock and cash booked once.
    QCOMPARE(n(db, QStringLiteral("SELECT COUNT(*) FROM gravacoes WHERE tipo=? AND numero=?"),
               {int(operations::OperationKind::Reversal), numero}),
             1);
}

QTEST_GUILESS_MAIN(TestReversal)
#include "tst_reversal.moc"
