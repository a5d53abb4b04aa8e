// The closed-shift browser's filter: which shifts of the store it lists.
#pragma once

#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quelvo::cash {

// The filter fields as typed: dates as "dd/MM/yyyy", the rest as text (empty: no condition).
struct FiltroTurnos {
    QString dti;
    QString dtf;
    QString operador; // operator code
    QString terminal; // the beginning of the terminal name
    QString loja;
    QString caixa;
};

// The period the filter asks for: an invalid start date is the first day of the current month, an
// invalid end date its last day.
struct PeriodoTurnos {
    QDate inicio;
    QDate fim;
};
PeriodoTurnos periodoturnos(const FiltroTurnos& filtro, QDate hoje);

// Closed shifts (those with a closing date) opened from the period's start and closed up to its end,
// with the opener's name (`nome`), by number. The terminal matches by its beginning, typed "%" and "_"
// taken as themselves; operator, store and cash-book fields count their digits only.
Result<QList<store::Row>> turnosfechados(store::Database& banco, const FiltroTurnos& filtro, QDate hoje);

} // namespace quelvo::cash
