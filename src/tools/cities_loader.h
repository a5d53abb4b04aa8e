// Loads the municipality list shipped with the program into a store's `cidades` table.
#pragma once

#include "common/result.h"
#include "store/database.h"

namespace quelvo::tools {

// Adds every municipality (all states) to an empty `cidades`; a table that already has rows is left as it is.
Result<int> loadCities(store::Database& banco);

} // namespace quelvo::tools
