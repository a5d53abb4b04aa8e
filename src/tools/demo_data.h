// Demo and benchmark data for a shared store: a believable shop, and large generated catalogues.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QDate>

namespace quelvo::tools {

// Fills an empty shared store with the demo shop: the `sistema` row, operators with their rights and
// hashed passwords, payment methods, groups, products (barcodes, references, weighed items, a kit),
// offers current and expired, customers. `today` places the offers around the current date.
Status fillDemoData(store::Database& banco, const QDate& today);

// Adds `count` generated products (valid EAN-13 barcodes, five references, words for full-text
// search) in batches; the same seed gives the same catalogue.
Status generateCatalogue(store::Database& banco, int count, quint32 seed);

} // namespace quelvo::tools
