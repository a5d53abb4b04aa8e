// The consumer's CPF or CNPJ asked for the invoice: which of the two a typed text is, and whether it is
// valid.
#pragma once

#include "common/decimal.h"

#include <QString>
#include <QStringView>

namespace quelvo::closing {

struct ConsumerId {
    enum Kind { Empty, Cpf, Cnpj, Invalid };
    Kind kind = Empty;
    QString digits; // the digits typed, in order

    // No digits at all (the consumer is not identified) or a CPF/CNPJ with the right check digits.
    bool accepted() const { return kind != Invalid; }
};

// The digits decide: none is no identification; 11 are checked as a CPF, 14 as a CNPJ; any other count
// is invalid, as is a CPF or CNPJ with wrong check digits. Punctuation is ignored.
ConsumerId identifyConsumer(QStringView texto);

// A note of R$ 10.000,00 or more is refused by the authority unless the consumer is identified.
bool exigeconsumidor(Decimal vNF);

} // namespace quelvo::closing
