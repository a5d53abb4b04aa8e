// Writing off the goods rung up in the current sale ("D - Lançar perdas").
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/result.h"

namespace quelvo::products {

// Each product line lowers its product's stock and leaves a `perdas` row with the stock before and
// after; everything in one transaction, and the sale emptied only once it is stored. True when posted;
// false when refused or failed (the operator was told, the sale is as it was).
bool lancaperdas(TerminalContext& ctx, const operations::RunOptions& opcoes = {});

} // namespace quelvo::products
