// The plain forms of what the closing screen shows after a recording.
#include "closing/closing_dialogs.h"

#include "app/context.h"

namespace quelvo::closing {

void DialogosFechamento::fimdevenda(TerminalContext& ctx, const VendaGravada& gravada, Decimal, Decimal) {
    ctx.dialogs().avisa(QStringLiteral("Venda NRo.: ") + QString::number(gravada.numero).rightJustified(6, u'0') + QStringLiteral(" gravada."), Aviso,
                        QStringLiteral("* * *"));
}

void DialogosFechamento::comprovante(TerminalContext&, const QStringList&) {}

bool DialogosFechamento::identificaconsumidor(TerminalContext&) {
    return false;
}

} // namespace quelvo::closing
