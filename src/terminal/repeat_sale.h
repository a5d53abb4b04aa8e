// Repeating the last recorded sale of an identifier: its customer, salesperson, identifiers and items
// become the sale in progress.
#pragma once

#include "app/context.h"
#include "common/result.h"

#include <QString>

namespace quelvo::terminal {

// Loads the last recorded sale whose first identifier is `id1` into the sale in progress (venda and
// ctx.venda()). False when no recorded sale carries that identifier; nothing is changed then.
Result<bool> repeteultimavenda(TerminalContext& ctx, const QString& id1);

} // namespace quelvo::terminal
