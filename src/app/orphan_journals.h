// Journals left in "temp" after their operation was settled: the pending row went in the local
// cleanup's transaction, and a stop before the file's removal left the file behind for ever.
#pragma once

#include "app/context.h"
#include "common/result.h"

namespace quelvo::operations {

// Removes every journal of "temp" that no pending row names and whose identifier the shared store
// already holds (the operation is stored). Other files are left alone. Returns how many went.
Result<int> removeOrphanJournals(TerminalContext& ctx);

} // namespace quelvo::operations
