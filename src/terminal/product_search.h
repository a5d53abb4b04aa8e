// Finding products: search pattern, keyset pages in four orders, similar products, look-ups.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "store/database.h"
#include "terminal/item_entry_hooks.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelvo::terminal {

// The orders of the search window, in the order of its radio group.
enum class OrdemProdutos { Descricao = 0, Referencia = 1, Marca = 2, Similar = 3 };

// The column a order sorts and locates on ("descricao", "ref", "marca", "similar").
const char* colunaDaOrdem(OrdemProdutos ordem);

// The full-text pattern of a typed search text: blanks end a word ("* "), typed stars are dropped and
// the last word is a beginning: "PARAF 3" gives "PARAF* 3*".
QString padraoDeBusca(const QString& texto);

// What a caller's filter (the item field's ambiguous look-ups) means as a condition on produtos.
Result<std::optional<store::Statement>> condicaoDoFiltro(store::Database& banco,
                                                         const FiltroProdutos& filtro);
// Products with a main or alternate reference beginning with `prefixo`.
store::Statement condicaoReferenciaPrefixo(store::Database& banco, const QString& prefixo);

// The product register as the search window browses it: the deleted products left out, an optional
// caller's filter, an order and the search text. The grid never holds the whole register: it reads
// pages before and after the rows it shows, by key (the order column, then the code), which stays
// quick at any depth of a large register.
class BuscaProdutos {
public:
    BuscaProdutos(store::Database& banco, std::optional<store::Statement> filtroChamador = std::nullopt);

    OrdemProdutos ordem() const { return m_ordem; }
    const QString& texto() const { return m_texto; }
    // The full-text pattern filtering the grid now; empty when the text found a row by its beginning.
    const QString& padrao() const { return m_padrao; }
    bool filtradoPorTexto() const { return !m_padrao.isEmpty(); }
    bool temFiltroChamador() const { return m_filtroChamador.has_value(); }

    // A new search text. The first row whose order column begins with it (over the register and the
    // caller's filter) is where the grid goes, and any earlier word filter is lifted; when none does,
    // the grid is filtered on the words of the text (padraoDeBusca) and starts at its first row
    // (nothing returned). An empty text lifts the word filter.
    Result<std::optional<store::Row>> aplicaTexto(const QString& texto);
    // A new order; the search text is applied again.
    Result<std::optional<store::Row>> defineOrdem(OrdemProdutos ordem);
    // The product `codigo` when the grid shows it now.
    Result<std::optional<store::Row>> localizaCodigo(qint64 codigo);

    // Pages in the current order. `depois` and `antes` start next to `referencia` (a row read from
    // here); `inclusive` makes `depois` start at it. Rows always come in the grid's order.
    Result<QList<store::Row>> primeiros(int n);
    Result<QList<store::Row>> ultimos(int n);
    Result<QList<store::Row>> depois(const store::Row& referencia, int n, bool inclusive = false);
    Result<QList<store::Row>> antes(const store::Row& referencia, int n);

    // What every row read here carries besides the product's columns: the group's name.
    static QString colunasLidas();

private:
    enum class Segmento { Nulos, Valores };
    struct Chave {
        Segmento segmento;
        QVariant valor;
        qint64 codigo = 0;
    };

    QString coluna() const;
    bool nulosPrimeiro() const;
    QList<Segmento> segmentos() const;
    store::Statement condicao(bool comTexto) const;
    Chave chaveDe(const store::Row& r) const;
    Result<QList<store::Row>> pagina(Segmento s, const std::optional<Chave>& desde, bool inclusive,
                                     bool paraTras, int n);
    Result<std::optional<store::Row>> primeiroQueComeca(const QString& prefixo);

    store::Database& m_banco;
    std::optional<store::Statement> m_filtroChamador;
    OrdemProdutos m_ordem = OrdemProdutos::Descricao;
    QString m_texto;
    QString m_padrao;
    std::optional<store::Statement> m_filtroTexto;
};

// The active products sharing `similar` (none for an empty code), by description, at most `limite`.
Result<QList<store::Row>> produtosSimilares(store::Database& banco, const QString& similar, int limite);

// One branch's stock of a product.
struct EstoqueFilial {
    qint64 filial = 0;
    QString nome; // from the branch register when this store has one
    Decimal estoque;
};
Result<QList<EstoqueFilial>> estoquesPorFilial(store::Database& banco, qint64 codigo);

// The price floor shown as "Mínimo R$": the list price less the product's maximum discount.
Decimal precoMinimo(const store::Row& produto);

// The low-stock warning of a product found by a look-up (with the terminal's setting on).
void avisoEstoqueBaixo(TerminalContext& ctx, const store::Row& produto);

// Look-ups other modules use to find one product. Each gives the active product found, or nothing.
Result<std::optional<store::Row>> buscaprodutocodigo(store::Database& banco, qint64 codigo);
// An empty or non-numeric scale code finds nothing.
Result<std::optional<store::Row>> buscaprodutobalanca(store::Database& banco, const QString& codigo);
// Products whose full text holds `texto`: one is found at once; several open the search window on
// them.
Result<std::optional<store::Row>> buscaprodutotexto(TerminalContext& ctx, ProductSearch& busca,
                                                    const QString& texto);
// By barcode; then (comtexto) by text; then (comsimilar) a code ".N" as similarity number N, chosen in
// the similarity window. A product found gets the low-stock warning.
Result<std::optional<store::Row>> buscaprodutobarra(TerminalContext& ctx, ProductSearch& busca,
                                                    SimilarSearch& similar, const QString& codigo,
                                                    bool comsimilar, bool comtexto);

} // namespace quelvo::terminal
