// Closing the shift from the terminal summary: what may still belong to it is settled first, and the
// figures are taken again at that moment.
#pragma once

#include "app/context.h"
#include "cash/closing.h"
#include "cash/summary.h"
#include "common/result.h"

#include <functional>

namespace quelvo::cash {

// F6 of the summary. A sale recording or a cash operation cut short is settled first (stored once or
// discarded); while that cannot be done the shift is not closed. Then the shift's figures are read
// again and encerraturno runs with the posting setting of confignf. `imprime` prints the 40-column
// summary of those figures when the operator asks for it.
Result<Fechamento> fechaturnoterminal(TerminalContext& ctx,
                                      const std::function<void(const ResumoTurno&)>& imprime = {});

} // namespace quelvo::cash
