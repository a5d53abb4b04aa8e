// What the list utilities (losses, stock count, offers) share: the sale they consume and its refusals.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/result.h"
#include "store/row.h"

#include <QList>

namespace quelvo::products {

// A sale loaded from a service order belongs to that order: it is refused (beep and notice) and false.
bool vendaSemOS(TerminalContext& ctx);

// The product lines of the sale (kind 0) in the order they were rung up. Titles, expenses, services
// and returns are not goods on the shelf.
Result<QList<store::Row>> linhasDeProduto(store::Database& dblocal);

// Empties the current sale once the utility's work is in the store.
QList<store::Statement> limpezaDaVenda();

// A journal's name for an operation without a number of its own: the prefix and its identifier.
QString arquivoDaOperacao(const QString& prefixo, const QString& id);

} // namespace quelvo::products
