// Operators' badges: 13 digits beginning "56" with an EAN-13 check digit, so scanners and printed cards
// keep working, but the ten digits between are a random number of each operator's own, kept in
// funcion.id: knowing an operator's code no longer gives his badge.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QString>

namespace quelvo {

// The badge an older store derived from the operator's code ("56", the code in ten digits, check).
QString crachadocodigo(qint64 codigo);
// A fresh random badge.
QString crachaaleatorio();
// Whether `cracha` is refused although it is an operator's stored badge: the code-derived form, once
// any operator of the shop has a random badge (the shop has moved to random badges).
Result<bool> crachaderivadorecusado(store::Database& banco, qint64 codigo, const QString& cracha);
// Gives operator `codigo` a new random badge, unique in the shop, and returns it.
Result<QString> reemitecracha(store::Database& banco, qint64 codigo);

} // namespace quelvo
