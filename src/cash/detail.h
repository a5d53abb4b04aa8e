// Small helpers shared by the cash routines: joining the caller's transaction, the clock to the second,
// amounts as the cash tables keep them.
#pragma once

#include "common/clock.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QVariant>

namespace quelvo::cash::detail {

// Runs `work` inside the caller's transaction when one is open (so a closing commits or rolls back as a
// whole), otherwise inside a transaction of its own.
template <typename Work> Status emTransacao(store::Database& db, Work&& work) {
    if (db.inTransaction()) return work();
    store::Transaction t(db);
    if (!t.status()) return t.status();
    if (Status s = work(); !s) return s;
    return t.commit();
}

// The cash tables keep times to the second.
inline QTime agora(const Clock& clock) {
    const QTime t = clock.time();
    return QTime(t.hour(), t.minute(), t.second());
}

// Amounts are kept rounded to five decimals, as the cash book has always held them.
inline QVariant valor(Decimal v) {
    return QVariant::fromValue(v.rounded(5, RoundingMode::HalfEven));
}

} // namespace quelvo::cash::detail
