// Repeating the last recorded sale of an identifier.
#include "terminal/repeat_sale.h"

#include "store/database.h"
#include "store/product_lookup.h"
#include "terminal/entry_row.h"

namespace quelvo::terminal {

namespace {

QVariant dec(Decimal d) { return QVariant::fromValue(d); }

// The product's price floor: its list price less its maximum discount, or the list price itself.
Decimal piso(const store::Row& p) {
    const Decimal venda = p.decimal(QStringLiteral("venda"));
    const Decimal vlminimo = comoValor(venda - venda * p.decimal(QStringLiteral("desconto")) / Decimal(100));
    return vlminimo > Decimal() ? vlminimo : venda;
}

// The net unit price of a sold line: its price less its discount and the sale's general discount.
Decimal liquidoUnitario(Decimal valor, Decimal desconto, Decimal taxaGeral) {
    Decimal v = valor;
    if (desconto > Decimal()) v = v - v * desconto / Decimal(100);
    if (taxaGeral != Decimal()) v = v - v * taxaGeral / Decimal(100);
    return v;
}

} // namespace

Result<bool> repeteultimavenda(TerminalContext& ctx, const QString& id1) {
    store::Database& banco = ctx.banco();
    auto venda = banco.firstRow(
        QStringLiteral("SELECT c.numero, c.codigo, c.vendedor, c.taxa_desc_total, c9.id1, c9.id2, c9.id3, c9.id4 "
                       "FROM cupom c JOIN cupom9 c9 ON c9.numero=c.numero WHERE c9.id1=? "
                       "ORDER BY c.numero DESC LIMIT 1"),
        {id1});
    if (!venda) return fail(venda.error());
    const store::Row& cupom = venda.value();
    if (cupom.isEmpty()) return false;
    const qint64 numero = cupom.integer(QStringLiteral("numero"));
    const Decimal taxaGeral = cupom.decimal(QStringLiteral("taxa_desc_total"));

    auto itens = banco.rows(
        QStringLiteral("SELECT i.item, i.codigo, i.qtde, i.valor, i.desconto, p.barra, p.ref, p.marca, p.descricao, "
                       "p.un, p.linha, c15.codigo_vendedor FROM cupom1 i LEFT JOIN produtos p ON p.codigo=i.codigo "
                       "LEFT JOIN cupom15 c15 ON c15.item=i.item AND c15.numero=i.numero "
                       "WHERE i.numero=? ORDER BY i.item"),
        {numero});
    if (!itens) return fail(itens.error());

    auto nome = [&](const QString& sql, qint64 codigo) -> QString {
        auto n = banco.scalar(sql, {codigo});
        return n ? n.value().toString() : QString();
    };
    const qint64 cliente = cupom.integer(QStringLiteral("codigo"));
    const qint64 vendedor = cupom.integer(QStringLiteral("vendedor"));
    const QString sqlVendedor = QStringLiteral("SELECT nome FROM funcion WHERE codigo=?");
    const QString nomeVendedor = nome(sqlVendedor, vendedor);

    store::Database& local = ctx.dblocal();
    store::Transaction t(local);
    if (!t.status()) return fail(t.status().error());
    const OperatorState& op = ctx.operador();
    for (const store::Row& item : itens.value()) {
        const Decimal qtde = item.decimal(QStringLiteral("qtde"));
        const Decimal valor = item.decimal(QStringLiteral("valor"));
        const Decimal desconto = item.decimal(QStringLiteral("desconto"));
        const Decimal liquidou = liquidoUnitario(valor, desconto, taxaGeral);
        // The product as it is now: by the code sold, or, when that code is gone (deleted or removed), by
        // the barcode it had, which a product registered again under a new code may carry.
        auto p = banco.firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=? AND ") +
                                    store::activeProductCondition(),
                                {item.integer(QStringLiteral("codigo"))});
        if (!p) return fail(p.error());
        store::Row produto = p.value();
        if (const QString barra = item.text(QStringLiteral("barra")); produto.isEmpty() && !barra.isEmpty()) {
            auto b = store::productByBarcode(banco, barra);
            if (!b) return fail(b.error());
            produto = b.value();
        }
        const qint64 vendedorItem = item.isNull(QStringLiteral("codigo_vendedor"))
                                        ? vendedor
                                        : item.integer(QStringLiteral("codigo_vendedor"));
        const bool achou = !produto.isEmpty();
        // The line describes the product found; one found nowhere keeps the code and words it was sold with.
        const store::Row& descrito = achou ? produto : item;
        const Status s = local.execute(
            QStringLiteral("INSERT INTO venda (codigo,numero,ref,marca,descricao,un,linha,qtde,valor,descontop,liquidou,"
                           "liquido,desconto,bruto,mo,tipo,codigo_atendente,nome_atendente,codigo_vendedor,"
                           "nome_vendedor,custo,estoque,preco,minimo,prateleira,box) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {descrito.integer(QStringLiteral("codigo")),
             achou ? produto.text(QStringLiteral("similar")) : QString(),
             descrito.text(QStringLiteral("ref")), descrito.text(QStringLiteral("marca")),
             descrito.text(QStringLiteral("descricao")), descrito.text(QStringLiteral("un")),
             descrito.text(QStringLiteral("linha")), dec(qtde), dec(valor), dec(desconto), dec(liquidou),
             dec(liquidou * qtde), dec(valor * desconto / Decimal(100)), dec(qtde * valor), false, 0,
             op.atendenteCodigo, op.atendenteNome, vendedorItem,
             vendedorItem == vendedor ? nomeVendedor : nome(sqlVendedor, vendedorItem),
             achou ? dec(produto.decimal(QStringLiteral("custo"))) : QVariant(),
             achou ? dec(produto.decimal(QStringLiteral("qtde"))) : QVariant(),
             achou ? dec(produto.decimal(QStringLiteral("venda"))) : QVariant(),
             achou ? dec(piso(produto)) : QVariant(),
             achou ? produto.text(QStringLiteral("prateleira")) : QString(),
             achou ? produto.text(QStringLiteral("box")) : QString()});
        if (!s) return fail(s.error());
    }
    if (const Status s = t.commit(); !s) return fail(s.error());

    SaleState& v = ctx.venda();
    v.Venda_Codigo_Cliente = cliente > 0 ? QString::number(cliente) : QString();
    v.Venda_cliente_Nome = nome(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), cliente);
    v.Venda_Vendedor_Codigo = vendedor;
    v.Venda_Vendedor_Nome = nomeVendedor;
    v.Venda_ID1 = cupom.text(QStringLiteral("id1"));
    v.Venda_ID2 = cupom.text(QStringLiteral("id2"));
    v.Venda_ID3 = cupom.text(QStringLiteral("id3"));
    v.Venda_ID4 = cupom.text(QStringLiteral("id4"));
    return true;
}

} // namespace quelvo::terminal
