// A customer's return settled at the terminal: each way of settling it on both engines, the refusals
// that write nothing, the returned quantity guarded inside the operation, and the voucher's number.
#include "closing/document_numbers.h"
#include "history/returns.h"
#include "reversal_fixture.h"
#include "store/counters.h"

#include <QTest>

#include <map>

using namespace quelvo;
using namespace quelvo::test::once;
using namespace quelvo::test::estorno;
using history::ComoProceder;

namespace {

// Reads one scalar as a Decimal. It serves both a plain `SELECT valor` and a `SUM(...)`.
Decimal soma(store::Database& b, const QString& sql, const QVariantList& v = {}) {
    return Decimal::fromVariant(b.scalar(sql, v).value());
}

// The sold line of sale `numero` in position `linha` (0-based).
store::Row linhaVendida(store::Database& b, qint64 numero, int linha) {
    // The join to produtos brings reference, description, unit and brand into the sold line, which
    // poeDevolucao copies. Ordering by item makes `linha` the line's position in the sale.
    auto r = b.rows(
        QStringLiteral("SELECT cupom1.*,produtos.ref,produtos.descricao,produtos.un,produtos.marca FROM "
                       "cupom1 INNER JOIN produtos ON produtos.codigo=cupom1.codigo WHERE numero=? "
                       "ORDER BY item"),
        {numero});
    return r.value().value(linha);
}

// Puts on the terminal a return of `qtde` of that sold line, at the unit price paid.
Status poeDevolucao(TerminalContext& ctx, qint64 numero, const store::Row& l, Decimal qtde) {
    const Decimal valor = l.decimal(QStringLiteral("valor"));
    // The net value is the unit price times the quantity, rounded to 2 places half-even. For
    // example, a unit price of 5 and a quantity of 1 give 5.00. Both the net and the gross columns
    // take this value.
    const Decimal liquido = (valor * qtde).rounded(2, RoundingMode::HalfEven);
    // Each line is of type 2, has devolucao true and points at the sale (cupom) and its sold item.
    // The cost is a fixed 2, and the line is marked as not a supplier return. gravadevolucao reads
    // these lines from the terminal's local `venda` table.
    return ctx.dblocal().execute(
        QStringLiteral(
            "INSERT INTO venda (codigo,ref,descricao,un,marca,qtde,valor,descontop,liquidou,liquido,bruto,"
            "custo,tipo,devolucao,destino,cupom,numero_do_item_para_devolucao,codigo_vendedor,"
            "codigo_atendente,devolucao_fornecedor) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {l.integer(QStringLiteral("codigo")),
         l.text(QStringLiteral("ref")),
         l.text(QStringLiteral("descricao")),
         l.text(QStringLiteral("un")),
         l.text(QStringLiteral("marca")),
         QVariant::fromValue(qtde),
         QVariant::fromValue(valor),
         QVariant::fromValue(Decimal()),
         QVariant::fromValue(valor),
         QVariant::fromValue(liquido),
         QVariant::fromValue(liquido),
         QVariant::fromValue(Decimal(2)),
         2,
         true,
         0,
         numero,
         l.integer(QStringLiteral("item")),
         Vendedor,
         1,
         false});
}

} // namespace

// One store and one terminal per engine are created on first use by caixa() and reused by every
// later test, so each test must clean the local sale lines it leaves behind.
class TestReturns : public QObject {
    Q_OBJECT

private slots:
    void settled_data();
    void settled();
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void voucherNumberTakenMeanwhile();
    void spendingOneVoucher();
    void lastUnitTwoTerminals_data();
    void lastUnitTwoTerminals();

private:
    // Returns the engine's cached terminal, or prepares a new store and terminal "caixa-01". On
    // failure it returns nullptr with the reason in `why`, which QUELVO_REQUIRE_DB receives in the
    // callers.
    Caixa* caixa(const QString& engine, QString* why) {
        auto it = m_caixas.find(engine);
        if (it != m_caixas.end()) return it->second.get();
        auto l = std::make_unique<Loja>();
        if (!l->prepara(engine, 3, why)) return nullptr;
        auto c = l->caixa(QStringLiteral("caixa-01"), why);
        if (!c) return nullptr;
        m_lojas.emplace(engine, std::move(l));
        return m_caixas.emplace(engine, std::move(c)).first->second.get();
    }
    // The store is kept as well as the terminal, so lastUnitTwoTerminals can open a second
    // terminal on the same store. m_caixas is declared after m_lojas, so the terminals are
    // destroyed before their stores.
    std::map<QString, std::unique_ptr<Loja>> m_lojas;
    std::map<QString, std::unique_ptr<Caixa>> m_caixas;
};

