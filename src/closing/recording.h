// Recording a confirmed operation exactly once, and resolving a recording that was interrupted.
#pragma once

#include "app/context.h"
#include "closing/closing_data.h"
#include "common/result.h"

#include <functional>
#include <optional>

namespace quelvo::closing {

// The stages of a recording, in order. Whatever stage a terminal stops after, its next start (or its
// next confirmation) ends with the sale stored once, or not at all and still on the terminal.
enum class EtapaGravacao {
    Numeros,         // sale and movement numbers drawn; nothing kept yet
    Pendente,        // the recording's identifier kept in the local store; no journal yet
    RoteiroMontado,  // every statement in the journal file, its end line not yet written
    RoteiroCompleto, // the journal complete; the shared store not yet touched
    AntesDoCommit,   // every statement ran inside the transaction, not yet committed
    Commit,          // committed; the journal file still there
    Gravada,         // found in the store; the journal file and the sale's lines still on the terminal
    Concluida,       // the sale's lines emptied and the identifier dropped
};

struct OpcoesGravacao {
    // Called as each stage is reached (the crash tests stop the process there).
    std::function<void(EtapaGravacao)> etapa;
};

// Whether an operation kind records the items on the terminal (a sale, a service order's closing). The
// others record their settlement lines only, and must leave the items where they are.
bool gravaitensdavenda(int tipo_operacao);
// "Não é possível realizar esta operação !" for an operation that does not record the items while the
// sale has some; asked before anything is charged.
Status permiteoperacao(TerminalContext& ctx, int tipo_operacao);

// Stores the operation completely or not at all, as one operation journal of the sale's kind: draws
// the numbers, keeps the recording's identifier in the local store, builds and runs the journal in one
// transaction, then empties venda1 and venda2, and venda when the operation recorded its items (an
// operation that would not is refused while the sale has items). A failure leaves the sale on the
// terminal to be confirmed again.
// A recording left pending by an interrupted attempt is resolved first: when that attempt's sale is in
// the store, nothing is recorded again and that sale comes back with `aviso` set for the cashier.
Result<VendaGravada> fechacupom(TerminalContext& ctx, const DadosFechamento& dados,
                                const OpcoesGravacao& opcoes = {});

// A recording interrupted before it finished (power cut, crash): when its sale is in the store, the
// local sale tables are emptied and the sale is returned so the cashier can be told; when it is not,
// the leftovers are discarded and the sale stays on the terminal to be confirmed again. Nothing when
// no recording was pending.
// Every recording stores its identifier (gravacoes, and cupom.gravacao for a sale); the other kinds of
// operation are settled the same way (operations::resolvePending). A journal that was
// complete when the terminal stopped is run again under the same identifier: the identifier's key lets
// at most one of the two attempts commit, so the sale keeps its number and its approved electronic
// payments. A journal cut short never ran and is discarded.
// An error means the shared store could not be asked: everything is kept for the next attempt.
Result<std::optional<VendaGravada>> resolvegravacaopendente(TerminalContext& ctx);

// What the cashier is told about a sale that an interrupted recording had already stored.
QString avisovendajagravada(qint64 numero);

} // namespace quelvo::closing
