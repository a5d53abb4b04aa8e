// The amount fields of the closing dialogs: right-aligned, large, digits and the decimal comma only.
#pragma once

#include "common/decimal.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace quelvo::closing {

// Money as the amount fields show it: two decimals, ties to even, no padding.
QString textoCampoValor(Decimal v);

// A new amount field named `nome` (the control's given name).
QLineEdit* novoCampoValor(const char* nome, QWidget* parent);

// Whether the typed text `t` must be kept out of an amount field: only digits and the decimal comma go
// in, and a point typed is inserted as the comma (true is returned then, as the key was handled).
bool textoDeValor(QLineEdit* campo, const QString& t);

} // namespace quelvo::closing
