// Recorded purchases read for a return to the supplier, and the return lines they give the current sale.
#include "history/purchase_return.h"

#include "common/safe_text.h"
#include "common/formats.h"
#include "store/products.h"

#include <QHash>
#include <QRegularExpression>

namespace quelvo::history {

QString mensagemNenhumMarcado() {
    return QStringLiteral("Nenhum produto selecionado para a Movimentação!");
}
QString mensagemSoUmParcial() {
    return QStringLiteral("Só é possível devolver parcialmente um item, desmarque os demais");
}
QString mensagemQtdeMaior() {
    return QStringLiteral("Quantidade maior do que disponível, impossível executar!");
}
QString mensagemItemJaDevolvido() {
    return QStringLiteral("Produto já devolvido ao fornecedor !");
}
QString mensagemQtdeInvalida() {
    return QStringLiteral("Quantidade inválida !");
}

namespace {

// Typed text as a LIKE pattern that matches it anywhere, its wildcards and escape taken literally.
QString contem(const QString& texto) {
    // The backslash is escaped first so the backslashes added for % and _ are not doubled; if
    // textodebusca leaves "5%_A" unchanged the pattern becomes "%5\%\_A%", matching the ESCAPE '\'
    // clause of compraslancadas.
    QString t = textodebusca(texto);
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// Decimal wrapped in a QVariant for binding as a statement value.
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

// The LEFT JOIN keeps purchase lines whose product row is gone, with empty ref, descricao and un;
// callers append their own ORDER BY when they need one.
const QString ItensSql = QStringLiteral(
    "SELECT compra1.item,compra1.codigo,compra1.qtde,compra1.custo,compra1.margem,compra1.venda,compra1.classe,"
    "compra1.linha,compra1.devolvido,produtos.ref,produtos.descricao,produtos.un FROM compra1 LEFT JOIN produtos "
    "ON produtos.codigo=compra1.codigo WHERE compra1.numero=?");

// Maps one row of ItensSql to an ItemCompra by column name.
ItemCompra item(const store::Row& r) {
    ItemCompra i;
    i.item = r.integer(QStringLiteral("item"));
    i.codigo = r.integer(QStringLiteral("codigo"));
    i.ref = r.text(QStringLiteral("ref"));
    i.descricao = r.text(QStringLiteral("descricao"));
    i.un = r.text(QStringLiteral("un"));
    i.classe = r.text(QStringLiteral("classe"));
    i.linha = r.text(QStringLiteral("linha"));
    i.qtde = r.decimal(QStringLiteral("qtde"));
    i.custo = r.decimal(QStringLiteral("custo"));
    i.margem = r.decimal(QStringLiteral("margem"));
    i.venda = r.decimal(QStringLiteral("venda"));
    i.devolvido = r.boolean(QStringLiteral("devolvido"));
    return i;
}

} // namespace

// Both period bounds are inclusive; the document and supplier conditions are added only when
// given, with their values appended in the same order as their placeholders.
Result<QList<CompraLancada>> compraslancadas(store::Database& banco, const FiltroCompras& filtro) {
    QString sql = QStringLiteral(
        "SELECT compra.*,cliente.nome nome_fornecedor FROM compra LEFT JOIN cliente ON cliente.codigo=compra.codigo "
        "WHERE compra.status='B' AND compra.data>=? AND compra.data<=?");
    QVariantList valores{filtro.inicio, filtro.fim};
    const QString documento = filtro.documento.trimmed();
    if (!documento.isEmpty()) {
        sql += QStringLiteral(" AND compra.documento LIKE ? ESCAPE '\\'");
        valores << contem(documento);
    }
    if (filtro.fornecedor > 0) {
        sql += QStringLiteral(" AND compra.codigo=?");
        valores << filtro.fornecedor;
    }
    // The purchase number breaks ties between purchases of the same date.
    sql += QStringLiteral(" ORDER BY compra.data DESC,compra.numero DESC");
    auto r = banco.rows(sql, valores);
    if (!r) return fail(r.error());
    QList<CompraLancada> out;
    for (const store::Row& l : r.value()) {
        CompraLancada c;
        c.numero = l.integer(QStringLiteral("numero"));
        c.documento = l.text(QStringLiteral("documento"));
        c.chave = l.text(QStringLiteral("chave"));
        c.emissao = l.date(QStringLiteral("emissao"));
        c.data = l.date(QStringLiteral("data"));
        c.valorNF = l.decimal(QStringLiteral("ICMS_VlNF"));
        c.desconto = l.decimal(QStringLiteral("ICMS_VlDesconto"));
        c.fornecedor = l.integer(QStringLiteral("codigo"));
        c.nomeFornecedor = l.text(QStringLiteral("nome_fornecedor"));
        // Comes from compra.*, so it needs a devolvida_completa column on the purchase table.
        c.devolvidaCompleta = l.boolean(QStringLiteral("devolvida_completa"));
        out << c;
    }
    return out;
}

Result<QList<ItemCompra>> itensdacompra(store::Database& banco, qint64 compra) {
    // Ordered by item number so the screen lists lines as entered.
    auto r = banco.rows(ItensSql + QStringLiteral(" ORDER BY compra1.item"), {compra});
    if (!r) return fail(r.error());
    QList<ItemCompra> out;
    for (const store::Row& l : r.value())
        out << item(l);
    return out;
}

Result<Decimal> qtdeparcial(const QString& texto, Decimal maximo) {
    // One to nine whole digits and, optionally, a comma with one to three decimals: "1,5" passes,
    // while "1.5", ",5" and "1,5000" are refused.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,9}(,\\d{1,3})?$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch()) return fail(mensagemQtdeInvalida());
    const Decimal q = valordetexto(t);
    // "0" and "0,000" fit the pattern, so zero is refused here; a quantity equal to `maximo` is
    // accepted.
    if (q <= Decimal()) return fail(mensagemQtdeInvalida());
    if (q > maximo) return fail(mensagemQtdeMaior());
    return q;
}

// Everything is read and checked before anything is written, then all lines go in one local
// transaction, and the sale's state changes only after the commit.
Status devolvecompra(TerminalContext& ctx, qint64 compra, const QList<ItemADevolver>& itens, bool estornaFinanceiro) {
    if (itens.isEmpty()) return fail(mensagemNenhumMarcado());
    store::Database& banco = ctx.banco();
    auto cabecalho = banco.firstRow(
        QStringLiteral("SELECT compra.codigo,cliente.nome FROM compra LEFT JOIN cliente ON cliente.codigo=compra.codigo "
                       "WHERE compra.numero=?"),
        {compra});
    if (!cabecalho) return fail(cabecalho.error());
    // A purchase that no longer exists gives the same refusal as an empty selection.
    if (cabecalho.value().isEmpty()) return fail(mensagemNenhumMarcado());
    auto lidos = banco.rows(ItensSql, {compra});
    if (!lidos) return fail(lidos.error());
    // Items keyed by their item number, so each chosen item is looked up against the purchase as
    // stored now.
    QHash<qint64, ItemCompra> daCompra;
    for (const store::Row& l : lidos.value())
        daCompra.insert(l.integer(QStringLiteral("item")), item(l));

    SaleState& v = ctx.venda();
    const OperatorState& op = ctx.operador();
    struct Linha {
        ItemCompra i;
        Decimal qtde;
        store::Row produto;
    };
    QList<Linha> linhas;
    // Any refusal inside this loop returns before the transaction starts, so no line is appended.
    for (const ItemADevolver& d : itens) {
        if (!daCompra.contains(d.item)) return fail(mensagemNenhumMarcado());
        const ItemCompra& i = daCompra.value(d.item);
        if (i.devolvido) return fail(mensagemItemJaDevolvido() + u'\n' + i.ref + u' ' + i.descricao);
        // No quantity means the whole purchased quantity of the item.
        const Decimal qtde = d.qtde.value_or(i.qtde);
        if (qtde <= Decimal()) return fail(mensagemQtdeInvalida());
        if (qtde > i.qtde) return fail(mensagemQtdeMaior());
        auto p = banco.firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=? AND apagado IS NOT TRUE"),
                                {i.codigo});
        if (!p) return fail(p.error());
        // A product deleted since the purchase has nothing to go back from.
        if (p.value().isEmpty()) continue;
        linhas << Linha{i, qtde, p.value()};
    }
    // Refused when every chosen product has been deleted and nothing is left to append.
    if (linhas.isEmpty()) return fail(mensagemNenhumMarcado());

