// The recording script: the order of its statements, and what the store holds once it has run.
#include "cash/movements.h"
#include "closing/document_numbers.h"
#include "closing/recording_script.h"
#include "common/clock.h"
#include "common/formats.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <map>
#include <memory>

using namespace quelvo;
using namespace quelvo::closing;

namespace {

// Fixed instant behind the shop's FixedClock and every date in the tests, such as due dates,
// delivery times and the day a partially paid title is moved to, so expected rows and receipt text
// do not depend on when the run happens.
const QDateTime Agora(QDate(2024, 3, 15), QTime(10, 30, 0));
// Atendente becomes the operator codes and the shift opener in Loja, and is written as
// codigo_atendente on every product line built by produto.
constexpr qint64 Atendente = 2;
// Vendedor is the seller on every product line and in each DadosFechamento from venda;
// serviceChargeNotAppended expects it as the funcion of the recorded service row.
constexpr qint64 Vendedor = 3;
constexpr qint64 Turno = 41;

// Unwraps the parse result with value() and does no check, so only well-formed literals such as
// "25.00" or "0" should be passed.
Decimal dec(const char* texto) {
    return Decimal::parse(QString::fromLatin1(texto)).value();
}

// Data with a single "engine" column, one row per store backend; each test whose _data function
// calls this runs once against SQLite and once against PostgreSQL, and Loja picks a local or
// remote connection from that text.
void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

// A demo shop with one terminal whose shift is open.
struct Loja {
    // Working directory of the shop; QTemporaryDir removes it when the Loja is destroyed in
    // cleanupTestCase.
    QTemporaryDir dir;
    // Set only for the "pg" engine; the scratch server has to outlive the context that connects to
    // it.
    std::unique_ptr<test::PgScratch> pg;
    FixedClock relogio{Agora};
    test::ScriptedDialogs dialogs;
    // Stays null when construction stops before the store opens, so use the Loja only when erro is
    // empty.
    std::unique_ptr<TerminalContext> ctx;
    // Empty when the shop is ready; otherwise the message of the first step that failed, which
    // loja() passes back as the reason.
    QString erro;
    // Last sale number given out by grava, which pre-increments it, so the first recorded sale is
    // 501; it lives as long as the shop, so sales of different tests on the same engine never
    // reuse a number.
    qint64 ultimaVenda = 500;

    // The steps run in a fixed order: connection choice, work directory, store open, terminal
    // context, demo data, path adjustment, then operator and shift; each failure writes erro and
    // returns, leaving later steps undone.
    explicit Loja(const QString& engine) {
        store::PathConnection c;
        // Any engine name other than "sqlite" is treated as PostgreSQL and needs the scratch
        // server.
        c.local = engine == u"sqlite";
        if (!c.local) {
            pg = std::make_unique<test::PgScratch>();
            if (!pg->ok()) {
                erro = pg->error();
                return;
            }
            conectaAoPg(c, *pg);
        }
        // The work directory is prepared with the chosen connection before Tdm::open, which reads
        // it from the same path.
        if (auto s = tools::prepareWorkDir(dir.path(), c); !s) {
            erro = s.error();
            return;
        }
        auto tdm = store::Tdm::open(dir.path(), test::connectionName(QStringLiteral("roteiro")));
        if (!tdm) {
            erro = tdm.error();
            return;
        }
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), relogio, dialogs,
            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("10.0.0.7")});
        // Demo data starts 30 days before Agora, so the store already has products, kits in prod1
        // and customer 2 before any test runs.
        if (auto s = tools::fillDemoData(ctx->banco(), Agora.date().addDays(-30)); !s) {
            erro = s.error();
            return;
        }
        // Sets ZV_formatroco on the local path table, then reopens path and system so the context
        // rereads the changed row; a failure in any of the three calls gives the same "ajuste do
        // path" error.
        if (!ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formatroco=?"),
                                    {QStringLiteral("DINHEIRO")}) ||
            !ctx->reabrePath() || !ctx->reabreSistema()) {
            erro = QStringLiteral("ajuste do path");
            return;
        }
        // Chained assignment: all three operator fields receive Atendente.
        ctx->operador().atendenteCodigo = ctx->operador().quem = ctx->operador().quemfez = Atendente;
        // An open shift numbered Turno and opened by Atendente, set in memory on the context and
        // not written to the store.
        ctx->turno().turno_aberto = true;
        ctx->turno().turno_numero = Turno;
        ctx->turno().turno_quemabriu = Atendente;
    }
    store::Database& banco() { return ctx->banco(); }
    store::Database& local() { return ctx->dblocal(); }
};

// Builds "INSERT INTO tabela (cols) VALUES (?,...)" from the map; columns and values are collected
// in the same loop, so they stay paired in the map's key order. For {codigo: 9001, nome: X} the
// SQL is "INSERT INTO cliente (codigo,nome) VALUES (?,?)"; table and column names go into the
// text, values are bound.
Status poe(store::Database& db, const QString& tabela, const QVariantMap& campos) {
    QStringList colunas, marcas;
    QVariantList valores;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        colunas << it.key();
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    return db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')),
        valores);
}

// A local sale line: liquido and bruto are qtde × valor, custo is half the unit value and no
// discount is set. For qtde "2" and valor "25.00" this gives liquido 50.00 and custo 12.50.
QVariantMap produto(qint64 codigo, const char* qtde, const char* valor) {
    const Decimal q = dec(qtde), v = dec(valor);
    return {{QStringLiteral("codigo"), codigo},
            {QStringLiteral("descricao"), QStringLiteral("PRODUTO %1").arg(codigo)},
            {QStringLiteral("ref"), QStringLiteral("R%1").arg(codigo)},
            {QStringLiteral("un"), QStringLiteral("UN")},
            {QStringLiteral("numero"), QString()},
            {QStringLiteral("qtde"), QVariant::fromValue(q)},
            {QStringLiteral("valor"), QVariant::fromValue(v)},
            {QStringLiteral("liquidou"), QVariant::fromValue(v)},
            {QStringLiteral("liquido"), QVariant::fromValue(q * v)},
            {QStringLiteral("bruto"), QVariant::fromValue(q * v)},
            {QStringLiteral("descontop"), 0},
            {QStringLiteral("custo"), QVariant::fromValue(v / 2)},
            {QStringLiteral("tipo"), 0},
            {QStringLiteral("codigo_atendente"), Atendente},
            {QStringLiteral("codigo_vendedor"), Vendedor}};
}

// A settlement line whose valor, saldo and vlnominal are all the given amount; pgto is false only
// for evento 1, so pagamento("CREDIARIO", 1, "30.00", …) stores pgto false and a cash line with
// evento 0 stores true.
QVariantMap pagamento(const QString& forma, int evento, const char* valor, const QDate& venc) {
    const Decimal v = dec(valor);
    return {{QStringLiteral("forma"), forma},
            {QStringLiteral("evento"), evento},
            {QStringLiteral("valor"), QVariant::fromValue(v)},
            {QStringLiteral("saldo"), QVariant::fromValue(v)},
            {QStringLiteral("vlnominal"), QVariant::fromValue(v)},
            {QStringLiteral("pgto"), evento != 1},
            {QStringLiteral("venc"), venc}};
}

