// Enter in the item field on a large store, timed through the item-entry engine the terminal window
// drives (no widgets): from the code typed to the new line in venda and the totals worked out again.
//
// Each path runs in three variants in one process, on the same connections:
//   entry    ItemEntry::confirmaItem in quick mode: the look-up chain, the entry row filled, the offer
//            price, the line written to venda and soma; a product search the path opens is answered by
//            a scripted window that takes the first product offered
//   lookups  the store look-ups the same Enter runs, in the same order, and nothing else
//   bare     the bare indexed SELECT of the product the entry lands on (by barcode, by reference; for a
//            partial reference and for words, by its code), as a plain prepared QSqlQuery
//   bare_write  the bare SELECT and then a plain INSERT of a venda line for it: the least any Enter costs,
//            since the line is committed (and synced) to the terminal's store before the next key
// The sale holds only the line just written when soma runs: each line is removed again outside the
// timed part. soma on a 500-line sale is timed on its own.
//
// Stores come from the environment (scripts/bench.sh prepares them); an engine not given is skipped:
//   QUELVO_BENCH_SQLITE_DIR   working folder of an embedded store (quelvoctl init + catalogo)
//   QUELVO_BENCH_PG_DIR       working folder of a server store on QUELVO_PG_HOST (a loopback address)
#include "app/context.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "store/product_lookup.h"
#include "store/tdm.h"
#include "terminal/current_sale.h"
#include "terminal/item_entry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace quelvo;
using store::Database;
using store::Row;

