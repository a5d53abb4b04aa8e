// The start-up shift check: resuming, refusing, opening and declining, and opening races between starts.
#include "cash/shifts.h"
#include "cash_fixture.h"

#include <QThread>

#include <latch>

using namespace quelvo;
using namespace quelvo::cash;

class TestCashShifts : public QObject {
    Q_OBJECT

private slots:
    void startUp_data();
    void startUp();
    void simultaneousStarts_data() { test::engines(); }
    void simultaneousStarts();
};

// How the store stands when the terminal starts (ANA, code 1, signs in).
enum Antes {
    SemTurno,
    TurnoDaAna,
    TurnoDoBeto,
    AnaAbreNaPergunta, // none at the look-up; another start of the terminal opens one during the question
    BetoAbreNaPergunta,
};

void TestCashShifts::startUp_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("antes");
    QTest::addColumn<bool>("resposta"); // to "Caixa Fechado. Deseja realizar abertura ?!"
    QTest::addColumn<bool>("continua");
    QTest::addColumn<int>("turnos");       // shifts of the terminal afterwards
    QTest::addColumn<QString>("mensagem"); // the last thing shown, empty for none
    QTest::addColumn<QString>("log");      // what the log must hold, empty for nothing
    QTest::addColumn<int>("beeps");
    const QString outro = QStringLiteral("O terminal foi aberto por 2 BETO | * * *");
    const QString logOutro = QStringLiteral(
        "ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : 2 BETO");
    const QString pergunta = QStringLiteral("Caixa Fechado. Deseja realizar abertura ?! | * * *");
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        const QByteArray e = engine.toLatin1() + ' ';
        QTest::newRow(e + "none, opens")
            << engine << int(SemTurno) << true << true << 1 << pergunta << QString() << 1;
        QTest::newRow(e + "none, declines")
            << engine << int(SemTurno) << false << false << 0 << pergunta
            << QStringLiteral("USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO.") << 1;
        QTest::newRow(e + "own shift")
            << engine << int(TurnoDaAna) << false << true << 1 << QString() << QString() << 0;
        QTest::newRow(e + "another's shift")
            << engine << int(TurnoDoBeto) << false << false << 1 << outro << logOutro << 1;
        QTest::newRow(e + "opened meanwhile, own")
            << engine << int(AnaAbreNaPergunta) << true << true << 1 << pergunta << QString() << 1;
        QTest::newRow(e + "opened meanwhile, another's")
            << engine << int(BetoAbreNaPergunta) << true << false << 1 << outro << logOutro << 2;
    }
}

void TestCashShifts::startUp() {
    QFETCH(QString, engine);
    QFETCH(int, antes);
    QFETCH(bool, resposta);
    QFETCH(bool, continua);
    QFETCH(int, turnos);
    QFETCH(QString, mensagem);
    QFETCH(QString, log);
    QFETCH(int, beeps);
    test::CashStore store;
    QString why;
    const bool ok = store.prepare(engine, &why);
    QUELVO_REQUIRE_DB(ok ? &store : nullptr, why);
    auto t = store.terminal(test::terminalA(), 1, &why);
    QVERIFY2(t, qPrintable(why));
    TerminalContext& ctx = *t->ctx;
    QVERIFY(test::CashStore::seed(ctx.banco()));

    // Another start of this terminal on its own connection, and a neighbour whose shift is not ours.
    const bool doBeto = antes == TurnoDoBeto || antes == BetoAbreNaPergunta;
    auto outra = store.terminal(test::terminalA(), doBeto ? 2 : 1);
    auto vizinho = store.terminal(test::terminalB(), 1);
    QVERIFY(outra && vizinho);
    QVERIFY(abreturno(*vizinho->ctx, 1).value());
    auto abreOutra = [&] { QVERIFY(abreturno(*outra->ctx, doBeto ? 2 : 1).value()); };
    if (antes == TurnoDaAna || antes == TurnoDoBeto) abreOutra();
    if (antes == AnaAbreNaPergunta || antes == BetoAbreNaPergunta) t->dialogs.enquantoPergunta = abreOutra;
    t->dialogs.respostas = {resposta};

    auto inicio = verificaturno(ctx);
    QVERIFY2(inicio.ok(), qPrintable(inicio.error()));
    QCOMPARE(inicio.value() == Inicio::Continua, continua);
    QCOMPARE(test::shiftsOf(ctx.banco(), test::terminalA()), turnos);
    QCOMPARE(t->dialogs.mensagens.isEmpty() ? QString() : t->dialogs.mensagens.last(), mensagem);
    QCOMPARE(t->dialogs.beeps, beeps);
    if (!log.isEmpty()) QVERIFY2(store.logText().contains(log), qPrintable(store.logText()));

    // The state is the terminal's own open shift, as the store holds it.
    QCOMPARE(turnoaberto(ctx), continua);
    if (continua) {
        auto row =
            ctx.banco().firstRow(QStringLiteral("SELECT * FROM pdv WHERE terminal=?"), {test::terminalA()});
        QCOMPARE(ctx.turno().turno_numero, row->integer(QStringLiteral("numero")));
        QCOMPARE(ctx.turno().turno_quemabriu, 1);
        QCOMPARE(row->integer(QStringLiteral("codigo")), 1);
        QCOMPARE(row->text(QStringLiteral("serie")), QStringLiteral("10.0.0.7"));
        QCOMPARE(row->date(QStringLiteral("dti")), test::momento().date());
        QCOMPARE(row->time(QStringLiteral("hi")), test::momento().time());
        QCOMPARE(ctx.turno().turno_data, test::momento().date());
        QCOMPARE(ctx.turno().turno_hora, test::momento().time());
        QVERIFY(row->boolean(QStringLiteral("abriu")));
        QVERIFY(!row->boolean(QStringLiteral("fechou")));
        QCOMPARE(quemabriuturno(ctx).value(), QStringLiteral("1 ANA"));
    }
}

