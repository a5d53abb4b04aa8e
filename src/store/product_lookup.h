// Product look-ups the item field and the search window are built on: by barcode, reference, prefix, words.
#pragma once

#include "common/result.h"
#include "store/database.h"

namespace quelvo::store {

// Products never found by any look-up: the deleted ones.
QString activeProductCondition();

// The product whose barcode is exactly `barra` (the first one, by code, if several share it).
Result<Row> productByBarcode(Database& banco, const QString& barra);
// The product whose main reference is exactly `ref`.
Result<Row> productByReference(Database& banco, const QString& ref);
// The product whose main or alternate reference (ref, ref1..ref4) is exactly `ref`.
Result<Row> productByAnyReference(Database& banco, const QString& ref);
// Products with a main or alternate reference beginning with `prefix`, by description, at most `limit`.
Result<QList<Row>> productsByReferencePrefix(Database& banco, const QString& prefix, int limit);
// Products whose full text holds every word of `pattern` (accents and case ignored; "*" and "%"
// as wildcards), by description, at most `limit`.
Result<QList<Row>> productsByText(Database& banco, const QString& pattern, int limit);

} // namespace quelvo::store
