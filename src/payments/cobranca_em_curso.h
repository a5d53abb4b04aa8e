// The local record of charges in flight: written before a request that charges leaves the terminal,
// marked approved in the same transaction that puts the approval on its settlement line, removed once
// the service has the confirmation. Any outside service (card, checkout, PIX) uses it the same way.
#pragma once

#include "app/pagamentos.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quelvo::payments {

enum class EstadoCobranca { Enviada = 0, Aprovada = 1 };

struct CobrancaEmCurso {
    qint64 codigo = 0;
    qint64 linha = 0; // venda1's rowid
    int evento = 0;
    Decimal valor;
    QString documento; // what the request carried to tell it apart (the fiscal reference)
    QString controle;  // the service's identifier once approved (NSU, txid)
    QString rede;
    EstadoCobranca estado = EstadoCobranca::Enviada;
};

// Writes the charge about to be sent; its code.
Result<qint64> registracobranca(store::Database& dblocal, const CobrancaEmCurso& c, const QDateTime& agora);
// Every charge not settled, oldest first; with `evento` > 0 only that event's.
Result<QList<CobrancaEmCurso>> cobrancasemcurso(store::Database& dblocal, int evento = 0);
// In one transaction: the approval data on the settlement line and the charge marked approved with its
// control. A line that no longer exists fails the whole (the approval then stays in flight).
Status gravaaprovacao(store::Database& dblocal, qint64 codigo, const LinhaEletronica& l, const QString& controle);
// The charge is settled with its service (confirmed, or known never to have been made).
Status encerracobranca(store::Database& dblocal, qint64 codigo);

} // namespace quelvo::payments
