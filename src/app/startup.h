// The checks of the terminal window's first activation: single instance, data folder, log-in, shift,
// counters. The window calls this and closes when it says so.
#pragma once

#include "app/context.h"
#include "common/system.h"

namespace quelvo {

struct Inicializacao {
    bool continua = false;  // false: the terminal window closes (the message, if any, was already shown)
};

// Why the terminal does not start while an interrupted sale cannot be settled.
QString mensagemVendaPendente();

// Runs the first-activation sequence. `instancia` is this working folder's lock.
Inicializacao primeiraativacao(TerminalContext& ctx, SingleInstance& instancia);

// The default consumer: the first customer row (code and name); code 0 when the table is empty.
std::pair<qint64, QString> consumidorpadrao(store::Database& banco);

} // namespace quelvo
