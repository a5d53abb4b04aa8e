// The values worked out from a recorded sale, and reading one sale with its lines.
#include "closing/recorded_sale.h"

namespace quelvo::closing {

namespace {

constexpr std::int64_t Pow10[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

// a / b × 100 with `places` decimals, rounded half-even once, from the exact quotient (b > 0).
Decimal percentOf(Decimal a, Decimal b, int places) {
    const __int128 num = __int128(a.units()) * 100 * Pow10[places];
    return Decimal::fromUnits(divideRounded(num, b.units(), RoundingMode::HalfEven) *
                              Pow10[Decimal::Places - places]);
}

const Decimal Cem = 100;

} // namespace

QString descstatus(bool estornado) {
    return estornado ? QStringLiteral("Cancelada") : QStringLiteral("Ativa");
}

Decimal vl_descontos_geral(Decimal desconto, Decimal arredondamento) {
    return desconto + arredondamento;
}

Decimal vl_total_geral(Decimal produtos, Decimal servicos, Decimal despesas, Decimal encargos,
                       Decimal desconto, Decimal arredondamento) {
    return produtos + servicos + despesas + encargos - desconto - arredondamento;
}

Decimal percentual_desconto_total(Decimal desconto, Decimal arredondamento, Decimal produtos) {
    if (produtos <= Decimal()) return {};
    return percentOf(desconto + arredondamento, produtos, 2);
}

Decimal percentual_arredondamento(Decimal arredondamento, Decimal produtos, Decimal desconto) {
    const Decimal base = produtos - desconto;
    if (base <= Decimal()) return {};
    return percentOf(arredondamento, base, 4);
}

Decimal totalitem(Decimal qtde, Decimal valor) {
    return qtde * valor;
}

Decimal liquidounitario(Decimal valor, Decimal desconto, Decimal taxa_desc_total) {
    Decimal liquido = valor;
    if (desconto > Decimal()) liquido = valor - valor * desconto / Cem;
    if (!taxa_desc_total.isZero()) liquido = liquido - liquido * taxa_desc_total / Cem;
    return liquido;
}

Decimal valor_liquido_unitario(Decimal valor, Decimal desconto, Decimal taxa_desc_total) {
    return liquidounitario(valor, desconto, taxa_desc_total).rounded(5, RoundingMode::HalfEven);
}

Decimal total_liquido(Decimal qtde, Decimal valor, Decimal desconto, Decimal taxa_desc_total) {
    return (qtde * liquidounitario(valor, desconto, taxa_desc_total)).rounded(2, RoundingMode::HalfEven);
}

Decimal saldo_qtde_venda(Decimal qtde, Decimal qtde_devolvida) {
    return qtde - qtde_devolvida;
}

Decimal vl_desconto_percentual(Decimal desconto, Decimal valor) {
    return desconto / Cem * valor;
}

Decimal vl_descontos_geral_item(Decimal qtde, Decimal valor, Decimal desconto, Decimal taxa_desc_total) {
    const Decimal percentual = taxa_desc_total.isZero() ? desconto : taxa_desc_total;
    return qtde * (valor * percentual / Cem);
}

Decimal vl_arredondamento(Decimal qtde, Decimal liquidoUnitario, Decimal produtos, Decimal arredondamento) {
    if (produtos <= Decimal()) return {};
    // qtde × net / produtos × arredondamento, divided once so the four decimals are exact.
    const Decimal parte = qtde * liquidoUnitario;
    const __int128 num = __int128(parte.units()) * arredondamento.units();
    const __int128 den = __int128(produtos.units()) * 100;
    return Decimal::fromUnits(divideRounded(num, den, RoundingMode::HalfEven) * 100);
}

Decimal percentual_desconto_geral(Decimal valor, Decimal desconto, Decimal taxa_desc_total) {
    if (valor <= Decimal()) return {};
    return percentOf(valor - liquidounitario(valor, desconto, taxa_desc_total), valor, 2);
}

Result<VendaRegistrada> carregavenda(store::Database& banco, qint64 numero) {
    auto cupom = banco.firstRow(QStringLiteral("SELECT cupom.*,cliente.nome AS nome_cliente FROM cupom "
                                               "LEFT JOIN cliente ON cliente.codigo=cupom.codigo "
                                               "WHERE cupom.numero=?"),
                                {numero});
    if (!cupom) return fail(cupom.error());
    if (cupom->isEmpty()) return fail(QStringLiteral("A venda NRo.: %1 não foi encontrada !").arg(numero));
    const store::Row& c = cupom.value();
    VendaRegistrada v;
    v.numero = c.integer(QStringLiteral("numero"));
    v.data = c.date(QStringLiteral("data"));
    v.hora = c.time(QStringLiteral("hora"));
    v.codigo = c.integer(QStringLiteral("codigo"));
    v.nome_cliente = c.text(QStringLiteral("nome_cliente"));
    v.produtos = c.decimal(QStringLiteral("produtos"));
    v.servicos = c.decimal(QStringLiteral("servicos"));
    v.desconto = c.decimal(QStringLiteral("desconto"));
    v.arredondamento = c.decimal(QStringLiteral("arredondamento"));
    v.taxa_desc_total = c.decimal(QStringLiteral("taxa_desc_total"));
    v.encargos = c.decimal(QStringLiteral("encargos"));
    v.despesas = c.decimal(QStringLiteral("despesas"));
    v.total = c.decimal(QStringLiteral("total"));
    v.movimento = c.integer(QStringLiteral("movimento"));
    v.vendedor = c.integer(QStringLiteral("vendedor"));
    v.atendente = c.integer(QStringLiteral("atendente"));
    v.terminal = c.text(QStringLiteral("terminal"));
    v.id = c.integer(QStringLiteral("id"));
    v.Turno_Numero = c.integer(QStringLiteral("Turno_Numero"));
    v.filial_geradora_da_receita = c.integer(QStringLiteral("filial_geradora_da_receita"));
    v.chave_compra = c.text(QStringLiteral("chave_compra"));
    v.estornado = c.boolean(QStringLiteral("estornado"));
    v.nfce_numero = c.integer(QStringLiteral("nfce_numero"));
    v.osnumero = c.integer(QStringLiteral("osnumero"));
    v.vl_frete = c.decimal(QStringLiteral("vl_frete"));
    v.gravacao = c.text(QStringLiteral("gravacao"));

    // Returned quantities are found by item alone (item keys are unique across sales); serials and
    // other sellers belong to this sale's rows.
    auto itens = banco.rows(
        QStringLiteral(
            "SELECT i.item,i.codigo,i.qtde,i.valor,i.custo,i.desconto,p.ref,p.descricao,p.un,p.barra,"
            "p.marca,p.linha,p.venda,"
            "(SELECT SUM(d.qtde_devolvida) FROM cupom14 d WHERE d.item=i.item) AS qtde_devolvida,"
            "(SELECT MIN(s.serie) FROM cupom13 s WHERE s.numero=i.numero AND s.item=i.item) AS serie,"
            "(SELECT MIN(o.codigo_vendedor) FROM cupom15 o WHERE o.numero=i.numero AND o.item=i.item) "
            "AS codigo_vendedor "
            "FROM cupom1 i LEFT JOIN produtos p ON p.codigo=i.codigo WHERE i.numero=? ORDER BY i.item"),
        {numero});
    if (!itens) return fail(itens.error());
    for (const store::Row& r : itens.value()) {
        ItemRegistrado i;
        i.item = r.integer(QStringLiteral("item"));
        i.codigo = r.integer(QStringLiteral("codigo"));
        i.qtde = r.decimal(QStringLiteral("qtde"));
        i.valor = r.decimal(QStringLiteral("valor"));
        i.custo = r.decimal(QStringLiteral("custo"));
        i.desconto = r.decimal(QStringLiteral("desconto"));
        i.ref = r.text(QStringLiteral("ref"));
        i.descricao = r.text(QStringLiteral("descricao"));
        i.un = r.text(QStringLiteral("un"));
        i.barra = r.text(QStringLiteral("barra"));
        i.marca = r.text(QStringLiteral("marca"));
        i.linha = r.text(QStringLiteral("linha"));
        i.venda = r.decimal(QStringLiteral("venda"));
        i.qtde_devolvida = r.decimal(QStringLiteral("qtde_devolvida"));
        i.serie = r.text(QStringLiteral("serie"));
        i.codigo_vendedor = r.integer(QStringLiteral("codigo_vendedor"));
        v.itens.append(i);
    }

    auto pagamentos =
        banco.rows(QStringLiteral("SELECT * FROM cupom2 WHERE numero=? ORDER BY dup"), {numero});
    if (!pagamentos) return fail(pagamentos.error());
    for (const store::Row& r : pagamentos.value()) {
        PagamentoRegistrado p;
        p.dup = r.text(QStringLiteral("dup"));
        p.venc = r.date(QStringLiteral("venc"));
        p.valor = r.decimal(QStringLiteral("valor"));
        p.forma = r.text(QStringLiteral("forma"));
        p.pgto = r.boolean(QStringLiteral("pgto"));
        p.evento = int(r.integer(QStringLiteral("evento")));
        p.imprimiradicional = r.boolean(QStringLiteral("imprimiradicional"));
        p.imprimircarne = r.boolean(QStringLiteral("imprimircarne"));
        p.vl_pgto_liquido = r.decimal(QStringLiteral("vl_pgto_liquido"));
        p.tpIntegra = int(r.integer(QStringLiteral("tpIntegra")));
        p.CNPJ = r.text(QStringLiteral("CNPJ"));
        if (!r.isNull(QStringLiteral("tBand"))) p.tBand = int(r.integer(QStringLiteral("tBand")));
        p.cAut = r.text(QStringLiteral("cAut"));
        p.NSU = r.text(QStringLiteral("NSU"));
        p.E2E = r.text(QStringLiteral("E2E"));
        p.rede = r.text(QStringLiteral("rede"));
        p.tef_doc = r.text(QStringLiteral("tef_doc"));
        v.pagamentos.append(p);
    }
    return v;
}

} // namespace quelvo::closing
