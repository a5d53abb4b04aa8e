// Supply, withdrawal and expense: the rows each one stores, what stops it, and that its rows go in
// together or not at all.
#include "app/operation_journal.h"
#include "cash/closing.h"
#include "cash/shifts.h"
#include "cash/summary.h"
#include "cash/supply.h"
#include "cash_fixture.h"
#include "common/formats.h"

using namespace quelvo;
using namespace quelvo::cash;

// Registers the enum so it can be a QTest data column.
Q_DECLARE_METATYPE(quelvo::cash::OperacaoValores)

namespace {

// Money is compared as trimmed formatted text, for example "1.000,00".
QString dinheiro(const store::Row& r, const char* campo) {
    return formatavalor(r.decimal(QString::fromLatin1(campo))).trimmed();
}

// The rows of the store, one text per row, so a table of cases can say them whole.
QStringList pdv1(store::Database& banco) {
    // One line per pdv1 row in movement order: status, payment method, in, out, operator, coo and
    // description.
    QStringList l;
    const QList<store::Row> rows = banco.rows(QStringLiteral("SELECT * FROM pdv1 ORDER BY movimento")).value();
    for (const store::Row& r : rows)
        l << QStringLiteral("%1 %2 in %3 out %4 op %5 coo %6 desc %7")
                 .arg(r.integer(QStringLiteral("status")))
                 .arg(r.text(QStringLiteral("forma")), dinheiro(r, "entrada"), dinheiro(r, "saida"))
                 .arg(r.integer(QStringLiteral("operador")))
                 .arg(r.text(QStringLiteral("coo")), r.text(QStringLiteral("descricao")));
    return l;
}

QStringList caixa(store::Database& banco) {
    QStringList l;
    // Rows run newest id first. The conta label shows the caixa column, and cc prints "-" when
    // NULL so a missing centre differs from 0.
    const QList<store::Row> rows = banco.rows(QStringLiteral("SELECT * FROM caixa ORDER BY id DESC")).value();
    for (const store::Row& r : rows)
        l << QStringLiteral("%1 %2 %3 %4 in %5 out %6 conta %7 cc %8 op %9 desc %10 doc %11")
                 .arg(r.integer(QStringLiteral("id")))
                 .arg(r.text(QStringLiteral("origem")), r.text(QStringLiteral("status")), r.text(QStringLiteral("forma")),
                      dinheiro(r, "entrada"), dinheiro(r, "saida"))
                 .arg(r.integer(QStringLiteral("caixa")))
                 .arg(r.isNull(QStringLiteral("cc")) ? QStringLiteral("-") : r.text(QStringLiteral("cc")))
                 .arg(r.integer(QStringLiteral("operador")))
                 .arg(r.text(QStringLiteral("descricao")), r.text(QStringLiteral("documento")));
    return l;
}

QStringList despesas(store::Database& banco) {
    QStringList l;
    const QList<store::Row> rows = banco.rows(QStringLiteral("SELECT * FROM despesas")).value();
    for (const store::Row& r : rows)
        l << QStringLiteral("%1 %2 classe %3 conta %4 cc %5 %6 doc %7")
                 .arg(r.integer(QStringLiteral("nro")) == r.integer(QStringLiteral("movimento")) ? QStringLiteral("N")
                                                                                                 : QStringLiteral("?"))
                 .arg(dinheiro(r, "valor"))
                 .arg(r.integer(QStringLiteral("classe")))
                 .arg(r.integer(QStringLiteral("conta")))
                 .arg(r.integer(QStringLiteral("cc")))
                 .arg(r.text(QStringLiteral("forma")), r.text(QStringLiteral("documento")));
    return l;
}

// A shop whose accounts and cost centres all differ, a supervisor who may authorise supplies, the
// change method of the settings, and an open shift of ANA (1) with BETO (2) as the last one who
// authorised.
std::unique_ptr<test::Terminal> abre(test::CashStore& store, const QString& engine, QString* why) {
    if (!store.prepare(engine, why)) return nullptr;
    auto t = store.terminal(test::terminalA(), 1, why);
    if (!t || !test::CashStore::seed(t->ctx->banco())) return nullptr;
    store::Database& b = t->ctx->banco();
    const QStringList sql = {
        QStringLiteral("UPDATE sistema SET contacaixa=3,contasangria=4,cccaixa=5,ccdespesas=6"),
        QStringLiteral("INSERT INTO funcion (codigo,nome,codenome,senha) VALUES (7,'CARLA SUPERVISORA','CARLA','123')"),
        QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (7,217)"),
        QStringLiteral("INSERT INTO formas (descricao,evento) VALUES ('CHEQUE',0)"),
    };
    for (const QString& s : sql)
        if (auto st = b.execute(s); !st) {
            *why = st.error();
            return nullptr;
        }
    // Sets the change method to DINHEIRO in the local settings. The path is reopened before the
    // shift opens so the context reads it.
    if (!t->ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formatroco='DINHEIRO'")) ||
        !t->ctx->reabrePath() || !abreturno(*t->ctx, 1).value())
        return nullptr;
    // Set after opening, this operator appears as op 2 on pdv1 rows and on the expense's second
    // cash-book row.
    t->ctx->operador().quem = 2;
    t->ctx->operador().nomequem = QStringLiteral("BETO");
    return t;
}

std::optional<Lancamento> faz(TerminalContext& ctx, OperacaoValores op, const DadosOperacao& d) {
    switch (op) {
    case OperacaoValores::Suprimento:
        return gravasuprimento(ctx, d);
    case OperacaoValores::Sangria:
        return gravasangria(ctx, d);
    case OperacaoValores::Despesa:
        return gravadespesa(ctx, d);
    }
    // Reached only by a value outside the three operations, which then stores nothing.
    return std::nullopt;
}

} // namespace