// Current stock of a product; the scalar result is unwrapped with value(), so the query itself
// must succeed.
Decimal estoque(store::Database& db, qint64 codigo) {
    return Decimal::fromVariant(
        db.scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {codigo}).value());
}

// Result of a counting query as a 64-bit integer, unwrapped the same way.
qint64 conta(store::Database& db, const QString& sql, const QVariantList& valores = {}) {
    return db.scalar(sql, valores).value().toLongLong();
}

// Products that are neither kits nor kit components, so their stock moves only by themselves.
QList<qint64> produtosSimples(store::Database& db, int quantos) {
    // Collects codes in ascending order and keeps the first `quantos`; if fewer simple products
    // exist, the list is shorter and the callers' at() calls rely on enough of them existing.
    QList<qint64> out;
    const auto rows =
        db.rows(QStringLiteral("SELECT codigo FROM produtos WHERE codigo NOT IN (SELECT produto FROM prod1) "
                               "AND codigo NOT IN (SELECT codigo FROM prod1) ORDER BY codigo"))
            .value();
    // Every row is read, but only the first `quantos` are kept.
    for (const auto& r : rows)
        if (out.size() < quantos) out << r.integer(QStringLiteral("codigo"));
    return out;
}

// Index of the first statement at or after `de` whose SQL starts with `inicio`, or -1 when none
// does; passing the previous match plus one finds the next occurrence.
int posicao(const QList<store::Statement>& s, const QString& inicio, int de = 0) {
    for (int i = de; i < s.size(); ++i)
        if (s.at(i).sql.startsWith(inicio)) return i;
    return -1;
}

// Everything one grava call produces: the numbers handed to the script, the script's result and
// the statements its journal collected.
struct Gravado {
    NumerosGravacao n;
    RoteiroGravado roteiro;
    QList<store::Statement> statements;
};

} // namespace

// Tests share one shop per engine for the whole run, so rows they add to the store stay there;
// that is why they use distinct keys such as orders 7001/7002, purchases 6101/6102, titles 88000
// plus the operation type and customers 9101/9102.
class TestRecordingScript : public QObject {
    Q_OBJECT

private slots:
    // Destroys every shop, which removes the temporary directories and the PostgreSQL scratch
    // servers.
    void cleanupTestCase() { m_lojas.clear(); }

    void statementOrder_data() { engines(); }
    void statementOrder();
    void changeVoucher_data() { engines(); }
    void changeVoucher();
    void kitMovesComponents_data() { engines(); }
    void kitMovesComponents();
    void deliverySale_data() { engines(); }
    void deliverySale();
    void serviceOrderClosing_data();
    void serviceOrderClosing();
    void quotesTravelAsValues_data() { engines(); }
    void quotesTravelAsValues();
    // serviceChargeNotAppended, paymentOnAccountRefused and reservedInvoiceNumber have no engine
    // column and fetch the SQLite shop directly.
    void serviceChargeNotAppended();
    void supplierReturn_data();
    void supplierReturn();
    void titlePayment_data();
    void titlePayment();
    void agreementPaymentClosesChosenEntries_data() { engines(); }
    void agreementPaymentClosesChosenEntries();
    void paymentOnAccountRefused();
    void reservedInvoiceNumber_data();
    void reservedInvoiceNumber();
    void wholeDocuments_data();
    void wholeDocuments();

private:
    // The shop of an engine, built once for the whole run; nullptr (with `why`) when unavailable.
    Loja* loja(const QString& engine, QString* why) {
        // operator[] inserts an empty pointer for an unseen engine; a shop that failed stays in
        // the map, so later tests get the same error back without building it again.
        auto& l = m_lojas[engine];
        if (!l) l = std::make_unique<Loja>(engine);
        *why = l->erro;
        return l->erro.isEmpty() ? l.get() : nullptr;
    }

    // A new sale on the terminal: empty local tables and a fresh sale state for customer 2.
    void novaVenda(Loja& l) {
        // QVERIFY in this helper returns only from the helper, so callers check
        // QTest::currentTestFailed() afterwards, as the LOJA macro does.
        QVERIFY(l.local().execute(QStringLiteral("DELETE FROM venda")));
        QVERIFY(l.local().execute(QStringLiteral("DELETE FROM venda1")));
        // Replacing the whole SaleState discards delivery, service, order and return fields set by
        // an earlier test on the same shop.
        l.ctx->venda() = SaleState{};
        l.ctx->venda().Venda_Codigo_Cliente = QStringLiteral("2");
        l.ctx->venda().Venda_cliente_Nome = QStringLiteral("CLIENTE DOIS");
        l.ctx->venda().Venda_Vendedor_Codigo = Vendedor;
    }

    // Builds the script for the terminal's sale and runs it against the store.
    bool grava(Loja& l, const DadosFechamento& dados, Gravado& g, bool executa = true) {
        // Pre-increment gives the next sale number; movimento is derived from it, so sale 501 gets
        // movimento 70501.
        g.n.numero = ++l.ultimaVenda;
        g.n.movimento = 70000 + g.n.numero;
        // A fresh identifier for this recording; statementOrder expects it in cupom.gravacao for
        // the sale.
        g.n.gravacao = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The journal file path depends on the work directory and the sale number, so each sale
        // writes to its own file.
        auto arquivo = cash::jornaldavenda(l.ctx->workDir(), g.n.numero);
        if (!arquivo) {
            qWarning() << arquivo.error();
            return false;
        }
        store::Journal jornal(arquivo.value(), g.n.gravacao);
        // Builds the script into the journal without touching the store; a refusal logs the
        // message and grava returns false.
        auto r = montaroteiro(*l.ctx, dados, g.n, jornal);
        if (!r) {
            qWarning() << r.error();
            return false;
        }
        g.roteiro = r.value();
        g.statements = jornal.statements();
        // Values are bound: no statement carries a text literal of its own.
        for (const auto& s : g.statements)
            if (s.sql.contains(u'\'')) {
                qWarning() << "texto no SQL:" << s.sql;
                return false;
            }
        // With executa false the journal is built and checked but never run, which
        // serviceChargeNotAppended uses to imitate an attempt that did not complete.
        if (!executa) return true;
        // The journal runs against banco(), the store, not the terminal's local tables that hold
        // the sale being closed.
        if (auto s = jornal.execute(l.banco()); !s) {
            qWarning() << s.error();
            return false;
        }
        return true;
    }

    // Base closing data for an ordinary sale of customer 2; tests change tipo_operacao, cliente,
    // voucher fields and the rest afterwards.
    DadosFechamento venda(const char* total) {
        DadosFechamento d;
        d.tipo_operacao = OperacaoVenda;
        d.identificador = 4242;
        d.totalAPagar = dec(total);
        d.cliente = 2;
        d.vendedor = Vendedor;
        return d;
    }

