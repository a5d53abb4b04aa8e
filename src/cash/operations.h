// Operation codes of the cash movements, the payment events the drawer cares about, and their names.
#pragma once

#include <QString>

namespace quelvo::cash {

// The `status` of a movement (pdv1): what moved money in or out of the drawer.
enum Operacao : int {
    OpVenda = 1,
    OpRecebimentoConta = 2,
    OpRecebimentoAvulso = 3,
    OpRecebimentoAntecipado = 4,
    OpSuprimento = 5,
    OpTroca = 6,
    OpRecebimentoConvenio = 7,
    OpAntecipacaoOS = 9,
    OpEncerramentoOS = 10,
    OpTroco = 20, // left out of every total
    OpSangria = 21,
    OpVendaPrazo = 30,
    OpTeleEntrega = 35,
    OpDevolucaoValor = 98,
    OpEstorno = 99,
};

// Payment-method events (formas.evento) that the closing looks at.
enum Evento : int {
    EventoDinheiro = 0, // cash posting: the only kind the detailed closing carries to the cash book
    EventoTefPaygo = 2,
};

// The name shown for an operation code, in the movement list and the summary alike; "INDEFINIDO" for
// any code not in the table.
QString descoperacao(int status);

} // namespace quelvo::cash