void TestReturns::settled_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("como");
    // Six rows: both engines, each with voucher, refund and account credit. DevolucaoFornecedor is
    // never a row.
    for (const char* e : {"sqlite", "pg"})
        for (auto [como, nome] : {std::pair{ComoProceder::ValeCompras, "voucher"},
                                  std::pair{ComoProceder::DevolverValor, "refund"},
                                  std::pair{ComoProceder::CreditoConvenio, "account credit"}})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(e), QString::fromLatin1(nome))))
                << QString::fromLatin1(e) << int(como);
}

void TestReturns::settled() {
    QFETCH(QString, engine);
    QFETCH(int, como);
    QString why;
    Caixa* c = caixa(engine, &why);
    QUELVO_REQUIRE_DB(c, why);
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    // Line 2 sold 3 units of product 1; line 1 sold 2 of product 2. One of each comes back.
    const store::Row tres = linhaVendida(b, numero, 2);
    const store::Row dois = linhaVendida(b, numero, 1);
    QCOMPARE(tres.decimal(QStringLiteral("qtde")), Decimal(3));
    const Decimal antes = estoque(b);
    QVERIFY(poeDevolucao(ctx, numero, tres, 1));
    QVERIFY(poeDevolucao(ctx, numero, dois, 1));
    // One unit of each line comes back at the price paid, so the expected total is the sum of the
    // two unit prices.
    const Decimal valor = tres.decimal(QStringLiteral("valor")) + dois.decimal(QStringLiteral("valor"));

    history::PedidoDevolucao p;
    p.como = ComoProceder(como);
    p.cliente = Cliente;
    p.vendedor = Vendedor;
    auto r = history::gravadevolucao(ctx, p);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    const qint64 m = r->movimento;
    QCOMPARE(r->valor, valor);

    // The goods are back, each sold line knows it, one returned-goods row per line with its key.
    QCOMPARE(estoque(b), antes + Decimal(2));
    // For example, 3 sold minus 1 returned leaves 2 returnable, and 2 sold minus 1 leaves 1.
    QCOMPARE(history::saldodevolvivel(b, numero, tres.integer(QStringLiteral("item"))).value(), Decimal(2));
    QCOMPARE(history::saldodevolvivel(b, numero, dois.integer(QStringLiteral("item"))).value(), Decimal(1));
    QCOMPARE(conta(b,
                   QStringLiteral("SELECT COUNT(*) FROM devolve WHERE movimento=? AND nrvenda=? AND "
                                  "numero_do_item_da_venda IN (?,?)"),
                   {m, numero, tres.integer(QStringLiteral("item")), dois.integer(QStringLiteral("item"))}),
             2);
    // A settled return empties the terminal's local sale lines.
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), 0);

    switch (ComoProceder(como)) {
    case ComoProceder::ValeCompras: {
        QCOMPARE(r->documento.size(), 13);
        QVERIFY(r->documento.startsWith(QStringLiteral("534")));
        QCOMPARE(conta(b,
                       QStringLiteral(
                           "SELECT COUNT(*) FROM cp WHERE tipo=3 AND id=61 AND documento=? AND movimento=?"),
                       {r->documento, m}),
                 1);
        QCOMPARE(soma(b, QStringLiteral("SELECT valor FROM cp WHERE documento=?"), {r->documento}), valor);
        // No sale can ever hand out a change voucher of that number: the number is not a sale's.
        const qint64 n = r->documento.mid(3, 9).toLongLong();
        QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom WHERE numero=?"), {n}), 0);
        auto seguinte = store::proximonumero(b, store::Counter::Cupom);
        QVERIFY(seguinte.value() > n);
        QVERIFY(closing::documentoVale(seguinte.value()) != r->documento);
        break;
    }
    case ComoProceder::DevolverValor:
        // A refund is expected as a cash outflow with status 98 under the return's movement, equal
        // to the returned value.
        QCOMPARE(soma(b, QStringLiteral("SELECT saida FROM pdv1 WHERE movimento=? AND status=98 AND forma=?"),
                      {m, QStringLiteral("DINHEIRO")}),
                 valor);
        break;
    case ComoProceder::CreditoConvenio:
        // Account credit writes two credit entries for the customer, one for each returned line,
        // and their net credits add up to the returned value.
        QCOMPARE(conta(b,
                       QStringLiteral(
                           "SELECT COUNT(*) FROM ficha WHERE movimento=? AND tipo_lancamento=2 AND codigo=?"),
                       {m, Cliente}),
                 2);
        QCOMPARE(soma(b, QStringLiteral("SELECT SUM(credito_liquido) FROM ficha WHERE movimento=?"), {m}),
                 valor);
        break;
    // Not one of the data rows; it keeps the switch covering every enumerator.
    case ComoProceder::DevolucaoFornecedor:
        break;
    }
}

