#include "products/losses.h"

#include "common/access.h"
#include "products/sale_list.h"
#include "store/products.h"
#include "terminal/product_search.h"


namespace quelvo::products {

namespace {

// The rows of one line: the stock goes out, then the loss with the stock as it was and as it becomes.
Status linhaDePerda(TerminalContext& ctx, operations::OperationJournal& op, const store::Row& linha,
                    const QDateTime& agora) {
    const qint64 codigo = linha.integer(QStringLiteral("codigo"));
    auto produto = terminal::buscaprodutocodigo(ctx.banco(), codigo);
    if (!produto) return fail(produto.error());
    // A product deleted since it was rung up has no stock left to write off.
    if (!produto.value()) return {};
    const store::Row& p = *produto.value();
    const Decimal qtde = linha.decimal(QStringLiteral("qtde"));
    const Decimal estoque = store::estoqueproduto(p);

    auto saida = store::productStockStatements(ctx.banco(), QString::number(codigo), store::StockMove::Out,
                                               agora.date(), qtde, 3);
    if (!saida) return fail(saida.error());
    for (const store::Statement& s : saida.value())
        if (auto r = op.add(s); !r) return r;

    const QTime hora(agora.time().hour(), agora.time().minute(), agora.time().second());
    return op.add(insercao(ctx.banco().dialect(), "perdas",
                           {{"data", agora.date()},
                            {"hora", hora},
                            {"codigo", codigo},
                            {"ref", p.text(QStringLiteral("ref"))},
                            {"descricao", p.text(QStringLiteral("descricao"))},
                            {"un", p.text(QStringLiteral("un"))},
                            {"marca", p.text(QStringLiteral("marca"))},
                            {"similar", linha.text(QStringLiteral("numero"))},
                            {"qtde", QVariant::fromValue(qtde)},
                            {"custo", QVariant::fromValue(p.decimal(QStringLiteral("custo")))},
                            {"venda", QVariant::fromValue(linha.decimal(QStringLiteral("valor")))},
                            {"estoque", QVariant::fromValue(estoque)},
                            {"estoqueatual", QVariant::fromValue(estoque - qtde)},
                            {"funcion", ctx.operador().quemfez},
                            {"motivo", 0},
                            {"dt_lcto", agora.date()}}));
}

} // namespace

bool lancaperdas(TerminalContext& ctx, const operations::RunOptions& opcoes) {
    if (!vendaSemOS(ctx)) return false;
    if (!autoriza(ctx.banco(), ctx.dialogs(), ctx.operador(), 213)) {
        ctx.dialogs().recusa(QStringLiteral("Usuário não autorizado para a operacao !!"));
        return false;
    }
    auto linhas = linhasDeProduto(ctx.dblocal());
    if (!linhas) {
        ctx.dialogs().recusa(linhas.error());
        return false;
    }

    operations::OperationJournal op(
        ctx, identidadeDaLista(operations::OperationKind::Loss, QStringLiteral("perdas_"), QStringLiteral("Lançamento de perdas")),
        opcoes);

    const QDateTime agora = ctx.clock().now();
    for (const store::Row& linha : linhas.value()) {
        if (auto s = linhaDePerda(ctx, op, linha, agora); !s) {
            ctx.dialogs().recusa(s.error());
            return false;
        }
    }
    return executaEConsome(ctx, op);
}

} // namespace quelvo::products
