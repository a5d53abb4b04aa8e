// Finding products: search pattern, keyset pages, similar products, stock per branch, look-ups.
#include "terminal/product_search.h"

#include "common/safe_text.h"
#include "common/text.h"

#include "store/product_lookup.h"
#include "terminal/entry_row.h"

#include <algorithm>

namespace quelvo::terminal {

using store::Row;
using store::Statement;

namespace {

// The rows the grids read: the product and the name of its group ("Tipo de Produto"), looked up per
// row so the product's own column names stay unqualified in every condition.
const QString Selecao = QStringLiteral(
    "SELECT produtos.*, (SELECT g.descricao FROM grupos g WHERE g.codigo=produtos.codigo_grupo) "
    "AS tipo_produto FROM produtos WHERE ");

const char* const Referencias[] = {"ref", "ref1", "ref2", "ref3", "ref4"};

// What a text search shows in the search window when several products match: the first page.
constexpr int PrimeiraPagina = 100;

Statement junta(const QList<Statement>& partes) {
    Statement s;
    QStringList sql;
    for (const Statement& p : partes) {
        sql << u'(' + p.sql + u')';
        s.values << p.values;
    }
    s.sql = sql.join(QStringLiteral(" AND "));
    return s;
}

} // namespace

const char* colunaDaOrdem(OrdemProdutos ordem) {
    switch (ordem) {
    case OrdemProdutos::Referencia:
        return "ref";
    case OrdemProdutos::Marca:
        return "marca";
    case OrdemProdutos::Similar:
        return "similar";
    case OrdemProdutos::Descricao:
        break;
    }
    return "descricao";
}

QString padraoDeBusca(const QString& texto) {
    QString p;
    for (QChar c : texto) {
        if (c == u' ')
            p += QStringLiteral("* ");
        else if (c != u'*')
            p += c;
    }
    p = p.trimmed();
    if (!p.endsWith(u'*')) p += u'*';
    return p;
}

Statement condicaoReferenciaPrefixo(store::Database& banco, const QString& prefixo) {
    QStringList conds;
    Statement s;
    for (const char* c : Referencias) {
        conds << banco.dialect().prefixCondition(banco.dialect().id(c));
        s.values << store::Dialect::prefixValues(prefixo);
    }
    s.sql = conds.join(QStringLiteral(" OR "));
    return s;
}

Result<std::optional<Statement>> condicaoDoFiltro(store::Database& banco, const FiltroProdutos& filtro) {
    switch (filtro.tipo) {
    case FiltroProdutos::Tipo::Referencia:
        return std::optional<Statement>(condicaoReferenciaPrefixo(banco, filtro.texto));
    case FiltroProdutos::Tipo::Texto: {
        auto c = banco.textSearch("produtos", "produto", filtro.texto);
        if (!c) return fail(c.error());
        return std::optional<Statement>(c.value());
    }
    case FiltroProdutos::Tipo::Nenhum:
        break;
    }
    return std::optional<Statement>();
}

// --- BuscaProdutos ---------------------------------------------------------------------------------

BuscaProdutos::BuscaProdutos(store::Database& banco, std::optional<Statement> filtroChamador)
    : m_banco(banco), m_filtroChamador(std::move(filtroChamador)) {}

QString BuscaProdutos::colunasLidas() {
    return QStringLiteral("tipo_produto");
}

QString BuscaProdutos::coluna() const {
    return m_banco.dialect().id(colunaDaOrdem(m_ordem));
}

// Where each engine sorts empty (NULL) values in an ascending index scan; paging follows the engine so
// its plain index serves every page.
bool BuscaProdutos::nulosPrimeiro() const {
    return m_banco.dialect().isSqlite();
}

QList<BuscaProdutos::Segmento> BuscaProdutos::segmentos() const {
    if (nulosPrimeiro()) return {Segmento::Nulos, Segmento::Valores};
    return {Segmento::Valores, Segmento::Nulos};
}

Statement BuscaProdutos::condicao(bool comTexto) const {
    QList<Statement> partes{Statement{store::activeProductCondition(), {}}};
    if (m_filtroChamador) partes << *m_filtroChamador;
    if (comTexto && m_filtroTexto) partes << *m_filtroTexto;
    return junta(partes);
}

BuscaProdutos::Chave BuscaProdutos::chaveDe(const Row& r) const {
    const QString nome = QString::fromLatin1(colunaDaOrdem(m_ordem));
    Chave k;
    k.codigo = r.integer(QStringLiteral("codigo"));
    if (r.isNull(nome)) {
        k.segmento = Segmento::Nulos;
    } else {
        k.segmento = Segmento::Valores;
        k.valor = r.value(nome);
    }
    return k;
}

Result<QList<Row>> BuscaProdutos::pagina(Segmento s, const std::optional<Chave>& desde, bool inclusive,
                                         bool paraTras, int n) {
    if (n <= 0) return QList<Row>();
    const Statement c = condicao(true);
    QString sql = Selecao + c.sql;
    QVariantList valores = c.values;
    const QString col = coluna();
    const QString desc = paraTras ? QStringLiteral(" DESC") : QString();
    if (s == Segmento::Nulos) {
        sql += QStringLiteral(" AND ") + col + QStringLiteral(" IS NULL");
        if (desde) {
            sql += paraTras    ? QStringLiteral(" AND produtos.codigo<?")
                   : inclusive ? QStringLiteral(" AND produtos.codigo>=?")
                               : QStringLiteral(" AND produtos.codigo>?");
            valores << desde->codigo;
        }
        sql += QStringLiteral(" ORDER BY produtos.codigo") + desc;
    } else {
        if (desde) {
            // The range on the column first, so the engine walks its index from the key.
            if (paraTras)
                sql += QStringLiteral(" AND %1<=? AND (%1<? OR produtos.codigo<?)").arg(col);
            else
                sql += QStringLiteral(" AND %1>=? AND (%1>? OR produtos.codigo%2?)")
                           .arg(col, inclusive ? QStringLiteral(">=") : QStringLiteral(">"));
            valores << desde->valor << desde->valor << desde->codigo;
        } else {
            sql += QStringLiteral(" AND ") + col + QStringLiteral(" IS NOT NULL");
        }
        sql += QStringLiteral(" ORDER BY %1%2, produtos.codigo%2").arg(col, desc);
    }
    sql += QStringLiteral(" LIMIT ?");
    valores << n;
    return m_banco.rows(sql, valores);
}

Result<QList<Row>> BuscaProdutos::primeiros(int n) {
    QList<Row> linhas;
    for (Segmento s : segmentos()) {
        auto p = pagina(s, std::nullopt, false, false, n - int(linhas.size()));
        if (!p) return fail(p.error());
        linhas << p.value();
    }
    return linhas;
}

Result<QList<Row>> BuscaProdutos::ultimos(int n) {
    QList<Row> linhas;
    auto segs = segmentos();
    std::reverse(segs.begin(), segs.end());
    for (Segmento s : segs) {
        auto p = pagina(s, std::nullopt, false, true, n - int(linhas.size()));
        if (!p) return fail(p.error());
        linhas << p.value();
    }
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

Result<QList<Row>> BuscaProdutos::depois(const Row& referencia, int n, bool inclusive) {
    const Chave k = chaveDe(referencia);
    const auto segs = segmentos();
    QList<Row> linhas;
    for (qsizetype i = segs.indexOf(k.segmento); i < segs.size(); ++i) {
        const bool proprio = segs.at(i) == k.segmento;
        auto p = pagina(segs.at(i), proprio ? std::optional<Chave>(k) : std::nullopt, inclusive, false,
                        n - int(linhas.size()));
        if (!p) return fail(p.error());
        linhas << p.value();
    }
    return linhas;
}

Result<QList<Row>> BuscaProdutos::antes(const Row& referencia, int n) {
    const Chave k = chaveDe(referencia);
    const auto segs = segmentos();
    QList<Row> linhas;
    for (qsizetype i = segs.indexOf(k.segmento); i >= 0; --i) {
        const bool proprio = segs.at(i) == k.segmento;
        auto p = pagina(segs.at(i), proprio ? std::optional<Chave>(k) : std::nullopt, false, true,
                        n - int(linhas.size()));
        if (!p) return fail(p.error());
        linhas << p.value();
    }
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

Result<std::optional<Row>> BuscaProdutos::primeiroQueComeca(const QString& prefixo) {
    const Statement c = condicao(false);
    const QString col = coluna();
    QVariantList valores = c.values;
    valores << store::Dialect::prefixValues(prefixo);
    auto r =
        m_banco.firstRow(Selecao + c.sql + QStringLiteral(" AND ") + m_banco.dialect().prefixCondition(col) +
                             QStringLiteral(" ORDER BY %1, produtos.codigo LIMIT 1").arg(col),
                         valores);
    if (!r) return fail(r.error());
    if (r.value().isEmpty()) return std::optional<Row>();
    return std::optional<Row>(r.value());
}

Result<std::optional<Row>> BuscaProdutos::aplicaTexto(const QString& digitado) {
    // No product text is this long; a longer one (a paste gone wrong) would only make the engines'
    // pattern matching give up ("regular expression is too complex").
    const QString texto = textodebusca(digitado);
    m_texto = texto;
    if (texto.isEmpty()) {
        m_padrao.clear();
        m_filtroTexto.reset();
        return std::optional<Row>();
    }
    auto achou = primeiroQueComeca(texto);
    if (!achou) return fail(achou.error());
    if (achou.value()) {
        // The grid shows what the text now says: a word filter of an earlier text would hide the row.
        m_padrao.clear();
        m_filtroTexto.reset();
        return achou;
    }
    const QString p = padraoDeBusca(texto);
    auto c = m_banco.textSearch("produtos", "produto", p);
    if (!c) return fail(c.error());
    m_padrao = p;
    m_filtroTexto = c.value();
    return std::optional<Row>();
}

Result<std::optional<Row>> BuscaProdutos::defineOrdem(OrdemProdutos ordem) {
    m_ordem = ordem;
    return aplicaTexto(m_texto);
}

Result<std::optional<Row>> BuscaProdutos::localizaCodigo(qint64 codigo) {
    const Statement c = condicao(true);
    QVariantList valores = c.values;
    valores << codigo;
    auto r = m_banco.firstRow(Selecao + c.sql + QStringLiteral(" AND produtos.codigo=? LIMIT 1"), valores);
    if (!r) return fail(r.error());
    if (r.value().isEmpty()) return std::optional<Row>();
    return std::optional<Row>(r.value());
}

// --- Detail panes ----------------------------------------------------------------------------------

Result<QList<Row>> produtosSimilares(store::Database& banco, const QString& similar, int limite) {
    // An empty code links nothing: products without a similarity code are not alike.
    if (similar.trimmed().isEmpty()) return QList<Row>();
    return banco.rows(
        QStringLiteral("SELECT * FROM produtos WHERE %1=? AND %2 ORDER BY descricao, codigo LIMIT ?")
            .arg(banco.dialect().id("similar"), store::activeProductCondition()),
        {similar, limite});
}

Result<QList<EstoqueFilial>> estoquesPorFilial(store::Database& banco, qint64 codigo) {
    auto r = banco.rows(
        QStringLiteral(
            "SELECT codigo_filial, qtde FROM prod2 WHERE codigo=? ORDER BY codigo_filial LIMIT 1000"),
        {codigo});
    if (!r) return fail(r.error());
    // Branch names live in the network's branch register, which only stores linked to others have.
    const bool temRegistro = banco.tableExists(QStringLiteral("integra"));
    QList<EstoqueFilial> estoques;
    for (const Row& l : r.value()) {
        EstoqueFilial e;
        e.filial = l.integer(QStringLiteral("codigo_filial"));
        e.estoque = l.decimal(QStringLiteral("qtde"));
        if (temRegistro) {
            auto f = banco.firstRow(QStringLiteral("SELECT * FROM integra WHERE codigo=?"), {e.filial});
            if (f && !f.value().isEmpty()) {
                for (const char* campo : {"nome", "fantasia", "descricao"}) {
                    const QString nome = QString::fromLatin1(campo);
                    if (f.value().has(nome)) {
                        e.nome = f.value().text(nome);
                        break;
                    }
                }
            }
        }
        estoques << e;
    }
    return estoques;
}

Decimal precoMinimo(const Row& produto) {
    const Decimal venda = produto.decimal(QStringLiteral("venda"));
    return comoValor(venda - venda * produto.decimal(QStringLiteral("desconto")) / Decimal(100));
}

void avisoEstoqueBaixo(TerminalContext& ctx, const Row& produto) {
    if (!ctx.path().boolean(QStringLiteral("ZV_Mostrar_Mensagem_Estoque_baixo"))) return;
    const Decimal minimo = produto.decimal(QStringLiteral("minimo"));
    const Decimal estoque = produto.decimal(QStringLiteral("qtde"));
    if (!(minimo >= estoque && minimo > Decimal())) return;
    ctx.dialogs().beep();
    ctx.dialogs().avisa(QStringLiteral("Estoque baixo - Sugestão de compra: ") +
                            textoValor(produto.decimal(QStringLiteral("medio")) - estoque) +
                            QStringLiteral(" unidades !"),
                        Aviso, QStringLiteral("* * *"));
}

// --- Look-ups --------------------------------------------------------------------------------------

namespace {

Result<std::optional<Row>> umaLinha(Result<Row> r) {
    if (!r) return fail(r.error());
    if (r.value().isEmpty()) return std::optional<Row>();
    return std::optional<Row>(r.value());
}

} // namespace

Result<std::optional<Row>> buscaprodutocodigo(store::Database& banco, qint64 codigo) {
    return umaLinha(banco.firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=? AND ") +
                                       store::activeProductCondition(),
                                   {codigo}));
}

Result<std::optional<Row>> buscaprodutobalanca(store::Database& banco, const QString& codigo) {
    bool numero = false;
    const qint64 c = codigo.trimmed().toLongLong(&numero);
    if (!numero) return std::optional<Row>();
    return umaLinha(banco.firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo_balanca=? AND ") +
                                       store::activeProductCondition() +
                                       QStringLiteral(" ORDER BY codigo LIMIT 1"),
                                   {c}));
}

Result<std::optional<Row>> buscaprodutotexto(TerminalContext& ctx, ProductSearch& busca,
                                             const QString& texto) {
    // An empty text would match the whole register; callers mean "nothing typed".
    if (texto.trimmed().isEmpty()) return std::optional<Row>();
    const QString padrao = u'%' + texto.trimmed() + u'%';
    auto achados = store::productsByText(ctx.banco(), padrao, PrimeiraPagina);
    if (!achados) return fail(achados.error());
    if (achados.value().isEmpty()) return std::optional<Row>();
    if (achados.value().size() == 1) return std::optional<Row>(achados.value().first());
    const auto codigo =
        busca.escolheProduto(ctx, FiltroProdutos{FiltroProdutos::Tipo::Texto, padrao, achados.value()});
    if (!codigo) return std::optional<Row>();
    return buscaprodutocodigo(ctx.banco(), *codigo);
}

Result<std::optional<Row>> buscaprodutobarra(TerminalContext& ctx, ProductSearch& busca,
                                             SimilarSearch& similar, const QString& codigo, bool comsimilar,
                                             bool comtexto) {
    const QString chave = codigo.trimmed();
    if (chave.isEmpty()) return std::optional<Row>();
    std::optional<Row> achado;
    auto r = umaLinha(store::productByBarcode(ctx.banco(), chave));
    if (!r) return r;
    achado = r.value();
    if (!achado && comtexto) {
        auto t = buscaprodutotexto(ctx, busca, chave);
        if (!t) return t;
        achado = t.value();
    }
    if (!achado && comsimilar && chave.startsWith(u'.') && chave.size() > 1) {
        const QString numero = chave.mid(1).rightJustified(6, u'0');
        auto s = umaLinha(ctx.banco().firstRow(
            QStringLiteral("SELECT * FROM produtos WHERE %1=? AND %2 "
                           "ORDER BY descricao, codigo LIMIT 1")
                .arg(ctx.banco().dialect().id("similar"), store::activeProductCondition()),
            {numero}));
        if (!s) return s;
        if (s.value()) {
            if (const auto escolhido = similar.escolheSimilar(ctx, *s.value())) {
                auto p = buscaprodutocodigo(ctx.banco(), *escolhido);
                if (!p) return p;
                achado = p.value();
            }
        }
    }
    if (achado) avisoEstoqueBaixo(ctx, *achado);
    return achado;
}

} // namespace quelvo::terminal
