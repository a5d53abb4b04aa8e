// What the summary windows print: the 40-column summary and the summary report's pages.
#pragma once

#include "app/context.h"
#include "cash/summary.h"
#include "common/result.h"
#include "printing/report_data_bands.h"

#include <QDateTime>
#include <QStringList>

namespace quelvo::cash {

// Which summary is printed.
enum class TipoResumo {
    Terminal, // the open shift, from the terminal summary: terminal line, cancellation blocks
    Fechado,  // a closed shift, from the browser: no terminal line, no cancellation blocks
};

// The 40-column summary's lines. `detalhes` ("F2 - Imprimir detalhes") adds the operations block (and,
// for the terminal summary, the cancellations).
QStringList linhasresumo40(const ResumoTurno& r, TipoResumo tipo, bool detalhes, const QString& terminal,
                           const QDateTime& agora, const QString& nomeOperador);

// Prints them with the store header on the terminal's receipt printer.
Status resumo40(TerminalContext& ctx, const ResumoTurno& r, TipoResumo tipo, bool detalhes);

// The summary report (Tqrresumoturno): the shop's header from `sistema`, the shift, one line per payment
// method, and "Valor total R$" = `total`. `logo` is a picture file drawn in the header, empty for none.
printing::Relatorio tqrresumoturno(const store::Row& sistema, const ResumoTurno& r, Decimal total,
                                   const QString& logo, QDate hoje);

// The report of the shift as resumow builds it: sistema read again, "logo.bmp" of the working folder when
// present; the total is the summary's balance (Terminal) or the balance stored on the shift (Fechado).
Result<printing::Relatorio> relatorioresumo(TerminalContext& ctx, const ResumoTurno& r, TipoResumo tipo);

} // namespace quelvo::cash
