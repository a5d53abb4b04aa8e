// The one table of operation names.
#include "cash/operations.h"

namespace quelvo::cash {

QString descoperacao(int status) {
    // The switch is over a plain int, so codes outside the table, such as 8 or 22, reach the
    // INDEFINIDO fallback. The labels mix upper and title case, so any code that compares these
    // names must match them exactly.
    switch (status) {
    case OpVenda:
        return QStringLiteral("Zirivo");
    case OpRecebimentoConta:
        return QStringLiteral("Recebimento de conta");
    case OpRecebimentoAvulso:
        return QStringLiteral("Recebimento avulso");
    case OpRecebimentoAntecipado:
        return QStringLiteral("Recebimento antecipado");
    case OpSuprimento:
        return QStringLiteral("SUPRIMENTO");
    case OpTroca:
        return QStringLiteral("TROCA");
    case OpRecebimentoConvenio:
        return QStringLiteral("Recebimento de Convenio");
    case OpAntecipacaoOS:
        return QStringLiteral("Antecipações de OS");
    case OpEncerramentoOS:
        return QStringLiteral("Encerramento de OS");
    case OpTroco:
        return QStringLiteral("Troco");
    case OpSangria:
        return QStringLiteral("SANGRIA");
    case OpVendaPrazo:
        return QStringLiteral("Venda a prazo");
    case OpTeleEntrega:
        return QStringLiteral("TELE ENTREGA");
    case OpDevolucaoValor:
        return QStringLiteral("DEVOLUÇÃO DE VALOR");
    case OpEstorno:
        return QStringLiteral("ESTORNO/CANCELAMENTO");
    }
    return QStringLiteral("INDEFINIDO");
}

} // namespace quelvo::cash
