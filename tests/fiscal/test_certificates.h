// A1-like certificates made for the tests in a temporary folder: a key, self-signed certificates whose
// subject carries a CNPJ as ICP-Brasil e-CNPJ certificates do ("NAME:CNPJ"), exported as PKCS#12 by the
// openssl command (the modern kind and the "legacy" one of the Brazilian authorities). No key is ever kept.
#pragma once

#include <QString>

namespace quelvo::test {

struct CertificadosDeTeste {
    QString senha;
    QString certPem;      // the valid certificate, for xmlsec1 --verify
    QString pfx;          // valid, modern PKCS#12 (AES, PBKDF2)
    QString pfxLegado;    // valid, "legacy" PKCS#12 (RC2, 3DES)
    QString pfxVencido;   // expired in 2021
    QString pfxOutroCnpj; // of another company
};

// Makes the files in `pasta` for the emitter CNPJ `cnpj`; false with `why` when it could not.
bool geraCertificados(const QString& pasta, const QString& cnpj, CertificadosDeTeste* out, QString* why);

} // namespace quelvo::test
