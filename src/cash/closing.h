// Closing the shift: the closing withdrawal or the detailed cash-book posting, and the shift row's totals,
// all in one transaction.
#pragma once

#include "app/context.h"
#include "cash/summary.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/row.h"

#include <QList>

#include <functional>

namespace quelvo::cash {

// The closing withdrawal: for every method of `formas` whose event is cash posting or TEF PAYGO (a
// method missing from formas is skipped), a movement taking its net value out of the drawer and the
// matching cash-book entry, whatever the value. Runs in the caller's open transaction or in its own;
// a movement number that cannot be drawn stops it before anything is written.
Status sangriafechamento(TerminalContext& ctx, const QList<ResumoForma>& formas);

// Closes the open shift's row with these totals. A shift that is no longer open is refused.
Status fechaturno(TerminalContext& ctx, Decimal entrada, Decimal saida, Decimal saldo);

// The name added to a cash movement's description in the detailed posting (empty for none).
using NomeDoLancamento = std::function<Result<QString>(const store::Row& movimento)>;
// The default: the customer of the recorded sale (codes 1 and 30), of the receivable (code 2) or of the
// financial record (code 7) carrying the movement's number.
NomeDoLancamento nomedolancamento(store::Database& banco);

struct OpcoesFechamento {
    // confignf.ZV_Lancar_Turno_detalhado: one cash-book entry per cash movement instead of the
    // withdrawal per method.
    bool detalhado = false;
    // Prints the 40-column summary when the operator asks for it.
    std::function<void()> imprimeResumo = {};
    // Empty: nomedolancamento() of the shared store.
    NomeDoLancamento nomeDoLancamento = {};
};

enum class Fechamento {
    Desistiu, // the operator did not confirm; nothing changed
    Fechado,  // the shift is closed; the terminal ends
};

// The closing started from the terminal summary: asks for confirmation and the print, then posts the
// takings and closes the shift row in one transaction. `resumo` is the summary the operator saw, of the
// open shift. The totals stored on the shift are the summary's once the closing entries are in, so the
// shift shows one balance wherever it is looked at. After a failure nothing is posted and the shift
// stays open; closing a shift that is already closed is refused.
Result<Fechamento> encerraturno(TerminalContext& ctx, const ResumoTurno& resumo,
                                const OpcoesFechamento& opcoes = {});

} // namespace quelvo::cash
