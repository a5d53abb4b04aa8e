// The terminal summary of a busy shift and the closed-shift browser over a year, beside the bare SELECTs.
//
// Shop: one shift with 20,000 movements, 200 reversed sales (3 lines each over 150 products) and 500
// removed items; and a year of closed shifts of 10 terminals (3,650 shifts).
//
// Variants, on the same connection of each engine:
//   summary/ours   what the summary window works out on every activation: carregaresumo (the shift, its
//                  movements, totals by method and operation) with the cancellation figures
//                  (reversed sales, removed items, produtosestornados in one join)
//   summary/bare   "SELECT * FROM pdv1 WHERE numero=?" read to the end as a plain prepared QSqlQuery
//   turnos/ours    turnosfechados over the whole year (the browser's "&Aplicar")
//   turnos/bare    the same filter as a plain prepared QSqlQuery read to the end
//
// Engines: SQLite always; PostgreSQL when QUELVO_PG_HOST/PORT/USER/PASSWORD name a server.
#include "app/context.h"
#include "cash/closed_shifts.h"
#include "cash/summary.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "work_folder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

using namespace quelvo;

namespace {

constexpr int Movimentos = 20'000;
constexpr int Estornadas = 200;
constexpr int Removidos = 500;
constexpr int Produtos = 150;
constexpr int Terminais = 10;
const QDate Inicio(2025, 1, 1);

struct Engine {
    QString label;
    std::unique_ptr<test::PastaDeTrabalho> pasta;
    FixedClock clock{QDateTime(QDate(2025, 12, 31), QTime(18, 0))};
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;
    qint64 turno = 0;
};

Status preenche(store::Database& b, qint64* turno) {
    store::Transaction t(b);
    if (!t.status()) return t.status();
    for (int p = 1; p <= Produtos; ++p)
        if (auto s = b.execute(QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,un,marca) VALUES (?,?,?,?,?)"),
                               {p, QStringLiteral("REF-%1").arg(p), QStringLiteral("PRODUTO %1").arg(p),
                                QStringLiteral("UN"), QStringLiteral("MARCA %1").arg(p % 7)});
            !s)
            return s;
    // A year of closed shifts, one a day per terminal; then the busy one, open.
    for (int d = 0; d < 365; ++d)
        for (int k = 1; k <= Terminais; ++k)
            if (auto s = b.execute(
                    QStringLiteral("INSERT INTO pdv (codigo,serie,terminal,dti,hi,dtf,hf,entrada,saida,saldo,abriu,"
                                   "fechou,loja,caixa) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {k % 3 + 1, QStringLiteral("10.0.0.%1").arg(k), QStringLiteral("caixa-%1").arg(k),
                     Inicio.addDays(d), QTime(8, 0), Inicio.addDays(d), QTime(18, 0), QStringLiteral("1500"),
                     QStringLiteral("300"), QStringLiteral("1200"), true, true, 1, k});
                !s)
                return s;
    auto n = b.scalar(QStringLiteral("INSERT INTO pdv (codigo,serie,terminal,dti,hi,entrada,saida,saldo,abriu,fechou) "
                                     "VALUES (1,'10.0.0.1','caixa-1',?,?,0,0,0,?,?) RETURNING numero"),
                      {QDate(2025, 12, 31), QTime(8, 0), true, false});
    if (!n) return fail(n.error());
    *turno = n->toLongLong();
    const QStringList formas = {QStringLiteral("DINHEIRO"), QStringLiteral("CARTAO"), QStringLiteral("PIX"),
                                QStringLiteral("CREDIARIO")};
    const int status[] = {1, 1, 1, 30, 2, 21, 20, 99};
    for (int i = 0; i < Movimentos; ++i)
        if (auto s = b.execute(
                QStringLiteral("INSERT INTO pdv1 (numero,serie,coo,terminal,data,hora,entrada,saida,status,forma,"
                               "cupom,evento,movimento,descricao,operador) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {*turno, QStringLiteral("10.0.0.1"), QString(), QStringLiteral("caixa-1"), QDate(2025, 12, 31),
                 QTime(8, 0).addSecs(i), QStringLiteral("%1.50").arg(i % 90), QStringLiteral("%1.25").arg(i % 3),
                 status[i % 8], formas.at(i % 4), i + 1, 0, i + 1, QStringLiteral("MOV %1").arg(i), 1});
            !s)
            return s;
    for (int v = 1; v <= Estornadas; ++v) {
        if (auto s = b.execute(QStringLiteral("INSERT INTO cupom (numero,Turno_Numero,estornado,total) VALUES (?,?,?,?)"),
                               {v, *turno, true, QStringLiteral("42.90")});
            !s)
            return s;
        for (int l = 0; l < 3; ++l)
            if (auto s = b.execute(QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor) VALUES (?,?,?,?,?)"),
                                   {v, v * 10 + l, (v * 3 + l) % Produtos + 1, QStringLiteral("1.5"),
                                    QStringLiteral("9.90")});
                !s)
                return s;
    }
    for (int r = 0; r < Removidos; ++r)
        if (auto s = b.execute(QStringLiteral("INSERT INTO pdv2 (numero,codigo,qtde,valor,data,hora,operador) "
                                              "VALUES (?,?,?,?,?,?,?)"),
                               {*turno, r % Produtos + 1, 1, QStringLiteral("4.75"), QDate(2025, 12, 31),
                                QTime(9, 0).addSecs(r), 1});
            !s)
            return s;
    return t.commit();
}

