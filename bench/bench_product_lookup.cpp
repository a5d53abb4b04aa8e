// Product look-up timings on a large store, each beside plain prepared queries on the same connection.
//
// Each look-up runs in several variants in one process, on the same QSqlDatabase connection:
//   ours             the function of store/product_lookup.h (SQL building, prepared-query cache, Rows)
//   bare             the smallest indexed SELECT that finds the rows, as a plain prepared QSqlQuery
//   same_sql         our exact SQL text (order, deleted-row filter, bound LIMIT) as a plain QSqlQuery
//   same_sql_record  (one-row look-ups) as same_sql, each row taken as a QSqlRecord as Database does
// Plain variants read every column of every row with QSqlQuery::value(), so all fetch the same data.
// Keys rotate through about a thousand products spread over the store (reference prefixes and words:
// a few hundred and sixteen), so no look-up is served from the rows of the one before.
//
// Stores come from the environment (scripts/bench.sh prepares them); an engine not given is skipped:
//   QUELVO_BENCH_SQLITE_DIR   working folder of an embedded store (quelvoctl init + catalogo)
//   QUELVO_BENCH_PG_DB        database on the server of QUELVO_PG_HOST/PORT/USER/PASSWORD
//   QUELVO_BENCH_SQLITE_PRAGMAS  statements run on the SQLite connection first ("PRAGMA mmap_size=...;..."),
//                                to weigh a setting before the store adopts it
#include "store/database.h"
#include "store/dialect.h"
#include "store/product_lookup.h"
#include "store/tdm.h"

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

constexpr int ListLimit = 50;
// Keys a timed iteration of a list look-up runs (see timeLookups).
constexpr int ListBatch = 8;
// Keys come from every SampleStride-th product: about a thousand over 500,000 products.
constexpr int SampleStride = 487;
// One-row look-ups are quick and the ratio between their variants is the figure that matters: they
// run several times and report the median, which a busy machine disturbs least.
constexpr int OneRowRepetitions = 3;

void complain(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// One look-up with its keys and the plain queries it is measured against.
struct LookupCase {
    QString name;
    QStringList keys;
    int batch = 1; // keys a timed iteration runs
    std::function<Result<qsizetype>(Database&, const QString&)> ours;
    QString bareSql;
    std::function<QVariantList(const QString&)> bareValues;
    QString sameSql;
    std::function<QVariantList(const QString&)> sameValues;
};

// One engine's store and the look-ups measured on it.
struct EngineRun {
    QString label;
    std::unique_ptr<store::Tdm> tdm;  // the embedded store, opened as the terminal opens it
    std::unique_ptr<Database> server; // the server store, opened directly
    Database* db = nullptr;
    int columns = 0; // columns of produtos, read by the plain variants
    QList<LookupCase> cases;
};

Result<qsizetype> rowCount(Result<QList<Row>> r) {
    if (!r) return fail(r.error());
    return r.value().size();
}

Result<qsizetype> oneRow(Result<Row> r) {
    if (!r) return fail(r.error());
    return r.value().isEmpty() ? 0 : 1;
}

enum class Fetch { Values, Record };

// Runs a prepared plain query and reads every row; the row count, or -1 (and `error`) on failure.
qsizetype runPlain(QSqlQuery& q, const QVariantList& values, int columns, Fetch fetch, QString* error) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        *error = q.lastError().text();
        return -1;
    }
    qsizetype n = 0;
    while (q.next()) {
        if (fetch == Fetch::Record) {
            QSqlRecord r = q.record();
            benchmark::DoNotOptimize(r);
        } else {
            for (int c = 0; c < columns; ++c) {
                QVariant v = q.value(c);
                benchmark::DoNotOptimize(v);
            }
        }
        ++n;
    }
    q.finish();
    return n;
}

// The codes a plain query returns, to check it against ours before anything is timed.
QList<qint64> plainCodes(Database& db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    QList<qint64> codes;
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return codes;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        *error = q.lastError().text();
        return codes;
    }
    const int at = q.record().indexOf(QStringLiteral("codigo"));
    while (q.next())
        codes << q.value(at).toLongLong();
    return codes;
}

