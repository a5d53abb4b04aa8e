// What the confirmation of a sale checks before recording: the customer's credit exposure and the
// stock of the sale's lines.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QStringList>

#include <optional>

namespace quelvo::closing {

// What the customer still owes: open receivables plus the open balance of the financial record
// (debits − credits − the debits' discounts).
Result<Decimal> debitoaberto(store::Database& banco, qint64 cliente);
// The customer's credit limit: 0 when blocked or not found, limite when limitar, nothing (no limit)
// otherwise.
Result<std::optional<Decimal>> limitecredito(store::Database& banco, qint64 cliente);
// What this sale puts on the customer's account: settlement lines of events 1 and 7.
Result<Decimal> valorafaturar(store::Database& dblocal);
// By how much the sale takes the customer past the limit (open debt + valorafaturar − limit); nothing
// when the sale charges nothing to the account, the customer has no limit, or the limit holds.
Result<std::optional<Decimal>> excessocredito(store::Database& banco, store::Database& dblocal,
                                              qint64 cliente);

// The listing of the sale's product lines whose quantity exceeds their stock: an empty line, the
// heading, an empty line, then reference (15), description (35) and the missing quantity. Empty when
// nothing is short.
Result<QStringList> faltaestoque(store::Database& dblocal);

} // namespace quelvo::closing
