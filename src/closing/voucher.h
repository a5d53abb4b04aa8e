// Store vouchers redeemed as payment: finding one among the payables, and telling one already in the sale.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quelvo::closing {

// A voucher taken as payment: its document, its whole value and whom it was issued to.
struct ValePago {
    QString documento;
    Decimal valor;
    qint64 cliente = 0;
    QString nome;
    QDate data;
};

// An open voucher found by its document, and whether the customer it names is in the register (only
// then may it become the sale's customer).
struct VoucherFound {
    ValePago vale;
    bool clienteCadastrado = false;
};

// The open voucher (a payable of tipo 3 not yet settled) with this document; nothing when there is none.
// Its value comes to two decimals, as shown and paid.
Result<std::optional<VoucherFound>> findVoucher(store::Database& banco, const QString& documento);

// Whether a settlement line of the sale being closed (venda1, in the terminal's local store) already
// redeems the voucher with this document: one voucher pays once.
Result<bool> voucherInSale(store::Database& dblocal, const QString& documento);

} // namespace quelvo::closing
