// The printed document numbers of a recorded sale, each closed by an EAN-13 check digit.
#pragma once

#include <QString>

namespace quelvo::closing {

// The EAN-13 check digit over the first 12 digits of `doze` (weights 1 and 3 from the left).
int digitoEan13(const QString& doze);

// Settlement line document: "514" + the sale number in 7 digits + the line's position in 2 digits +
// the check digit. Past 9,999,999 sales (or 99 lines) the number keeps every digit and grows longer
// than 13; the check digit is still taken over the first 12 digits.
QString documentoParcela(qint64 venda, int posicao);
// Change voucher: "534" + the sale number in 9 digits + the check digit.
QString documentoVale(qint64 venda);
// Delivery identifier: "520000" + the sale number in 6 digits + the check digit.
QString identificadorEntrega(qint64 venda);

// Item key of a product line: the sale number's last eight digits (leading zeros dropped) followed by
// the line's position in two digits. Lines past the 99th cannot have that form without colliding with
// another sale's keys; they get 100,000,000,000 + the eight digits × 1000 + the position, above every
// two-digit key, so keys stay unique across sales.
qint64 chaveItem(qint64 venda, int posicao);
// Item of a goods-not-delivered line: the sale number followed by the position in 3 digits.
qint64 itemEntrega(qint64 venda, int posicao);

} // namespace quelvo::closing