void TestReturns::refusedWritesNothing_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("more than the line still has")
        << QStringLiteral("maior") << history::mensagemDevolucaoMaior();
    QTest::newRow("the same line twice, together too many")
        << QStringLiteral("duas") << history::mensagemDevolucaoMaior();
    QTest::newRow("a line returned whole before")
        << QStringLiteral("devolvido") << history::mensagemProdutoDevolvido();
    QTest::newRow("account credit to nobody")
        << QStringLiteral("semcliente") << history::mensagemFaltaCliente();
    QTest::newRow("goods sold in it too") << QStringLiteral("venda") << history::mensagemSemDevolucao();
    QTest::newRow("nothing to return") << QStringLiteral("vazia") << history::mensagemSemDevolucao();
}

void TestReturns::refusedWritesNothing() {
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    QString why;
    Caixa* c = caixa(QStringLiteral("sqlite"), &why);
    QUELVO_REQUIRE_DB(c, why);
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const store::Row tres = linhaVendida(b, numero, 2);
    history::PedidoDevolucao p;
    p.cliente = Cliente;
    p.vendedor = Vendedor;
    // Four of the three units sold.
    if (caso == u"maior") QVERIFY(poeDevolucao(ctx, numero, tres, 4));
    if (caso == u"duas") {
        // Each line of 2 fits within the 3 units, but together they ask for 4, so the check must
        // add up lines of the same item.
        QVERIFY(poeDevolucao(ctx, numero, tres, 2));
        QVERIFY(poeDevolucao(ctx, numero, tres, 2));
    }
    if (caso == u"devolvido") {
        // Recording all 3 units as returned leaves nothing returnable on the line.
        QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                          {numero, tres.integer(QStringLiteral("item")), 3}));
        QVERIFY(poeDevolucao(ctx, numero, tres, 1));
    }
    if (caso == u"semcliente") {
        QVERIFY(poeDevolucao(ctx, numero, tres, 1));
        p.como = ComoProceder::CreditoConvenio;
        // Account credit with customer code 1 is expected to fail with the missing-customer
        // message.
        p.cliente = 1;
    }
    if (caso == u"venda") {
        QVERIFY(poeDevolucao(ctx, numero, tres, 1));
        // An ordinary sale line (devolucao false) mixed into the return makes the whole request
        // refused.
        QVERIFY(ctx.dblocal().execute(
            QStringLiteral("INSERT INTO venda (codigo,qtde,valor,liquido,tipo,devolucao) "
                           "VALUES (1,1,5,5,0,?)"),
            {false}));
    }
    // Stock and the returned-goods, returned-quantity, voucher and local line counts are read just
    // before the call. All of them must be unchanged after the refusal.
    const Decimal antes = estoque(b);
    const qint64 devolve = conta(b, QStringLiteral("SELECT COUNT(*) FROM devolve"));
    const qint64 cupom14 = conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom14"));
    const qint64 cp = conta(b, QStringLiteral("SELECT COUNT(*) FROM cp"));
    const qint64 linhas = conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda"));

    auto r = history::gravadevolucao(ctx, p);
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), mensagem);
    QCOMPARE(estoque(b), antes);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM devolve")), devolve);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom14")), cupom14);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cp")), cp);
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), linhas);
    // A refusal leaves the local lines in place, and the terminal is shared, so they are removed
    // here for the next row.
    QVERIFY(ctx.dblocal().execute(QStringLiteral("DELETE FROM venda")));
}