namespace {

constexpr int SampleStride = 487;
constexpr int MaxKeys = 200;
constexpr int SaleLines = 500;
constexpr int Repetitions = 3;
// The search window's first page, as the entry asks for it.
constexpr int Page = 500;

void complain(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The search window: takes the first product it is offered.
struct FirstChoice : terminal::ProductSearch {
    int aberturas = 0;
    std::optional<qint64> escolheProduto(TerminalContext&, const terminal::FiltroProdutos& filtro) override {
        ++aberturas;
        if (filtro.produtos.isEmpty()) return std::nullopt;
        return filtro.produtos.first().integer(QStringLiteral("codigo"));
    }
};
struct NoSimilar : terminal::SimilarSearch {
    std::optional<qint64> escolheSimilar(TerminalContext&, const Row&) override { return std::nullopt; }
};
struct Sells : terminal::PriceCheck {
    bool confirmaVenda(TerminalContext&, const terminal::ConsultaPreco&) override { return true; }
};
struct NoRecord : terminal::CustomerRecordLoader {
    void carregaDestinatario(TerminalContext&, qint64) override {}
};

enum class Path { Barcode, Reference, Partial, Words };

struct EntryCase {
    QString name;
    Path path;
    QStringList keys;
    QList<qint64> landsOn; // the product each key's Enter writes, found before timing
    QString bareSql;
    std::function<QVariant(qsizetype i)> bareValue;
};

// One engine: its terminal on the store, the entry engine and the keys measured.
struct EngineRun {
    QString label;
    FixedClock clock{QDateTime::currentDateTime()};
    test::ScriptedDialogs dialogs;
    FirstChoice busca;
    NoSimilar similar;
    Sells consulta;
    NoRecord clientes;
    std::unique_ptr<TerminalContext> ctx;
    std::unique_ptr<terminal::ItemEntry> entry;
    QList<EntryCase> cases;
    int columns = 0;
};

QStringList shuffled(QStringList keys, quint32 seed) {
    keys.removeDuplicates();
    std::mt19937 rng(seed);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

// Types `key` and presses Enter; the code of the line written, or -1 (and `error`).
qint64 enter(EngineRun& run, const QString& key, QString* error) {
    run.entry->row().edtref = key;
    run.entry->confirmaItem();
    auto last = run.ctx->dblocal().firstRow(QStringLiteral("SELECT codigo FROM venda ORDER BY rowid DESC LIMIT 1"));
    if (!last) {
        *error = last.error();
        return -1;
    }
    if (last.value().isEmpty()) {
        *error = QStringLiteral("%1: no line written (%2)").arg(key, run.dialogs.mensagens.join(u'/'));
        return -1;
    }
    return last.value().integer(QStringLiteral("codigo"));
}

Status emptySale(EngineRun& run) {
    for (const char* t : {"DELETE FROM venda", "DELETE FROM venda1"})
        if (auto s = run.ctx->dblocal().execute(QString::fromLatin1(t)); !s) return s;
    run.dialogs.mensagens.clear();
    return {};
}

// The look-ups Enter runs for `key`, in its order, stopping where it stops.
Result<qsizetype> lookups(Database& db, const QString& key) {
    for (auto one : {store::productByBarcode, store::productByReference}) {
        auto r = one(db, key);
        if (!r) return fail(r.error());
        if (!r.value().isEmpty()) return 1;
    }
    auto prefix = store::productsByReferencePrefix(db, key, Page);
    if (!prefix) return fail(prefix.error());
    if (!prefix.value().isEmpty()) return prefix.value().size();
    QString pattern = key;
    pattern.replace(u' ', QStringLiteral("%* "));
    pattern += u'*';
    auto words = store::productsByText(db, pattern, Page);
    if (!words) return fail(words.error());
    return words.value().size();
}

Result<EntryCase> sampleCase(EngineRun& run, const QString& name, Path path, const QStringList& typed) {
    EntryCase c;
    c.name = name;
    c.path = path;
    // The same product by its key where the key is exact, else by its code.
    switch (path) {
    case Path::Barcode: c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE barra=?"); break;
    case Path::Reference: c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE ref=?"); break;
    default: c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE codigo=?"); break;
    }
    // Each key is entered once before timing: the product it lands on, and a check that a line is written.
    for (const QString& k : typed) {
        QString error;
        const qint64 codigo = enter(run, k, &error);
        if (codigo < 0) return fail(QStringLiteral("%1/%2: %3").arg(run.label, name, error));
        c.keys << k;
        c.landsOn << codigo;
        if (auto s = emptySale(run); !s) return fail(s.error());
    }
    if (c.keys.isEmpty()) return fail(QStringLiteral("%1/%2: no keys").arg(run.label, name));
    const bool exact = path == Path::Barcode || path == Path::Reference;
    c.bareValue = [keys = c.keys, codes = c.landsOn, exact](qsizetype i) -> QVariant {
        return exact ? QVariant(keys.at(i)) : QVariant(codes.at(i));
    };
    std::fprintf(stderr, "%s/%s: %lld keys\n", qPrintable(run.label), qPrintable(name),
                 static_cast<long long>(c.keys.size()));
    return c;
}

Status prepareRun(EngineRun& run, const QStringList& twoWords) {
    auto& ctx = *run.ctx;
    if (auto s = ctx.reabrePath(); !s) return s;
    if (auto s = ctx.reabreSistema(); !s) return s;
    auto& op = ctx.operador();
    op.atendenteCodigo = op.quem = op.quemfez = 1;
    op.atendenteNome = op.nomequem = op.nomequemfez = QStringLiteral("CAIXA");
    ctx.venda().terminal_consumidor = 1;
    ctx.venda().formaoperacao = OperacaoRapida;
    run.entry = std::make_unique<terminal::ItemEntry>(
        ctx, terminal::Janelas{&run.busca, &run.similar, &run.consulta, &run.clientes, nullptr});
    run.entry->novoprod();
    if (auto s = emptySale(run); !s) return s;

    Database& db = ctx.banco();
    auto cols = db.firstRow(QStringLiteral("SELECT * FROM produtos ORDER BY codigo LIMIT 1"));
    if (!cols) return fail(cols.error());
    run.columns = int(cols.value().record().count());
    auto rows = db.rows(QStringLiteral("SELECT barra, ref FROM produtos WHERE ") + store::activeProductCondition() +
                            QStringLiteral(" AND codigo % ? = 7 ORDER BY codigo"),
                        {SampleStride});
    if (!rows) return fail(rows.error());
    QStringList barcodes, references, partial;
    for (const Row& r : rows.value()) {
        const QString b = r.text(QStringLiteral("barra"));
        const QString ref = r.text(QStringLiteral("ref"));
        // Codes the entry would read as something else than a product are left out.
        if (b.size() == 13 && !b.startsWith(u'2') && !b.startsWith(u'5')) barcodes << b;
        if (!ref.isEmpty()) references << ref;
        if (ref.size() >= 6) partial << ref.left(ref.size() - 2);
    }
    // A partial reference the operator types is not also a whole one, nor a barcode.
    QStringList partialKeys;
    for (const QString& p : shuffled(partial, 4)) {
        if (partialKeys.size() >= MaxKeys) break;
        auto whole = db.scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ref=? OR barra=?"), {p, p});
        if (!whole) return fail(whole.error());
        if (whole.value().toLongLong() == 0) partialKeys << p;
    }
    for (auto [name, path, keys] : {std::tuple{QStringLiteral("barcode"), Path::Barcode, shuffled(barcodes, 1)},
                                    std::tuple{QStringLiteral("reference"), Path::Reference, shuffled(references, 2)},
                                    std::tuple{QStringLiteral("ref_partial"), Path::Partial, partialKeys},
                                    std::tuple{QStringLiteral("two_words"), Path::Words, twoWords}}) {
        auto c = sampleCase(run, name, path, keys.mid(0, MaxKeys));
        if (!c) return fail(c.error());
        run.cases << c.value();
    }
    std::fprintf(stderr, "%s: the search window opened %d times while sampling\n", qPrintable(run.label),
                 run.busca.aberturas);
    return {};
}

std::unique_ptr<EngineRun> openRun(const QString& label, const QString& dir) {
    auto tdm = store::Tdm::open(dir, QStringLiteral("-bench-entry-") + label);
    if (!tdm) {
        complain(tdm.error());
        return nullptr;
    }
    auto run = std::make_unique<EngineRun>();
    run->label = label;
    run->ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), run->clock, run->dialogs,
                                                 TerminalIdentity{QStringLiteral("bench"), QStringLiteral("127.0.0.1")});
    const bool server = run->ctx->banco().engine() == store::Engine::Postgres;
    if (server != (label == u"pg")) {
        complain(QStringLiteral("%1 is not the store expected for %2").arg(dir, label));
        return nullptr;
    }
    return run;
}

std::unique_ptr<EngineRun> openSqliteRun() {
    const QString dir = qEnvironmentVariable("QUELVO_BENCH_SQLITE_DIR");
    if (dir.isEmpty()) {
        complain(QStringLiteral("QUELVO_BENCH_SQLITE_DIR not set: SQLite skipped"));
        return nullptr;
    }
    return openRun(QStringLiteral("sqlite"), dir);
}

std::unique_ptr<EngineRun> openPgRun() {
    const QString dir = qEnvironmentVariable("QUELVO_BENCH_PG_DIR");
    if (dir.isEmpty()) {
        complain(QStringLiteral("QUELVO_BENCH_PG_DIR not set: PostgreSQL skipped"));
        return nullptr;
    }
    // Only the private server a script started on this machine: a measurement never loads a shop's server.
    const QString host = qEnvironmentVariable("QUELVO_PG_HOST");
    if (host != u"127.0.0.1" && host != u"localhost" && host != u"::1") {
        complain(QStringLiteral("QUELVO_PG_HOST is not a loopback address: PostgreSQL skipped"));
        return nullptr;
    }
    return openRun(QStringLiteral("pg"), dir);
}

// ---- the timed loops ----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Runs `probe` on the keys in turn, timing only `probe`; `after` runs untimed after each.
template <class Probe, class After>
void timeKeys(benchmark::State& state, const EntryCase& c, Probe&& probe, After&& after) {
    qsizetype next = 0;
    for (auto _ : state) {
        QString error;
        const auto start = Clock::now();
        const bool ok = probe(next, &error);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok || !after(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        next = (next + 1) % c.keys.size();
    }
}

void registerRun(EngineRun& run) {
    for (const EntryCase& c : run.cases) {
        const std::string base = (run.label + u'/' + c.name + u'/').toStdString();
        const EntryCase* ec = &c;
        EngineRun* r = &run;
        const auto add = [&base](const char* variant, auto&& fn) {
            benchmark::RegisterBenchmark((base + variant).c_str(), fn)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(Repetitions)
                ->ReportAggregatesOnly(true);
        };
        add("entry", [r, ec](benchmark::State& s) {
            timeKeys(
                s, *ec,
                [&](qsizetype i, QString* error) {
                    r->entry->row().edtref = ec->keys.at(i);
                    r->entry->confirmaItem();
                    return error->isEmpty();
                },
                [&](QString* error) {
                    // The line written is the product found before timing, and the totals count it alone.
                    auto n = r->ctx->dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
                    if (!n || n.value().toLongLong() != 1 || r->ctx->venda().Venda_Total_Bruto <= Decimal()) {
                        *error = QStringLiteral("%1: the sale does not hold the one line entered").arg(r->label);
                        return false;
                    }
                    if (auto st = emptySale(*r); !st) {
                        *error = st.error();
                        return false;
                    }
                    return true;
                });
        });
        add("lookups", [r, ec](benchmark::State& s) {
            timeKeys(
                s, *ec,
                [&](qsizetype i, QString* error) {
                    auto n = lookups(r->ctx->banco(), ec->keys.at(i));
                    if (!n) *error = n.error();
                    return bool(n);
                },
                [](QString*) { return true; });
        });
        for (const bool writes : {false, true}) {
            add(writes ? "bare_write" : "bare", [r, ec, writes](benchmark::State& s) {
                QSqlQuery q(r->ctx->banco().handle());
                q.setForwardOnly(true);
                QSqlQuery w(r->ctx->dblocal().handle());
                if (!q.prepare(ec->bareSql) ||
                    !w.prepare(QStringLiteral("INSERT INTO venda (codigo,descricao,qtde,valor,liquido,bruto) "
                                              "VALUES (?,?,1,?,?,?)"))) {
                    s.SkipWithError(qPrintable(q.lastError().text() + w.lastError().text()));
                    return;
                }
                timeKeys(
                    s, *ec,
                    [&](qsizetype i, QString* error) {
                        q.bindValue(0, ec->bareValue(i));
                        if (!q.exec()) {
                            *error = q.lastError().text();
                            return false;
                        }
                        QVariantList linha;
                        while (q.next()) {
                            for (int col = 0; col < r->columns; ++col) {
                                QVariant v = q.value(col);
                                benchmark::DoNotOptimize(v);
                            }
                            linha = {q.value(QStringLiteral("codigo")), q.value(QStringLiteral("descricao")),
                                     q.value(QStringLiteral("venda"))};
                        }
                        q.finish();
                        if (!writes) return true;
                        w.bindValue(0, linha.value(0));
                        w.bindValue(1, linha.value(1));
                        for (int b = 2; b < 5; ++b)
                            w.bindValue(b, linha.value(2));
                        if (!w.exec()) {
                            *error = w.lastError().text();
                            return false;
                        }
                        return true;
                    },
                    [&](QString* error) {
                        if (!writes) return true;
                        auto st = emptySale(*r);
                        if (!st) *error = st.error();
                        return bool(st);
                    });
            });
        }
    }
    // soma on a sale of SaleLines lines, entered by barcode before timing.
    const std::string name = (run.label + QStringLiteral("/soma_500_lines/entry")).toStdString();
    EngineRun* r = &run;
    benchmark::RegisterBenchmark(name.c_str(), [r](benchmark::State& s) {
        const EntryCase& barcodes = r->cases.first();
        for (int i = 0; i < SaleLines; ++i) {
            QString error;
            if (enter(*r, barcodes.keys.at(i % barcodes.keys.size()), &error) < 0) {
                s.SkipWithError(qPrintable(error));
                return;
            }
        }
        for (auto _ : s) {
            const auto start = Clock::now();
            const Status st = r->entry->soma(false);
            s.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            if (!st) {
                s.SkipWithError(qPrintable(st.error()));
                return;
            }
        }
        auto n = r->ctx->dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
        s.counters["lines"] = n ? n.value().toDouble() : 0.0;
        if (auto st = emptySale(*r); !st) s.SkipWithError(qPrintable(st.error()));
    })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    QCoreApplication app(argc, argv);
    {
        std::vector<std::unique_ptr<EngineRun>> runs;
        for (auto open : {openSqliteRun, openPgRun})
            if (auto run = open()) runs.push_back(std::move(run));
        if (runs.empty()) {
            complain(QStringLiteral("No store given: set QUELVO_BENCH_SQLITE_DIR and/or QUELVO_BENCH_PG_DIR."));
            return 2;
        }
        // Two words as an operator types them in the item field: a product kind and a variety or brand.
        const QStringList twoWords = {
            QStringLiteral("ARROZ INTEGRAL"),     QStringLiteral("SUCO MARACUJA"),
            QStringLiteral("FEIJAO TRADICIONAL"), QStringLiteral("SABONETE LAVANDA"),
            QStringLiteral("CAFE EXTRA"),         QStringLiteral("QUEIJO FATIADO"),
            QStringLiteral("BISCOITO CHOCOLATE"), QStringLiteral("REFRIGERANTE ZERO"),
            QStringLiteral("DETERGENTE NEUTRO"),  QStringLiteral("IOGURTE MORANGO"),
            QStringLiteral("MACARRAO SERRA"),     QStringLiteral("CERVEJA PURO"),
            QStringLiteral("LEITE ZERO"),         QStringLiteral("AZEITE PREMIUM"),
            QStringLiteral("OLEO SOL"),           QStringLiteral("TEMPERO CASEIRO"),
        };
        for (auto& run : runs) {
            if (auto s = prepareRun(*run, twoWords); !s) {
                complain(s.error());
                return 1;
            }
            registerRun(*run);
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        for (auto& run : runs)
            if (auto s = emptySale(*run); !s) complain(s.error());
    }
    return 0;
}