// Keys in a fixed shuffled order, so consecutive iterations hit rows far apart in the store.
QStringList shuffled(QStringList keys, quint32 seed) {
    keys.removeDuplicates();
    std::mt19937 rng(seed);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

// ---- the look-ups -------------------------------------------------------------------------------

QString active() {
    return store::activeProductCondition();
}

LookupCase barcodeCase(const QStringList& barcodes) {
    LookupCase c;
    c.name = QStringLiteral("barcode");
    c.keys = barcodes;
    c.ours = [](Database& db, const QString& k) { return oneRow(store::productByBarcode(db, k)); };
    c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE barra=?");
    c.bareValues = [](const QString& k) { return QVariantList{k}; };
    c.sameSql = QStringLiteral("SELECT * FROM produtos WHERE barra=? AND ") + active() +
                QStringLiteral(" ORDER BY codigo LIMIT 1");
    c.sameValues = c.bareValues;
    return c;
}

LookupCase referenceCase(const QStringList& references) {
    LookupCase c;
    c.name = QStringLiteral("reference");
    c.keys = references;
    c.ours = [](Database& db, const QString& k) { return oneRow(store::productByReference(db, k)); };
    c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE ref=?");
    c.bareValues = [](const QString& k) { return QVariantList{k}; };
    c.sameSql = QStringLiteral("SELECT * FROM produtos WHERE ref=? AND ") + active() +
                QStringLiteral(" ORDER BY codigo LIMIT 1");
    c.sameValues = c.bareValues;
    return c;
}

// The five reference columns as index ranges: what a prefix means to both engines' plain indexes.
QString referenceRanges() {
    QStringList conds;
    for (const char* col : {"ref", "ref1", "ref2", "ref3", "ref4"})
        conds << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(QString::fromLatin1(col));
    return u'(' + conds.join(QStringLiteral(" OR ")) + u')';
}

QVariantList rangeValues(const QString& prefix) {
    QVariantList v;
    for (int i = 0; i < 5; ++i)
        v << prefix << prefix + QChar(0xFFFF);
    return v;
}

LookupCase prefixCase(const QString& name, const QStringList& prefixes) {
    LookupCase c;
    c.name = name;
    c.keys = prefixes;
    c.batch = ListBatch;
    c.ours = [](Database& db, const QString& k) {
        return rowCount(store::productsByReferencePrefix(db, k, ListLimit));
    };
    c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE ") + referenceRanges() +
                QStringLiteral(" LIMIT %1").arg(ListLimit);
    c.bareValues = rangeValues;
    c.sameSql = QStringLiteral("SELECT * FROM produtos WHERE ") + referenceRanges() +
                QStringLiteral(" AND ") + active() + QStringLiteral(" ORDER BY descricao LIMIT ?");
    c.sameValues = [](const QString& k) { return rangeValues(k) << ListLimit; };
    return c;
}

// The words of a pattern such as "ARROZ* TIO*", folded as the indexes hold them.
QStringList patternWords(const QString& pattern) {
    QStringList words;
    for (QString w : pattern.split(u' ', Qt::SkipEmptyParts))
        words << store::foldForSearch(w.remove(u'*'));
    return words;
}

LookupCase textCase(const QString& name, const QStringList& patterns, store::Engine engine) {
    LookupCase c;
    c.name = name;
    c.keys = patterns;
    c.batch = ListBatch;
    c.ours = [](Database& db, const QString& k) { return rowCount(store::productsByText(db, k, ListLimit)); };
    if (engine == store::Engine::Sqlite) {
        // The engine's own query: the FTS5 index by words' beginnings, then the rows by rowid.
        c.bareSql =
            QStringLiteral("SELECT * FROM produtos WHERE rowid IN (SELECT rowid FROM produtos_fts WHERE "
                           "produtos_fts MATCH ?) LIMIT %1")
                .arg(ListLimit);
        c.bareValues = [](const QString& k) {
            QStringList phrases;
            for (const QString& w : patternWords(k))
                phrases << u'"' + w + QStringLiteral("\"*");
            return QVariantList{phrases.join(u' ')};
        };
        c.sameSql =
            QStringLiteral("SELECT * FROM produtos WHERE produtos.rowid IN (SELECT rowid FROM produtos_fts "
                           "WHERE produtos_fts MATCH ?) AND ") +
            active() + QStringLiteral(" ORDER BY descricao LIMIT ?");
        c.sameValues = [](const QString& k) {
            QStringList phrases;
            for (const QString& w : patternWords(k))
                phrases << u'"' + w + QStringLiteral("\"*");
            return QVariantList{QStringLiteral("{produto} : (%1)").arg(phrases.join(QStringLiteral(" AND "))),
                                ListLimit};
        };
        return c;
    }
    // PostgreSQL: one trigram-indexed regular expression per word, on the folded text.
    const int words = int(patternWords(patterns.value(0)).size());
    QStringList conds;
    for (int i = 0; i < words; ++i)
        conds << QStringLiteral("quelvo_fold(produto) ~ ?");
    c.bareSql = QStringLiteral("SELECT * FROM produtos WHERE ") + conds.join(QStringLiteral(" AND ")) +
                QStringLiteral(" LIMIT %1").arg(ListLimit);
    c.bareValues = [](const QString& k) {
        QVariantList v;
        for (const QString& w : patternWords(k))
            v << QStringLiteral("\\m") + w;
        return v;
    };
    c.sameSql = QStringLiteral("SELECT * FROM produtos WHERE (") + conds.join(QStringLiteral(" AND ")) +
                QStringLiteral(") AND ") + active() + QStringLiteral(" ORDER BY descricao LIMIT ?");
    c.sameValues = [bare = c.bareValues](const QString& k) { return bare(k) << ListLimit; };
    return c;
}

// ---- opening the stores and sampling keys -------------------------------------------------------

struct Sample {
    QStringList barcodes, references;
    QStringList prefixes;     // 3 to 5 characters, whatever they match
    QStringList longPrefixes; // a reference less its last two characters, matching few rows
};

// Matches are counted up to this; a prefix with more is broad.
constexpr int FewRows = 5'000;
constexpr int MaxPrefixKeys = 200;

// Rows of the store a reference prefix matches, counted up to FewRows + 1.
Result<qint64> prefixMatches(Database& db, const QString& prefix) {
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM produtos WHERE ") +
                           referenceRanges() + QStringLiteral(" LIMIT %1) t").arg(FewRows + 1),
                       rangeValues(prefix));
    if (!n) return fail(n.error());
    return n.value().toLongLong();
}

