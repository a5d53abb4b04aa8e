// At start-up: the charges a closed window or a stop left in flight are settled by asking the PSP.
#pragma once

#include "common/clock.h"
#include "pix/cliente_psp.h"
#include "pix/registro_cobranca.h"

#include <functional>

namespace quelvo::store {
class Database;
}

namespace quelvo::pix {

struct ResultadoPendentes {
    int aprovadas = 0;  // paid: approved (and logged in `pix`) for their lines to take
    int encerradas = 0; // removed or expired: no longer in flight
    int ativas = 0;     // still payable: the line's next attempt shows them again
    int falhas = 0;     // the PSP did not answer: asked again next time
};

// A charge older than `expiracao` seconds that is still active is removed at the PSP.
ResultadoPendentes resolvePendentes(ClientePsp& psp, RegistroCobranca& registro, store::Database& banco,
                                    const Clock& clock, int expiracao,
                                    const std::function<void(const QString&)>& log);

} // namespace quelvo::pix
