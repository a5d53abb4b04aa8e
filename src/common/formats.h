// Display formats of money and quantities (pt_BR) and the conversions between them and numbers.
#pragma once

#include "common/decimal.h"

#include <QString>
#include <QStringView>

namespace quelvo {

// The value rounded to `places` decimals by `mode`, written with "." between thousands and "," before
// the decimals, with no padding: "-1.234,50". A value that rounds to zero never shows a minus sign.
QString formatPtBr(Decimal value, int places, RoundingMode mode);

// Right-aligned column formats. A value wider than its column comes back whole (wider than the
// column) rather than losing its leading digits.
QString formatavalor(Decimal valor); // 2 decimals, ABNT NBR 5891 (ties to even), 14 wide
QString formataqtde(Decimal valor);  // 3 decimals, ties away from zero, 14 wide
QString formata4(Decimal valor);     // 4 decimals, ties away from zero, 14 wide
QString formata5(Decimal valor);     // 5 decimals, ABNT NBR 5891, 17 wide
QString formatacurto(Decimal valor); // 2 decimals, truncated, 10 wide

// Reads back any of the texts above (or a typed one): only ",", "-" and the digits count, so
// "R$ -1.234,5" reads -1234.5. An empty or unreadable text reads 0.
Decimal valordetexto(QStringView texto);

// The value as an SQL number literal with five decimals and "." before them: 1234.50000.
// For journals and printed text only; statements bind their values.
QString valorsql(Decimal valor);

} // namespace quelvo