class TestCashSupply : public QObject {
    Q_OBJECT

private slots:
    void valor_data();
    void valor();
    void operacoes_data();
    void operacoes();
    void semTurno_data() { test::engines(); }
    void semTurno();
    void caixaFalhaNadaFica_data() { test::engines(); }
    void caixaFalhaNadaFica();
    void despesaFechamentoDespesa_data() { test::engines(); }
    void despesaFechamentoDespesa();
    void formaDeTroco_data() { test::engines(); }
    void formaDeTroco();
};

void TestCashSupply::valor_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("valor"); // empty: no value
    // Rules the cases fix: a point alone reads as the decimal comma, thousands dots are allowed,
    // and one half-to-even rounding to cents applies (0,125 → 0,12). The range tops out at
    // 99.999.999,99. Currency signs, negatives, exponents, double commas, letters and empty text
    // give no value.
    QTest::newRow("comma") << QStringLiteral("1000,01") << QStringLiteral("1.000,01");
    QTest::newRow("point typed for comma") << QStringLiteral("12.5") << QStringLiteral("12,50");
    QTest::newRow("money format") << QStringLiteral("1.234,56") << QStringLiteral("1.234,56");
    QTest::newRow("rounded once") << QStringLiteral("1000,004") << QStringLiteral("1.000,00");
    QTest::newRow("half to even") << QStringLiteral("0,125") << QStringLiteral("0,12");
    QTest::newRow("currency pasted") << QStringLiteral("R$ 1.234,56") << QString();
    QTest::newRow("negative") << QStringLiteral("-5") << QString();
    QTest::newRow("exponent") << QStringLiteral("1e3") << QString();
    QTest::newRow("two commas") << QStringLiteral("12,,3") << QString();
    QTest::newRow("letters") << QStringLiteral("abc") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("largest") << QStringLiteral("99999999,99") << QStringLiteral("99.999.999,99");
    QTest::newRow("beyond range") << QStringLiteral("100000000") << QString();
    QTest::newRow("far beyond") << QStringLiteral("99999999999999999999999") << QString();
}

void TestCashSupply::valor() {
    QFETCH(QString, texto);
    QFETCH(QString, valor);
    const auto v = valoroperacao(texto);
    // An empty expected string means valoroperacao returned no value.
    QCOMPARE(v ? formatavalor(*v).trimmed() : QString(), valor);
}

