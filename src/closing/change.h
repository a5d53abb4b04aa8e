// The change of a confirmed sale: which settlement line gives it back.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QString>

namespace quelvo::closing {

// Sets every line's saldo to its valor and clears earlier change marks, then charges the change
// C = payments − totalVenda to one line: when the sale has lines of formaTroco (path.ZV_formatroco),
// the last of them whose value covers C, else the last of them; without one, the last cash line
// (event 0) that covers C, else the last line that covers it, else the last cash line, else the last
// line. That line gets abatertroco, valortroco = C and saldo = valor − C, so the drawer's movements
// come out right. Returns C, or 0 when there is no change.
Result<Decimal> ajustatroco(store::Database& dblocal, const QString& formaTroco, Decimal totalVenda);

} // namespace quelvo::closing
