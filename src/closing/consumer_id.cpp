// The consumer identification rule.
#include "closing/consumer_id.h"

#include "common/text.h"
#include "customers/documents.h"

namespace quelvo::closing {

ConsumerId identifyConsumer(QStringView texto) {
    ConsumerId id;
    id.digits = extraidigitos(texto);
    switch (id.digits.size()) {
    case 0:
        id.kind = ConsumerId::Empty;
        break;
    case 11:
        id.kind = isValidCpf(id.digits) ? ConsumerId::Cpf : ConsumerId::Invalid;
        break;
    case 14:
        id.kind = isValidCnpj(id.digits) ? ConsumerId::Cnpj : ConsumerId::Invalid;
        break;
    default:
        id.kind = ConsumerId::Invalid;
        break;
    }
    return id;
}

bool exigeconsumidor(Decimal vNF) {
    return vNF >= Decimal::fromInt(10000);
}

} // namespace quelvo::closing
