// Cash movements of the open shift: recorded at once, or carried by a sale's journal.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/journal.h"

#include <QString>

#include <optional>

namespace quelvo::cash {

// One money movement of the drawer (a pdv1 row).
struct Movimento {
    int status = 0;       // operation code (Operacao)
    qint64 cupom = 0;     // recorded-sale number, 0 when the movement has no sale
    int evento = 0;       // event of the payment method
    qint64 movimento = 0; // number drawn from the movement counter
    Decimal entrada;      // into the drawer
    Decimal saida;        // out of the drawer
    QString forma;        // payment method, by its description
    QString documento;
    QString descricao;
    // Who recorded it; the operator who last authorised (quem) when not given. Movements carried by a
    // sale's journal record none.
    std::optional<qint64> operador;
};

// Records the movement against the open shift, in a transaction of its own or in the caller's open one.
// A movement without a drawn number (0 or the -1 of a failed draw) is refused and nothing is written.
Status lancamovimento(TerminalContext& ctx, const Movimento& m);
// The same insert as a statement, for an operation that runs it with other rows in one journal.
Result<store::Statement> instrucaomovimento(TerminalContext& ctx, const Movimento& m);

// Appends the movement's insert to the sale's journal instead of running it, so the movement exists only
// if the sale is recorded. `m.operador` is ignored. The same refusal as lancamovimento.
Status lancamovimentovenda(TerminalContext& ctx, store::Journal& jornal, const Movimento& m);

// The sale's journal file: "cupom_" + the sale number in 9 digits + ".txt" in the working folder's temp.
Result<QString> jornaldavenda(const QString& workDir, qint64 cupom);

} // namespace quelvo::cash
