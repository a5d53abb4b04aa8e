// Reading what the PSP answers: charges, received PIX, refunds and problem bodies.
#pragma once

#include "pix/cliente_psp.h"

#include <QByteArray>
#include <QJsonObject>

namespace quelvo::pix {

SituacaoCobranca situacaoCobranca(const QString& status);
SituacaoDevolucao situacaoDevolucao(const QString& status);

Cobranca leCobranca(const QJsonObject& o);
PixRecebido lePix(const QJsonObject& o);
Devolucao leDevolucao(const QJsonObject& o);
// The problem of a failed answer: title and detail of an RFC 7807 body, or the HTTP status with its
// reason when the body is anything else (HTML, empty, broken JSON).
Problema leProblema(int http, const QString& razao, const QByteArray& corpo);

// The received PIX of a charge that pays it: the first whose txid is the charge's (or that names none).
const PixRecebido* pixDaCobranca(const Cobranca& c);

} // namespace quelvo::pix
