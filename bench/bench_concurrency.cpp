// Terminals recording sales at once on one store for a while, then the store checked: every sale stored,
// no sale or movement number twice, no deadlock (no failed recording at all), and each product's stock
// equal to its starting stock less what the stored sales took of it.
//
// Each terminal is a thread with its own working folder, local store and connection, recording sales of
// QUELVO_BENCH_LINES lines (default 20) over a pool of QUELVO_BENCH_POOL products (default 30), each sale
// taking the products in an order of its own, paid in cash, by card and in an instalment.
//   QUELVO_BENCH_TERMINALS  terminals (default 4)
//   QUELVO_BENCH_SECONDS    how long they record (default 60)
//   QUELVO_BENCH_ENGINE     "pg" (default; needs QUELVO_PG_HOST/PORT/USER/PASSWORD) or "sqlite"
// Prints the figures and exits 1 when a check fails.
#include "closing/recording.h"
#include "once_fixture.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace quelvo;
using namespace quelvo::test::once;
using Relogio = std::chrono::steady_clock;

namespace {

int setting(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int terminais = setting("QUELVO_BENCH_TERMINALS", 4);
    const int segundos = setting("QUELVO_BENCH_SECONDS", 60);
    const int linhas = setting("QUELVO_BENCH_LINES", 20);
    const int pool = setting("QUELVO_BENCH_POOL", 30);
    const QString engine = qEnvironmentVariable("QUELVO_BENCH_ENGINE", QStringLiteral("pg"));

    Loja loja;
    QString why;
    if (!loja.prepara(engine, pool, &why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(why));
        return 1;
    }
    for (int t = 0; t < terminais; ++t)
        if (!loja.caixa(QStringLiteral("caixa-%1").arg(t + 1), &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }

    std::mutex trava;
    QStringList erros;
    QList<qint64> numeros;
    std::vector<double> tempos; // seconds per recording
    std::atomic<bool> parar{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < terminais; ++t) {
        threads.emplace_back([&, t] {
            QString porque;
            auto c = Loja::abre(loja.pasta(QStringLiteral("caixa-%1").arg(t + 1)), &porque);
            if (!c) {
                std::lock_guard g(trava);
                erros << porque;
                return;
            }
            for (unsigned vez = 0; !parar; ++vez) {
                if (auto s = poeVenda(*c->ctx, embaralhados(pool, vez * unsigned(terminais) + unsigned(t)),
                                      linhas);
                    !s) {
                    std::lock_guard g(trava);
                    erros << s.error();
                    return;
                }
                const auto dados = dadosDaVenda(*c->ctx);
                const Relogio::time_point inicio = Relogio::now();
                auto v = closing::fechacupom(*c->ctx, dados);
                const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
                std::lock_guard g(trava);
                if (!v) {
                    // A failure is counted, and the terminal goes on as a cashier would: confirming again.
                    erros << v.error();
                    continue;
                }
                numeros << v->numero;
                tempos.push_back(s);
            }
        });
    }
    QThread::sleep(segundos);
    parar = true;
    for (auto& th : threads)
        th.join();

    auto c = loja.caixa(QStringLiteral("caixa-1"), &why);
    if (!c) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    store::Database& b = c->ctx->banco();
    const qint64 n = numeros.size();
    const qint64 deadlocks = std::count_if(erros.begin(), erros.end(), [](const QString& e) {
        return e.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive);
    });
    qint64 produtosErrados = 0;
    for (qint64 p = 1; p <= pool; ++p) {
        const Decimal vendido = Decimal::fromVariant(
            b.scalar(QStringLiteral("SELECT SUM(qtde) FROM cupom1 WHERE codigo=?"), {p}).value());
        const Decimal estoque = Decimal::fromVariant(
            b.scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {p}).value());
        if (estoque != Decimal(EstoqueInicial) - vendido) ++produtosErrados;
    }
    struct Check {
        const char* what;
        bool ok;
    };
    const Check checks[] = {
        {"no recording failed", erros.isEmpty()},
        {"no deadlock", deadlocks == 0},
        {"every sale stored", conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom")) == n &&
                                  conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes")) == n &&
                                  conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom1")) == n * linhas &&
                                  conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1")) == n * 3},
        {"sale numbers never repeated",
         QSet<qint64>(numeros.begin(), numeros.end()).size() == n &&
             conta(b, QStringLiteral("SELECT COUNT(DISTINCT numero) FROM cupom")) == n},
        {"movement numbers never repeated",
         conta(b, QStringLiteral("SELECT COUNT(DISTINCT movimento) FROM cupom")) == n},
        {"stock = start - sales, every product", produtosErrados == 0},
    };
    std::printf("engine %s, %d terminals, %d s, %d-line sales over %d products\n", qPrintable(engine),
                terminais, segundos, linhas, pool);
    std::printf("sales stored      %lld (%.1f per second)\n", static_cast<long long>(n),
                double(n) / segundos);
    std::printf("recording time    p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", percentile(tempos, 0.5) * 1000,
                percentile(tempos, 0.95) * 1000, percentile(tempos, 1.0) * 1000);
    std::printf("failed recordings %lld (deadlocks %lld)\n", static_cast<long long>(erros.size()),
                static_cast<long long>(deadlocks));
    for (const QString& e : erros.mid(0, 5))
        std::printf("  %s\n", qPrintable(e.left(300)));
    bool ok = true;
    for (const Check& k : checks) {
        std::printf("%-40s %s\n", k.what, k.ok ? "ok" : "FAILED");
        ok = ok && k.ok;
    }
    return ok ? 0 : 1;
}