    // One shop per engine name, created on first use by loja().
    std::map<QString, std::unique_ptr<Loja>> m_lojas;
};

// Declares why, lp and l in the calling test, requires a usable shop, starts a fresh sale and
// returns if novaVenda's checks failed; the call site supplies the closing semicolon.
#define LOJA(engine)                                                                                         \
    QString why;                                                                                             \
    Loja* lp = loja(engine, &why);                                                                           \
    QUELVO_REQUIRE_DB(lp, why);                                                                              \
    Loja& l = *lp;                                                                                           \
    novaVenda(l);                                                                                            \
    if (QTest::currentTestFailed()) return

// A returned item of 10.00 and a sold line of 2 × 25.00 give a gross of 50.00 and 40.00 to pay,
// settled by 10.00 in cash and 30.00 on crediario.
void TestRecordingScript::statementOrder() {
    QFETCH(QString, engine);
    LOJA(engine);
    // Simple products keep the stock arithmetic exact: the returned one gains 1 and the sold one
    // loses 2, with no kit component moving as well.
    const auto codigos = produtosSimples(l.banco(), 2);
    const qint64 devolvido = codigos.at(0), vendido = codigos.at(1);
    const Decimal antesDevolvido = estoque(l.banco(), devolvido), antesVendido = estoque(l.banco(), vendido);

    // cupom 77 and item 7701 identify the earlier sale the goods came from; the check near the end
    // reads qtde_devolvida from that cupom14 row.
    QVariantMap volta = produto(devolvido, "1", "10.00");
    volta[QStringLiteral("devolucao")] = true;
    volta[QStringLiteral("destino")] = 0;
    volta[QStringLiteral("cupom")] = 77;
    volta[QStringLiteral("codigocli")] = 2;
    volta[QStringLiteral("numero_do_item_para_devolucao")] = 7701;
    QVERIFY(poe(l.local(), QStringLiteral("venda"), volta));
    // Inserted second, so the sold line is item 2 of the sale, the key used in the cupom1 check.
    QVERIFY(poe(l.local(), QStringLiteral("venda"), produto(vendido, "2", "25.00")));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "10.00", Agora.date())));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("CREDIARIO"), 1, "30.00", Agora.date().addDays(30))));
    l.ctx->venda().Venda_Total_Bruto = dec("50.00");

    Gravado g;
    QVERIFY(grava(l, venda("40.00"), g));
    const auto& s = g.statements;
    const int cupom = posicao(s, QStringLiteral("INSERT INTO cupom ("));
    const int cupom5 = posicao(s, QStringLiteral("INSERT INTO cupom5 ("));
    const int devolve = posicao(s, QStringLiteral("INSERT INTO devolve ("));
    const int entrada = posicao(s, QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)+"));
    const int cupom1 = posicao(s, QStringLiteral("INSERT INTO cupom1 ("));
    const int saida = posicao(s, QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)-"));
    const int movimento = posicao(s, QStringLiteral("INSERT INTO pdv1 ("));
    const int cr = posicao(s, QStringLiteral("INSERT INTO cr ("));
    // The search for the second cupom2 starts one past the first, so the sale must write at least
    // two settlement lines.
    const int segundaParcela = posicao(s, QStringLiteral("INSERT INTO cupom2 ("),
                                       posicao(s, QStringLiteral("INSERT INTO cupom2 (")) + 1);
    // Expected relative order of the statements; the loop requires each one to be present and
    // strictly after the one before.
    const QList<int> ordem{cupom, cupom5, devolve, entrada, cupom1, saida, movimento, cr, segundaParcela};
    for (int i = 0; i < ordem.size(); ++i) {
        QVERIFY2(ordem.at(i) >= 0, qPrintable(QString::number(i)));
        if (i > 0) QVERIFY2(ordem.at(i - 1) < ordem.at(i), qPrintable(QString::number(i)));
    }
    // Even the first settlement line has to come after the pdv1 movement, not just the second.
    QCOMPARE(posicao(s, QStringLiteral("INSERT INTO cupom2 (")) > movimento, true);

    auto& b = l.banco();
    QCOMPARE(estoque(b, devolvido), antesDevolvido + 1);
    QCOMPARE(estoque(b, vendido), antesVendido - 2);
    QCOMPARE(b.scalar(QStringLiteral("SELECT gravacao FROM cupom WHERE numero=?"), {g.n.numero})
                 .value()
                 .toString(),
             g.n.gravacao);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=? AND item=?"),
                   {g.n.numero, chaveItem(g.n.numero, 2)}),
             1);
    // One pdv1 row per payment: status 1 with evento 0 for the cash part, status 30 with evento 1
    // for the crediario part.
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=1 AND evento=0"),
                   {g.n.numero}),
             1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=30 AND evento=1"),
                   {g.n.numero}),
             1);
    // The returned quantity reaches the sale the goods came from.
    QCOMPARE(Decimal::fromVariant(
                 b.scalar(QStringLiteral("SELECT qtde_devolvida FROM cupom14 WHERE numero=77 AND item=7701"))
                     .value()),
             Decimal(1));
    // The receivable carries the document of its settlement line.
    const QString documento =
        b.scalar(QStringLiteral("SELECT documento FROM cr WHERE cupom=?"), {g.n.numero}).value().toString();
    QCOMPARE(documento, documentoParcela(g.n.numero, 2));
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=? AND dup=? AND evento=1"),
                   {g.n.numero, documento}),
             1);
}

// 15.00 paid in cash for a 15.00 sale, with trocoComoVale set and valorVale 5.00, so the voucher
// is recorded from valorVale alone.
void TestRecordingScript::changeVoucher() {
    QFETCH(QString, engine);
    LOJA(engine);
    QVERIFY(
        poe(l.local(), QStringLiteral("venda"), produto(produtosSimples(l.banco(), 1).at(0), "1", "15.00")));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "15.00", Agora.date())));
    DadosFechamento d = venda("15.00");
    d.trocoComoVale = true;
    d.valorVale = dec("5.00");
    Gravado g;
    QVERIFY(grava(l, d, g));

    auto& b = l.banco();
    auto vale =
        b.firstRow(QStringLiteral("SELECT documento,valor FROM cupom6 WHERE numero=?"), {g.n.numero}).value();
    const QString documento = vale.text(QStringLiteral("documento"));
    // The voucher document has 13 characters, begins with "534" and equals documentoVale for this
    // sale number.
    QCOMPARE(documento.size(), 13);
    QVERIFY(documento.startsWith(u"534"));
    QCOMPARE(documento, documentoVale(g.n.numero));
    QCOMPARE(vale.decimal(QStringLiteral("valor")), dec("5.00"));
    // The voucher is mirrored in cp under its document with tipo 3, id 61, value 5.00, this sale's
    // number and not yet baixado.
    auto cp = b.firstRow(QStringLiteral("SELECT tipo,id,valor,cupom,baixado FROM cp WHERE documento=?"),
                         {documento})
                  .value();
    QCOMPARE(cp.integer(QStringLiteral("tipo")), 3);
    QCOMPARE(cp.integer(QStringLiteral("id")), 61);
    QCOMPARE(cp.decimal(QStringLiteral("valor")), dec("5.00"));
    QCOMPARE(cp.integer(QStringLiteral("cupom")), g.n.numero);
    QVERIFY(!cp.boolean(QStringLiteral("baixado")));
    // The change shows up as one pdv1 row with status 4 and forma DINHEIRO.
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=4 AND forma=?"),
                   {g.n.numero, QStringLiteral("DINHEIRO")}),
             1);
}

