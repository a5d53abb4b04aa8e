// Cash movements: operation names, movements carried by a sale's journal, and movements with no number.
#include "cash/closing.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "cash/shifts.h"
#include "cash_fixture.h"

#include <QFile>

using namespace quelvo;
using namespace quelvo::cash;

// Tests the names of cash operations and how a movement is posted through a sale's journal. It
// also checks that movements without a usable number are refused on every path.
class TestCashMovements : public QObject {
    Q_OBJECT

private slots:
    // Maps status codes to display names. Codes 8, 0 and −1 all give "INDEFINIDO".
    void operationNames_data();
    void operationNames();
    void saleMovementWaitsForJournal_data() { test::engines(); }
    void saleMovementWaitsForJournal();
    void noMovementNumber_data();
    void noMovementNumber();

private:
    // A store of `engine` with ANA's shift open on terminal A; nullptr (and `why`) when unavailable.
    std::unique_ptr<test::Terminal> openShift(test::CashStore& store, const QString& engine, QString* why) {
        if (!store.prepare(engine, why)) return nullptr;
        auto t = store.terminal(test::terminalA(), 1, why);
        if (!t || !test::CashStore::seed(t->ctx->banco()) || !abreturno(*t->ctx, 1).value()) return nullptr;
        return t;
    }
};

void TestCashMovements::operationNames_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("nome");
    const std::pair<int, const char16_t*> names[] = {
        {1, u"Zirivo"},
        {2, u"Recebimento de conta"},
        {3, u"Recebimento avulso"},
        {4, u"Recebimento antecipado"},
        {5, u"SUPRIMENTO"},
        {6, u"TROCA"},
        {7, u"Recebimento de Convenio"},
        {8, u"INDEFINIDO"},
        {9, u"Antecipações de OS"},
        {10, u"Encerramento de OS"},
        {20, u"Troco"},
        {21, u"SANGRIA"},
        {30, u"Venda a prazo"},
        {35, u"TELE ENTREGA"},
        {98, u"DEVOLUÇÃO DE VALOR"},
        {99, u"ESTORNO/CANCELAMENTO"},
        {0, u"INDEFINIDO"},
        {-1, u"INDEFINIDO"},
    };
    // Each row is named after its status number, e.g. "21".
    for (const auto& [status, nome] : names)
        QTest::newRow(QByteArray::number(status)) << status << QString::fromUtf16(nome);
}

void TestCashMovements::operationNames() {
    QFETCH(int, status);
    QFETCH(QString, nome);
    QCOMPARE(descoperacao(status), nome);
}

// lancamovimentovenda writes no row to the store. It appends an INSERT to the sale's journal, and
// the row appears only when that journal is executed against the database.
void TestCashMovements::saleMovementWaitsForJournal() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = openShift(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;

    auto arquivo = jornaldavenda(ctx.workDir(), 123);
    QVERIFY2(arquivo.ok(), qPrintable(arquivo.error()));
    // The journal sits in the work folder's temp directory. The coupon is padded to nine digits
    // there: 123 gives cupom_000000123.txt.
    QCOMPARE(QFileInfo(arquivo.value()).fileName(), QStringLiteral("cupom_000000123.txt"));
    QCOMPARE(QFileInfo(arquivo.value()).dir().dirName(), QStringLiteral("temp"));
    store::Journal jornal(arquivo.value());

    Movimento m;
    m.status = OpVenda;
    m.cupom = 123;
    m.evento = EventoDinheiro;
    m.movimento = 77;
    m.entrada = *Decimal::parse(u"12.345675"); // kept to five decimals
    m.forma = QStringLiteral("DINHEIRO");
    m.documento = QStringLiteral("000000123");
    m.descricao = QStringLiteral("VENDA D'OESTE");
    m.operador = 2; // a sale's movement records no operator
    QVERIFY(lancamovimentovenda(ctx, jornal, m).ok());

    // Until the sale is recorded the movement is only a line of its journal.
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 0);
    QFile f(arquivo.value());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("INSERT INTO pdv1"));
    f.close();

    QVERIFY(jornal.execute(ctx.banco()).ok());
    auto row = ctx.banco().firstRow(QStringLiteral("SELECT * FROM pdv1"));
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 1);
    // The shift number, terminal name and serie come from the context rather than from the
    // Movimento. Date and hour come from the fixed clock.
    QCOMPARE(row->integer(QStringLiteral("numero")), ctx.turno().turno_numero);
    QCOMPARE(row->text(QStringLiteral("terminal")), test::terminalA());
    QCOMPARE(row->text(QStringLiteral("serie")), QStringLiteral("10.0.0.7"));
    // 12.345675 rounded to five decimals is stored as 12.34568.
    QCOMPARE(row->decimal(QStringLiteral("entrada")), *Decimal::parse(u"12.34568"));
    QCOMPARE(row->decimal(QStringLiteral("saida")), Decimal(0));
    QCOMPARE(row->integer(QStringLiteral("movimento")), 77);
    QCOMPARE(row->integer(QStringLiteral("cupom")), 123);
    QCOMPARE(row->text(QStringLiteral("descricao")), m.descricao);
    QCOMPARE(row->date(QStringLiteral("data")), test::momento().date());
    QCOMPARE(row->time(QStringLiteral("hora")), test::momento().time());
    QVERIFY(row->isNull(QStringLiteral("operador")));
}

// How the movement was to be recorded.
enum Via { Direto, PelaVenda, SangriaDeFechamento };

// Three paths for recording a movement with no usable number: direct posting, posting through a
// sale's journal, and a closing withdrawal whose counter has no shop record to draw from.
void TestCashMovements::noMovementNumber_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("via");
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        const QByteArray e = engine.toLatin1() + ' ';
        QTest::newRow(e + "failed draw passed on") << engine << int(Direto);
        QTest::newRow(e + "failed draw in a sale") << engine << int(PelaVenda);
        QTest::newRow(e + "closing withdrawal, no counter") << engine << int(SangriaDeFechamento);
    }
}

void TestCashMovements::noMovementNumber() {
    QFETCH(QString, engine);
    QFETCH(int, via);
    test::CashStore store;
    QString why;
    auto t = openShift(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;

    Movimento m;
    m.status = OpSuprimento;
    m.movimento = -1; // what a failed draw used to give
    m.entrada = 10;
    m.forma = QStringLiteral("DINHEIRO");
    Status s;
    store::Journal jornal(jornaldavenda(ctx.workDir(), 5).value());
    switch (via) {
    case Direto:
        s = lancamovimento(ctx, m);
        break;
    case PelaVenda:
        s = lancamovimentovenda(ctx, jornal, m);
        break;
    case SangriaDeFechamento:
        // No shop record: the counter has nothing to draw from.
        QVERIFY(ctx.banco().execute(QStringLiteral("DELETE FROM sistema")));
        s = sangriafechamento(ctx, {{QStringLiteral("DINHEIRO"), 150}});
        break;
    }
    // Every path must refuse with a message mentioning "número". Nothing may reach the journal,
    // pdv1 or caixa.
    QVERIFY(!s.ok());
    QVERIFY2(s.error().contains(QStringLiteral("número")), qPrintable(s.error()));
    QVERIFY(jornal.statements().isEmpty());
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 0);
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("caixa")), 0);
}

QTEST_GUILESS_MAIN(TestCashMovements)
#include "tst_cash_movements.moc"
