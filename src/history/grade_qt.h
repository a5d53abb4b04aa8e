// The grids of the history screens: rows of ready-made cell texts with a look per row.
#pragma once

#include "common/decimal.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QStringList>

#include <vector>

class QTableView;

namespace quelvo::history {

// How one row looks; invalid colours keep the grid's own.
struct EstiloLinha {
    QColor fundo;
    QColor texto;
    bool negrito = false;
};

class ModeloGrade : public QAbstractTableModel {
public:
    ModeloGrade(QStringList titulos, QObject* parent);

    // Replaces every row; `chaves` (one per row) identify them, e.g. the sale number.
    void carrega(std::vector<QStringList> linhas, std::vector<qint64> chaves,
                 std::vector<EstiloLinha> estilos = {});
    qint64 chave(int linha) const;
    int linhaDa(qint64 chave) const; // -1 when absent
    QString celula(int linha, int coluna) const;
    // Columns whose texts are numbers go to the right.
    void alinhaDireita(std::initializer_list<int> colunas);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_titulos;
    std::vector<QStringList> m_linhas;
    std::vector<qint64> m_chaves;
    std::vector<EstiloLinha> m_estilos;
    std::vector<bool> m_direita;
};

// Cell texts: an amount and a quantity as the terminal shows them, without padding; a date dd/MM/yyyy.
QString celulaValor(Decimal d);
QString celulaQtde(Decimal d);
QString celulaData(const QDate& d);

// A read-only grid on a new model with these column titles.
QTableView* novaGrade(const QStringList& titulos, const char* nome, QWidget* parent, ModeloGrade** modelo);

} // namespace quelvo::history
