// The client certificate a PSP requires: from a PFX and its password, or from a PEM certificate and key.
// Unlike the fiscal certificate, nothing ties it to the emitter's CNPJ.
#pragma once

#include "common/result.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace quelvo::pix {

struct CertificadoPsp {
    QSslCertificate certificado;
    QSslKey chave;
    QList<QSslCertificate> cadeia;
};

Result<CertificadoPsp> carregaPfx(const QString& arquivo, const QString& senha);
// `arquivoChave` empty: the key is in the certificate's file.
Result<CertificadoPsp> carregaPem(const QString& arquivoCert, const QString& arquivoChave);

} // namespace quelvo::pix
