// Preparing a terminal's working folder: the local store with its `path` row.
#pragma once

#include "common/result.h"
#include "store/tdm.h"

namespace quelvo::tools {

// Creates DIR (when missing) with its local store and a `path` row for these connection fields; an
// existing row is replaced. The folder "temp" and the data folder are created as the terminal expects.
Status prepareWorkDir(const QString& dir, const store::PathConnection& connection);

} // namespace quelvo::tools
