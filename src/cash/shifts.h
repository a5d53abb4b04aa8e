// The terminal's shift: finding its open shift, opening one, and the check made when the terminal starts.
#pragma once

#include "app/context.h"
#include "common/result.h"

#include <QString>

namespace quelvo::cash {

// Looks for this terminal's open shift (by its whole name) and loads the shift state from it; with none
// open the state says so.
Status buscaturnoaberto(TerminalContext& ctx);

bool turnoaberto(TerminalContext& ctx);

// The opener's code, one blank and name; empty when the opener is not in funcion.
Result<QString> quemabriuturno(TerminalContext& ctx);

// With a shift open: whether `operador` opened it (nothing is written). With none: opens one for
// `operador` and answers true. When another start of the same terminal opened one first, that shift is
// loaded instead and the answer says whether it is his.
Result<bool> abreturno(TerminalContext& ctx, qint64 operador);

// What the terminal does after its start-up shift check.
enum class Inicio {
    Continua, // a shift of this attendant is open
    Encerra,  // the terminal window must close: shift of another operator, or opening declined
};

// The shift check of the terminal's first activation, for the signed-in attendant: resumes his open
// shift, refuses a shift opened by another operator, or offers to open one.
Result<Inicio> verificaturno(TerminalContext& ctx);

} // namespace quelvo::cash