namespace {
// One start of a terminal on its own connection: waits for the others, then runs the shift check.
class Partida : public QThread {
public:
    Partida(test::CashStore& store, QString nome, qint64 atendente, std::latch& largada)
        : m_store(store), m_nome(std::move(nome)), m_atendente(atendente), m_largada(largada) {}
    void run() override {
        auto t = m_store.terminal(m_nome, m_atendente, &erro);
        m_largada.arrive_and_wait();
        if (!t) return;
        t->dialogs.respostas = {true};
        auto r = verificaturno(*t->ctx);
        if (!r) {
            erro = r.error();
            return;
        }
        continua = r.value() == Inicio::Continua;
        numero = t->ctx->turno().turno_numero;
    }
    QString erro;
    bool continua = false;
    qint64 numero = 0;

private:
    test::CashStore& m_store;
    QString m_nome;
    qint64 m_atendente;
    std::latch& m_largada;
};
} // namespace

void TestCashShifts::simultaneousStarts() {
    QFETCH(QString, engine);
    test::CashStore store;
    QString why;
    const bool ok = store.prepare(engine, &why);
    QUELVO_REQUIRE_DB(ok ? &store : nullptr, why);
    {
        auto t = store.terminal(test::terminalA(), 1, &why);
        QVERIFY2(t, qPrintable(why));
        QVERIFY(test::CashStore::seed(t->ctx->banco()));
    }
    // Two terminals whose names agree in their first 15 characters, each started three times at once.
    constexpr int PorTerminal = 3;
    std::latch largada(2 * PorTerminal);
    std::vector<std::unique_ptr<Partida>> partidas;
    for (int i = 0; i < PorTerminal; ++i) {
        partidas.push_back(std::make_unique<Partida>(store, test::terminalA(), 1, largada));
        partidas.push_back(std::make_unique<Partida>(store, test::terminalB(), 2, largada));
    }
    for (auto& p : partidas)
        p->start();
    for (auto& p : partidas)
        QVERIFY(p->wait(120000));

    auto t = store.terminal(test::terminalA(), 1);
    store::Database& banco = t->ctx->banco();
    QCOMPARE(test::count(banco, QStringLiteral("pdv")), 2);
    QCOMPARE(test::shiftsOf(banco, test::terminalA()), 1);
    QCOMPARE(test::shiftsOf(banco, test::terminalB()), 1);
    for (const auto& p : partidas) {
        QVERIFY2(p->erro.isEmpty(), qPrintable(p->erro));
        QVERIFY(p->continua);
    }
    // Every start of a terminal works in that terminal's one shift.
    for (int i = 2; i < 2 * PorTerminal; ++i)
        QCOMPARE(partidas[i]->numero, partidas[i % 2]->numero);
    QVERIFY(partidas[0]->numero != partidas[1]->numero);
}

QTEST_GUILESS_MAIN(TestCashShifts)
#include "tst_cash_shifts.moc"