    store::Database& local = ctx.dblocal();
    // A failed insert returns before commit(), leaving the commit at the end unreached.
    store::Transaction tx(local);
    if (!tx.status()) return tx.status();
    for (const Linha& l : linhas) {
        const store::Row& p = l.produto;
        // Line total at cost, rounded half-even to cents: 3 × 1,235 = 3,705 becomes 3,70.
        const Decimal total = (l.qtde * l.i.custo).rounded(2, RoundingMode::HalfEven);
        // The product's minimum price, replaced by the purchase cost below when it is zero or
        // less.
        const Decimal minimo = p.decimal(QStringLiteral("minimo"));
        // The line is priced at the purchase cost (valor, liquidou and custo) with no discount,
        // flagged as a supplier return rather than a customer return, and carries the supplier as
        // its customer.
        if (Status s = local.execute(
                QStringLiteral(
                    "INSERT INTO venda (codigo,numero,ref,descricao,un,linha,marca,estoque,qtde,valor,liquidou,custo,"
                    "descontop,desconto,liquido,bruto,preco,minimo,prateleira,box,mo,promocao,devolucao,"
                    "devolucao_fornecedor,destino,tipo,codigocli,nome_cliente,codigo_atendente,nome_atendente,"
                    "codigo_vendedor,nome_vendedor) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.i.codigo,
                 p.text(QStringLiteral("similar")),
                 l.i.ref,
                 l.i.descricao,
                 l.i.un,
                 l.i.linha,
                 l.i.classe,
                 dec(store::estoqueproduto(p)),
                 dec(l.qtde),
                 dec(l.i.custo),
                 dec(l.i.custo),
                 dec(l.i.custo),
                 dec(Decimal()),
                 dec(Decimal()),
                 dec(total),
                 dec(total),
                 dec(p.decimal(QStringLiteral("venda"))),
                 dec(minimo > Decimal() ? minimo : l.i.custo),
                 p.text(QStringLiteral("prateleira")),
                 p.text(QStringLiteral("box")),
                 false,
                 false,
                 false,
                 true,
                 0,
                 3,
                 cabecalho.value().integer(QStringLiteral("codigo")),
                 cabecalho.value().text(QStringLiteral("nome")),
                 op.atendenteCodigo,
                 op.atendenteNome,
                 v.Venda_Vendedor_Codigo,
                 v.Venda_Vendedor_Nome});
            !s)
            return s;
    }
    // Only after a successful commit is the terminal's sale state touched, so a failure leaves it
    // as it was.
    if (Status s = tx.commit(); !s) return s;

    // The supplier becomes the sale's customer; recording the sale returns the goods against the purchase.
    v.Venda_Codigo_Cliente = QString::number(cabecalho.value().integer(QStringLiteral("codigo")));
    v.Venda_cliente_Nome = cabecalho.value().text(QStringLiteral("nome"));
    v.numero_compra_devolvida = compra;
    // Further lines typed now go back to the same supplier, as when the purchase is not in the system.
    v.Venda_Produto_Devolucao = true;
    v.devolucao_fornecedor = true;
    // The choice to reverse the purchase's financial entries is only kept in the sale state here,
    // for whatever records the sale.
    v.compra_estorna_financeiro = estornaFinanceiro;
    return {};
}

} // namespace quelvo::history
