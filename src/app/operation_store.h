// What running an operation and settling an interrupted one share: the shared record, the pending row,
// running a journal with its product locks.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"

#include <optional>

namespace quelvo::operations::detail {

// The shared record of an identifier, when the operation is in the store.
Result<std::optional<store::Row>> recordOf(store::Database& banco, const QString& id);

// Runs the journal in one transaction, the rows of the products it changes locked first.
Status runJournal(store::Database& banco, store::Journal& journal,
                  const std::function<void(store::Journal::Point)>& checkpoint);

// The journal file of a name in the working folder's temp; empty when the name is not a plain one.
QString journalFile(TerminalContext& ctx, const QString& name);
void removeJournal(TerminalContext& ctx, const QString& name);

// The local cleanup as it is kept with the pending row (one journal line per statement), and back.
QString encodeCleanup(const QList<store::Statement>& cleanup);
Result<QList<store::Statement>> decodeCleanup(const QString& text);

// The operation is in the store: its cleanup and its pending row go in one local transaction.
Status concludeLocal(TerminalContext& ctx, const QString& id, const QList<store::Statement>& cleanup);
// The operation never reached the store: its journal and pending row go, the rest stays.
Status discardLocal(TerminalContext& ctx, const QString& id, const QString& file);

} // namespace quelvo::operations::detail
