// The NFC-e groups written as the XML of layout 4.00, without signature, in one line (the authority
// refuses line breaks and indentation between the tags).
#pragma once

#include "fiscal/nfce_document.h"

#include <QByteArray>
#include <QDateTime>

namespace quelvo::fiscal {

// A free text as the layout accepts it: blanks collapsed and trimmed, letters outside Latin-1 taken to
// their plain letter (or dropped), at most `maximo` characters.
QString textonfe(const QString& texto, int maximo);

// Money and rates as the layout writes them: "." and exactly `casas` decimals, rounded half-even.
QString decimalnfe(Decimal valor, int casas);

// A moment as the layout and its events write it: "2024-03-15T10:30:00-03:00", with the moment's own
// offset from UTC.
QString dataHora(const QDateTime& momento);

QByteArray xmlnfce(const DocumentoNFCe& nfe);

} // namespace quelvo::fiscal
