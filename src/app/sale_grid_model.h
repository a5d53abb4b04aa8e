// The lines of the sale in progress as the terminal window's grid shows them.
#pragma once

#include "store/row.h"

#include <QAbstractTableModel>
#include <QList>

namespace quelvo {

// Read-only: lines change only through the item entry, and the window reloads them after each change.
class SaleGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit SaleGridModel(QObject* parent = nullptr);

    // The lines of `venda` in record order, each with its `registro`.
    void carrega(const QList<store::Row>& linhas);

    const store::Row& linha(int row) const { return m_linhas.at(row); }
    // The record number of a grid row; 0 when there is no such row.
    qint64 registro(int row) const;
    // The grid row of a record number; -1 when it is gone.
    int linhaDoRegistro(qint64 registro) const;

    // The field each column shows, in the grid's order.
    static QStringList campos();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows.
    QString texto(int row, int column) const;

private:
    QList<store::Row> m_linhas;
};

} // namespace quelvo