void TestRecordingScript::kitMovesComponents() {
    QFETCH(QString, engine);
    LOJA(engine);
    auto& b = l.banco();
    // The kit is the smallest produto code in prod1; the test needs it to have more than one
    // component.
    const qint64 kit = b.scalar(QStringLiteral("SELECT MIN(produto) FROM prod1")).value().toLongLong();
    QVERIFY(kit > 0);
    const auto partes =
        b.rows(QStringLiteral("SELECT codigo,qtde FROM prod1 WHERE produto=?"), {kit}).value();
    QVERIFY(partes.size() > 1);
    QMap<qint64, Decimal> antes;
    for (const auto& p : partes)
        antes[p.integer(QStringLiteral("codigo"))] = estoque(b, p.integer(QStringLiteral("codigo")));
    const Decimal antesKit = estoque(b, kit);

    // Two kits at 80.00 each, paid 160.00 in cash.
    QVERIFY(poe(l.local(), QStringLiteral("venda"), produto(kit, "2", "80.00")));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "160.00", Agora.date())));
    Gravado g;
    QVERIFY(grava(l, venda("160.00"), g));

    // The kit's own stock stays unchanged; each component drops by its prod1 quantity times 2, so
    // a component with qtde 3 loses 6.
    QCOMPARE(estoque(b, kit), antesKit);
    for (const auto& p : partes) {
        const qint64 c = p.integer(QStringLiteral("codigo"));
        QCOMPARE(estoque(b, c), antes[c] - p.decimal(QStringLiteral("qtde")) * 2);
    }
}

void TestRecordingScript::deliverySale() {
    QFETCH(QString, engine);
    LOJA(engine);
    // A 42.50 line paid 20.00 in cash and 30.00 on crediario, 50.00 in all, with a delivery flag,
    // 7.50 freight and a delivery slot the day after Agora at 14:00.
    QVERIFY(
        poe(l.local(), QStringLiteral("venda"), produto(produtosSimples(l.banco(), 1).at(0), "1", "42.50")));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "20.00", Agora.date())));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("CREDIARIO"), 1, "30.00", Agora.date().addDays(30))));
    SaleState& v = l.ctx->venda();
    v.Venda_Tele_entrega = true;
    v.Venda_valor_frete = dec("7.50");
    v.Venda_Produto_Dt_Entrega = Agora.date().addDays(1);
    v.Venda_Produto_Hr_Entrega = QTime(14, 0);
    Gravado g;
    QVERIFY(grava(l, venda("50.00"), g));

    auto& b = l.banco();
    auto movimentos =
        b.rows(QStringLiteral("SELECT status,forma,entrada FROM pdv1 WHERE cupom=?"), {g.n.numero}).value();
    // A delivery sale leaves one pdv1 row, status 35 with forma TELE and the full 50.00 as
    // entrada, and no cr receivable, while both cupom2 lines are kept.
    QCOMPARE(movimentos.size(), 1);
    QCOMPARE(movimentos.at(0).integer(QStringLiteral("status")), 35);
    QCOMPARE(movimentos.at(0).text(QStringLiteral("forma")), QStringLiteral("TELE"));
    QCOMPARE(movimentos.at(0).decimal(QStringLiteral("entrada")), dec("50.00"));
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=?"), {g.n.numero}), 0);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {g.n.numero}), 2);
    auto entrega =
        b.firstRow(QStringLiteral("SELECT id,status,data_hora_entrega FROM cupom12 WHERE numero=?"),
                   {g.n.numero})
            .value();
    // The cupom12 row uses identificadorEntrega for the sale, starts at status 0 and joins the
    // delivery date and time into one date-time.
    QCOMPARE(entrega.text(QStringLiteral("id")), identificadorEntrega(g.n.numero));
    QCOMPARE(entrega.integer(QStringLiteral("status")), 0);
    QCOMPARE(entrega.value(QStringLiteral("data_hora_entrega")).toDateTime(),
             QDateTime(Agora.date().addDays(1), QTime(14, 0)));
    QCOMPARE(Decimal::fromVariant(
                 b.scalar(QStringLiteral("SELECT vl_frete FROM cupom WHERE numero=?"), {g.n.numero}).value()),
             dec("7.50"));
}

// Each engine runs with status_baixar 1 and 2, each with its own order number so the rows do not
// collide in the shared store.
void TestRecordingScript::serviceOrderClosing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("baixar");
    QTest::addColumn<qint64>("ordem");
    for (const char* e : {"sqlite", "pg"}) {
        QTest::addRow("%s baixar 1", e) << QString::fromLatin1(e) << 1 << qint64(7001);
        QTest::addRow("%s baixar 2", e) << QString::fromLatin1(e) << 2 << qint64(7002);
    }
}

// An open order (status "A") is closed through a sale whose line carries its number; stock does
// not move because the order had already taken the product out.
void TestRecordingScript::serviceOrderClosing() {
    QFETCH(QString, engine);
    QFETCH(int, baixar);
    QFETCH(qint64, ordem);
    LOJA(engine);
    auto& b = l.banco();
    QVERIFY(poe(b, QStringLiteral("os"),
                {{QStringLiteral("numero"), ordem},
                 {QStringLiteral("status"), QStringLiteral("A")},
                 {QStringLiteral("status_baixar"), baixar}}));
    const qint64 codigo = produtosSimples(b, 1).at(0);
    const Decimal antes = estoque(b, codigo);
    QVariantMap linha = produto(codigo, "1", "30.00");
    linha[QStringLiteral("osnro")] = ordem; // the order already took it out of stock
    QVERIFY(poe(l.local(), QStringLiteral("venda"), linha));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "30.00", Agora.date())));
    // The order number is also set on the sale state, next to OperacaoFechamentoOS on the closing
    // data.
    l.ctx->venda().numero_os_carregada = ordem;
    DadosFechamento d = venda("30.00");
    d.tipo_operacao = OperacaoFechamentoOS;
    Gravado g;
    QVERIFY(grava(l, d, g));

    QCOMPARE(estoque(b, codigo), antes);
    auto os = b.firstRow(QStringLiteral(
                             "SELECT status,status_baixar,numero_cupom,movimento FROM os WHERE numero=?"),
                         {ordem})
                  .value();
    auto cupom =
        b.firstRow(QStringLiteral("SELECT osnumero FROM cupom WHERE numero=?"), {g.n.numero}).value();
    // With status_baixar 1 the order closes as "B" and records sale number and movimento, and
    // cupom.osnumero points back to it; with 2 the order stays "A", its status_baixar becomes 3
    // and cupom.osnumero stays null.
    if (baixar == 1) {
        QCOMPARE(os.text(QStringLiteral("status")), QStringLiteral("B"));
        QCOMPARE(os.integer(QStringLiteral("numero_cupom")), g.n.numero);
        QCOMPARE(os.integer(QStringLiteral("movimento")), g.n.movimento);
        QCOMPARE(cupom.integer(QStringLiteral("osnumero")), ordem);
    } else {
        QCOMPARE(os.text(QStringLiteral("status")), QStringLiteral("A"));
        QCOMPARE(os.integer(QStringLiteral("status_baixar")), 3);
        QVERIFY(cupom.isNull(QStringLiteral("osnumero")));
    }
    // In both cases there is one pdv1 row with status 10 and one os3 row for the order.
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=10"), {g.n.numero}),
             1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM os3 WHERE numero=?"), {ordem}), 1);
}