// Prints how many rows a set of prefixes matches, for reading the figures.
Status describePrefixes(Database& db, const QString& label, const QStringList& prefixes) {
    qint64 few = 0, fewRows = 0;
    for (const QString& p : prefixes) {
        auto n = prefixMatches(db, p);
        if (!n) return fail(n.error());
        if (n.value() <= FewRows) {
            ++few;
            fewRows += n.value();
        }
    }
    std::fprintf(stderr, "%s: %lld prefixes; %lld match more than %d rows, the others %.0f on average\n",
                 qPrintable(label), static_cast<long long>(prefixes.size()),
                 static_cast<long long>(prefixes.size() - few), FewRows,
                 few ? double(fewRows) / double(few) : 0.0);
    return {};
}

// Every SampleStride-th live product, spread over the whole store.
Result<Sample> sampleKeys(Database& db, const QString& label) {
    auto rows = db.rows(QStringLiteral("SELECT barra, ref, ref1, ref2, ref3, ref4 FROM produtos WHERE ") +
                            active() + QStringLiteral(" AND codigo % ? = 7 ORDER BY codigo"),
                        {SampleStride});
    if (!rows) return fail(rows.error());
    Sample s;
    const char* const refs[] = {"ref", "ref1", "ref2", "ref3", "ref4"};
    QStringList longCandidates;
    int i = 0;
    for (const Row& r : rows.value()) {
        if (const QString b = r.text(QStringLiteral("barra")); !b.isEmpty()) s.barcodes << b;
        if (const QString ref = r.text(QStringLiteral("ref")); !ref.isEmpty()) s.references << ref;
        // The five references taken in turn: a beginning of 3, 4 or 5 characters, and all but the last two.
        const QString ref = r.text(QString::fromLatin1(refs[i % 5]));
        if (ref.size() >= 6) {
            s.prefixes << ref.left(3 + (i / 5) % 3);
            longCandidates << ref.left(ref.size() - 2);
        }
        ++i;
    }
    s.prefixes = shuffled(s.prefixes, 3).mid(0, MaxPrefixKeys);
    for (const QString& p : shuffled(longCandidates, 4)) {
        if (s.longPrefixes.size() >= MaxPrefixKeys) break;
        auto n = prefixMatches(db, p);
        if (!n) return fail(n.error());
        if (n.value() > 0 && n.value() <= FewRows) s.longPrefixes << p;
    }
    if (auto st = describePrefixes(db, label + QStringLiteral("/ref_prefix"), s.prefixes); !st)
        return fail(st.error());
    if (auto st = describePrefixes(db, label + QStringLiteral("/ref_prefix_long"), s.longPrefixes); !st)
        return fail(st.error());
    s.barcodes = shuffled(s.barcodes, 1);
    s.references = shuffled(s.references, 2);
    return s;
}

