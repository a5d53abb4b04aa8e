// A terminal killed (SIGKILL) at each stage of a recording, then restarted: exactly one sale every time.
#include "closing/recording.h"
#include "once_fixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <map>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test::once;

namespace {

constexpr int Produtos = 6;
constexpr int Linhas = 9;
const QString Terminal = QStringLiteral("caixa-01");

QString stageName(EtapaGravacao e) {
    switch (e) {
    case EtapaGravacao::Numeros:
        return QStringLiteral("numbers drawn");
    case EtapaGravacao::Pendente:
        return QStringLiteral("identifier kept");
    case EtapaGravacao::RoteiroMontado:
        return QStringLiteral("journal written");
    case EtapaGravacao::RoteiroCompleto:
        return QStringLiteral("journal complete");
    case EtapaGravacao::AntesDoCommit:
        return QStringLiteral("before commit");
    case EtapaGravacao::Commit:
        return QStringLiteral("committed");
    case EtapaGravacao::Gravada:
        return QStringLiteral("journal removed");
    case EtapaGravacao::Concluida:
        return QStringLiteral("sale emptied");
    }
    return {};
}

QStringList diarios(const QString& workDir) {
    QStringList out;
    QDirIterator it(QDir(workDir).filePath(QStringLiteral("temp")), {QStringLiteral("cupom_*")}, QDir::Files);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TestRecordingCrash : public QObject {
    Q_OBJECT

private slots:
    void killedAndRestarted_data();
    void killedAndRestarted();

private:
    // One shop per engine, kept for every row: each row checks what its own sale changed.
    Loja* loja(const QString& engine, QString* why) {
        auto it = m_lojas.find(engine);
        if (it == m_lojas.end()) {
            auto l = std::make_unique<Loja>();
            if (!l->prepara(engine, Produtos, why)) return nullptr;
            auto c = l->caixa(Terminal, why);
            if (!c) return nullptr;
            it = m_lojas.emplace(engine, std::move(l)).first;
        }
        return it->second.get();
    }
    std::map<QString, std::unique_ptr<Loja>> m_lojas;
};

void TestRecordingCrash::killedAndRestarted_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<bool>("naConfirmacao"); // resolved by the next confirmation instead of at start
    QTest::addColumn<bool>("cortaDiario");   // the journal's last line torn, as a crash while writing it
    QTest::addColumn<bool>("jaGravada");     // the killed terminal's sale is the one that ends in the store
    using E = EtapaGravacao;
    for (const char* engine : {"sqlite", "pg"}) {
        for (E e : {E::Numeros, E::Pendente, E::RoteiroMontado, E::RoteiroCompleto, E::AntesDoCommit,
                    E::Commit, E::Gravada, E::Concluida}) {
            const bool gravada = e >= E::RoteiroCompleto;
            for (bool confirmacao : {false, true}) {
                // With its sale emptied the terminal has nothing left to confirm.
                if (confirmacao && e == E::Concluida) continue;
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2, %3")
                        .arg(QString::fromLatin1(engine), stageName(e),
                             confirmacao ? QStringLiteral("confirmation") : QStringLiteral("start"))))
                    << QString::fromLatin1(engine) << int(e) << confirmacao << false << gravada;
            }
        }
        QTest::newRow(qPrintable(QStringLiteral("%1 journal torn").arg(QString::fromLatin1(engine))))
            << QString::fromLatin1(engine) << int(E::RoteiroCompleto) << false << true << false;
    }
}

