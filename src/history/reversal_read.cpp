// Reading the sale to reverse and deciding whether it can be.
#include "history/reversal.h"
#include "history/reversal_parts.h"

namespace quelvo::history::detail {

// Besides the sale row, this reads its items joined with product data and its payments, counts its
// open receivables and unspent change vouchers, and looks up the customer's name. The LEFT JOIN
// keeps items whose product row is missing, with empty product fields.
Result<std::optional<Venda>> levenda(TerminalContext& ctx, qint64 numero) {
    store::Database& b = ctx.banco();
    auto c = b.firstRow(QStringLiteral("SELECT * FROM cupom WHERE numero=?"), {numero});
    if (!c) return fail(c.error());
    // A missing or already reversed sale gives an empty optional, not an error. Callers refuse it
    // with mensagemSemMovimento.
    if (c.value().isEmpty() || c.value().boolean(QStringLiteral("estornado"))) return std::optional<Venda>{};
    Venda v;
    v.cupom = c.value();
    v.numero = numero;
    v.movimento = v.cupom.integer(QStringLiteral("movimento"));
    auto itens = b.rows(QStringLiteral("SELECT cupom1.item,cupom1.codigo,cupom1.qtde,produtos.ref,"
                                       "produtos.descricao,produtos.un,produtos.marca,produtos.venda "
                                       "FROM cupom1 LEFT JOIN produtos ON cupom1.codigo=produtos.codigo "
                                       "WHERE cupom1.numero=? ORDER BY cupom1.item"),
                        {numero});
    if (!itens) return fail(itens.error());
    v.itens = itens.value();
    auto pg = b.rows(QStringLiteral("SELECT * FROM cupom2 WHERE numero=? ORDER BY dup"), {numero});
    if (!pg) return fail(pg.error());
    v.pagamentos = pg.value();
    // These counts are taken before anything is written, and roteiroestorno passes them with its
    // guarded annulment of receivables and deletion of vouchers.
    auto cr = b.scalar(QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND movimento=? AND "
                                      "anulado IS NOT TRUE"),
                       {numero, v.movimento});
    if (!cr) return fail(cr.error());
    v.recebiveis = cr.value().toLongLong();
    auto cp = b.scalar(QStringLiteral("SELECT COUNT(*) FROM cp WHERE tipo=3 AND cupom=? AND movimento=?"),
                       {numero, v.movimento});
    if (!cp) return fail(cp.error());
    v.vales = cp.value().toLongLong();
    auto nome = b.scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"),
                         {v.cupom.integer(QStringLiteral("codigo"))});
    // A failed name lookup is ignored, and the name stays empty.
    if (nome) v.nomeCliente = nome.value().toString();
    return std::optional<Venda>{v};
}

Result<QString> impedimento(TerminalContext& ctx, const Venda& v) {
    store::Database& b = ctx.banco();
    struct Regra {
        const char* sql;
        int valores; // 1 the sale's number, 2 its number and movement, 3 its movement
        const char* mensagem;
    };
    // Goods already returned would be restocked and refunded a second time; an exchange's returned
    // goods and the titles, vouchers and account entries already settled are not the sale's to undo.
    static constexpr Regra regras[] = {
        {"SELECT COUNT(*) FROM cupom14 INNER JOIN cupom1 ON cupom14.item=cupom1.item "
         "WHERE cupom1.numero=? AND cupom14.qtde_devolvida>0",
         1, "Receita com produtos devolvidos. Estorno não permitido !"},
        {"SELECT COUNT(*) FROM cupom5 WHERE numero=?", 1,
         "Receita com troca ou devolução de produtos. Estorno não permitido !"},
        {"SELECT COUNT(*) FROM cr WHERE cupom=? AND movimento=? AND anulado IS NOT TRUE AND "
         "(baixado=TRUE OR COALESCE(vl_abatimento,0)>0)",
         2, "Receita com títulos já recebidos. Estorno não permitido !"},
        {"SELECT COUNT(*) FROM cp WHERE tipo=3 AND cupom=? AND movimento=? AND baixado=TRUE", 2,
         "Receita com vale compras já utilizado. Estorno não permitido !"},
        {"SELECT COUNT(*) FROM ficha WHERE movimento=? AND baixado=TRUE", 3,
         "Receita com lançamentos da conta do cliente já baixados. Estorno não permitido !"},
    };
    // The rules are checked in order, and the first whose count is above zero gives the refusal.
    // The parameters follow r.valores: rule 3 binds {numero, movimento}, and rule 5 binds only
    // {movimento}.
    for (const Regra& r : regras) {
        QVariantList valores;
        if (r.valores != 3) valores << v.numero;
        if (r.valores != 1) valores << v.movimento;
        auto n = b.scalar(QString::fromLatin1(r.sql), valores);
        if (!n) return fail(n.error());
        // The refusal is a value, not a failure, so estornavenda can tell a blocked sale apart
        // from a database error.
        if (n.value().toLongLong() > 0) return QString::fromUtf8(r.mensagem);
    }
    return QString();
}

} // namespace quelvo::history::detail
