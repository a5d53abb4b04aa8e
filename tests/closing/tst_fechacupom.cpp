// Recording a sale: stored once with its identifier, and a store error anywhere in it leaves nothing.
#include "closing/recorded_sale.h"
#include "closing/recording.h"
#include "once_fixture.h"

#include <QDirIterator>
#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test::once;

namespace {

constexpr int Produtos = 8;
constexpr int Linhas = 12;

// What the store holds of sales, their movements and stock.
struct Retrato {
    qint64 cupom, cupom1, cupom2, pdv1, cr, gravacoes;
    Decimal estoque;
    bool operator==(const Retrato&) const = default;
};

Retrato retrato(store::Database& b) {
    return {conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom")),
            conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom1")),
            conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom2")),
            conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1")),
            conta(b, QStringLiteral("SELECT COUNT(*) FROM cr")),
            conta(b, QStringLiteral("SELECT COUNT(*) FROM gravacoes")),
            Decimal::fromVariant(b.scalar(QStringLiteral("SELECT SUM(qtde) FROM produtos")).value())};
}

QStringList diarios(const QString& workDir) {
    QStringList out;
    QDirIterator it(QDir(workDir).filePath(QStringLiteral("temp")), {QStringLiteral("cupom_*")}, QDir::Files);
    while (it.hasNext())
        out << it.next();
    return out;
}

QList<qint64> produtos() {
    QList<qint64> c;
    for (int i = 1; i <= Produtos; ++i)
        c << i;
    return c;
}

} // namespace

class TestFechacupom : public QObject {
    Q_OBJECT

private slots:
    void gravaUmaVez_data();
    void gravaUmaVez();
    void falhaNoComandoK_data();
    void falhaNoComandoK();
    void esvaziaOQueGravou_data();
    void esvaziaOQueGravou();
};

void TestFechacupom::gravaUmaVez_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

void TestFechacupom::gravaUmaVez() {
    QFETCH(QString, engine);
    Loja loja;
    QString why;
    const bool pronta = loja.prepara(engine, Produtos, &why);
    QUELVO_REQUIRE_DB(pronta, why);
    auto caixa = loja.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(caixa, qPrintable(why));
    TerminalContext& ctx = *caixa->ctx;
    store::Database& banco = ctx.banco();
    QVERIFY(poeVenda(ctx, produtos(), Linhas).ok());
    // A card approval code of 20 characters, the longest the recorded sale keeps.
    const QString autorizacao = QStringLiteral("AUT-0123456789ABCDEF");
    QVERIFY(ctx.dblocal().execute(QStringLiteral("UPDATE venda1 SET cAut=? WHERE evento=3"), {autorizacao}));
    const DadosFechamento dados = dadosDaVenda(ctx);

    auto v = fechacupom(ctx, dados);
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QVERIFY(v->aviso.isEmpty());
    QCOMPARE(v->total, dados.totalAPagar);
    QCOMPARE(v->cliente, Cliente);
    QCOMPARE(v->nomeCliente, QStringLiteral("MARIA D'OESTE"));
    QCOMPARE(ctx.venda().Venda_Numero_Ultima, QStringLiteral("%1").arg(v->numero, 6, 10, QLatin1Char('0')));

    // The sale, its lines, one movement per payment, the instalment's receivable, and its identifier,
    // the same in gravacoes and in the sale.
    QCOMPARE(retrato(banco).cupom, 1);
    QCOMPARE(conta(banco,
                   QStringLiteral("SELECT COUNT(*) FROM cupom c JOIN gravacoes g ON g.id=c.gravacao "
                                  "WHERE c.numero=? AND g.numero=? AND g.movimento=?"),
                   {v->numero, v->numero, v->movimento}),
             1);
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND movimento=?"),
                   {v->numero, v->movimento}),
             3);
    QCOMPARE(retrato(banco).cr, 1);

    auto registrada = carregavenda(banco, v->numero);
    QVERIFY2(registrada.ok(), qPrintable(registrada.error()));
    QCOMPARE(registrada->itens.size(), Linhas);
    QCOMPARE(registrada->pagamentos.size(), 3);
    QStringList autorizacoes;
    for (const auto& p : registrada->pagamentos)
        if (!p.cAut.isEmpty()) autorizacoes << p.cAut;
    QCOMPARE(autorizacoes, QStringList{autorizacao});
    QCOMPARE(registrada->nome_cliente, QStringLiteral("MARIA D'OESTE"));
    QCOMPARE(registrada->descstatus(), QStringLiteral("Ativa"));
    Decimal liquido;
    for (const ItemRegistrado& i : registrada->itens)
        liquido += registrada->total_liquido(i);
    QCOMPARE(liquido, dados.totalAPagar);

    // Each product's stock went down by what was sold of it, once.
    for (qint64 p = 1; p <= Produtos; ++p) {
        const Decimal vendido = Decimal::fromVariant(
            banco.scalar(QStringLiteral("SELECT SUM(qtde) FROM cupom1 WHERE codigo=?"), {p}).value());
        QCOMPARE(Decimal::fromVariant(
                     banco.scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {p}).value()),
                 Decimal(EstoqueInicial) - vendido);
    }

    // The terminal let go of the sale and of the recording.
    for (const char* t : {"venda", "venda1", "venda2", "gravacao"})
        QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))),
                 0);
    QVERIFY(diarios(ctx.workDir()).isEmpty());
    auto nada = resolvegravacaopendente(ctx);
    QVERIFY(nada.ok() && !nada.value());
}