void TestReturns::voucherNumberTakenMeanwhile() {
    QString why;
    Caixa* c = caixa(QStringLiteral("sqlite"), &why);
    QUELVO_REQUIRE_DB(c, why);
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const store::Row tres = linhaVendida(b, numero, 2);

    // A voucher of the next number exists already (an older store): it is skipped.
    const qint64 proximo = conta(b, QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema")) + 1;
    QVERIFY(
        b.execute(QStringLiteral("INSERT INTO cp (codigo,documento,valor,tipo,baixado) VALUES (?,?,?,?,?)"),
                  {Cliente, history::documentoValeDevolucao(proximo), 1, 3, false}));
    QVERIFY(poeDevolucao(ctx, numero, tres, 1));
    history::PedidoDevolucao p;
    p.cliente = Cliente;
    p.vendedor = Vendedor;
    auto r = history::gravadevolucao(ctx, p);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QVERIFY(r->documento != history::documentoValeDevolucao(proximo));
    // Only one voucher row carries the new document, so the return drew a number past the one
    // already taken.
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cp WHERE documento=?"), {r->documento}), 1);

    // Another terminal hands out the same number after this one drew it: this return writes nothing and
    // the current sale stays for another try.
    QVERIFY(poeDevolucao(ctx, numero, tres, 1));
    const Decimal antes = estoque(b);
    const qint64 cupom14 = conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom14"));
    // The hook runs once the journal is complete. It inserts a voucher with the counter's current
    // value, the number this return has just drawn, so the insert of its own voucher then meets a
    // repeat.
    p.etapa = [&b](operations::Stage s) {
        if (s != operations::Stage::JournalComplete) return;
        const qint64 n = conta(b, QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema"));
        b.execute(QStringLiteral("INSERT INTO cp (codigo,documento,valor,tipo,baixado) VALUES (?,?,?,?,?)"),
                  {Cliente, history::documentoValeDevolucao(n), 1, 3, false});
    };
    // `p` still holds the hook, and the terminal holds the second return line put on above.
    r = history::gravadevolucao(ctx, p);
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(history::mensagemVoucherRepetido()), qPrintable(r.error()));
    QCOMPARE(estoque(b), antes);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom14")), cupom14);
    // The failed return keeps its single local line for another try. It is removed below because
    // the terminal is shared.
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), 1);
    QVERIFY(ctx.dblocal().execute(QStringLiteral("DELETE FROM venda")));
}

