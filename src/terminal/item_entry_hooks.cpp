// The stand-in for pre-sales on a terminal that has none: refuses every label and keeps the sale.
#include "terminal/item_entry_hooks.h"

namespace quelvo::terminal {

QString PreSalesUnavailable::mensagem() {
    return QStringLiteral("Pré-vendas não estão disponíveis neste terminal ! A venda continua na tela.");
}

Result<qint64> PreSalesUnavailable::guardaPrevenda(TerminalContext&, const QString&) {
    return fail(mensagem());
}

Result<PrevendaCarregada> PreSalesUnavailable::carregaPrevenda(TerminalContext&, const QString&) {
    return fail(mensagem());
}

// Nothing can have been loaded, so there is nothing to give back.
Status PreSalesUnavailable::liberaPrevenda(TerminalContext&, const QString&) {
    return {};
}

} // namespace quelvo::terminal
