// An operation of a kind other than the sale, its terminal killed (SIGKILL) at each stage and started
// again: stored exactly once or not at all, its screen's table emptied only when stored, the operator
// told which, and nothing left behind.
#include "operation_fixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <map>

using namespace quelvo;
using namespace quelvo::operations;
using namespace quelvo::test::once;
using namespace quelvo::test::operation;

namespace {

const QString Terminal = QStringLiteral("caixa-01");

QString stageName(Stage s) {
    switch (s) {
    case Stage::Pending:
        return QStringLiteral("identifier kept");
    case Stage::JournalWritten:
        return QStringLiteral("journal written");
    case Stage::JournalComplete:
        return QStringLiteral("journal complete");
    case Stage::BeforeCommit:
        return QStringLiteral("before commit");
    case Stage::Committed:
        return QStringLiteral("committed");
    case Stage::Stored:
        return QStringLiteral("found stored");
    case Stage::Concluded:
        return QStringLiteral("concluded");
    }
    return {};
}

QStringList diarios(const QString& workDir) {
    QStringList out;
    QDirIterator it(QDir(workDir).filePath(QStringLiteral("temp")), {QStringLiteral("inventa_*")},
                    QDir::Files);
    while (it.hasNext())
        out << it.next();
    return out;
}

Decimal estoque(store::Database& b) {
    return Decimal::fromVariant(b.scalar(QStringLiteral("SELECT SUM(qtde) FROM produtos")).value());
}

} // namespace

class TestOperationCrash : public QObject {
    Q_OBJECT

private slots:
    void killedAndRestarted_data();
    void killedAndRestarted();
    void claimTakenMeanwhile_data();
    void claimTakenMeanwhile();

private:
    Loja* loja(const QString& engine, QString* why) {
        auto it = m_lojas.find(engine);
        if (it == m_lojas.end()) {
            auto l = std::make_unique<Loja>();
            if (!l->prepara(engine, Produtos, why)) return nullptr;
            it = m_lojas.emplace(engine, std::move(l)).first;
        }
        return it->second.get();
    }
    std::map<QString, std::unique_ptr<Loja>> m_lojas;
    qint64 m_numero = 0;
};

void TestOperationCrash::killedAndRestarted_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<bool>("naProxima"); // settled by the next count instead of at start
    QTest::addColumn<bool>("cortaDiario");
    QTest::addColumn<bool>("gravada"); // the killed terminal's count is the one that ends in the store
    for (const char* engine : {"sqlite", "pg"}) {
        for (Stage e : {Stage::Pending, Stage::JournalWritten, Stage::JournalComplete, Stage::BeforeCommit,
                        Stage::Committed, Stage::Stored, Stage::Concluded}) {
            for (bool proxima : {false, true}) {
                if (proxima && e == Stage::Concluded) continue;
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2, %3")
                                   .arg(QString::fromLatin1(engine), stageName(e),
                                        proxima ? QStringLiteral("next count") : QStringLiteral("start"))))
                    << QString::fromLatin1(engine) << int(e) << proxima << false
                    << (e >= Stage::JournalComplete);
            }
        }
        QTest::newRow(qPrintable(QStringLiteral("%1 journal torn").arg(QString::fromLatin1(engine))))
            << QString::fromLatin1(engine) << int(Stage::JournalComplete) << false << true << false;
    }
}

