// The lines of the sale in the script: products, services, labour, titles settled in the sale, goods
// coming back from customers or going back to a supplier, and what those returns change elsewhere.
#include "closing/recording_parts.h"

#include "closing/document_numbers.h"
#include "store/products.h"

#include <optional>

namespace quelvo::closing::roteiro {

namespace {

// The product as the return records need it; nothing when it is not in the catalogue.
Result<std::optional<store::Row>> leproduto(Roteiro& r, qint64 codigo) {
    auto p = r.banco().firstRow(
        QStringLiteral("SELECT qtde,barra,codigo_grupo,custo FROM produtos WHERE codigo=?"), {codigo});
    if (!p) return fail(p.error());
    if (p.value().isEmpty()) return std::optional<store::Row>{};
    return std::optional<store::Row>{p.value()};
}

Status cupom5(Roteiro& r, const Item& i, const store::Row& produto, qint64 compra) {
    return r.insere("cupom5", {{"numero", r.n.numero},
                               {"codigo", i.codigo},
                               {"ref", i.ref},
                               {"descricao", i.descricao},
                               {"un", i.un},
                               {"barra", produto.text(QStringLiteral("barra"))},
                               {"marca", i.marca},
                               {"grupo_codigo", produto.integer(QStringLiteral("codigo_grupo"))},
                               {"grupo_descricao", i.linha},
                               {"qtde", valor(i.qtde)},
                               {"valor", valor(i.liquidou)},
                               {"total", valor(i.qtde * i.liquidou)},
                               {"data", r.hoje},
                               {"hora", r.agora},
                               {"venda_origem_numero", codigoOuNulo(i.cupom)},
                               {"venda_origem_cliente", codigoOuNulo(i.codigocli)},
                               {"compra_origem_nro", codigoOuNulo(compra)}});
}

// Goods a customer brings back inside a sale (an exchange): recorded as returned, then back to stock,
// written off or sent for warranty.
Status devolucaocliente(Roteiro& r, const Item& i) {
    auto produto = leproduto(r, i.codigo);
    if (!produto) return fail(produto.error());
    if (!produto.value()) return {};
    const store::Row& p = *produto.value();
    const Decimal estoque = store::estoqueproduto(p);
    if (Status s = cupom5(r, i, p, 0); !s) return s;
    if (Status s = r.insere("devolve", {{"data", r.hoje},
                                        {"hora", r.agora},
                                        {"codigo", i.codigo},
                                        {"ref", i.ref},
                                        {"descricao", i.descricao},
                                        {"un", i.un},
                                        {"marca", i.marca},
                                        {"similar", i.numero},
                                        {"qtde", valor(i.qtde)},
                                        {"custo", valor(i.custo)},
                                        {"venda", valor(i.valor)},
                                        {"estoque", valor(estoque)},
                                        {"estoqueatual", valor(estoque + i.qtde)},
                                        {"cliente", r.cliente},
                                        {"funcion", r.vendedor},
                                        {"cupom", r.n.numero},
                                        {"motivo", 0},
                                        {"movimento", r.n.movimento},
                                        {"nrvenda", codigoOuNulo(i.cupom)},
                                        {"codigo_vendedor", codigoOuNulo(i.codigo_vendedor)},
                                        {"codigo_atendente", codigoOuNulo(i.codigo_atendente)}});
        !s)
        return s;
    switch (i.destino) {
    case 1:
        return r.insere("perdas", {{"data", r.hoje},
                                   {"hora", r.agora},
                                   {"codigo", i.codigo},
                                   {"ref", i.ref},
                                   {"descricao", i.descricao},
                                   {"un", i.un},
                                   {"marca", i.marca},
                                   {"similar", i.numero},
                                   {"qtde", valor(i.qtde)},
                                   {"custo", valor(p.decimal(QStringLiteral("custo")))},
                                   {"venda", valor(i.valor)},
                                   {"estoque", valor(estoque)},
                                   {"estoqueatual", valor(estoque + i.qtde)},
                                   {"funcion", r.vendedor},
                                   {"motivo", 0},
                                   {"movimento", r.n.movimento}});
    case 2:
        return r.insere("garantia", {{"data", r.hoje},
                                     {"hora", r.agora},
                                     {"codigo", i.codigo},
                                     {"ref", i.ref},
                                     {"descricao", i.descricao},
                                     {"un", i.un},
                                     {"marca", i.marca},
                                     {"similar", i.numero},
                                     {"qtde", valor(i.qtde)},
                                     {"custo", valor(p.decimal(QStringLiteral("custo")))},
                                     {"venda", valor(i.valor)},
                                     {"funcion", r.atendente},
                                     {"status", 0},
                                     {"movimento", r.n.movimento}});
    default:
        return store::movimentaprodutojornal(r.banco(), r.jornal, QString::number(i.codigo),
                                             store::StockMove::In, r.hoje, i.qtde, 2);
    }
}

// The purchase the goods go back to; a return typed by hand has none.
struct Compra {
    qint64 numero = 0;
    qint64 fornecedor = 0;
    qint64 movimento = 0;
};

Result<Compra> lecompra(Roteiro& r) {
    Compra c;
    c.numero = r.ctx.venda().numero_compra_devolvida;
    if (c.numero <= 0) return Compra{};
    auto row =
        r.banco().firstRow(QStringLiteral("SELECT codigo,movimento FROM compra WHERE numero=?"), {c.numero});
    if (!row) return fail(row.error());
    c.fornecedor = row.value().integer(QStringLiteral("codigo"));
    c.movimento = row.value().integer(QStringLiteral("movimento"));
    return c;
}

Status devolucaofornecedor(Roteiro& r, const Item& i, const Compra& compra) {
    auto produto = leproduto(r, i.codigo);
    if (!produto) return fail(produto.error());
    if (!produto.value()) return {};
    const store::Row& p = *produto.value();
    const Decimal estoque = store::estoqueproduto(p);
    if (Status s = cupom5(r, i, p, compra.numero); !s) return s;
    if (Status s = r.insere("devolve", {{"data", r.hoje},
                                        {"hora", r.agora},
                                        {"codigo", i.codigo},
                                        {"ref", i.ref},
                                        {"descricao", i.descricao},
                                        {"un", i.un},
                                        {"marca", i.marca},
                                        {"similar", i.numero},
                                        {"qtde", valor(i.qtde)},
                                        {"custo", valor(i.custo)},
                                        {"venda", valor(i.valor)},
                                        {"estoque", valor(estoque)},
                                        {"estoqueatual", valor(estoque + i.qtde)},
                                        {"cliente", compra.fornecedor != 0 ? compra.fornecedor : r.cliente},
                                        {"funcion", r.vendedor},
                                        {"nro_compra", codigoOuNulo(compra.numero)},
                                        {"motivo", 0},
                                        {"movimento", r.n.movimento}});
        !s)
        return s;
    if (compra.numero > 0 && !r.produtosDevolvidos.contains(i.codigo)) r.produtosDevolvidos << i.codigo;
    return store::movimentaprodutojornal(r.banco(), r.jornal, QString::number(i.codigo),
                                         store::StockMove::Out, r.hoje, i.qtde, 2);
}

Status produto(Roteiro& r, const Item& i) {
    const qint64 item = chaveItem(r.n.numero, i.posicao);
    const bool comSerie = !i.serie.isEmpty();
    const bool comDescricao = !i.descricao_alternativa.isEmpty();
    Status s;
    if (comSerie && comDescricao)
        s = r.insere("cupom13", {{"numero", r.n.numero},
                                 {"item", item},
                                 {"serie", i.serie},
                                 {"codigo", i.codigo},
                                 {"descricao_alternativa", i.descricao_alternativa}});
    else if (comSerie)
        s = r.insere("cupom13",
                     {{"numero", r.n.numero}, {"item", item}, {"codigo", i.codigo}, {"serie", i.serie}});
    else if (comDescricao)
        s = r.insere("cupom13", {{"numero", r.n.numero},
                                 {"item", item},
                                 {"codigo", i.codigo},
                                 {"descricao_alternativa", i.descricao_alternativa}});
    if (!s) return s;
    if (i.codigo_vendedor != 0 && i.codigo_vendedor != i.codigo_atendente)
        if (s = r.insere("cupom15",
                         {{"numero", r.n.numero}, {"item", item}, {"codigo_vendedor", i.codigo_vendedor}});
            !s)
            return s;
    if (s = r.insere("cupom1", {{"numero", r.n.numero},
                                {"item", item},
                                {"codigo", i.codigo},
                                {"qtde", valor(i.qtde)},
                                {"valor", valor(i.valor)},
                                {"custo", valor(i.custo)},
                                {"desconto", valor(i.descontop)}});
        !s)
        return s;
    // A line brought from a service order left the stock when the order took it.
    if (i.osnro != 0)
        s = r.atualiza("produtos", {{"data_ultima_venda", r.hoje}}, QStringLiteral("codigo=?"), {i.codigo});
    else
        s = store::movimentaprodutojornal(r.banco(), r.jornal, QString::number(i.codigo),
                                          store::StockMove::Out, r.hoje, i.qtde, 0);
    if (!s || !i.produto_nao_entregue) return s;
    return r.insere("cupom11", {{"numero", r.n.numero},
                                {"item", itemEntrega(r.n.numero, i.posicao)},
                                {"codigo", i.codigo},
                                {"ref", i.ref},
                                {"descricao", i.descricao},
                                {"un", i.un},
                                {"marca", i.marca},
                                {"qtde", valor(i.qtde)},
                                {"status", QStringLiteral("A")},
                                {"data_para_entregar", dataOuNula(i.data_entrega)},
                                {"hora_para_entrega", horaOuNula(i.hora_entrega)}});
}

// A receivable (kind 1) or payable (kind 10) title settled as a line of the sale.
Status titulo(Roteiro& r, const Item& i, const char* tabela) {
    return r.atualiza(tabela,
                      {{"baixado", true},
                       {"movimento", r.n.movimento},
                       {"vlpgto", valor(i.liquidou)},
                       {"dtbaixa", r.hoje},
                       {"juro", valor(i.vl_juro)},
                       {"multa", valor(i.vl_multa)}},
                      QStringLiteral("nro=?"), {i.codigo});
}

Status servico(Roteiro& r, const Item& i) {
    return r.insere("cupom3", {{"numero", r.n.numero},
                               {"codigo", i.codigo},
                               {"descricao", i.descricao},
                               {"valor", valor(i.valor)},
                               {"desconto", valor(i.descontop)},
                               {"vlliquido", valor(i.liquidou)},
                               {"funcion", codigoOuNulo(i.codigo_vendedor)},
                               {"un", i.un},
                               {"qtde", valor(i.qtde)}});
}

} // namespace

Status gravaitens(Roteiro& r) {
    if (!r.vendaOuOS()) return {};
    Compra compra;
    for (const Item& i : r.itens) {
        // The service charge is never part of a return, whatever comes before it.
        const bool servicoDoTerminal = i.servicoTerminal;
        if (!servicoDoTerminal && (r.devolucaoCompra || i.devolucao_fornecedor)) {
            // Every line from the first one returned to the supplier on goes back to that supplier.
            if (!r.devolucaoCompra) {
                auto c = lecompra(r);
                if (!c) return fail(c.error());
                compra = c.value();
                r.devolucaoCompra = true;
                r.movimentoCompra = compra.movimento;
            }
            if (Status s = devolucaofornecedor(r, i, compra); !s) return s;
            continue;
        }
        if (i.devolucao && !servicoDoTerminal) {
            if (Status s = devolucaocliente(r, i); !s) return s;
            continue;
        }
        Status s;
        switch (i.tipo) {
        case 0:
            s = produto(r, i);
            break;
        case 1:
            s = titulo(r, i, "cr");
            if (s) s = r.insere("cupom16", {{"numero", r.n.numero}, {"cr_nro", i.codigo}});
            break;
        case 10:
            s = titulo(r, i, "cp");
            break;
        case 8:
            s = r.insere("cupom4", {{"numero", r.n.numero},
                                    {"codigo", i.codigo},
                                    {"descricao", i.descricao},
                                    {"un", i.un},
                                    {"qtde", valor(i.qtde)},
                                    {"valor", valor(i.valor)},
                                    {"total", valor(i.qtde * i.valor)},
                                    {"funcion", codigoOuNulo(i.codigo_atendente)},
                                    {"codigo_quem_executou", codigoOuNulo(i.codigo_vendedor)}});
            break;
        case 9:
            s = servico(r, i);
            break;
        default:
            break;
        }
        if (!s) return s;
    }
    return {};
}

Status gravadevolvidos(Roteiro& r) {
    for (const Item& i : r.itens) {
        if (!i.devolucao || i.devolucao_fornecedor || i.cupom == 0 || i.item_devolvido == 0) continue;
        // Raise the sold line's returned quantity, or start it; two lines returning the same sold item
        // in one sale add up because each pair runs after the one before.
        if (Status s =
                r.executa(QStringLiteral("UPDATE cupom14 SET qtde_devolvida=COALESCE(qtde_devolvida,0)+? "
                                         "WHERE numero=? AND item=?"),
                          {valor(i.qtde), i.cupom, i.item_devolvido});
            !s)
            return s;
        if (Status s = r.executa(
                QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) "
                               "SELECT CAST(? AS BIGINT),CAST(? AS BIGINT),CAST(? AS NUMERIC) "
                               "WHERE NOT EXISTS (SELECT 1 FROM cupom14 WHERE numero=? AND item=?)"),
                {i.cupom, i.item_devolvido, valor(i.qtde), i.cupom, i.item_devolvido});
            !s)
            return s;
    }
    return {};
}

