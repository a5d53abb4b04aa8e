// The printed report forms of a recorded sale, as the sale-finished screen starts them.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "printing/report_data_bands.h"

class QWidget;

namespace quelvo::printing {

enum class Formulario {
    Padrao,            // A - standard graphic receipt
    Simplificado,      // B - simplified graphic receipt
    Canhoto,           // C - receipt with a detachable stub
    CanhotoLetraMaior, // the same in larger type
    Montado,           // F - receipt with kit composition
    Devolucao,         // G - graphic return receipt
    GuiaEntrega,       // P - graphic delivery guide
    Vale               // L - graphic change voucher
};

// The form laid out for sale `venda`, ready to be drawn. Fails with the operator's message when the sale
// is not there ("Não é possível imprimir o movimento !!"), has no returns, no goods to deliver or no
// change voucher (for those forms), or the store could not be read.
Result<Relatorio> montaformulario(TerminalContext& ctx, Formulario formulario, qint64 venda);

// Prints the form for sale `venda`: in the print preview when path.preview is set, else on the default
// printer (a PDF under "temp" when the terminal has none). A sale that cannot be printed is told to the
// operator here and comes back as the failure, so the caller shows nothing more and prints nothing.
Status imprimeformulario(TerminalContext& ctx, Formulario formulario, qint64 venda, QWidget* parent);

// The standard receipt of sale `venda` as the file "PD-" + venda + ".pdf" in the working folder, for the
// sale's e-mail; its full path. Nothing is shown to the operator: a failure carries the message.
Result<QString> exportapdf(TerminalContext& ctx, qint64 venda);

} // namespace quelvo::printing
