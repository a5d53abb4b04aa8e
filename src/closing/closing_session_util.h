// Small helpers the closing screen's logic files share.
#pragma once

#include "common/decimal.h"
#include "common/formats.h"

#include <QString>

namespace quelvo::closing {

// Every figure of the closing screen is money: two decimals, ties to even, as its text shows it.
inline Decimal dinheiro(Decimal v) {
    return v.rounded(2, RoundingMode::HalfEven);
}

// Money as the messages and the log write it: "1.234,50", no padding.
inline QString textoDinheiro(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

// Events whose lines are charged by an outside service when the sale is confirmed.
inline bool eventoEletronico(int evento) {
    return evento == 2 || evento == 8 || evento == 9;
}

} // namespace quelvo::closing
