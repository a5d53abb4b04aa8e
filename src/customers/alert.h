// The customer reminder: a customer marked with an alert shows its notes when chosen.
#pragma once

#include "app/context.h"

namespace quelvo {

// The alert contents of a customer, or nothing when the customer has no alert (or is unknown).
// The notes come from "documentos/obscli_<code>.txt" in the data folder; a notes file that cannot be
// read is said so, never shown as empty notes.
Result<std::optional<AvisoCliente>> alertaDoCliente(TerminalContext& ctx, qint64 codigo);

// Shows the reminder when the customer has one. Always true, as callers go on either way.
bool avisocliente(TerminalContext& ctx, qint64 codigo);

} // namespace quelvo