void TestRecordingScript::quotesTravelAsValues() {
    QFETCH(QString, engine);
    LOJA(engine);
    auto& b = l.banco();
    const QString nome = QStringLiteral("D'AVILA");
    // Customer 9001 is inserted only when no row with that code exists yet.
    if (conta(b, QStringLiteral("SELECT COUNT(*) FROM cliente WHERE codigo=9001")) == 0)
        QVERIFY(poe(b, QStringLiteral("cliente"),
                    {{QStringLiteral("codigo"), 9001}, {QStringLiteral("nome"), nome}}));
    SaleState& v = l.ctx->venda();
    v.Venda_Codigo_Cliente = QStringLiteral("9001");
    v.Venda_cliente_Nome = nome;
    // Names, address and identifiers carry apostrophes and statement-like text; grava refuses any
    // statement containing a quote, so its success shows they were bound as values.
    v.enderecoentrega = QStringLiteral("RUA D'OESTE, 12");
    // Identifiers 2 to 4 without the first.
    v.Venda_ID2 = QStringLiteral("PLACA 'ABC1D23'");
    v.Venda_ID3 = QStringLiteral("KM 120");
    v.Venda_ID4 = QStringLiteral("'); DELETE FROM cupom; --");
    QVERIFY(poe(l.local(), QStringLiteral("venda"), produto(produtosSimples(b, 1).at(0), "1", "100.00")));
    // 110.00 on crediario against 100.00 to pay leaves 10.00, matching valorVale, so the sale also
    // writes a cp voucher row with the customer's name.
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("CREDIARIO"), 1, "110.00", Agora.date().addDays(30))));
    DadosFechamento d = venda("100.00");
    d.cliente = 9001;
    d.trocoComoVale = true;
    d.valorVale = dec("10.00");
    Gravado g;
    QVERIFY(grava(l, d, g));

    QCOMPARE(b.scalar(QStringLiteral("SELECT nome FROM cr WHERE cupom=?"), {g.n.numero}).value().toString(),
             nome);
    QCOMPARE(
        b.scalar(QStringLiteral("SELECT codigo FROM cr WHERE cupom=?"), {g.n.numero}).value().toLongLong(),
        9001);
    QCOMPARE(b.scalar(QStringLiteral("SELECT nome FROM cp WHERE cupom=? AND tipo=3"), {g.n.numero})
                 .value()
                 .toString(),
             nome);
    QCOMPARE(b.scalar(QStringLiteral("SELECT enderecoentrega FROM cupom10 WHERE numero=?"), {g.n.numero})
                 .value()
                 .toString(),
             v.enderecoentrega);
    auto ids =
        b.firstRow(QStringLiteral("SELECT id1,id2,id3,id4 FROM cupom9 WHERE numero=?"), {g.n.numero}).value();
    QVERIFY(!ids.isEmpty());
    // id1 was never set, so it comes back empty while id2 to id4 come back exactly as given.
    QVERIFY(ids.text(QStringLiteral("id1")).isEmpty());
    QCOMPARE(ids.text(QStringLiteral("id2")), v.Venda_ID2);
    QCOMPARE(ids.text(QStringLiteral("id3")), v.Venda_ID3);
    QCOMPARE(ids.text(QStringLiteral("id4")), v.Venda_ID4);
    // cupom still has rows after the sale whose ID4 holds a DELETE text.
    QVERIFY(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom")) > 0);
}

// SQLite only; the shop is fetched without the LOJA macro, so an unavailable shop fails the test
// instead of going through QUELVO_REQUIRE_DB.
void TestRecordingScript::serviceChargeNotAppended() {
    QString why;
    Loja* lp = loja(QStringLiteral("sqlite"), &why);
    QVERIFY2(lp, qPrintable(why));
    Loja& l = *lp;
    novaVenda(l);
    QVERIFY(
        poe(l.local(), QStringLiteral("venda"), produto(produtosSimples(l.banco(), 1).at(0), "1", "20.00")));
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "24.00", Agora.date())));
    SaleState& v = l.ctx->venda();
    // A service of 4.00 with code 5 on a gross of 20.00, so the cash payment is 24.00.
    v.terminal_codigo_servico = 5;
    v.terminal_descricao_servico = QStringLiteral("TAXA DE ENTREGA");
    v.terminal_valor_servico = dec("4.00");
    v.Venda_Total_Bruto = dec("20.00");

    // A first attempt whose journal never ran, then the cashier confirms again.
    Gravado primeira, segunda;
    // Each grava call takes a new sale number, so the executed second attempt is checked under
    // segunda.n.numero.
    QVERIFY(grava(l, venda("24.00"), primeira, false));
    QVERIFY(grava(l, venda("24.00"), segunda));
    // Building the script twice leaves the local venda table with its single product line; the
    // service is not added to it.
    QCOMPARE(conta(l.local(), QStringLiteral("SELECT COUNT(*) FROM venda")), 1);
    auto servicos = l.banco()
                        .rows(QStringLiteral("SELECT codigo,valor,funcion FROM cupom3 WHERE numero=?"),
                              {segunda.n.numero})
                        .value();
    // Exactly one cupom3 row for the sale, with code 5, value 4.00 and Vendedor as funcion, and
    // cupom.servicos holds the same 4.00.
    QCOMPARE(servicos.size(), 1);
    QCOMPARE(servicos.at(0).integer(QStringLiteral("codigo")), 5);
    QCOMPARE(servicos.at(0).decimal(QStringLiteral("valor")), dec("4.00"));
    QCOMPARE(servicos.at(0).integer(QStringLiteral("funcion")), Vendedor);
    QCOMPARE(Decimal::fromVariant(
                 l.banco()
                     .scalar(QStringLiteral("SELECT servicos FROM cupom WHERE numero=?"), {segunda.n.numero})
                     .value()),
             dec("4.00"));
}

