// Numbering counters of the shop record: drawing numbers and re-synchronising them with the tables.
#pragma once

#include "common/result.h"
#include "store/database.h"

namespace quelvo::store {

// The counters that `proximonumero` draws.
enum class Counter { OS, Cupom, Cliente, CR, NFCe };

QString counterField(Counter c);

// Draws the next number: one atomic statement, so two terminals never receive the same number.
// An empty counter starts at 1.
Result<qint64> proximonumero(Database& banco, Counter c);
// With `incrementa`, draws the next NFC-e document number; without, reads the current one (empty: 0).
Result<qint64> proximonumeronfce(Database& banco, bool incrementa);
// Draws the next cash-movement number. A movement that cannot be drawn is an error, never −1.
Result<qint64> proximomovimento(Database& banco);

// Raises every repaired counter to the largest number its table already uses (an empty counter on an
// empty table becomes 1). Never lowers a counter, even while other terminals draw.
Status reparacontadores(Database& banco);

} // namespace quelvo::store