void TestRecordingCrash::killedAndRestarted() {
    QFETCH(QString, engine);
    QFETCH(int, etapa);
    QFETCH(bool, naConfirmacao);
    QFETCH(bool, cortaDiario);
    QFETCH(bool, jaGravada);
    QString why;
    Loja* l = loja(engine, &why);
    QUELVO_REQUIRE_DB(l, why);
    const QString pasta = l->pasta(Terminal);

    qint64 cupomAntes = 0, gravacoesAntes = 0, pdv1Antes = 0, numeroAntes = 0;
    Decimal estoqueAntes, vendido;
    {
        auto c = Loja::abre(pasta, &why);
        QVERIFY2(c, qPrintable(why));
        QVERIFY(poeVenda(*c->ctx, embaralhados(Produtos, uint(etapa)), Linhas).ok());
        vendido = Decimal::fromVariant(
            c->ctx->dblocal().scalar(QStringLiteral("SELECT SUM(qtde) FROM venda")).value());
        store::Database& b = c->ctx->banco();
        cupomAntes = conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom"));
        gravacoesAntes = conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes"));
        pdv1Antes = conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1"));
        numeroAntes = conta(b, QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema"));
        estoqueAntes =
            Decimal::fromVariant(b.scalar(QStringLiteral("SELECT SUM(qtde) FROM produtos")).value());
    }

    QProcess filho;
    filho.start(QString::fromUtf8(RECORDING_CHILD), {pasta, QString::number(etapa)});
    QVERIFY2(filho.waitForFinished(120000), "the recording did not end");
    QVERIFY2(filho.exitStatus() == QProcess::CrashExit,
             qPrintable(QString::fromUtf8(filho.readAllStandardError() + filho.readAllStandardOutput())));

    const QString diario = QDir(pasta).filePath(
        QStringLiteral("temp/cupom_%1.txt").arg(numeroAntes + 1, 9, 10, QLatin1Char('0')));
    if (cortaDiario) {
        QFile f(diario);
        QVERIFY(f.exists());
        QVERIFY(f.resize(f.size() - 4));
    }

    // The terminal starts again.
    auto c = Loja::abre(pasta, &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    std::optional<VendaGravada> achada;
    if (naConfirmacao) {
        auto v = fechacupom(ctx, dadosDaVenda(ctx));
        QVERIFY2(v.ok(), qPrintable(v.error()));
        if (!v->aviso.isEmpty()) achada = v.value();
    } else {
        auto r = resolvegravacaopendente(ctx);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        achada = r.value();
        if (conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")) > 0) {
            auto v = fechacupom(ctx, dadosDaVenda(ctx));
            QVERIFY2(v.ok(), qPrintable(v.error()));
            QVERIFY(v->aviso.isEmpty());
        }
    }
    // The cashier is told exactly when the sale of the killed terminal was already stored (or is now,
    // from its complete journal), and that sale keeps the number drawn for it.
    const bool concluida = etapa == int(EtapaGravacao::Concluida);
    QCOMPARE(achada.has_value(), jaGravada && !concluida);
    if (achada) {
        QCOMPARE(achada->numero, numeroAntes + 1);
        QCOMPARE(achada->aviso, QStringLiteral("Venda NRo.: %1 já gravada.").arg(numeroAntes + 1));
        QCOMPARE(achada->total,
                 Decimal::fromVariant(
                     ctx.banco()
                         .scalar(QStringLiteral("SELECT total FROM cupom WHERE numero=?"), {achada->numero})
                         .value()));
    }

    // Exactly one sale, with its movements and its stock change once.
    store::Database& b = ctx.banco();
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom")), cupomAntes + 1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes")), gravacoesAntes + 1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1")), pdv1Antes + 3);
    QCOMPARE(Decimal::fromVariant(b.scalar(QStringLiteral("SELECT SUM(qtde) FROM produtos")).value()),
             estoqueAntes - vendido);
    const qint64 numero = conta(b, QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QCOMPARE(numero, numeroAntes + (jaGravada ? 1 : 2));
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=?"), {numero}), Linhas);
    // The terminal knows: its sale and the recording are gone, and no journal is left behind.
    for (const char* t : {"venda", "venda1", "venda2", "gravacao"})
        QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))),
                 0);
    QVERIFY2(diarios(pasta).isEmpty(), qPrintable(diarios(pasta).join(u' ')));
}

QTEST_GUILESS_MAIN(TestRecordingCrash)
#include "tst_recording_crash.moc"
