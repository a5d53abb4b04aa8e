// Recording one 200-line sale (cash, card and instalment lines), beside the same statements run bare.
//
// Variants, each on the same connection of each engine:
//   fechacupom  the whole recording: pending check, number draws, the identifier in the local store,
//               the journal built (every product read) and written, its transaction, emptying the sale
//   execute     Journal::execute of that sale's journal alone (our statement layer, one transaction)
//   bare        the same statements as plain prepared QSqlQuery (one per SQL text, reused), between a
//               plain BEGIN and COMMIT: the least any code could do to store that sale
// fechacupom also reports where its time goes, in milliseconds per sale, from the recording's stages.
//
// Engines: SQLite always (a store in a temporary folder, as the terminal opens it); PostgreSQL when
// QUELVO_PG_HOST/PORT/USER/PASSWORD name a server (a scratch database is made on it).
#include "closing/recording.h"
#include "closing/recording_script.h"
#include "once_fixture.h"
#include "store/counters.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <map>

using namespace quelvo;
using namespace quelvo::test::once;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int Linhas = 200;

struct Engine {
    QString label;
    std::unique_ptr<Loja> loja;
    std::unique_ptr<Caixa> caixa;
};

double seconds(Relogio::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The sale's journal as fechacupom builds it (the identifier first, then the script), with fresh numbers.
Result<store::Journal> journal(TerminalContext& ctx, const closing::DadosFechamento& dados) {
    auto numero = store::proximonumero(ctx.banco(), store::Counter::Cupom);
    auto movimento = store::proximomovimento(ctx.banco());
    if (!numero || !movimento) return fail(numero ? movimento.error() : numero.error());
    closing::NumerosGravacao n{numero.value(), movimento.value(),
                               QUuid::createUuid().toString(QUuid::WithoutBraces)};
    auto arquivo = store::journalPath(ctx.workDir(), QStringLiteral("bench_%1.txt").arg(n.numero));
    if (!arquivo) return fail(arquivo.error());
    store::Journal j(arquivo.value(), n.gravacao);
    const QDateTime agora = ctx.clock().now();
    if (auto s =
            j.add(QStringLiteral("INSERT INTO gravacoes (id,numero,movimento,tipo_operacao,cliente,total,"
                                 "terminal,data,hora) VALUES (?,?,?,?,?,?,?,?,?)"),
                  {n.gravacao, n.numero, n.movimento, dados.tipo_operacao, dados.cliente,
                   QVariant::fromValue(dados.totalAPagar), ctx.terminal().nome, agora.date(), agora.time()});
        !s)
        return fail(s.error());
    auto r = closing::montaroteiro(ctx, dados, n, j);
    if (!r) return fail(r.error());
    if (auto s = j.finish(); !s) return fail(s.error());
    return j;
}

void runFechacupom(benchmark::State& state, Engine* e) {
    TerminalContext& ctx = *e->caixa->ctx;
    QList<qint64> codigos;
    for (int i = 1; i <= Linhas; ++i)
        codigos << i;
    // Seconds spent from one stage to the next, summed over the iterations.
    std::map<closing::EtapaGravacao, double> fases;
    for (auto _ : state) {
        if (auto s = poeVenda(ctx, codigos, Linhas); !s) {
            state.SkipWithError(qPrintable(s.error()));
            return;
        }
        const closing::DadosFechamento dados = dadosDaVenda(ctx);
        closing::OpcoesGravacao o;
        Relogio::time_point marca = Relogio::now();
        const Relogio::time_point inicio = marca;
        o.etapa = [&](closing::EtapaGravacao etapa) {
            const Relogio::time_point agora = Relogio::now();
            fases[etapa] += seconds(agora - marca);
            marca = agora;
        };
        auto v = closing::fechacupom(ctx, dados, o);
        state.SetIterationTime(seconds(Relogio::now() - inicio));
        if (!v) {
            state.SkipWithError(qPrintable(v.error()));
            return;
        }
    }
    using E = closing::EtapaGravacao;
    const double n = double(state.iterations());
    auto ms = [&](std::initializer_list<E> es) {
        double s = 0;
        for (E x : es)
            s += fases[x];
        return benchmark::Counter(s * 1000 / n);
    };
    state.counters["draw_ms"] = ms({E::Numeros});
    state.counters["pending_ms"] = ms({E::Pendente});
    state.counters["script_ms"] = ms({E::RoteiroMontado, E::RoteiroCompleto});
    state.counters["transaction_ms"] = ms({E::AntesDoCommit, E::Commit});
    state.counters["cleanup_ms"] = ms({E::Gravada, E::Concluida});
}

void runExecute(benchmark::State& state, Engine* e) {
    TerminalContext& ctx = *e->caixa->ctx;
    QList<qint64> codigos;
    for (int i = 1; i <= Linhas; ++i)
        codigos << i;
    if (auto s = poeVenda(ctx, codigos, Linhas); !s) {
        state.SkipWithError(qPrintable(s.error()));
        return;
    }
    const closing::DadosFechamento dados = dadosDaVenda(ctx);
    qint64 statements = 0;
    for (auto _ : state) {
        auto j = journal(ctx, dados);
        if (!j) {
            state.SkipWithError(qPrintable(j.error()));
            return;
        }
        statements = j->statements().size();
        const Relogio::time_point inicio = Relogio::now();
        const Status s = j.value().execute(ctx.banco());
        state.SetIterationTime(seconds(Relogio::now() - inicio));
        if (!s) {
            state.SkipWithError(qPrintable(s.error()));
            return;
        }
    }
    state.counters["statements"] = double(statements);
}

void runBare(benchmark::State& state, Engine* e) {
    TerminalContext& ctx = *e->caixa->ctx;
    QList<qint64> codigos;
    for (int i = 1; i <= Linhas; ++i)
        codigos << i;
    if (auto s = poeVenda(ctx, codigos, Linhas); !s) {
        state.SkipWithError(qPrintable(s.error()));
        return;
    }
    const closing::DadosFechamento dados = dadosDaVenda(ctx);
    QSqlDatabase db = ctx.banco().handle();
    const store::Dialect& dialect = ctx.banco().dialect();
    const QString begin = dialect.beginWrite();
    QHash<QString, QSqlQuery> prepared;
    qint64 statements = 0;
    for (auto _ : state) {
        auto j = journal(ctx, dados);
        if (!j) {
            state.SkipWithError(qPrintable(j.error()));
            return;
        }
        statements = j->statements().size();
        QString error;
        const Relogio::time_point inicio = Relogio::now();
        QSqlQuery control(db);
        if (!control.exec(begin)) error = control.lastError().text();
        for (const store::Statement& s : j->statements()) {
            if (!error.isEmpty()) break;
            auto it = prepared.find(s.sql);
            if (it == prepared.end()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.prepare(s.sql)) {
                    error = q.lastError().text();
                    break;
                }
                it = prepared.insert(s.sql, q);
            }
            for (int i = 0; i < s.values.size(); ++i)
                it->bindValue(i, dialect.bindValue(s.values.at(i)));
            if (!it->exec()) error = it->lastError().text();
            it->finish();
        }
        if (error.isEmpty() && !control.exec(QStringLiteral("COMMIT"))) error = control.lastError().text();
        state.SetIterationTime(seconds(Relogio::now() - inicio));
        QFile::remove(j->file());
        if (!error.isEmpty()) {
            control.exec(QStringLiteral("ROLLBACK"));
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["statements"] = double(statements);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    QCoreApplication app(argc, argv);
    {
        std::vector<std::unique_ptr<Engine>> engines;
        for (const char* name : {"sqlite", "pg"}) {
            const QString engine = QString::fromLatin1(name);
            if (engine == u"pg" && !qEnvironmentVariableIsSet("QUELVO_PG_PORT")) continue;
            auto e = std::make_unique<Engine>();
            e->label = engine;
            e->loja = std::make_unique<Loja>();
            QString why;
            if (!e->loja->prepara(engine, Linhas, &why) ||
                !(e->caixa = e->loja->caixa(QStringLiteral("caixa-01"), &why))) {
                std::fprintf(stderr, "%s: %s\n", name, qPrintable(why));
                return 1;
            }
            engines.push_back(std::move(e));
        }
        for (auto& e : engines) {
            const std::string base = e->label.toStdString() + "/sale_200_lines/";
            Engine* p = e.get();
            for (auto [variant, fn] : {std::pair{"fechacupom", &runFechacupom},
                                       std::pair{"execute", &runExecute}, std::pair{"bare", &runBare}}) {
                benchmark::RegisterBenchmark((base + variant).c_str(), fn, p)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
