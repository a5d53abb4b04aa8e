// The shared `pix` table: one row per concluded charge.
#pragma once

#include "common/decimal.h"
#include "common/result.h"

#include <QDateTime>
#include <QString>

namespace quelvo::store {
class Database;
}

namespace quelvo::pix {

// Writes the row of charge `txid` unless it is already there (a second approval of the same charge
// writes nothing).
Status gravaPix(store::Database& banco, const QDateTime& dh, const QString& txid, Decimal valor,
                const QString& e2e);

} // namespace quelvo::pix