void TestFechacupom::falhaNoComandoK_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("evento");
    QTest::addColumn<QString>("condicao");
    struct Ponto {
        const char* nome;
        const char* tabela;
        const char* evento;
        const char* condicao;
    };
    // From the journal's first statement to its last kinds of row.
    const Ponto pontos[] = {
        {"identifier", "gravacoes", "INSERT", "NEW.numero > 0"},
        {"sale row", "cupom", "INSERT", "NEW.numero > 0"},
        {"fifth item", "cupom1", "INSERT", "NEW.item % 100 = 5"},
        {"stock of product 5", "produtos", "UPDATE", "NEW.codigo = 5"},
        {"card movement", "pdv1", "INSERT", "NEW.evento = 0 AND NEW.forma = 'CARTAO POS'"},
        {"receivable", "cr", "INSERT", "NEW.nro > 0"},
        {"instalment line", "cupom2", "INSERT", "NEW.evento = 1"},
    };
    for (const char* engine : {"sqlite", "pg"})
        for (const Ponto& p : pontos)
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(QString::fromLatin1(engine), QString::fromLatin1(p.nome))))
                << QString::fromLatin1(engine) << QString::fromLatin1(p.tabela)
                << QString::fromLatin1(p.evento) << QString::fromLatin1(p.condicao);
}

