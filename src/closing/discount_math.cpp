// The general discount rules of the discount dialog.
#include "closing/discount_math.h"

namespace quelvo::closing {

namespace {

Decimal centavos(Decimal v) {
    return v.rounded(2, RoundingMode::HalfEven);
}

// The share of the gross that a value is, in percent; nothing to share when there is no gross.
Decimal percentualDe(Decimal valor, Decimal bruto) {
    if (bruto.isZero()) return Decimal();
    return centavos(valor * Decimal(100) / bruto);
}

} // namespace

DescontoGeral discountFromPercent(Decimal bruto, Decimal percentual) {
    bruto = centavos(bruto);
    percentual = centavos(percentual);
    const Decimal valor = centavos(bruto * percentual / Decimal(100));
    return {percentual, valor, bruto - valor};
}

DescontoGeral discountFromValue(Decimal bruto, Decimal valor) {
    bruto = centavos(bruto);
    valor = centavos(valor);
    return {percentualDe(valor, bruto), valor, bruto - valor};
}

DescontoGeral discountFromNet(Decimal bruto, Decimal liquido) {
    bruto = centavos(bruto);
    liquido = centavos(liquido);
    const Decimal valor = bruto - liquido;
    return {percentualDe(valor, bruto), valor, liquido};
}

} // namespace quelvo::closing
