// How the end-to-end tests set a demo terminal up before the program starts on it: its roll printer and
// its fiscal module (certificate, schemas, short waits for the authority double).
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QString>

namespace quelvo::e2e {

// The demo's generic ESC/POS 80 mm printer (CP850) for the receipts, the drawer and the DANFCe, at
// `impressora` ("socket://host:port" or a device file); change in cash, change vouchers as such.
Status ligaImpressora(store::Database& local, const QString& impressora);

// The terminal of `pasta` signs with the A1 certificate `pfx` and checks its notes against `esquemas`;
// the authority is waited for briefly, so an address that does not answer does not hold a test.
Status ligaFiscal(store::Database& local, const QString& pasta, const QString& pfx, const QString& senha,
                  const QString& esquemas);

} // namespace quelvo::e2e