void TestFechacupom::falhaNoComandoK() {
    QFETCH(QString, engine);
    QFETCH(QString, tabela);
    QFETCH(QString, evento);
    QFETCH(QString, condicao);
    Loja loja;
    QString why;
    const bool pronta = loja.prepara(engine, Produtos, &why);
    QUELVO_REQUIRE_DB(pronta, why);
    auto caixa = loja.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(caixa, qPrintable(why));
    TerminalContext& ctx = *caixa->ctx;
    store::Database& banco = ctx.banco();

    // A store error raised by a trigger on the chosen row, in the middle of the transaction.
    const bool pg = engine == u"pg";
    if (pg) {
        QVERIFY(
            run(banco, QStringLiteral("CREATE FUNCTION falha_injetada() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN RAISE EXCEPTION 'falha injetada'; END $$"))
                .ok());
        QVERIFY(run(banco, QStringLiteral("CREATE TRIGGER falha BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) "
                                          "EXECUTE FUNCTION falha_injetada()")
                               .arg(evento, tabela, condicao))
                    .ok());
    } else {
        QVERIFY(run(banco, QStringLiteral("CREATE TRIGGER falha BEFORE %1 ON %2 WHEN %3 "
                                          "BEGIN SELECT RAISE(ABORT, 'falha injetada'); END")
                               .arg(evento, tabela, condicao))
                    .ok());
    }

    QVERIFY(poeVenda(ctx, produtos(), Linhas).ok());
    const Retrato antes = retrato(banco);
    const qint64 numeroAntes = conta(banco, QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema"));

    auto v = fechacupom(ctx, dadosDaVenda(ctx));
    QVERIFY(!v.ok());
    // The operator reads that the store refused it; the engine's reason and the statement go to the log.
    QVERIFY2(v.error().contains(QStringLiteral("O banco de dados recusou a operação")), qPrintable(v.error()));
    QVERIFY2(!v.error().contains(QStringLiteral("INSERT")) && !v.error().contains(QStringLiteral("UPDATE")),
             qPrintable(v.error()));
    // Nothing of the sale in the store, the sale still on the terminal, no recording left pending.
    QCOMPARE(retrato(banco), antes);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), Linhas);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda1")), 3);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM gravacao")), 0);
    QVERIFY(diarios(ctx.workDir()).isEmpty());
    QVERIFY(!banco.inTransaction());

    // Confirmed again once the fault is gone: stored with new numbers, the failed ones left as a gap.
    QVERIFY(run(banco, pg ? QStringLiteral("DROP TRIGGER falha ON %1").arg(tabela)
                          : QStringLiteral("DROP TRIGGER falha"))
                .ok());
    auto outra = fechacupom(ctx, dadosDaVenda(ctx));
    QVERIFY2(outra.ok(), qPrintable(outra.error()));
    QVERIFY(outra->aviso.isEmpty());
    QCOMPARE(outra->numero, numeroAntes + 2);
    QCOMPARE(retrato(banco).cupom, antes.cupom + 1);
    QCOMPARE(retrato(banco).gravacoes, antes.gravacoes + 1);
}

void TestFechacupom::esvaziaOQueGravou_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("itens");
    QTest::addColumn<bool>("grava");
    QTest::newRow("sale") << int(OperacaoVenda) << true << true;
    QTest::newRow("order closing") << int(OperacaoFechamentoOS) << true << true;
    QTest::newRow("advance with items") << int(OperacaoAdiantamentoOS) << true << false;
    QTest::newRow("receipt of titles with items") << int(OperacaoTitulos) << true << false;
    QTest::newRow("agreement payment with items") << int(OperacaoConvenioAbatimento) << true << false;
    QTest::newRow("advance") << int(OperacaoAdiantamentoOS) << false << true;
    QTest::newRow("receipt of titles") << int(OperacaoTitulos) << false << true;
}

// Every operation empties its settlement lines once stored, and the items only when it recorded them;
// one that would not record them is refused while there are items, and nothing of it is stored.
void TestFechacupom::esvaziaOQueGravou() {
    QFETCH(int, tipo);
    QFETCH(bool, itens);
    QFETCH(bool, grava);
    Loja loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), Produtos, &why), qPrintable(why));
    auto caixa = loja.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(caixa, qPrintable(why));
    TerminalContext& ctx = *caixa->ctx;
    QVERIFY(poeVenda(ctx, produtos(), 3).ok());
    QVERIFY(run(ctx.dblocal(), QStringLiteral("INSERT INTO venda2 (venc,valor,forma) VALUES (?,?,?)"),
                {ctx.clock().today(), QVariant::fromValue(Decimal(1)), QStringLiteral("CREDIARIO")})
                .ok());
    DadosFechamento dados = dadosDaVenda(ctx);
    dados.tipo_operacao = tipo;
    if (!itens) QVERIFY(run(ctx.dblocal(), QStringLiteral("DELETE FROM venda")).ok());
    const qint64 linhas = conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda"));
    const Retrato antes = retrato(ctx.banco());

    auto v = fechacupom(ctx, dados);
    QCOMPARE(v.ok(), grava);
    QCOMPARE(retrato(ctx.banco()).gravacoes, antes.gravacoes + (grava ? 1 : 0));
    if (!grava) {
        QCOMPARE(v.error(), QStringLiteral("Não é possível realizar esta operação !"));
        QCOMPARE(retrato(ctx.banco()), antes);
    }
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), grava ? 0 : linhas);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda1")), grava ? 0 : 3);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda2")), grava ? 0 : 1);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM gravacao")), 0);
}

QTEST_GUILESS_MAIN(TestFechacupom)
#include "tst_fechacupom.moc"