void TestCashSupply::operacoes_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<OperacaoValores>("op");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QList<bool>>("respostas");
    QTest::addColumn<int>("senha"); // 0 none asked, 1 the supervisor's, 2 Esc
    QTest::addColumn<QStringList>("pdv1");
    QTest::addColumn<QStringList>("caixa");
    QTest::addColumn<QStringList>("despesas");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("log");
    // Builds lists from UTF-16 literals so accented expected texts match exactly.
    const auto L = [](std::initializer_list<const char16_t*> l) {
        QStringList x;
        for (auto s : l) x << QString::fromUtf16(s);
        return x;
    };
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        // Every case runs on both engines, with the row name prefixed by the engine.
        const QByteArray e = engine.toLatin1() + ' ';
        // The movement carries the change method, the cash book the typed one; mirrored signs.
        QTest::newRow(e + "supply 1000,00 asks nothing")
            << engine << OperacaoValores::Suprimento << QStringLiteral("1000,00") << QStringLiteral("D'1")
            << QList<bool>{} << 0 << L({u"5 DINHEIRO in 1.000,00 out 0,00 op 2 coo D'1 desc troco d'água"})
            << L({u"71 ZV BALCAO INCLUSÃO CHEQUE in 0,00 out 1.000,00 conta 3 cc - op 1 desc SUPRIMENTO - troco "
                  u"d'água doc D'1"})
            << QStringList() << QStringList()
            << QStringLiteral("SUPRIMENTO REALIZADO EM 29/02/2024 23:59:58 R$ 1.000,00 FORMA.:DINHEIRO");
        // 1000,01 exceeds the limit. After a yes, supervisor 7 (granted access 217 in abre)
        // authorises, and pdv1 records op 7 instead of 2.
        QTest::newRow(e + "supply 1000,01 authorised")
            << engine << OperacaoValores::Suprimento << QStringLiteral("1000,01") << QString() << QList<bool>{true}
            << 1 << L({u"5 DINHEIRO in 1.000,01 out 0,00 op 7 coo  desc troco d'água"})
            << L({u"71 ZV BALCAO INCLUSÃO CHEQUE in 0,00 out 1.000,01 conta 3 cc - op 1 desc SUPRIMENTO - troco "
                  u"d'água doc "})
            << QStringList()
            << L({u"O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?! | * * *"})
            << QStringLiteral("SUPRIMENTO REALIZADO EM 29/02/2024 23:59:58 R$ 1.000,01 FORMA.:DINHEIRO");
        // Esc at the password stores nothing and adds the refusal naming access 217 to the
        // confirmation message.
        QTest::newRow(e + "supply 1000,01 refused")
            << engine << OperacaoValores::Suprimento << QStringLiteral("1000,01") << QString() << QList<bool>{true}
            << 2 << QStringList() << QStringList() << QStringList()
            << L({u"O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?! | * * *",
                  u"Usuário não aurtorizado a realizar a operação! (217) | * * *"})
            << QString();
        // Answering no ends the operation before any password request.
        QTest::newRow(e + "supply 1000,01 not confirmed")
            << engine << OperacaoValores::Suprimento << QStringLiteral("1000,01") << QString() << QList<bool>{false}
            << 0 << QStringList() << QStringList() << QStringList()
            << L({u"O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?! | * * *"}) << QString();
        // "R$ 5" fails valoroperacao, so the supply reports that no value was given.
        QTest::newRow(e + "supply without value")
            << engine << OperacaoValores::Suprimento << QStringLiteral("R$ 5") << QString() << QList<bool>{} << 0
            << QStringList() << QStringList() << QStringList()
            << L({u"Não foi especificado valor para o suprimento ! | * * *"}) << QString();
        // A zero withdrawal stores nothing and shows no message.
        QTest::newRow(e + "withdrawal 0 says nothing")
            << engine << OperacaoValores::Sangria << QStringLiteral("0,00") << QString() << QList<bool>{} << 0
            << QStringList() << QStringList() << QStringList() << QStringList() << QString();
        // The withdrawal keeps the typed method CHEQUE in pdv1 as an exit and enters the cash book
        // as an entry. The log adds the note.
        QTest::newRow(e + "withdrawal 50")
            << engine << OperacaoValores::Sangria << QStringLiteral("50") << QStringLiteral("S-9") << QList<bool>{}
            << 0 << L({u"21 CHEQUE in 0,00 out 50,00 op 2 coo S-9 desc troco d'água"})
            << L({u"81 BALCAO INCLUSÃO CHEQUE in 50,00 out 0,00 conta 3 cc - op 1 desc troco d'água doc S-9"})
            << QStringList() << QStringList()
            << QStringLiteral("SANGRIA REALIZADA EM 29/02/2024 23:59:58 R$ 50,00 FORMA.:CHEQUE Obs:troco d'água");
        // An expense without a document stores nothing and asks for the missing data.
        QTest::newRow(e + "expense without document")
            << engine << OperacaoValores::Despesa << QStringLiteral("30,00") << QString() << QList<bool>{} << 0
            << QStringList() << QStringList() << QStringList()
            << L({u"Falta dados para efetivar o lançamento ! | * * *"}) << QString();
        // Two cash-book rows (nro drawn by the store) and the expense, all with N.
        QTest::newRow(e + "expense")
            << engine << OperacaoValores::Despesa << QStringLiteral("30,00") << QStringLiteral("NF 12")
            << QList<bool>{} << 0 << L({u"21 CHEQUE in 0,00 out 30,00 op 2 coo NF 12 desc troco d'água"})
            << L({u"81 BALCAO INCLUSÃO CHEQUE in 30,00 out 0,00 conta 4 cc 5 op 1 desc troco d'água doc NF 12",
                  u"10 DESPESAS INCLUSÃO CHEQUE in 0,00 out 30,00 conta 4 cc 6 op 2 desc troco d'água doc NF 12"})
            << L({u"N 30,00 classe 2 conta 3 cc 6 CHEQUE doc NF 12"}) << QStringList()
            << QStringLiteral("DESPESA REALIZADA EM 29/02/2024 23:59:58 R$ 30,00 FORMA.:CHEQUE Obs:troco d'água");
    }
}