// Checks each case before timing: the bare query finds rows for every key, and on the first keys ours
// gives what its SQL run by hand gives.
Status checkCases(EngineRun& run) {
    for (const LookupCase& c : run.cases) {
        if (c.keys.isEmpty())
            return fail(
                QStringLiteral("%1/%2: no keys could be sampled from the store").arg(run.label, c.name));
        qsizetype bareRows = 0;
        for (const QString& k : c.keys) {
            QString err;
            const qsizetype n = plainCodes(*run.db, c.bareSql, c.bareValues(k), &err).size();
            if (!err.isEmpty()) return fail(QStringLiteral("%1/%2 (%3): %4").arg(run.label, c.name, k, err));
            if (n == 0) return fail(QStringLiteral("%1/%2 (%3): nothing found").arg(run.label, c.name, k));
            bareRows += n;
        }
        // Slow look-ups are checked on fewer keys: checking must not take longer than measuring.
        const int probes = int(std::min<qsizetype>(c.keys.size(), c.batch == 1 ? 25 : 1));
        for (int i = 0; i < probes; ++i) {
            const QString& k = c.keys.at(i);
            QString err;
            auto ours = c.ours(*run.db, k);
            if (!ours) return fail(QStringLiteral("%1/%2 (%3): %4").arg(run.label, c.name, k, ours.error()));
            const QList<qint64> same = plainCodes(*run.db, c.sameSql, c.sameValues(k), &err);
            if (!err.isEmpty()) return fail(QStringLiteral("%1/%2 (%3): %4").arg(run.label, c.name, k, err));
            if (ours.value() != same.size() || ours.value() == 0)
                return fail(QStringLiteral("%1/%2 (%3): ours gave %4 rows, the same SQL %5")
                                .arg(run.label, c.name, k)
                                .arg(ours.value())
                                .arg(same.size()));
        }
        std::fprintf(stderr, "%s/%s: %lld keys, %.1f rows a key (bare)\n", qPrintable(run.label),
                     qPrintable(c.name), static_cast<long long>(c.keys.size()),
                     double(bareRows) / double(c.keys.size()));
    }
    return {};
}

Status prepareRun(EngineRun& run, const QStringList& oneWord, const QStringList& twoWords) {
    auto cols = run.db->firstRow(QStringLiteral("SELECT * FROM produtos ORDER BY codigo LIMIT 1"));
    if (!cols) return fail(cols.error());
    run.columns = int(cols.value().record().count());
    auto count = run.db->scalar(QStringLiteral("SELECT COUNT(*) FROM produtos"));
    if (!count) return fail(count.error());
    std::fprintf(stderr, "%s: %s, %lld products\n", qPrintable(run.label), qPrintable(run.db->description()),
                 count.value().toLongLong());
    auto sample = sampleKeys(*run.db, run.label);
    if (!sample) return fail(sample.error());
    run.cases << barcodeCase(sample.value().barcodes) << referenceCase(sample.value().references)
              << prefixCase(QStringLiteral("ref_prefix"), sample.value().prefixes)
              << prefixCase(QStringLiteral("ref_prefix_long"), sample.value().longPrefixes)
              << textCase(QStringLiteral("text_1word"), oneWord, run.db->engine())
              << textCase(QStringLiteral("text_2words"), twoWords, run.db->engine());
    return checkCases(run);
}