Status gravadevolucaocompra(Roteiro& r) {
    const qint64 compra = r.ctx.venda().numero_compra_devolvida;
    if (!r.devolucaoCompra || compra <= 0) return {};
    for (qint64 codigo : std::as_const(r.produtosDevolvidos))
        if (Status s = r.atualiza("compra1", {{"devolvido", true}}, QStringLiteral("numero=? AND codigo=?"),
                                  {compra, codigo});
            !s)
            return s;
    // A purchase without a movement number has no payables of its own to undo; "movimento=0" would
    // take every other row without one.
    if (r.ctx.venda().compra_estorna_financeiro && r.movimentoCompra > 0) {
        if (Status s = r.executa(QStringLiteral("DELETE FROM cp WHERE movimento=?"), {r.movimentoCompra}); !s)
            return s;
        if (Status s = r.executa(QStringLiteral("DELETE FROM caixa WHERE movimento=?"), {r.movimentoCompra});
            !s)
            return s;
    }
    // Complete only when no line of the purchase is left to return.
    return r.atualiza(
        "compra", {{"devolvida_completa", true}},
        QStringLiteral("numero=? AND NOT EXISTS (SELECT 1 FROM compra1 WHERE compra1.numero=? AND "
                       "compra1.devolvido IS NOT TRUE)"),
        {compra, compra});
}

} // namespace quelvo::closing::roteiro