// Each engine runs a partial return (one of two items) and a complete return (both).
void TestRecordingScript::supplierReturn_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("completa");
    for (const char* e : {"sqlite", "pg"}) {
        QTest::addRow("%s parcial", e) << QString::fromLatin1(e) << false;
        QTest::addRow("%s completa", e) << QString::fromLatin1(e) << true;
    }
}

void TestRecordingScript::supplierReturn() {
    QFETCH(QString, engine);
    QFETCH(bool, completa);
    LOJA(engine);
    auto& b = l.banco();
    // Separate purchases for the two cases; movimentoCompra is derived from the purchase, so 6102
    // gives 105102.
    const qint64 compra = completa ? 6102 : 6101;
    const qint64 movimentoCompra = 99000 + compra;
    // Third and fourth simple products, skipping the first two in the list.
    const auto codigos = produtosSimples(b, 4).mid(2);
    // A purchase from supplier 14 with status "B", two items of 6 not yet returned, and one cp and
    // one caixa row tied to its movimento.
    QVERIFY(poe(b, QStringLiteral("compra"),
                {{QStringLiteral("numero"), compra},
                 {QStringLiteral("codigo"), 14},
                 {QStringLiteral("status"), QStringLiteral("B")},
                 {QStringLiteral("movimento"), movimentoCompra}}));
    for (qint64 c : codigos)
        QVERIFY(poe(b, QStringLiteral("compra1"),
                    {{QStringLiteral("numero"), compra},
                     {QStringLiteral("codigo"), c},
                     {QStringLiteral("qtde"), 6},
                     {QStringLiteral("devolvido"), false}}));
    QVERIFY(poe(b, QStringLiteral("cp"),
                {{QStringLiteral("codigo"), 14},
                 {QStringLiteral("descricao"), QStringLiteral("NF COMPRA")},
                 {QStringLiteral("movimento"), movimentoCompra}}));
    QVERIFY(poe(b, QStringLiteral("caixa"),
                {{QStringLiteral("descricao"), QStringLiteral("NF COMPRA")},
                 {QStringLiteral("movimento"), movimentoCompra}}));
    QMap<qint64, Decimal> antes;
    for (qint64 c : codigos)
        antes[c] = estoque(b, c);

    // The complete case returns every item; the partial one returns only the first.
    const auto devolvidos = completa ? codigos : codigos.mid(0, 1);
    for (qint64 c : devolvidos) {
        QVariantMap linha = produto(c, "6", "3.00");
        linha[QStringLiteral("devolucao")] = true;
        linha[QStringLiteral("devolucao_fornecedor")] = true;
        // Each returned line holds all 6 units at 3.00, flagged as a return to supplier with tipo
        // 3.
        linha[QStringLiteral("tipo")] = 3;
        QVERIFY(poe(l.local(), QStringLiteral("venda"), linha));
    }
    SaleState& v = l.ctx->venda();
    v.numero_compra_devolvida = compra;
    v.compra_estorna_financeiro = completa;
    // A supplier return is recorded with nothing to pay; chaveCompra must reach cupom.chave_compra
    // unchanged.
    DadosFechamento d = venda("0");
    d.chaveCompra = QStringLiteral("35240312345678000199550010000012341000012345");
    Gravado g;
    QVERIFY(grava(l, d, g));

    QCOMPARE(b.scalar(QStringLiteral("SELECT chave_compra FROM cupom WHERE numero=?"), {g.n.numero})
                 .value()
                 .toString(),
             d.chaveCompra);
    for (qint64 c : codigos) {
        const bool voltou = devolvidos.contains(c);
        // Returned items lose 6 units and are marked devolvido in compra1; the other item keeps
        // its stock and flag.
        QCOMPARE(estoque(b, c), voltou ? antes[c] - 6 : antes[c]);
        QCOMPARE(store::variantIsTrue(
                     b.scalar(QStringLiteral("SELECT devolvido FROM compra1 WHERE numero=? AND codigo=?"),
                              {compra, c})
                         .value()),
                 voltou);
    }
    // devolve and cupom5 each get one row per returned item, linked to this sale and the purchase.
    QCOMPARE(conta(b,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM devolve WHERE movimento=? AND nro_compra=? AND cliente=14"),
                   {g.n.movimento, compra}),
             devolvidos.size());
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom5 WHERE numero=? AND compra_origem_nro=?"),
                   {g.n.numero, compra}),
             devolvidos.size());
    // devolvida_completa follows the case: true only when every item went back.
    QCOMPARE(store::variantIsTrue(
                 b.scalar(QStringLiteral("SELECT devolvida_completa FROM compra WHERE numero=?"), {compra})
                     .value()),
             completa);
    // Only the complete return was asked to undo the purchase's payables and cash-book rows.
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cp WHERE movimento=?"), {movimentoCompra}),
             completa ? 0 : 1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM caixa WHERE movimento=?"), {movimentoCompra}),
             completa ? 0 : 1);
}

// Each engine runs a partial payment (abatimento) and a full settlement (quitacao); the operation
// type travels as an int.
void TestRecordingScript::titlePayment_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("tipo");
    for (const char* e : {"sqlite", "pg"}) {
        QTest::addRow("%s abatimento", e) << QString::fromLatin1(e) << int(OperacaoTitulosAbatimento);
        QTest::addRow("%s quitacao", e) << QString::fromLatin1(e) << int(OperacaoUmTituloQuitacao);
    }
}

