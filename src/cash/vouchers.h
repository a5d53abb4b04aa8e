// The supply, withdrawal and expense as the window's buttons run them: the operation, then its voucher
// as many times as the operator asks.
#pragma once

#include "app/context.h"
#include "cash/supply.h"
#include "common/result.h"
#include "printing/escpos.h"
#include "printing/text_printing.h"

#include <optional>

namespace quelvo::cash {

// Who the voucher names, read after the operation (the supply's authorisation may have changed quem).
struct DadosComprovante {
    QString terminal;    // the supply's pdv.terminal, the withdrawal's terminal name
    qint64 turno = 0;
    qint64 autorizou = 0;
    QString nomeAutorizou;
    qint64 operador = 0;
    QString nomeOperador;
};

// The voucher lines for printer model `m` (double width and the rows of "-" follow the model).
printing::LinhasImpressas linhassuprimento(const printing::ModeloImpressora& m, const DadosComprovante& d,
                                           const Lancamento& l);
printing::LinhasImpressas linhassangria(const printing::ModeloImpressora& m, const DadosComprovante& d,
                                        const Lancamento& l);

// Print the voucher of a supply, or of a withdrawal or expense, with the store header.
Status comprovantesuprimento(TerminalContext& ctx, const Lancamento& l);
Status comprovantesangria(TerminalContext& ctx, const Lancamento& l);

// The window's three buttons: the operation (gravasuprimento, …), then "Imprimir …?!" until the
// operator says no, one voucher per yes. Nothing when nothing was stored.
std::optional<Lancamento> suprimento(TerminalContext& ctx, const DadosOperacao& dados,
                                     const operations::RunOptions& opcoes = {});
std::optional<Lancamento> sangria(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes = {});
std::optional<Lancamento> despesa(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes = {});

} // namespace quelvo::cash
