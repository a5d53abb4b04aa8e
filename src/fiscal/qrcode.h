// The QR code of the NFC-e (version 2 of the DANFE NFC-e and QR code manual): the parameters of its
// address, with the hash over them and the CSC, online and in offline contingency.
#pragma once

#include "common/decimal.h"
#include "fiscal/states.h"

#include <QString>

namespace quelvo::fiscal {

// SHA-1 of the parameters followed by the CSC, in 40 upper-case hexadecimal digits.
QString hashqrcode(const QString& parametros, const QString& csc);
// The DigestValue of the signature (its base-64 text) written as hexadecimal of its characters.
QString digesthex(const QString& digestValue);
// The CSC identifier without the zeros on its left ("000001" is "1").
QString idcsc(const QString& identificador);

// Parameters 1 to 4 of the online document: key|2|environment|CSC identifier.
QString parametrosonline(const QString& chave, Ambiente ambiente, const QString& idCsc);
// Parameters 1 to 7 of an offline document: key|2|environment|day of emission|vNF|digest in hex|CSC id.
QString parametrosoffline(const QString& chave, Ambiente ambiente, int diaEmissao, Decimal vNF,
                          const QString& digestValue, const QString& idCsc);
// The address that goes into the QR code: the state's address, "?p=", the parameters, "|" and the hash.
QString urlqrcode(const QString& endereco, const QString& parametros, const QString& csc);

} // namespace quelvo::fiscal