// A sale paid with a voucher spends that voucher only, even where an older store holds two open
// vouchers of the same number.
void TestReturns::spendingOneVoucher() {
    QString why;
    Caixa* c = caixa(QStringLiteral("sqlite"), &why);
    QUELVO_REQUIRE_DB(c, why);
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const QString doc = history::documentoValeDevolucao(987654);
    // Two open vouchers of 500 with the same document.
    for (int i = 0; i < 2; ++i)
        QVERIFY(b.execute(
            QStringLiteral("INSERT INTO cp (codigo,documento,valor,tipo,baixado) VALUES (?,?,?,?,?)"),
            {Cliente, doc, 500, 3, false}));
    QVERIFY(poeVenda(ctx, {1}, 1));
    auto& l = ctx.dblocal();
    // The sale's payments are replaced by one "VALE COMPRAS" payment for the whole total, with the
    // voucher document as its number.
    const auto total = l.scalar(QStringLiteral("SELECT SUM(valor) FROM venda1")).value();
    QVERIFY(l.execute(QStringLiteral("DELETE FROM venda1")));
    QVERIFY(
        l.execute(QStringLiteral("INSERT INTO venda1 (venc,valor,pgto,forma,evento,numero,saldo,vlnominal,"
                                 "imprimeadicional,imprimecarne) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                  {ctx.clock().today(), total, true, QStringLiteral("VALE COMPRAS"), 5, doc, total, total,
                   false, false}));
    auto v = closing::fechacupom(ctx, dadosDaVenda(ctx));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cp WHERE documento=? AND baixado=?"), {doc, true}),
             1);
    // `IS NOT TRUE` counts both false and null, so exactly one of the two vouchers stays open.
    QCOMPARE(
        conta(b, QStringLiteral("SELECT COUNT(*) FROM cp WHERE documento=? AND baixado IS NOT TRUE"), {doc}),
        1);
}

void TestReturns::lastUnitTwoTerminals_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

// Both terminals saw one unit left when they checked; the one whose operation runs second writes nothing.
void TestReturns::lastUnitTwoTerminals() {
    QFETCH(QString, engine);
    QString why;
    Caixa* a = caixa(engine, &why);
    QUELVO_REQUIRE_DB(a, why);
    // A second terminal, "caixa-02", on the same store as `a`. It is owned by this test and
    // destroyed at its end.
    auto b = m_lojas.at(engine)->caixa(QStringLiteral("caixa-02"), &why);
    QVERIFY2(b, qPrintable(why));
    store::Database& banco = a->ctx->banco();
    const qint64 numero = gravaVenda(*a->ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const store::Row tres = linhaVendida(banco, numero, 2);
    const qint64 item = tres.integer(QStringLiteral("item"));
    // Two of the three units are already returned, so only one unit is left.
    QVERIFY(banco.execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                          {numero, item, 2}));
    QVERIFY(poeDevolucao(*a->ctx, numero, tres, 1));
    QVERIFY(poeDevolucao(*b->ctx, numero, tres, 1));
    const Decimal antes = estoque(banco);

    history::PedidoDevolucao p;
    p.cliente = Cliente;
    p.vendedor = Vendedor;
    p.como = ComoProceder::DevolverValor;
    // `pb` is copied before its hook is set, so A's request carries no hook. A's whole return runs
    // inside B's operation, after B has checked and written its journal.
    history::PedidoDevolucao pb = p;
    QString erroA;
    // Terminal B has checked and written its journal; terminal A returns the unit before B's runs.
    pb.etapa = [&](operations::Stage s) {
        if (s != operations::Stage::JournalComplete) return;
        auto r = history::gravadevolucao(*a->ctx, p);
        if (!r) erroA = r.error();
    };
    auto r = history::gravadevolucao(*b->ctx, pb);
    // A's return must succeed and B's must fail on the quantity, leaving only one unit added to
    // stock and none left to return.
    QVERIFY2(erroA.isEmpty(), qPrintable(erroA));
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(history::mensagemDevolucaoMaior()), qPrintable(r.error()));
    QCOMPARE(estoque(banco), antes + Decimal(1));
    QCOMPARE(history::saldodevolvivel(banco, numero, item).value(), Decimal());
    // Exactly one refund outflow exists for a movement that returned this item: A's.
    QCOMPARE(
        conta(banco,
              QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE status=98 AND cupom=0 AND saida>0 AND "
                             "movimento IN (SELECT movimento FROM devolve WHERE numero_do_item_da_venda=?)"),
              {item}),
        1);
    // B's refused return keeps its local line, so it is removed here.
    QCOMPARE(conta(b->ctx->dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), 1);
    QVERIFY(b->ctx->dblocal().execute(QStringLiteral("DELETE FROM venda")));
}

QTEST_GUILESS_MAIN(TestReturns)
#include "tst_returns.moc"
