// The pieces of a reversal: the sale as read once, what refuses it, and its statements.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QDate>
#include <QList>
#include <QTime>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::history::detail {

// The sale and its details, read before anything is written.
struct Venda {
    store::Row cupom;
    QList<store::Row> itens;      // cupom1 with the product's data
    QList<store::Row> pagamentos; // cupom2
    qint64 numero = 0;
    qint64 movimento = 0;
    qint64 recebiveis = 0; // own receivables still open, annulled by the reversal
    qint64 vales = 0;      // own change vouchers not spent, deleted by the reversal
    QString nomeCliente;
};

// Nothing when the sale is not there or is already reversed.
Result<std::optional<Venda>> levenda(TerminalContext& ctx, qint64 numero);

// Why the sale cannot be reversed as it stands, or an empty text.
Result<QString> impedimento(TerminalContext& ctx, const Venda& v);

// The cancellations at the payment services (events 2, 8 and 9); a refusal of 2 or 9 stops the
// reversal. Notices of what failed without stopping it go to `avisos`.
Status cancelaeletronicos(TerminalContext& ctx, const Venda& v, QStringList& avisos);

// Every statement of the reversal, the claim of the sale first.
Result<QList<store::Statement>> roteiroestorno(TerminalContext& ctx, const Venda& v);

} // namespace quelvo::history::detail