std::unique_ptr<EngineRun> openSqliteRun() {
    const QString dir = qEnvironmentVariable("QUELVO_BENCH_SQLITE_DIR");
    if (dir.isEmpty()) {
        complain(QStringLiteral("QUELVO_BENCH_SQLITE_DIR not set: SQLite skipped"));
        return nullptr;
    }
    auto tdm = store::Tdm::open(dir, QStringLiteral("-bench"));
    if (!tdm) {
        complain(tdm.error());
        return nullptr;
    }
    if (tdm.value()->banco().engine() != store::Engine::Sqlite) {
        complain(QStringLiteral("%1 is not an embedded store").arg(dir));
        return nullptr;
    }
    const QStringList pragmas =
        qEnvironmentVariable("QUELVO_BENCH_SQLITE_PRAGMAS").split(u';', Qt::SkipEmptyParts);
    for (const QString& p : pragmas) {
        if (p.trimmed().isEmpty()) continue;
        if (auto s = tdm.value()->banco().execute(p.trimmed()); !s) {
            complain(s.error());
            return nullptr;
        }
        complain(QStringLiteral("sqlite: %1").arg(p.trimmed()));
    }
    auto run = std::make_unique<EngineRun>();
    run->label = QStringLiteral("sqlite");
    run->tdm = std::move(tdm.value());
    run->db = &run->tdm->banco();
    return run;
}

std::unique_ptr<EngineRun> openPgRun() {
    const QString database = qEnvironmentVariable("QUELVO_BENCH_PG_DB");
    if (database.isEmpty() || !qEnvironmentVariableIsSet("QUELVO_PG_PORT")) {
        complain(QStringLiteral("QUELVO_BENCH_PG_DB or QUELVO_PG_PORT not set: PostgreSQL skipped"));
        return nullptr;
    }
    store::ServerSettings s;
    s.host = qEnvironmentVariable("QUELVO_PG_HOST", QStringLiteral("127.0.0.1"));
    // Only the private server a script started on this machine: a measurement never loads a shop's server.
    if (s.host != u"127.0.0.1" && s.host != u"localhost" && s.host != u"::1") {
        complain(QStringLiteral("QUELVO_PG_HOST is not a loopback address: PostgreSQL skipped"));
        return nullptr;
    }
    s.port = qEnvironmentVariableIntValue("QUELVO_PG_PORT");
    s.user = qEnvironmentVariable("QUELVO_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("QUELVO_PG_PASSWORD");
    s.database = database;
    auto db = Database::openPostgres(s, QStringLiteral("bench-pg"));
    if (!db) {
        complain(db.error());
        return nullptr;
    }
    auto run = std::make_unique<EngineRun>();
    run->label = QStringLiteral("pg");
    run->server = std::move(db.value());
    run->db = run->server.get();
    return run;
}

// ---- the timed loops ----------------------------------------------------------------------------

// One look-up of key `k`: the rows it gave, or -1 (and `error`).
using Probe = std::function<qsizetype(const QString& k, QString* error)>;

// Each iteration runs the next `c.batch` keys and counts as their mean, so a look-up whose time depends
// much on the key is measured over several keys even when one iteration already passes the minimum time.
void timeLookups(benchmark::State& state, const LookupCase& c, const Probe& probe) {
    using Clock = std::chrono::steady_clock;
    qsizetype next = 0, rows = 0, lookups = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int b = 0; b < c.batch; ++b) {
            QString error;
            const qsizetype n = probe(c.keys.at(next), &error);
            if (n < 0) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            rows += n;
            ++lookups;
            next = (next + 1) % c.keys.size();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / c.batch);
    }
    state.counters["rows"] = lookups ? double(rows) / double(lookups) : 0.0;
    state.counters["batch"] = c.batch;
}

