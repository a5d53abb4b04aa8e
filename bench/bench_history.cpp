// The recorded-sale browser over a year and the sold-products picker on a much-sold product, beside the
// bare indexed SELECTs.
//
// Shop: 100,000 sales over 2025 (about 274 a day) on one terminal, each with three lines (300,000 sold
// lines over 200 products; product 1 is on every other sale: 50,000 lines) and two payments; one line in
// twenty has a return in cupom14.
//
// Variants, on the same connection of each engine:
//   lista/ours     the browser widened to the year: listareceitas (the sale with its customer, seller,
//                  attendant and identifiers) over 100,000 sales
//   lista/bare     "SELECT * FROM cupom WHERE data>=? AND data<=? ORDER BY numero DESC" read to the end
//   move50/ours    the selection moved over 50 rows: what the browser reads for each (carregavenda: the
//                  sale, its lines with returned quantities, its payments; and the deleted products)
//   move50/bare    for each of the 50: "SELECT * FROM cupom1 WHERE numero=?" and the same of cupom2
//   vendas/ours    the sold-products picker on product 1: vendidos over its 50,000 lines, the returned
//                  quantities summed once
//   vendas/bare    "SELECT * FROM cupom1 INNER JOIN cupom ON ... WHERE cupom1.codigo=?" read to the end
//
// Engines: SQLite always; PostgreSQL when QUELVO_PG_HOST/PORT/USER/PASSWORD name a server.
#include "app/context.h"
#include "closing/recorded_sale.h"
#include "common/clock.h"
#include "history/browser.h"
#include "history/returns.h"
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

constexpr int Vendas = 100'000;
constexpr int Produtos = 200;
constexpr int Movidas = 50;
const QDate Inicio(2025, 1, 1);

struct Engine {
    QString label;
    std::unique_ptr<test::PastaDeTrabalho> pasta;
    FixedClock clock{QDateTime(QDate(2025, 12, 31), QTime(18, 0))};
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;
};

// The rows are made by the engine itself from a sequence: 450,000 rows one statement at a time would take
// minutes on the loopback server.
Status preenche(store::Database& b, bool pg) {
    store::Transaction t(b);
    if (!t.status()) return t.status();
    // i from `de` to `ate`.
    const auto serie = [pg](int de, int ate) {
        return pg ? QStringLiteral("SELECT generate_series(%1,%2) AS i").arg(de).arg(ate)
                  : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT %1 UNION ALL SELECT i+1 FROM s WHERE i<%2) "
                                   "SELECT i FROM s")
                        .arg(de)
                        .arg(ate);
    };
    const QString dia = pg ? QStringLiteral("(DATE '2025-01-01' + (i % 365))")
                           : QStringLiteral("date('2025-01-01','+'||(i % 365)||' days')");
    const QStringList sql = {
        QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,un,marca,venda,apagado) SELECT i,'REF-'||i,"
                       "'PRODUTO '||i,'UN','MARCA',9.9,? FROM (%1) n")
            .arg(serie(1, Produtos)),
        QStringLiteral("INSERT INTO cliente (codigo,nome) SELECT i,'CLIENTE '||i FROM (%1) n").arg(serie(1, 50)),
        QStringLiteral("INSERT INTO funcion (codigo,nome) SELECT i,'FUNCIONARIO '||i FROM (%1) n").arg(serie(1, 5)),
        QStringLiteral("INSERT INTO cupom (numero,data,hora,codigo,vendedor,atendente,terminal,turno_numero,produtos,"
                       "desconto,total,arredondamento,estornado,movimento) SELECT i,%2,'10:00:00',i % 50 + 1,"
                       "i % 5 + 1,1,'caixa-1',1,29.7,0,29.7,0,?,i FROM (%1) n")
            .arg(serie(1, Vendas), dia),
        // Line 0 sells product 1 on even sales; the others spread over the rest.
        QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor,desconto) SELECT i / 3 + 1,"
                       "(i / 3 + 1) * 10 + i % 3,CASE WHEN i % 3 = 0 AND (i / 3 + 1) % 2 = 0 THEN 1 "
                       "ELSE 2 + i % 199 END,1 + i % 3,9.9,0 FROM (%1) n")
            .arg(serie(0, Vendas * 3 - 1)),
        QStringLiteral("INSERT INTO cupom2 (numero,dup,venc,valor,forma,evento,vl_pgto_liquido) SELECT i / 2 + 1,"
                       "'DUP-'||i,%2,14.85,CASE WHEN i % 2 = 0 THEN 'DINHEIRO' ELSE 'CARTAO' END,i % 2 * 3,14.85 "
                       "FROM (%1) n")
            .arg(serie(0, Vendas * 2 - 1), dia),
        QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) SELECT numero,item,1 FROM cupom1 "
                       "WHERE numero % 20 = 0"),
    };
    for (const QString& s : sql) {
        QVariantList v;
        if (s.contains(u'?')) v << false;
        if (auto st = b.execute(s, v); !st) return st;
    }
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
    // The browser lists every terminal's sales of the period, not only this shift's.
    if (auto s = e->ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_Processar_Receitas_Geral=?"), {true}); !s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(s.error()));
        return nullptr;
    }
    e->ctx->reabrePath();
    if (auto s = preenche(e->ctx->banco(), engine == u"pg"); !s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(s.error()));
        return nullptr;
    }
    e->ctx->banco().execute(QStringLiteral("ANALYZE"));
    return e;
}

