// Bringing a store's tables up to the catalogue's version, one version at a time.
#pragma once

#include "common/result.h"
#include "store/catalogue.h"
#include "store/database.h"

namespace quelvo::store {

// The version a store holds; 0 for an empty store.
Result<int> storedSchemaVersion(Database& db);

// Creates or upgrades the tables of one database (shared or local) up to `target`, each version in its
// own transaction. A store newer than this program is refused.
Status upgradeSchema(Database& db, Db which);
// The same over a given list of tables up to a given version (the catalogue's history, or a test's).
Status upgradeSchema(Database& db, Db which, const std::vector<TableDef>& tables, int target);

} // namespace quelvo::store
