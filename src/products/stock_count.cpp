#include "products/stock_count.h"

#include "common/access.h"
#include "products/sale_list.h"
#include "store/counters.h"
#include "store/products.h"
#include "terminal/current_sale.h"
#include "terminal/product_search.h"

#include <map>

namespace quelvo::products {

namespace {

QVariant v(Decimal d) {
    return QVariant::fromValue(d);
}

// The statements of one counted product, in the order the back office expects them.
QList<store::Statement> statementsDaContagem(TerminalContext& ctx, qint64 numero, const QString& obs,
                                             const Contagem& c, const store::Row& p, const QDateTime& agora) {
    const QDate data = agora.date();
    const QTime hora(agora.time().hour(), agora.time().minute(), agora.time().second());
    const Decimal q = c.qtde;
    const Decimal s = store::estoqueproduto(p);
    const Decimal sobra = q > s ? q - s : Decimal();
    const Decimal falta = s > q ? s - q : Decimal();
    const Decimal custo = p.decimal(QStringLiteral("custo"));
    const Decimal venda = p.decimal(QStringLiteral("venda"));
    const qint64 vendedor = ctx.venda().Venda_Vendedor_Codigo;
    const store::Row& l = c.linha;
    const QString ref = l.text(QStringLiteral("ref"));
    const QString descricao = l.text(QStringLiteral("descricao"));
    const QString un = l.text(QStringLiteral("un"));
    const QString marca = l.text(QStringLiteral("marca"));
    const QString similar = l.text(QStringLiteral("numero"));

    const store::Dialect& d = ctx.banco().dialect();
    QList<store::Statement> out;
    out << insercao(d, "estoque",
                    {{"data", data},         {"hora", hora},          {"coo", numero},
                     {"codigo", c.codigo},   {"ref", ref},            {"descricao", descricao},
                     {"obs", obs.left(100)}, {"un", un},              {"marca", marca},
                     {"linha", l.text(QStringLiteral("linha"))},      {"similar", similar},
                     {"estoque", v(s)},      {"contagem", v(q)},      {"entrada", v(sobra)},
                     {"saida", v(falta)},    {"destino", q > s ? 1 : 0}, {"custo", v(custo)},
                     {"venda", v(venda)},    {"status", 0},           {"atendente", ctx.operador().atendenteCodigo},
                     {"vendedor", vendedor}});
    // The difference against the stock: a surplus comes back in, a shortfall is written off.
    if (q > s)
        out << insercao(d, "devolve",
                        {{"data", data}, {"hora", hora}, {"codigo", c.codigo}, {"ref", ref}, {"descricao", descricao},
                         {"un", un}, {"marca", marca}, {"similar", similar}, {"qtde", v(sobra)}, {"custo", v(custo)},
                         {"venda", v(venda)}, {"estoque", v(s)}, {"estoqueatual", v(q)}, {"cliente", 1},
                         {"funcion", vendedor}, {"motivo", 1}});
    else if (q < s)
        out << insercao(d, "perdas",
                        {{"data", data}, {"hora", hora}, {"codigo", c.codigo}, {"ref", ref}, {"descricao", descricao},
                         {"un", un}, {"marca", marca}, {"similar", similar}, {"qtde", v(falta)}, {"custo", v(custo)},
                         {"venda", v(venda)}, {"estoque", v(s)}, {"estoqueatual", v(q)}, {"funcion", vendedor},
                         {"motivo", 1}});
    if (ctx.path().boolean(QStringLiteral("ZV_Atualizar_Preco_Produtos_em_inventario")) && c.preco)
        out << store::Statement{QStringLiteral("UPDATE produtos SET venda=? WHERE codigo=?"), {v(*c.preco), c.codigo}};
    out << store::Statement{QStringLiteral("UPDATE produtos SET qtde=? WHERE codigo=?"), {v(q), c.codigo}};
    return out;
}

} // namespace

Result<QList<Contagem>> contagensDaVenda(store::Database& dblocal) {
    auto linhas = linhasDeProduto(dblocal);
    if (!linhas) return fail(linhas.error());
    QList<Contagem> out;
    std::map<qint64, qsizetype> posicao;
    for (const store::Row& l : linhas.value()) {
        const qint64 codigo = l.integer(QStringLiteral("codigo"));
        auto [it, novo] = posicao.try_emplace(codigo, out.size());
        if (novo) out << Contagem{codigo, Decimal(), std::nullopt, {}};
        Contagem& c = out[it->second];
        c.qtde += l.decimal(QStringLiteral("qtde"));
        c.linha = l;
        // An offer price is the week's, not the product's: it never becomes the list price.
        if (!l.boolean(QStringLiteral("promocao"))) c.preco = l.decimal(QStringLiteral("valor"));
    }
    return out;
}

std::optional<qint64> abreinventario(TerminalContext& ctx) {
    if (!vendaSemOS(ctx)) return std::nullopt;
    auto movimento = store::proximomovimento(ctx.banco());
    if (!movimento) {
        ctx.dialogs().recusa(movimento.error());
        return std::nullopt;
    }
    auto linhas = ctx.dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
    if (!linhas) {
        ctx.dialogs().recusa(linhas.error());
        return std::nullopt;
    }
    if (linhas.value().toLongLong() == 0) {
        ctx.dialogs().recusa(QStringLiteral("Não foi selecionado produto para fechar o inventário !"));
        return std::nullopt;
    }
    if (!ctx.dialogs().avisa(QStringLiteral("Deseja inventariar os produtos selecionados ?!"), Pergunta,
                             QStringLiteral("* * *")))
        return std::nullopt;
    if (!autoriza(ctx.banco(), ctx.dialogs(), ctx.operador(), 240)) return std::nullopt;
    return movimento.value();
}

bool inventario(TerminalContext& ctx, qint64 numero, const QString& obs, const operations::RunOptions& opcoes) {
    auto contagens = contagensDaVenda(ctx.dblocal());
    if (!contagens) {
        ctx.dialogs().recusa(contagens.error());
        return false;
    }
    operations::OperationIdentity id;
    id.kind = operations::OperationKind::StockCount;
    id.file = QStringLiteral("inventa_%1.txt").arg(numero, 9, 10, QLatin1Char('0'));
    id.numero = numero;
    id.movimento = numero;
    id.description = QStringLiteral("Inventário NRo.: %1").arg(numero);
    id.localCleanup = limpezaDaVenda();
    operations::OperationJournal op(ctx, id, opcoes);

    const QDateTime agora = ctx.clock().now();
    int produtos = 0;
    for (const Contagem& c : contagens.value()) {
        auto p = terminal::buscaprodutocodigo(ctx.banco(), c.codigo);
        if (!p) {
            ctx.dialogs().recusa(p.error());
            return false;
        }
        if (!p.value()) continue;
        ++produtos;
        for (const store::Statement& s : statementsDaContagem(ctx, numero, obs, c, *p.value(), agora))
            if (auto a = op.add(s); !a) {
                ctx.dialogs().recusa(a.error());
                return false;
            }
    }
    // Nothing of the list is a product of the shop: there is nothing to post, and the list is done with.
    if (produtos == 0) {
        if (auto s = terminal::limpavenda(ctx.dblocal()); !s) {
            ctx.dialogs().recusa(s.error());
            return false;
        }
        return true;
    }
    return executaEConsome(ctx, op);
}

} // namespace quelvo::products