const history::FiltroReceitas Ano = [] {
    history::FiltroReceitas f;
    f.dataInicial = QStringLiteral("01/01/2025");
    f.dataFinal = QStringLiteral("31/12/2025");
    return f;
}();

void listaOurs(benchmark::State& state, Engine* e) {
    for (auto _ : state) {
        auto r = history::listareceitas(*e->ctx, Ano);
        if (!r || r->size() != Vendas) {
            state.SkipWithError(r ? "wrong count" : qPrintable(r.error()));
            return;
        }
    }
}

bool leAteOFim(QSqlQuery& q, int esperadas) {
    if (!q.exec()) return false;
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(0));
        ++n;
    }
    return esperadas < 0 || n == esperadas;
}

void listaBare(benchmark::State& state, Engine* e) {
    QSqlQuery q(e->ctx->banco().handle());
    q.prepare(QStringLiteral("SELECT * FROM cupom WHERE data>=? AND data<=? ORDER BY numero DESC"));
    for (auto _ : state) {
        q.bindValue(0, QStringLiteral("2025-01-01"));
        q.bindValue(1, QStringLiteral("2025-12-31"));
        if (e->label == u"pg") {
            q.bindValue(0, QDate(2025, 1, 1));
            q.bindValue(1, QDate(2025, 12, 31));
        }
        if (!leAteOFim(q, Vendas)) {
            state.SkipWithError("select failed");
            return;
        }
    }
}

// The 50 newest sales, as the selection moves down from the top of the list.
void move50Ours(benchmark::State& state, Engine* e) {
    store::Database& b = e->ctx->banco();
    for (auto _ : state) {
        for (qint64 n = Vendas; n > Vendas - Movidas; --n) {
            auto v = closing::carregavenda(b, n);
            auto apagados = b.rows(QStringLiteral("SELECT codigo FROM produtos WHERE apagado=? AND codigo IN "
                                                  "(SELECT codigo FROM cupom1 WHERE numero=?)"),
                                   {true, n});
            if (!v || v->itens.size() != 3 || !apagados) {
                state.SkipWithError(v ? "wrong lines" : qPrintable(v.error()));
                return;
            }
            benchmark::DoNotOptimize(v->pagamentos.size());
        }
    }
}

void move50Bare(benchmark::State& state, Engine* e) {
    QSqlQuery itens(e->ctx->banco().handle());
    itens.prepare(QStringLiteral("SELECT * FROM cupom1 WHERE numero=?"));
    QSqlQuery pgtos(e->ctx->banco().handle());
    pgtos.prepare(QStringLiteral("SELECT * FROM cupom2 WHERE numero=?"));
    for (auto _ : state) {
        for (qint64 n = Vendas; n > Vendas - Movidas; --n) {
            itens.bindValue(0, n);
            pgtos.bindValue(0, n);
            if (!leAteOFim(itens, 3) || !leAteOFim(pgtos, 2)) {
                state.SkipWithError("select failed");
                return;
            }
        }
    }
}

void vendasOurs(benchmark::State& state, Engine* e) {
    history::FiltroVendidos f;
    f.produto = 1;
    for (auto _ : state) {
        auto r = history::vendidos(e->ctx->banco(), f);
        if (!r || r->size() != Vendas / 2) {
            state.SkipWithError(r ? "wrong count" : qPrintable(r.error()));
            return;
        }
    }
}

void vendasBare(benchmark::State& state, Engine* e) {
    QSqlQuery q(e->ctx->banco().handle());
    q.prepare(QStringLiteral("SELECT * FROM cupom1 INNER JOIN cupom ON cupom.numero=cupom1.numero WHERE cupom1.codigo=?"));
    for (auto _ : state) {
        q.bindValue(0, 1);
        if (!leAteOFim(q, Vendas / 2)) {
            state.SkipWithError("select failed");
            return;
        }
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
        const auto registra = [&](const char* nome, void (*f)(benchmark::State&, Engine*)) {
            benchmark::RegisterBenchmark((std::string(nome) + "/" + l).c_str(), f, e.get())->Unit(benchmark::kMillisecond);
        };
        registra("lista/ours", listaOurs);
        registra("lista/bare", listaBare);
        registra("move50/ours", move50Ours);
        registra("move50/bare", move50Bare);
        registra("vendas/ours", vendasOurs);
        registra("vendas/bare", vendasBare);
        engines.push_back(std::move(e));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
