// What the terminal makes of a TEF reply: the brand code, the acquirer's CNPJ, the transaction time, the
// `tef` log row, printable receipt text and the receipt file names.
#pragma once

#include "common/result.h"
#include "payments/cliente_tef.h"
#include "store/database.h"

#include <QDateTime>
#include <QString>

namespace quelvo::payments {

// The brand code of a brand name: "VISA" 0 … "CABAL" 8, compared upper-case without blanks; any other 9.
int bandeiracartao(const QString& flag);
// The acquirer's CNPJ: by description, else by its second name (rede_2); empty when the name is empty
// or nobody has it.
Result<QString> cnpjadquirente(store::Database& banco, const QString& rede);
// The reply's "dd/MM/yyyy hh:mm:ss"; `agora` when it cannot be read.
QDateTime dhtef(const QString& texto, const QDateTime& agora);
// The log row of an approved payment (operacao 2), in its own transaction.
Status gravatef(store::Database& banco, const TTEF_PAYGO_Resp& r, const QDateTime& agora);
// Why the reply's identifiers do not fit where the sale keeps them (they are never cut); empty when they fit.
QString identificadoresinvalidos(const TTEF_PAYGO_Resp& r);
// The text without control characters other than line breaks (a reply must not drive the printer).
QString semcontrole(const QString& texto);
// Whether a receipt file may be named after this id: not empty, only letters, digits, "_" and "-".
bool idseguro(const QString& id);

} // namespace quelvo::payments
