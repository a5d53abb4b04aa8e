// Inside the fiscal module: the enveloped XML-DSig the authority asks for, shared by the document and
// the requests (events, inutilization).
#pragma once

#include "fiscal/certificate.h"

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

namespace quelvo::fiscal {

// The signature's template over the element whose Id is `id` (C14N, RSA-SHA1, enveloped), written
// without any blank between the tags.
QByteArray modeloAssinatura(const QByteArray& id);

// Signs the template node `assinatura` (its reference already resolvable) with the certificate's key and
// takes the line breaks out of its base-64 values. The step that failed, or an empty string.
QString calculaAssinatura(xmlNodePtr assinatura, const CertificadoA1& certificado);

} // namespace quelvo::fiscal
