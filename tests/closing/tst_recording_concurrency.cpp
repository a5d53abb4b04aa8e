// Four terminals recording sales of the same products at once: every sale stored, no number twice,
// no deadlock, and the stock equal to what the sales took.
#include "closing/recording.h"
#include "once_fixture.h"

#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test::once;

namespace {
constexpr int Terminais = 4;
constexpr int Produtos = 15;
constexpr int Linhas = 15;
} // namespace

class TestRecordingConcurrency : public QObject {
    Q_OBJECT

private slots:
    void fourTerminals_data();
    void fourTerminals();
};

void TestRecordingConcurrency::fourTerminals_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

void TestRecordingConcurrency::fourTerminals() {
    QFETCH(QString, engine);
    const int segundos = qEnvironmentVariableIntValue("QUELVO_CONCURRENCY_SECONDS") > 0
                             ? qEnvironmentVariableIntValue("QUELVO_CONCURRENCY_SECONDS")
                             : 10;
    Loja loja;
    QString why;
    const bool pronta = loja.prepara(engine, Produtos, &why);
    QUELVO_REQUIRE_DB(pronta, why);
    for (int t = 0; t < Terminais; ++t)
        QVERIFY2(loja.caixa(QStringLiteral("caixa-%1").arg(t + 1), &why), qPrintable(why));

    std::mutex trava;
    QStringList erros;
    QList<qint64> numeros;
    std::atomic<bool> parar{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Terminais; ++t) {
        threads.emplace_back([&, t] {
            QString porque;
            auto c = Loja::abre(loja.pasta(QStringLiteral("caixa-%1").arg(t + 1)), &porque);
            if (!c) {
                std::lock_guard g(trava);
                erros << porque;
                return;
            }
            for (unsigned vez = 0; !parar; ++vez) {
                // Each sale takes the products in an order of its own.
                if (auto s = poeVenda(*c->ctx, embaralhados(Produtos, vez * Terminais + t), Linhas); !s) {
                    std::lock_guard g(trava);
                    erros << s.error();
                    return;
                }
                auto v = fechacupom(*c->ctx, dadosDaVenda(*c->ctx));
                std::lock_guard g(trava);
                if (!v) {
                    erros << v.error();
                    return;
                }
                numeros << v->numero;
            }
        });
    }
    QThread::sleep(segundos);
    parar = true;
    for (auto& th : threads)
        th.join();
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(u'\n')));
    QVERIFY(numeros.size() >= Terminais);
    qInfo("%s: %lld sales in %d s", qPrintable(engine), qint64(numeros.size()), segundos);

    auto c = loja.caixa(QStringLiteral("caixa-1"), &why);
    QVERIFY2(c, qPrintable(why));
    store::Database& b = c->ctx->banco();
    const qint64 n = numeros.size();
    QCOMPARE(QSet<qint64>(numeros.begin(), numeros.end()).size(), n);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom")), n);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(DISTINCT numero) FROM cupom")), n);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(DISTINCT movimento) FROM cupom")), n);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes")), n);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom1")), n * Linhas);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1")), n * 3);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(DISTINCT nro) FROM cr")), n);
    for (qint64 p = 1; p <= Produtos; ++p) {
        const Decimal vendido = Decimal::fromVariant(
            b.scalar(QStringLiteral("SELECT SUM(qtde) FROM cupom1 WHERE codigo=?"), {p}).value());
        QCOMPARE(Decimal::fromVariant(
                     b.scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {p}).value()),
                 Decimal(EstoqueInicial) - vendido);
    }
}

QTEST_GUILESS_MAIN(TestRecordingConcurrency)
#include "tst_recording_concurrency.moc"
