// What the list utilities (losses, stock count, offers) share: the sale they consume and its refusals.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/result.h"
#include "store/dialect.h"
#include "store/row.h"

#include <initializer_list>
#include <utility>

#include <QList>

namespace quelvo::products {

// A sale loaded from a service order belongs to that order: it is refused (beep and notice) and false.
bool vendaSemOS(TerminalContext& ctx);

// The product lines of the sale (kind 0) in the order they were rung up. Titles, expenses, services
// and returns are not goods on the shelf.
Result<QList<store::Row>> linhasDeProduto(store::Database& dblocal);

// "INSERT INTO tabela (...) VALUES (?...)" with the names as the store's engine wants them (some, as
// `similar`, are reserved words there) and the values bound.
store::Statement insercao(const store::Dialect& dialeto, const char* tabela,
                          std::initializer_list<std::pair<const char*, QVariant>> campos);

// Empties the current sale once the utility's work is in the store.
QList<store::Statement> limpezaDaVenda();

// Whether a run used the sale up: it ran now, or an interrupted one of its kind turned out stored (and
// its cleanup emptied the sale it was made of).
bool vendaConsumida(const operations::RunResult& r);

// A journal's name for an operation without a number of its own: the prefix and its identifier.
QString arquivoDaOperacao(const QString& prefixo, const QString& id);

// The identity of a utility's operation made of the current sale, with a new identifier: its journal is
// named by the prefix, and its cleanup empties the sale.
operations::OperationIdentity identidadeDaLista(operations::OperationKind tipo, const QString& prefixo,
                                                const QString& descricao);

// Runs the utility's journal: a failure is shown and nothing is stored; earlier interrupted ones of its kind
// are told to the operator. Whether the sale was used up.
bool executaEConsome(TerminalContext& ctx, operations::OperationJournal& op);

} // namespace quelvo::products
