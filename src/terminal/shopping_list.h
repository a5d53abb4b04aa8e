// The shopping list: products someone at a terminal marked for buying, kept in the shared store.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quelvo::terminal {

// One line of the list with what the list window shows of the product and the employee.
struct ItemListaCompras {
    qint64 codigo = 0;
    QString ref;
    QString descricao;
    QString marca;
    Decimal estoque;
    Decimal custo;
    Decimal venda;
    QDate data_insercao;
    qint64 funcion = 0;
    QString funcionario;
    QString terminal;
};

// The message shown when the product is already on the list.
QString mensagemJaNaLista();

// Adds the product for the responsible operator (quemfez) at this terminal, today. False (with the
// message shown through the context's dialogs) when it was already there.
Result<bool> adicionalistadecompras(TerminalContext& ctx, qint64 codigo);
Status retiralistadecompras(store::Database& banco, qint64 codigo);
Status limpalistadecompras(store::Database& banco);
// The whole list, oldest first.
Result<QList<ItemListaCompras>> listadecompras(store::Database& banco);

} // namespace quelvo::terminal
