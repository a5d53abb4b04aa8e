// The NFC-e number card payments name before the sale is recorded, kept in the local store so a
// restart in between uses the same one.
#pragma once

#include "app/context.h"
#include "common/result.h"

namespace quelvo::payments {

// The sale's reserved number: the one kept, until a recorded sale carries it; then a new one drawn from
// the NFC-e counter and kept.
Result<qint64> reservanfce(TerminalContext& ctx);

} // namespace quelvo::payments
