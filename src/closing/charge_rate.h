// The charge on a card payment with a surcharge: value, rate, charge and total kept in step.
#pragma once

#include "common/decimal.h"

namespace quelvo::closing {

// The four figures of the charge-rate dialog, each with two decimals as shown.
struct ChargeRate {
    Decimal valor;       // "Valor R$"
    Decimal taxa;        // "Taxa de encargos %"
    Decimal vl_encargos; // "Valor dos encargos R$"
    Decimal total;       // "Total R$", always value + charges
};

// On opening: the payment and the method's rate with their charge and total; all zero without a value.
ChargeRate chargeOnOpening(Decimal valor, Decimal taxa);

// After the operator leaves a field. `taxaInicial` is the method's rate the dialog opened with: it comes
// back when the rate cannot be worked out from the charge (no value).
ChargeRate chargeAfterValue(ChargeRate t);
ChargeRate chargeAfterRate(ChargeRate t);
ChargeRate chargeAfterCharges(ChargeRate t, Decimal taxaInicial);
ChargeRate chargeAfterTotal(ChargeRate t, Decimal taxaInicial);

// Whether the figures may be confirmed: a value above 0 and not above the total.
bool chargeConfirmable(const ChargeRate& t);

} // namespace quelvo::closing