void TestOperationCrash::killedAndRestarted() {
    QFETCH(QString, engine);
    QFETCH(int, etapa);
    QFETCH(bool, naProxima);
    QFETCH(bool, cortaDiario);
    QFETCH(bool, gravada);
    QString why;
    Loja* l = loja(engine, &why);
    QUELVO_REQUIRE_DB(l, why);
    const QString pasta = l->pasta(Terminal);
    const qint64 numero = ++m_numero;
    const Decimal contado = Decimal(1 + 2 + 3);

    Decimal antes;
    qint64 gravacoesAntes = 0;
    {
        auto c = Loja::abre(pasta, &why);
        QVERIFY2(c, qPrintable(why));
        QVERIFY(preparaContagem(c->ctx->dblocal()).ok());
        antes = estoque(c->ctx->banco());
        gravacoesAntes = conta(c->ctx->banco(), QStringLiteral("SELECT COUNT(*) FROM gravacoes WHERE tipo=?"),
                               {int(OperationKind::StockCount)});
    }

    QProcess filho;
    filho.start(QString::fromUtf8(OPERATION_CHILD), {pasta, QString::number(numero), QString::number(etapa)});
    QVERIFY2(filho.waitForFinished(120000), "the count did not end");
    QVERIFY2(filho.exitStatus() == QProcess::CrashExit,
             qPrintable(QString::fromUtf8(filho.readAllStandardError() + filho.readAllStandardOutput())));
    if (cortaDiario) {
        QFile f(QDir(pasta).filePath(QStringLiteral("temp/") + arquivo(numero)));
        QVERIFY(f.exists());
        QVERIFY(f.resize(f.size() - 4));
    }

    // The terminal starts again, with a sale of its own on the screen that nothing here may touch.
    auto c = Loja::abre(pasta, &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    QVERIFY(poeVenda(ctx, {1, 2}, 2).ok());
    QList<PendingOutcome> resolvidas;
    if (naProxima) {
        // The operator counts again; an earlier count found stored stops this one.
        if (!gravada) QVERIFY(preparaContagem(ctx.dblocal()).ok());
        OperationJournal op(ctx, contagem(numero + 1000));
        ajusta(op);
        auto r = op.run();
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->ran, !gravada);
        resolvidas = r->earlier;
    } else {
        auto r = resolvePending(ctx, OperationKind::StockCount);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        resolvidas = r.value();
        tellOperator(ctx, resolvidas);
    }

    const bool concluida = etapa == int(Stage::Concluded);
    QCOMPARE(resolvidas.size(), concluida ? 0 : 1);
    if (!concluida) {
        const PendingOutcome& o = resolvidas.first();
        QCOMPARE(o.stored, gravada);
        QCOMPARE(o.numero, numero);
        QCOMPARE(o.kind, OperationKind::StockCount);
        if (!naProxima)
            QCOMPARE(c->dialogs.mensagens,
                     QStringList{QStringLiteral("Inventário NRo.: %1: operação interrompida %2 | * * *")
                                     .arg(numero)
                                     .arg(gravada ? QStringLiteral("já gravada.")
                                                  : QStringLiteral("não foi gravada. Refaça a operação."))});
    }

    // Counted once: by the killed terminal when it got to the store, otherwise by the next count (or not
    // at all when the terminal was only started again).
    store::Database& b = ctx.banco();
    const bool umaVez = gravada || concluida || naProxima;
    QCOMPARE(estoque(b), antes + (umaVez ? contado : Decimal()));
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes WHERE tipo=?"),
                   {int(OperationKind::StockCount)}),
             gravacoesAntes + (umaVez ? 1 : 0));
    // The count's table is emptied exactly when a count was stored; the sale on the screen stays.
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM contagem")), umaVez ? 0 : Produtos);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), 2);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM gravacao")), 0);
    QVERIFY2(diarios(pasta).isEmpty(), qPrintable(diarios(pasta).join(u' ')));
}

void TestOperationCrash::claimTakenMeanwhile_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

// A complete journal that never ran claims a row which another terminal takes before this one starts
// again: run again, its claim changes nothing, so nothing of it is stored and the operator is told why.
void TestOperationCrash::claimTakenMeanwhile() {
    QFETCH(QString, engine);
    QString why;
    Loja* l = loja(engine, &why);
    QUELVO_REQUIRE_DB(l, why);
    const QString pasta = l->pasta(Terminal);
    const qint64 numero = ++m_numero;
    const QString taken = QStringLiteral("Ordem de serviço já fechada por outro terminal !");
    Decimal antes;
    {
        auto c = Loja::abre(pasta, &why);
        QVERIFY2(c, qPrintable(why));
        store::Database& b = c->ctx->banco();
        QVERIFY(b.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS disputa (id INTEGER PRIMARY KEY, dono VARCHAR(20))")));
        QVERIFY(b.execute(QStringLiteral("INSERT INTO disputa (id,dono) VALUES (?,NULL)"), {numero}));
        QVERIFY(preparaContagem(c->ctx->dblocal()).ok());
        antes = estoque(b);
        OperationJournal op(*c->ctx, contagem(numero));
        QVERIFY(op.keepPending().ok());
        ajusta(op);
        QVERIFY(op.add(store::Statement::guarded(
                           QStringLiteral("UPDATE disputa SET dono=? WHERE id=? AND dono IS NULL"),
                           {Terminal, numero}, taken))
                    .ok());
        QVERIFY(op.finish().ok());
        // The terminal stops here; another one takes the row.
        QVERIFY(b.execute(QStringLiteral("UPDATE disputa SET dono='caixa-02' WHERE id=?"), {numero}));
    }

    auto c = Loja::abre(pasta, &why);
    QVERIFY2(c, qPrintable(why));
    auto r = resolvePending(*c->ctx, OperationKind::StockCount);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r->size(), 1);
    QVERIFY(!r->first().stored);
    QCOMPARE(r->first().why, taken);
    QVERIFY(r->first().message().contains(taken));
    QCOMPARE(estoque(c->ctx->banco()), antes);
    QCOMPARE(c->ctx->banco()
                 .scalar(QStringLiteral("SELECT dono FROM disputa WHERE id=?"), {numero})
                 .value()
                 .toString(),
             QStringLiteral("caixa-02"));
    QCOMPARE(conta(c->ctx->dblocal(), QStringLiteral("SELECT COUNT(*) FROM contagem")), Produtos);
    QCOMPARE(conta(c->ctx->dblocal(), QStringLiteral("SELECT COUNT(*) FROM gravacao")), 0);
    QVERIFY(diarios(pasta).isEmpty());
}

QTEST_GUILESS_MAIN(TestOperationCrash)
#include "tst_operation_crash.moc"
