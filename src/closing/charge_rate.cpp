// The recomputation rules of the charge-rate dialog.
#include "closing/charge_rate.h"

namespace quelvo::closing {

namespace {

Decimal centavos(Decimal v) {
    return v.rounded(2, RoundingMode::HalfEven);
}

ChargeRate comTotal(ChargeRate t) {
    t.total = t.valor + t.vl_encargos;
    return t;
}

ChargeRate encargosDaTaxa(ChargeRate t) {
    t.vl_encargos = centavos(t.valor * t.taxa / Decimal(100));
    return comTotal(t);
}

// Every figure as the dialog reads it back from its field.
ChargeRate lido(ChargeRate t) {
    return {centavos(t.valor), centavos(t.taxa), centavos(t.vl_encargos), centavos(t.total)};
}

} // namespace

ChargeRate chargeOnOpening(Decimal valor, Decimal taxa) {
    if (!(valor > Decimal())) return {};
    return encargosDaTaxa(lido({valor, taxa, {}, {}}));
}

ChargeRate chargeAfterValue(ChargeRate t) {
    return comTotal(lido(t));
}

ChargeRate chargeAfterRate(ChargeRate t) {
    return encargosDaTaxa(lido(t));
}

ChargeRate chargeAfterCharges(ChargeRate t, Decimal taxaInicial) {
    t = lido(t);
    if (!(t.valor > Decimal())) {
        t.taxa = centavos(taxaInicial);
        return encargosDaTaxa(t);
    }
    t.taxa = centavos(t.vl_encargos * Decimal(100) / t.valor);
    return comTotal(t);
}

ChargeRate chargeAfterTotal(ChargeRate t, Decimal taxaInicial) {
    t = lido(t);
    if (!(t.total > Decimal()) || !(t.valor > Decimal())) {
        t.taxa = centavos(taxaInicial);
        return encargosDaTaxa(t);
    }
    t.vl_encargos = t.total - t.valor;
    t.taxa = centavos(t.vl_encargos * Decimal(100) / t.valor);
    return t;
}

bool chargeConfirmable(const ChargeRate& t) {
    return t.valor > Decimal() && !(t.valor > t.total);
}

} // namespace quelvo::closing
