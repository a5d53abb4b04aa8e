// Reversing a recorded sale: its electronic payments cancelled, its own receivables annulled, its own
// vouchers and account entries removed, its goods back in stock as returned goods, the cash reversal
// booked and the sale marked reversed. Everything the store keeps changes in one operation journal
// whose first statement claims the sale, so of two terminals reversing it only one does.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/result.h"

#include <QString>

#include <functional>

namespace quelvo::history {

struct OpcoesEstorno {
    std::function<void(operations::Stage)> etapa; // the crash tests stop the terminal here
};

// What a reversal left for the operator.
struct EstornoFeito {
    qint64 numero = 0;
    QStringList avisos; // what went wrong around it without holding it back (checkout, log file)
};

// The refusals, as the operator reads them.
QString mensagemSemMovimento();        // absent or already reversed
QString mensagemProdutosDevolvidos();  // goods of it returned since
QString mensagemEstornoFinanceiro();   // an electronic cancellation refused

// The journal file of the reversal of sale `numero`.
QString arquivoEstorno(qint64 numero);

// Reverses sale `numero` with no questions: the caller confirmed and checked the right. A failure
// says why, and then nothing in the store changed.
Result<EstornoFeito> estornavenda(TerminalContext& ctx, qint64 numero, const OpcoesEstorno& opcoes = {});

// The whole interactive reversal as the browser runs it on its selected sale (0 when none): the
// checks, the confirmation, the right, the reversal and the operator told of each refusal. True when
// the sale was reversed.
bool estorna(TerminalContext& ctx, qint64 numero, const OpcoesEstorno& opcoes = {});

} // namespace quelvo::history
