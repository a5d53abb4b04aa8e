// City look-ups in the municipality table: a city's code, and whether a name is shared by several.
#pragma once

#include "common/result.h"
#include "store/database.h"

namespace quelvo::store {

// The form in which typed and stored city names are compared: cleaned, upper case, no accents, an
// apostrophe counting as a blank (so "Santa Bárbara d'Oeste" finds SANTA BARBARA D'OESTE).
QString cityKey(const QString& name);
// The SQL expression that gives a stored name in the same form.
QString cityKeyColumn(const Dialect& d);

// The municipality code of a city of a state, −1 when unknown.
Result<qint64> idcidade(Database& banco, const QString& cidade, const QString& uf);
// Whether more than one city (of any state) has this name.
Result<bool> cidadeambigua(Database& banco, const QString& cidade);

} // namespace quelvo::store