void TestCashSupply::operacoes() {
    QFETCH(QString, engine);
    QFETCH(OperacaoValores, op);
    QFETCH(QString, valor);
    QFETCH(QString, documento);
    QFETCH(QList<bool>, respostas);
    QFETCH(int, senha);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    // Answers and passwords are queued before the call, and the dialogs consume them in order.
    t->dialogs.respostas.assign(respostas.cbegin(), respostas.cend());
    if (senha == 1) t->dialogs.senhas.push_back(test::Senha::digitada(QStringLiteral("carla"), QStringLiteral("123")));
    if (senha == 2) t->dialogs.senhas.push_back(test::Senha::cancelada());

    // The note ends in a newline and a double quote. The expected rows show "troco d'água", so the
    // operation drops both while the apostrophe stays.
    const DadosOperacao d{valor, QStringLiteral("CHEQUE"), QStringLiteral("troco d'água\n\""), documento};
    const auto l = faz(ctx, op, d);
    store::Database& banco = ctx.banco();
    QTEST(pdv1(banco), "pdv1");
    QTEST(caixa(banco), "caixa");
    QTEST(despesas(banco), "despesas");
    QTEST(t->dialogs.mensagens, "mensagens");
    // A password is requested only in the authorised and refused cases, each time for access 217.
    QCOMPARE(t->dialogs.senhasPedidas, senha ? QList<int>{217} : QList<int>{});
    // A Lancamento is returned exactly when a pdv1 row was written.
    QCOMPARE(bool(l), !pdv1(banco).isEmpty());
    QFETCH(QString, log);
    // With nothing stored, no log line may contain "REALIZAD".
    if (log.isEmpty())
        QVERIFY(!store.logText().contains(QStringLiteral("REALIZAD")));
    else
        QVERIFY2(store.logText().contains(log), qPrintable(store.logText()));
    if (l) {
        // Every row of the operation carries the same movement number.
        QCOMPARE(banco.scalar(QStringLiteral("SELECT COUNT(*) FROM caixa WHERE movimento<>? OR movimentocaixa<>?"),
                              {l->movimento, l->movimento})
                     .value()
                     .toLongLong(),
                 0);
        // The pdv1 row is stored under the open shift's number.
        QCOMPARE(banco.scalar(QStringLiteral("SELECT numero FROM pdv1")).value().toLongLong(),
                 ctx.turno().turno_numero);
    }
}

void TestCashSupply::semTurno() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    // Another window closed the shift: this one still believes it open.
    QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE pdv SET fechou=?,dtf=?"), {true, QDate(2024, 2, 29)}));
    QVERIFY(!cabecalhooperacao(ctx).value().turnoAberto);
    const DadosOperacao d{QStringLiteral("10"), QStringLiteral("CHEQUE"), QStringLiteral("x"), QStringLiteral("1")};
    // Each of the three operations rechecks the store and refuses with the same message, so
    // exactly three messages remain and no rows.
    for (OperacaoValores op : {OperacaoValores::Suprimento, OperacaoValores::Sangria, OperacaoValores::Despesa})
        QVERIFY(!faz(ctx, op, d));
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 0);
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("caixa")), 0);
    QCOMPARE(t->dialogs.mensagens,
             QStringList(3, QStringLiteral("Não há turno aberto neste terminal. | * * *")));
}