// A title of 100,00 at 3% a month and a 2% fine, 10 days late with 5 days of grace: 103,00 due.
void TestRecordingScript::titlePayment() {
    QFETCH(QString, engine);
    QFETCH(int, tipo);
    LOJA(engine);
    auto& b = l.banco();
    // Each operation type uses its own title number, so the two cases do not share a cr row in the
    // shared store.
    const qint64 nro = 88000 + tipo;
    const QDate vencimento = Agora.date().addDays(-10);
    QVERIFY(poe(b, QStringLiteral("cr"),
                {{QStringLiteral("nro"), nro},
                 {QStringLiteral("codigo"), 2},
                 {QStringLiteral("nome"), QStringLiteral("CLIENTE DOIS")},
                 {QStringLiteral("data"), Agora.date().addDays(-40)},
                 {QStringLiteral("documento"), QStringLiteral("5140000001011")},
                 {QStringLiteral("vencimento"), vencimento},
                 {QStringLiteral("valor"), 100},
                 {QStringLiteral("jurop"), 3},
                 {QStringLiteral("multap"), 2},
                 {QStringLiteral("vl_abatimento"), 0},
                 {QStringLiteral("baixado"), false}}));
    // Partial payment pays 40.00; full settlement pays the 103.00 due.
    const bool parcial = tipo == OperacaoTitulosAbatimento;
    const char* pago = parcial ? "40.00" : "103.00";
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, pago, Agora.date())));
    DadosFechamento d = venda(pago);
    d.tipo_operacao = tipo;
    d.tituloNro = nro;
    Gravado g;
    QVERIFY(grava(l, d, g));

    auto cr = b.firstRow(QStringLiteral("SELECT * FROM cr WHERE nro=?"), {nro}).value();
    const auto historico =
        b.rows(QStringLiteral("SELECT descricao FROM cr1 WHERE numero=? ORDER BY descricao"), {nro}).value();
    // Receipt lines produced by the script; the first two are its centred header and the kind of
    // payment.
    const QStringList& recibo = g.roteiro.comprovante;
    QCOMPARE(recibo.value(0), QStringLiteral("        COMPROVANTE DE PAGAMENTO        "));
    // The receipt shows nominal 100,00, interest 1,00 and fine 2,00, which add up to the 103,00
    // due.
    QVERIFY(recibo.contains(QStringLiteral("Valor nominal.:") + formatavalor(dec("100"))));
    QVERIFY(recibo.contains(QStringLiteral("Juro......:") + formatavalor(dec("1")) +
                            QStringLiteral(" (3,00% ao Mes)")));
    QVERIFY(recibo.contains(QStringLiteral("Multa.....:") + formatavalor(dec("2")) +
                            QStringLiteral(" (2,00 %)")));
    QVERIFY(recibo.contains(QStringLiteral("Vl. Pgto..:") + formatavalor(dec(pago))));
    if (parcial) {
        QCOMPARE(recibo.value(1), QStringLiteral("          PARCIAL - ABATIMENTO          "));
        QVERIFY(!cr.boolean(QStringLiteral("baixado")));
        // After a partial payment the title stays open with 103.00 − 40.00 = 63.00, records 40.00
        // as vl_abatimento and is moved to fall due on Agora's date.
        QCOMPARE(cr.decimal(QStringLiteral("valor")), dec("63.00"));
        QCOMPARE(cr.decimal(QStringLiteral("vl_abatimento")), dec("40.00"));
        QCOMPARE(cr.date(QStringLiteral("vencimento")), Agora.date());
        // Two history lines ordered by description: the payment line sorts before the correction
        // line.
        QCOMPARE(historico.size(), 2);
        QCOMPARE(historico.at(0).text(QStringLiteral("descricao")),
                 QStringLiteral("ABATIMENTO R$ 40,00 SALDO R$ 63,00 PARA VENC. 15/03/2024"));
        QCOMPARE(historico.at(1).text(QStringLiteral("descricao")),
                 QStringLiteral("CORREÇÃO - de R$ 100,00 p/R$ 103,00 VENC. %1")
                     .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    } else {
        QCOMPARE(recibo.value(1), QStringLiteral("           QUITACAO DE TITULO           "));
        // Full settlement closes the title with vlpgto 103.00 and one history line.
        QVERIFY(cr.boolean(QStringLiteral("baixado")));
        QCOMPARE(cr.decimal(QStringLiteral("vlpgto")), dec("103.00"));
        QCOMPARE(historico.size(), 1);
        QCOMPARE(historico.at(0).text(QStringLiteral("descricao")), QStringLiteral("QUITAÇÃO DO TÍTULO"));
    }
    // Either way the title records the cash movimento and there is one pdv1 row with status 2, but
    // no cupom row, since no goods were sold.
    QCOMPARE(cr.integer(QStringLiteral("movimentocaixa")), g.n.movimento);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=2"), {g.n.numero}),
             1);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM cupom WHERE numero=?"), {g.n.numero}), 0);
}

void TestRecordingScript::agreementPaymentClosesChosenEntries() {
    QFETCH(QString, engine);
    LOJA(engine);
    auto& b = l.banco();
    // Each engine uses its own customer code.
    const qint64 cliente = engine == u"sqlite" ? 9101 : 9102;
    // Three open ledger entries of 10.00 each for the customer.
    for (const char* c : {"COMPRA A", "COMPRA B", "COMPRA C"})
        QVERIFY(poe(b, QStringLiteral("ficha"),
                    {{QStringLiteral("codigo"), cliente},
                     {QStringLiteral("descricao"), QString::fromLatin1(c)},
                     {QStringLiteral("debito"), 10},
                     {QStringLiteral("baixado"), false}}));
    QList<qint64> ids;
    // Entry ids in ascending order; the test closes the first and third and leaves the second
    // open.
    const auto entradas =
        b.rows(QStringLiteral("SELECT id_lcto FROM ficha WHERE codigo=? ORDER BY id_lcto"), {cliente})
            .value();
    for (const auto& r : entradas)
        ids << r.integer(QStringLiteral("id_lcto"));
    QCOMPARE(ids.size(), 3);
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "20.00", Agora.date())));
    // The agreement customer is set on the sale state, next to OperacaoConvenio on the closing
    // data.
    l.ctx->venda().terminal_cliente_convenio = cliente;
    DadosFechamento d = venda("20.00");
    d.tipo_operacao = OperacaoConvenio;
    d.fichasParaFechar = {ids.at(0), ids.at(2)};
    Gravado g;
    QVERIFY(grava(l, d, g));

    auto fechada = [&](qint64 id) {
        return store::variantIsTrue(
            b.scalar(QStringLiteral("SELECT baixado FROM ficha WHERE id_lcto=?"), {id}).value());
    };
    QVERIFY(fechada(ids.at(0)));
    QVERIFY(!fechada(ids.at(1)));
    QVERIFY(fechada(ids.at(2)));
    // The payment itself appears as one credit entry of 20.00 under this movimento, described as
    // cash receipt and with tipo_lancamento 4.
    auto credito =
        b.firstRow(QStringLiteral(
                       "SELECT descricao,credito,tipo_lancamento FROM ficha WHERE codigo=? AND movimento=?"),
                   {cliente, g.n.movimento})
            .value();
    QCOMPARE(credito.text(QStringLiteral("descricao")), QStringLiteral("RECEBIMENTO DINHEIRO"));
    QCOMPARE(credito.decimal(QStringLiteral("credito")), dec("20.00"));
    QCOMPARE(credito.integer(QStringLiteral("tipo_lancamento")), 4);
    QCOMPARE(conta(b, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=7"), {g.n.numero}),
             1);
}