void registerRun(EngineRun& run) {
    for (const LookupCase& c : run.cases) {
        const std::string base = (run.label + u'/' + c.name + u'/').toStdString();
        Database* db = run.db;
        const int columns = run.columns;
        const LookupCase* lc = &c;
        // Timed by the wall clock: on PostgreSQL most of the work is the server's, not this process's.
        const auto add = [&base, &c](const char* variant, auto&& fn) {
            auto* b = benchmark::RegisterBenchmark((base + variant).c_str(), fn);
            b->UseManualTime()->Unit(benchmark::kMicrosecond);
            if (c.batch == 1) b->Repetitions(OneRowRepetitions)->ReportAggregatesOnly(true);
        };
        add("ours", [db, lc](benchmark::State& s) {
            timeLookups(s, *lc, [db, lc](const QString& k, QString* error) -> qsizetype {
                auto r = lc->ours(*db, k);
                if (!r) {
                    *error = r.error();
                    return -1;
                }
                return r.value();
            });
        });
        const auto plain = [db, lc, columns](const QString& sql,
                                             std::function<QVariantList(const QString&)> values,
                                             Fetch fetch) {
            return [db, lc, columns, sql, values, fetch](benchmark::State& s) {
                QSqlQuery q(db->handle());
                q.setForwardOnly(true);
                if (!q.prepare(sql)) {
                    s.SkipWithError(qPrintable(q.lastError().text()));
                    return;
                }
                timeLookups(s, *lc, [&](const QString& k, QString* error) {
                    return runPlain(q, values(k), columns, fetch, error);
                });
            };
        };
        add("bare", plain(c.bareSql, c.bareValues, Fetch::Values));
        add("same_sql", plain(c.sameSql, c.sameValues, Fetch::Values));
        // What taking each row as a QSqlRecord costs, against reading its values: shown where one row is
        // read, where it weighs most.
        if (c.batch == 1) add("same_sql_record", plain(c.sameSql, c.sameValues, Fetch::Record));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        std::vector<std::unique_ptr<EngineRun>> runs;
        for (auto open : {openSqliteRun, openPgRun})
            if (auto run = open()) runs.push_back(std::move(run));
        if (runs.empty()) {
            complain(
                QStringLiteral("No store given: set QUELVO_BENCH_SQLITE_DIR and/or QUELVO_BENCH_PG_DB."));
            return 2;
        }
        // What an operator types in the search field, from the words generated descriptions are made of:
        // a product kind alone (whole or its beginning), and a kind with a variety or a brand word.
        const QStringList oneWord = {
            // Kinds from both ends of the alphabet in each run of ListBatch keys: on an ordered scan the
            // time depends on where the first matches sort.
            QStringLiteral("ARROZ*"),        QStringLiteral("SHAMPOO*"),  QStringLiteral("FEIJ*"),
            QStringLiteral("REFRIGERANTE*"), QStringLiteral("BISCOI*"),   QStringLiteral("MACARRAO*"),
            QStringLiteral("CAFE*"),         QStringLiteral("SABONETE*"), QStringLiteral("DETERGENTE*"),
            QStringLiteral("IOGUR*"),        QStringLiteral("AZEITE*"),   QStringLiteral("LINGUICA*"),
            QStringLiteral("CERVE*"),        QStringLiteral("TEMPERO*"),  QStringLiteral("ACHOCOLATADO*"),
            QStringLiteral("VINAGRE*"),
        };
        const QStringList twoWords = {
            QStringLiteral("ARROZ* INTEGRAL*"),     QStringLiteral("SUCO* MARACUJA*"),
            QStringLiteral("FEIJAO* TRADICIONAL*"), QStringLiteral("SABONETE* LAVANDA*"),
            QStringLiteral("CAFE* EXTRA*"),         QStringLiteral("QUEIJO* FATIADO*"),
            QStringLiteral("BISCOITO* CHOCOLATE*"), QStringLiteral("REFRIGERANTE* ZERO*"),
            QStringLiteral("DETERGENTE* NEUTRO*"),  QStringLiteral("IOGURTE* MORANGO*"),
            QStringLiteral("MACARRAO* SERRA*"),     QStringLiteral("CERVEJA* PURO*"),
            QStringLiteral("LEITE* ZERO*"),         QStringLiteral("AZEITE* PREMIUM*"),
            QStringLiteral("OLEO* SOL*"),           QStringLiteral("TEMPERO* CASEIRO*"),
        };
        for (auto& run : runs) {
            if (auto s = prepareRun(*run, oneWord, twoWords); !s) {
                complain(s.error());
                return 1;
            }
            registerRun(*run);
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return status;
}
