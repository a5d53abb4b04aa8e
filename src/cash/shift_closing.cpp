// The summary's closing: pending recordings first, then the closing with fresh figures.
#include "cash/shift_closing.h"

#include "app/operation_journal.h"
#include "closing/recording.h"

namespace quelvo::cash {

Result<Fechamento> fechaturnoterminal(TerminalContext& ctx, const std::function<void(const ResumoTurno&)>& imprime) {
    // Without an open shift, nothing is settled and nothing is read.
    if (!ctx.turno().turno_aberto) return fail(QStringLiteral("Não há turno aberto neste terminal."));
    const auto recusa = [](const QString& why) {
        return fail(QStringLiteral("Há uma gravação pendente neste terminal e o turno não foi fechado: ") + why);
    };
    // A sale whose recording was cut short would land in a shift already closed.
    auto venda = closing::resolvegravacaopendente(ctx);
    // Settling the cut-short sale comes first, then the cash operations, so both are in the
    // figures read below. A failure in either stops the closing before anything is posted.
    if (!venda) return recusa(venda.error());
    // A non-null value is the sale that was recovered; the operator is shown its number before the
    // closing goes on.
    if (venda.value())
        ctx.dialogs().avisa(closing::avisovendajagravada(venda.value()->numero), Aviso, QStringLiteral("* * *"));
    auto movimentos = operations::resolvePending(ctx, operations::OperationKind::CashMovement);
    if (!movimentos) return recusa(movimentos.error());
    operations::tellOperator(ctx, movimentos.value());

    auto resumo = carregaresumo(ctx.banco(), ctx.turno().turno_numero);
    if (!resumo) return fail(resumo.error());
    auto config = ctx.banco().firstRow(QStringLiteral("SELECT ZV_Lancar_Turno_detalhado FROM confignf"));
    if (!config) return fail(config.error());
    OpcoesFechamento opcoes;
    // With no confignf row, the closing posts one withdrawal per method.
    opcoes.detalhado = !config->isEmpty() && config->boolean(QStringLiteral("ZV_Lancar_Turno_detalhado"));
    const ResumoTurno figuras = resumo.value();
    // The lambda captures figuras and imprime by reference. This is sound only because
    // encerraturno calls it before fechaturnoterminal returns.
    if (imprime) opcoes.imprimeResumo = [&] { imprime(figuras); };
    return encerraturno(ctx, figuras, opcoes);
}

} // namespace quelvo::cash