// SQLite only; builds the script by hand instead of through grava to inspect the journal after a
// refusal.
void TestRecordingScript::paymentOnAccountRefused() {
    QString why;
    Loja* lp = loja(QStringLiteral("sqlite"), &why);
    QVERIFY2(lp, qPrintable(why));
    Loja& l = *lp;
    novaVenda(l);
    QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                pagamento(QStringLiteral("DINHEIRO"), 0, "50.00", Agora.date())));
    DadosFechamento d = venda("50.00");
    d.tipo_operacao = OperacaoPagamentoPorConta;
    // Hand-picked numbers far above the counter used by grava, so no other sale claims them.
    NumerosGravacao n{900001, 900001, QStringLiteral("x")};
    const QString arquivo = cash::jornaldavenda(l.ctx->workDir(), n.numero).value();
    store::Journal jornal(arquivo, n.gravacao);
    auto r = montaroteiro(*l.ctx, d, n, jornal);
    // The operation is refused with its message before anything is journaled, and the journal file
    // is never created.
    QVERIFY(!r);
    QCOMPARE(r.error(), QStringLiteral("Recebimento por conta ainda não disponível neste terminal !"));
    QVERIFY(jornal.statements().isEmpty());
    QVERIFY(!QFile::exists(arquivo));
}

// Expected NFC-e numbers from a card payment's NSU and description; 0 means the sale stores no
// number.
void TestRecordingScript::reservedInvoiceNumber_data() {
    QTest::addColumn<QString>("nsu");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<qint64>("nfce"); // 0: the sale keeps no number
    // "NFCe-" followed by digits keeps them, and "NFCe-45;DROP" keeps only the leading 45; no
    // digits, another prefix or an empty NSU keep nothing.
    QTest::newRow("reservada") << QStringLiteral("123456") << QStringLiteral("NFCe-000123") << qint64(123);
    QTest::newRow("sobra depois") << QStringLiteral("123456") << QStringLiteral("NFCe-45;DROP") << qint64(45);
    QTest::newRow("sem digitos") << QStringLiteral("123456") << QStringLiteral("NFCe-abc") << qint64(0);
    QTest::newRow("outro texto") << QStringLiteral("123456") << QStringLiteral("APROVADA 45") << qint64(0);
    QTest::newRow("sem nsu") << QString() << QStringLiteral("NFCe-77") << qint64(0);
}

void TestRecordingScript::reservedInvoiceNumber() {
    QFETCH(QString, nsu);
    QFETCH(QString, descricao);
    QFETCH(qint64, nfce);
    QString why;
    Loja* lp = loja(QStringLiteral("sqlite"), &why);
    QVERIFY2(lp, qPrintable(why));
    Loja& l = *lp;
    novaVenda(l);
    // Turns on reserva_nfce_ptef in the local path table and reopens the path so the context sees
    // it.
    QVERIFY(l.local().execute(QStringLiteral("UPDATE path SET reserva_nfce_ptef=?"), {true}));
    QVERIFY(l.ctx->reabrePath());
    QVERIFY(
        poe(l.local(), QStringLiteral("venda"), produto(produtosSimples(l.banco(), 1).at(0), "1", "9.90")));
    // A TEF credit payment with evento 2 whose NSU and description come from the data row.
    QVariantMap cartao = pagamento(QStringLiteral("TEF CREDITO"), 2, "9.90", Agora.date());
    cartao[QStringLiteral("NSU")] = nsu;
    cartao[QStringLiteral("descricao")] = descricao;
    QVERIFY(poe(l.local(), QStringLiteral("venda1"), cartao));
    Gravado g;
    QVERIFY(grava(l, venda("9.90"), g));
    const QVariant numero =
        l.banco()
            .scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {g.n.numero})
            .value();
    // A null nfce_numero counts as 0 in the comparison.
    QCOMPARE(numero.isNull() ? qint64(0) : numero.toLongLong(), nfce);
    // The description is stored whole in tef_doc, including whatever follows the number.
    QCOMPARE(l.banco()
                 .scalar(QStringLiteral("SELECT tef_doc FROM cupom2 WHERE numero=?"), {g.n.numero})
                 .value()
                 .toString(),
             descricao);
}

// Each engine runs with a sale number just past seven digits, which is recorded, and with one that
// is refused.
void TestRecordingScript::wholeDocuments_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<bool>("gravada");
    for (const char* e : {"sqlite", "pg"}) {
        const QString engine = QString::fromLatin1(e);
        QTest::addRow("%s, venda 10.000.000", e) << engine << Q_INT64_C(10000000) << true;
        // 22 characters: wider than any document column; refused rather than cut.
        QTest::addRow("%s, venda de 17 dígitos", e) << engine << Q_INT64_C(10000000000000000) << false;
    }
}

// Past sale 9,999,999 the receivable documents grow a digit: each keeps its check digit and differs
// from every other, and one that cannot be kept whole stops the recording instead of being cut.
void TestRecordingScript::wholeDocuments() {
    QFETCH(QString, engine);
    QFETCH(qint64, numero);
    QFETCH(bool, gravada);
    LOJA(engine);
    const qint64 codigo = produtosSimples(l.banco(), 1).at(0);
    // One 90.00 line paid in three crediario installments of 30.00, due at 30, 60 and 90 days.
    QVERIFY(poe(l.local(), QStringLiteral("venda"), produto(codigo, "1", "90.00")));
    for (int i = 0; i < 3; ++i)
        QVERIFY(poe(l.local(), QStringLiteral("venda1"),
                    pagamento(QStringLiteral("CREDIARIO"), 1, "30.00", Agora.date().addDays(30 * (i + 1)))));
    l.ctx->venda().Venda_Total_Bruto = dec("90.00");

    const qint64 antes = l.ultimaVenda;
    // grava pre-increments, so setting the counter to numero − 1 makes this sale use numero
    // exactly.
    l.ultimaVenda = numero - 1;
    Gravado g;
    const bool gravou = grava(l, venda("90.00"), g);
    // The counter is restored before any check, so even a failing comparison leaves later tests on
    // their usual sequence.
    l.ultimaVenda = antes;
    QCOMPARE(gravou, gravada);
    auto& b = l.banco();
    // Each settlement line's dup next to the cr document with the same value, if one exists, for
    // this sale number.
    const auto docs =
        b.rows(QStringLiteral("SELECT c.dup, r.documento FROM cupom2 c LEFT JOIN cr r ON r.documento=c.dup "
                              "WHERE c.numero=? ORDER BY c.dup"),
               {numero})
            .value();
    // A refused sale leaves no cupom2 rows under its number.
    if (!gravada) {
        QCOMPARE(docs.size(), 0);
        return;
    }
    // Each of the three documents equals documentoParcela for its installment, has 14 characters,
    // ends in digitoEan13 of its first 12, is matched by a cr row and appears once.
    QCOMPARE(docs.size(), 3);
    QStringList vistos;
    for (int i = 0; i < docs.size(); ++i) {
        const QString dup = docs.at(i).text(QStringLiteral("dup"));
        QCOMPARE(dup, documentoParcela(numero, i + 1));
        QCOMPARE(dup.size(), 14);
        QCOMPARE(QString::number(digitoEan13(dup.left(12))), dup.right(1));
        QCOMPARE(docs.at(i).text(QStringLiteral("documento")), dup);
        QVERIFY(!vistos.contains(dup));
        vistos << dup;
    }
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestRecordingScript)
#include "tst_recording_script.moc"
