// The statements of a reversal, in the order they run inside its one transaction.
#include "cash/operations.h"
#include "history/reversal.h"
#include "history/reversal_parts.h"
#include "store/counters.h"
#include "store/products.h"

#include <QHash>

namespace quelvo::history::detail {

namespace {

using store::Statement;

QVariant dinheiro(Decimal d) {
    return QVariant::fromValue(d);
}

QTime agora(const Clock& c) {
    const QTime t = c.now().time();
    return QTime(t.hour(), t.minute(), t.second());
}

// The goods of each line back into stock, each with its returned-goods row and its returned quantity
// on the sold line. Every line draws its own movement number, kept as the returned-goods batch.
Status estornoestoque(TerminalContext& ctx, const Venda& v, QList<Statement>& out) {
    store::Database& b = ctx.banco();
    const QDate hoje = ctx.clock().today();
    QHash<qint64, Decimal> estoque; // the stock as the earlier lines of this reversal leave it
    for (const store::Row& i : v.itens) {
        const qint64 codigo = i.integer(QStringLiteral("codigo"));
        if (codigo == 0) continue;
        const Decimal qtde = i.decimal(QStringLiteral("qtde"));
        if (!estoque.contains(codigo)) {
            auto s = b.scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {codigo});
            if (!s) return fail(s.error());
            estoque.insert(codigo, Decimal::fromVariant(s.value()));
        }
        const Decimal antes = estoque.value(codigo);
        estoque[codigo] = antes + qtde;
        auto mov = store::productStockStatements(b, QString::number(codigo), store::StockMove::In, hoje, qtde, 3);
        if (!mov) return fail(mov.error());
        out << mov.value();
        auto r = store::proximomovimento(b);
        if (!r) return fail(r.error());
        const qint64 item = i.integer(QStringLiteral("item"));
        // The row's own number comes from the store; the batch is the movement number.
        out << Statement{QStringLiteral(
                             "INSERT INTO devolve (data,hora,codigo,ref,descricao,un,marca,qtde,venda,estoque,"
                             "estoqueatual,cliente,funcion,cupom,motivo,movimento,nrvenda,codigo_atendente,"
                             "codigo_vendedor,dt_lcto,devolucao_lote,numero_do_item_da_venda) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {hoje,
                          agora(ctx.clock()),
                          codigo,
                          i.text(QStringLiteral("ref")).left(20),
                          i.text(QStringLiteral("descricao")).left(60),
                          i.text(QStringLiteral("un")).left(2),
                          i.text(QStringLiteral("marca")).left(30),
                          dinheiro(qtde),
                          dinheiro(i.decimal(QStringLiteral("venda"))),
                          dinheiro(antes),
                          dinheiro(antes + qtde),
                          v.cupom.integer(QStringLiteral("codigo")),
                          ctx.operador().quemfez,
                          v.numero,
                          0,
                          r.value(),
                          v.numero,
                          v.cupom.value(QStringLiteral("atendente")),
                          v.cupom.value(QStringLiteral("vendedor")),
                          v.cupom.value(QStringLiteral("data")),
                          r.value(),
                          item}};
        out << Statement{QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                         {r.value(), item, dinheiro(qtde)}};
    }
    return {};
}

// One cash reversal row for each settlement line of the sale, its net value going out.
void estornocaixa(TerminalContext& ctx, const Venda& v, const QString& descricao, QList<Statement>& out) {
    for (const store::Row& p : v.pagamentos)
        out << Statement{
            QStringLiteral("INSERT INTO pdv1 (numero,serie,coo,terminal,data,hora,entrada,saida,status,forma,"
                           "cupom,evento,movimento,operador,descricao) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {ctx.turno().turno_numero, ctx.terminal().endereco, QString::number(v.numero),
             v.cupom.text(QStringLiteral("terminal")), ctx.clock().today(), agora(ctx.clock()),
             dinheiro(Decimal()), dinheiro(p.decimal(QStringLiteral("vl_pgto_liquido"))), int(cash::OpEstorno),
             p.text(QStringLiteral("forma")), v.numero, p.integer(QStringLiteral("evento")), v.movimento,
             ctx.operador().quemfez, descricao}};
}

} // namespace

Result<QList<Statement>> roteiroestorno(TerminalContext& ctx, const Venda& v) {
    const qint64 n = v.numero;
    const qint64 m = v.movimento;
    // The claim: of two terminals reversing the sale, the second changes no row and stops here.
    QList<Statement> out{
        Statement::guarded(QStringLiteral("UPDATE cupom SET estornado=? WHERE numero=? AND estornado IS NOT TRUE"),
                           {true, n}, mensagemSemMovimento())};
    // Only the sale's own receivables and change vouchers, and only as they were when checked: a title
    // received or a voucher spent meanwhile stops the reversal. Titles of older sales this sale paid
    // carry its movement too; they are reopened, never annulled.
    out << Statement::guarded(QStringLiteral("UPDATE cr SET anulado=? WHERE cupom=? AND movimento=? AND "
                                             "anulado IS NOT TRUE AND baixado IS NOT TRUE AND "
                                             "COALESCE(vl_abatimento,0)=0"),
                              {true, n, m}, QStringLiteral("Receita com títulos já recebidos. Estorno não permitido !"),
                              int(v.recebiveis));
    out << Statement{QStringLiteral("UPDATE cr SET baixado=?,dtbaixa=NULL,vlpgto=0,juro=0,multa=0 WHERE movimento=? "
                                    "AND nro IN (SELECT cr_nro FROM cupom16 WHERE numero=?)"),
                     {false, m, n}};
    out << Statement::guarded(
        QStringLiteral("DELETE FROM cp WHERE tipo=3 AND cupom=? AND movimento=? AND baixado IS NOT TRUE"), {n, m},
        QStringLiteral("Receita com vale compras já utilizado. Estorno não permitido !"), int(v.vales));
    // Payables this sale paid: open again.
    out << Statement{QStringLiteral("UPDATE cp SET baixado=?,dtbaixa=NULL,vlpgto=0 WHERE movimento=? AND "
                                    "baixado=? AND NOT (tipo=3 AND cupom=?)"),
                     {false, m, true, n}};
    for (const char* tabela : {"devolve", "garantia", "perdas"})
        out << Statement{QStringLiteral("DELETE FROM %1 WHERE movimento=?").arg(QString::fromLatin1(tabela)), {m}};
    out << Statement::guarded(QStringLiteral("DELETE FROM ficha WHERE movimento=? AND baixado=?"), {m, true},
                              QStringLiteral("Receita com lançamentos da conta do cliente já baixados. "
                                             "Estorno não permitido !"),
                              0);
    out << Statement{QStringLiteral("DELETE FROM ficha WHERE movimento=?"), {m}};
    if (Status s = estornoestoque(ctx, v, out); !s) return fail(s.error());
    estornocaixa(ctx, v, QStringLiteral("ESTORNO"), out);
    out << Statement{QStringLiteral("UPDATE os SET status='O' WHERE numero_cupom=?"), {n}};
    return out;
}

} // namespace quelvo::history::detail
