// Product notes: the notes file of each product, saved together with its full text.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "store/row.h"

#include <QString>

namespace quelvo::terminal {

// "obsprod_<code>.txt" in the data folder's "documentos".
QString arquivoNotasProduto(qint64 codigo);
// The notes; empty when the product has none. A file that is there but cannot be read is an error,
// never taken for empty notes (saving over it would lose them).
Result<QString> lenotasproduto(TerminalContext& ctx, qint64 codigo);

// The product's full text as the word search reads it: reference, description, barcode, brand, line,
// the four alternate references and the notes, with "/", "\", "," and double quotes made blanks.
QString textoDeBuscaProduto(const store::Row& produto, const QString& notas);

// Saves the notes: the product's full text in the register (one transaction), then the notes file.
Status salvaobsprod(TerminalContext& ctx, const store::Row& produto, const QString& notas);

} // namespace quelvo::terminal