void TestCashSupply::caixaFalhaNadaFica() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    const DadosOperacao d{QStringLiteral("40"), QStringLiteral("CHEQUE"), QStringLiteral("x"), QStringLiteral("1")};

    // Without the serial column the cash-book insert fails. The withdrawal must then leave no pdv1
    // row, no journal entry and no log line.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE caixa DROP COLUMN serial")));
    QVERIFY(!gravasangria(ctx, d));
    QCOMPARE(t->dialogs.mensagens.size(), 1);
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), 0);
    QCOMPARE(test::count(banco, QStringLiteral("gravacoes")), 0);
    QVERIFY(!store.logText().contains(QStringLiteral("SANGRIA REALIZADA")));

    // Once the cash book takes it again, the retry stores the withdrawal once.
    QVERIFY(banco.execute(QStringLiteral("ALTER TABLE caixa ADD COLUMN serial varchar(30)")));
    // The retry stores one row in each table and leaves no pending cash movement.
    QVERIFY(gravasangria(ctx, d));
    QCOMPARE(test::count(banco, QStringLiteral("pdv1")), 1);
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 1);
    auto pendentes = operations::resolvePending(ctx, operations::OperationKind::CashMovement);
    QVERIFY(pendentes.ok() && pendentes->isEmpty());
}

void TestCashSupply::despesaFechamentoDespesa() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    store::Database& banco = ctx.banco();
    const DadosOperacao d{QStringLiteral("30"), QStringLiteral("DINHEIRO"), QStringLiteral("frete"),
                          QStringLiteral("NF 1")};
    // An expense writes two cash-book rows.
    QVERIFY(gravadespesa(ctx, d));

    auto resumo = carregaresumo(banco, ctx.turno().turno_numero);
    t->dialogs.respostas = {true, false};
    // The queued answers take the closing through, and it adds one cash-book row, making 3.
    auto fechou = encerraturno(ctx, resumo.value());
    QVERIFY2(fechou.ok(), qPrintable(fechou.error()));
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 3);

    t->dialogs.respostas = {true};
    // A yes at the start check continues into a new shift for the second expense.
    QCOMPARE(verificaturno(ctx).value(), Inicio::Continua);
    auto segunda = gravadespesa(ctx, d);
    QVERIFY2(segunda, qPrintable(t->dialogs.mensagens.join(u'\n')));
    QCOMPARE(test::count(banco, QStringLiteral("caixa")), 5);
    // The second expense adds two rows, making 5, all with different nro values.
    QCOMPARE(banco.scalar(QStringLiteral("SELECT COUNT(DISTINCT nro) FROM caixa")).value().toLongLong(), 5);
    QCOMPARE(test::count(banco, QStringLiteral("despesas")), 2);
}

void TestCashSupply::formaDeTroco() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    auto t = abre(store, engine, &why);
    QUELVO_REQUIRE_DB(t, why);
    TerminalContext& ctx = *t->ctx;
    const DadosOperacao d{QStringLiteral("10"), QStringLiteral("CHEQUE"), QString(), QString()};
    // Both an empty change method and one that is not a known payment method refuse the supply
    // with one message naming ZV_formatroco. No reabrePath call is made here, so the refusal
    // relies on the supply reading the setting from the local store.
    for (const QString& troco : {QString(), QStringLiteral("VALE ANTIGO")}) {
        QVERIFY(ctx.dblocal().execute(QStringLiteral("UPDATE path SET ZV_formatroco=?"), {troco}));
        t->dialogs.mensagens.clear();
        QVERIFY(!gravasuprimento(ctx, d));
        QCOMPARE(t->dialogs.mensagens.size(), 1);
        QVERIFY(t->dialogs.mensagens.first().contains(QStringLiteral("ZV_formatroco")));
    }
    QCOMPARE(test::count(ctx.banco(), QStringLiteral("pdv1")), 0);
}

QTEST_GUILESS_MAIN(TestCashSupply)
#include "tst_cash_supply.moc"
