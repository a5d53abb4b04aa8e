// The general discount of a sale worked out three ways: from a percent, from a value or from the net.
#pragma once

#include "common/decimal.h"

namespace quelvo::closing {

// What the discount dialog hands back: the discount in percent and in money, and the net it leaves.
// A net above the gross (a surcharge) gives a negative percent and value.
struct DescontoGeral {
    Decimal percentual;
    Decimal valor;
    Decimal liquido;
};

// Each rule starts from the gross and the field the operator just left. Every figure comes back as the
// dialog shows it: two decimals, rounded half-even.
DescontoGeral discountFromPercent(Decimal bruto, Decimal percentual);
DescontoGeral discountFromValue(Decimal bruto, Decimal valor);
DescontoGeral discountFromNet(Decimal bruto, Decimal liquido);

} // namespace quelvo::closing