std::unique_ptr<Engine> prepara(const QString& engine) {
    auto e = std::make_unique<Engine>();
    e->label = engine;
    e->pasta = std::make_unique<test::PastaDeTrabalho>();
    QString why;
    if (!e->pasta->prepara(engine, &why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(why));
        return nullptr;
    }
    auto tdm = store::Tdm::open(e->pasta->path(), QStringLiteral("bench_") + engine);
    if (!tdm) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(tdm.error()));
        return nullptr;
    }
    e->ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), e->clock, e->dialogs,
                                               TerminalIdentity{QStringLiteral("caixa-1"), QStringLiteral("10.0.0.1")});
    if (auto s = preenche(e->ctx->banco(), &e->turno); !s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(s.error()));
        return nullptr;
    }
    if (engine == u"pg") e->ctx->banco().execute(QStringLiteral("ANALYZE"));
    return e;
}

void resumoOurs(benchmark::State& state, Engine* e) {
    store::Database& b = e->ctx->banco();
    for (auto _ : state) {
        auto r = cash::carregaresumo(b, e->turno, true);
        if (!r || r->movimentos.size() != Movimentos || r->cancelamentos->devolucoes.size() != Produtos) {
            state.SkipWithError(r ? "wrong figures" : qPrintable(r.error()));
            return;
        }
        benchmark::DoNotOptimize(r->saldo);
    }
}

void resumoBare(benchmark::State& state, Engine* e) {
    QSqlQuery q(e->ctx->banco().handle());
    q.prepare(QStringLiteral("SELECT * FROM pdv1 WHERE numero=?"));
    for (auto _ : state) {
        q.bindValue(0, e->turno);
        if (!q.exec()) {
            state.SkipWithError("select failed");
            return;
        }
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(6));
            ++n;
        }
        if (n != Movimentos) state.SkipWithError("wrong count");
    }
}

const cash::FiltroTurnos Ano{QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"), {}, {}, {}, {}};

void turnosOurs(benchmark::State& state, Engine* e) {
    for (auto _ : state) {
        auto r = cash::turnosfechados(e->ctx->banco(), Ano, QDate(2025, 12, 31));
        if (!r || r->size() != 365 * Terminais) {
            state.SkipWithError(r ? "wrong count" : qPrintable(r.error()));
            return;
        }
    }
}

void turnosBare(benchmark::State& state, Engine* e) {
    QSqlQuery q(e->ctx->banco().handle());
    q.prepare(QStringLiteral("SELECT * FROM pdv WHERE dtf IS NOT NULL AND dti>=? AND dtf<=? ORDER BY numero"));
    for (auto _ : state) {
        q.bindValue(0, QDate(2025, 1, 1));
        q.bindValue(1, QDate(2025, 12, 31));
        if (!q.exec()) {
            state.SkipWithError("select failed");
            return;
        }
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++n;
        }
        if (n != 365 * Terminais) state.SkipWithError("wrong count");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<Engine>> engines;
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
        if (engine == u"pg" && qEnvironmentVariableIsEmpty("QUELVO_PG_HOST")) continue;
        auto e = prepara(engine);
        if (!e) continue;
        const std::string l = e->label.toStdString();
        benchmark::RegisterBenchmark(("summary/ours/" + l).c_str(), resumoOurs, e.get())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("summary/bare/" + l).c_str(), resumoBare, e.get())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("turnos/ours/" + l).c_str(), turnosOurs, e.get())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("turnos/bare/" + l).c_str(), turnosBare, e.get())->Unit(benchmark::kMillisecond);
        engines.push_back(std::move(e));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
