// Weighed-item labels: splitting a 13-digit label printed by a label scale into product code and amount.
#pragma once

#include "common/decimal.h"

#include <QStringView>

#include <optional>

namespace quelvo::terminal {

// The layout most label scales print when the shop has set none: prefix 2, a four-digit scale code,
// a zero, the total in cents, the check digit.
inline constexpr char16_t MascaraBalancaPadrao[] = u"2CCCC0TTTTTTDV";

struct EtiquetaBalanca {
    qint64 codigo = 0;            // the product's codigo_balanca
    std::optional<Decimal> total; // the label's total, 2 decimals
    std::optional<Decimal> peso;  // the weight, 3 decimals, when the label carries it instead
};

// Decodes `etiqueta` (13 digits) with the reading mask `mascara` (sistema.balanca_mascara_leitura).
// The mask lines up with the label from its first character: C marks the code, T the total in
// cents, P the weight in grams; any other character is not read (prefix, fillers, "DV" check digit).
// An empty mask means MascaraBalancaPadrao. Nothing when the label is not 13 digits or the mask
// gives no code or neither total nor weight.
std::optional<EtiquetaBalanca> decodificaEtiqueta(QStringView etiqueta, QStringView mascara);

} // namespace quelvo::terminal
