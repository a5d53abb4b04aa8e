// Recording a confirmed operation exactly once, and resolving a recording that was interrupted.
#pragma once

#include "app/context.h"
#include "closing/closing_data.h"
#include "common/result.h"

#include <optional>

namespace quelvo::closing {

// Stores the operation completely or not at all: draws the numbers, keeps the recording's identifier
// in the local store, builds and runs the journal in one transaction, then empties venda, venda1 and
// venda2. A failure leaves the sale on the terminal to be confirmed again.
Result<VendaGravada> fechacupom(TerminalContext& ctx, const DadosFechamento& dados);

// A recording interrupted before it finished (power cut, crash): when its sale is in the store, the
// local sale tables are emptied and the sale is returned so the cashier can be told; when it is not,
// the leftovers are discarded and the sale stays on the terminal to be confirmed again. Nothing when
// no recording was pending.
Result<std::optional<VendaGravada>> resolvegravacaopendente(TerminalContext& ctx);

} // namespace quelvo::closing
