// Grid models of the product windows: column formats, the paged register and plain row lists.
#pragma once

#include "store/row.h"
#include "terminal/product_search.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QTableView;

namespace quelvo::terminal {

// The look of every grid of these windows: whole rows selected, white on the title-bar blue, no
// editing, no row numbers, Tab leaving the grid.
void preparaGrade(QTableView* grade);

enum class FormatoColuna { Texto, Inteiro, Valor, Qtde, Custo, Data };

struct ColunaGrade {
    QString campo;
    QString titulo;
    FormatoColuna formato = FormatoColuna::Texto;
};

// The columns of the similar-products grids.
QList<ColunaGrade> colunasSimilares();

// How a column shows a row's value (pt_BR numbers, dd/mm/yyyy dates).
QString textoDaColuna(const store::Row& linha, const ColunaGrade& coluna);

// The colour of a product row: maroon at or below its minimum stock, grey without stock.
std::optional<QColor> corDoProduto(const store::Row& produto);

// A few rows read whole.
class ModeloLinhas : public QAbstractTableModel {
public:
    ModeloLinhas(QList<ColunaGrade> colunas, QObject* parent = nullptr);

    void carrega(QList<store::Row> linhas);
    const store::Row* linha(int i) const;
    void colore(std::function<std::optional<QColor>(const store::Row&)> cor) { m_cor = std::move(cor); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ColunaGrade> m_colunas;
    QList<store::Row> m_linhas;
    std::function<std::optional<QColor>(const store::Row&)> m_cor;
};

// The register as the search grid shows it: a window of rows around where the grid is, read a page
// at a time from BuscaProdutos. Scrolling past the last row read brings the next page (Qt's
// fetchMore); scrolling above the first brings the page before it (carregaAntes).
class ModeloProdutos : public QAbstractTableModel {
public:
    static constexpr int TamanhoPagina = 100;

    ModeloProdutos(BuscaProdutos& busca, QList<ColunaGrade> colunas, QObject* parent = nullptr);

    // Shows the rows around `ancora` (a row read from the same search), or from the first row. The row
    // where the anchor is (0 without one, -1 when nothing is shown).
    Result<int> mostra(const std::optional<store::Row>& ancora);
    // Shows the last page of the register.
    Result<int> mostraFim();
    bool temAntes() const { return m_maisAntes; }
    // Reads the page before the first row shown; how many rows came.
    Result<int> carregaAntes();
    bool temDepois() const { return m_maisDepois; }

    const store::Row* linha(int i) const;
    int linhaDoCodigo(qint64 codigo) const;
    void defineTitulo(int coluna, const QString& titulo);
    // Where a page read while scrolling failed; the grid shows it.
    void aoFalhar(std::function<void(const QString&)> f) { m_falha = std::move(f); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    BuscaProdutos& m_busca;
    QList<ColunaGrade> m_colunas;
    QList<store::Row> m_linhas;
    bool m_maisAntes = false;
    bool m_maisDepois = false;
    std::function<void(const QString&)> m_falha;
};

} // namespace quelvo::terminal
