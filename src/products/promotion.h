// Offer prices for the products rung up in the current sale ("G - Criar promoções").
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/result.h"

#include <QDate>
#include <QTime>

namespace quelvo::products {

struct PeriodoPromocao {
    QDate dti;
    QTime hi;
    QDate dtf;
    QTime hf;
};

// What the screen proposes on day `hoje`: all of the next day.
PeriodoPromocao periodoinicial(const QDate& hoje);

// A field as it stands when it is left: a date that is not one becomes `hoje`; a time ("hh:mm") that is
// not one becomes the field's default ("00:00" for the start, "23:59" for the end).
QDate corrigedata(const QString& texto, const QDate& hoje);
QTime corrigehora(const QString& texto, const QTime& padrao);

// The offers: one `ofertas` row per product line at the price typed at the counter, all in one
// transaction, and the sale emptied after it. A period that ends before it starts is refused.
// After the operator confirms. True when stored; false when refused, cancelled or failed (told).
bool criapromocoes(TerminalContext& ctx, const PeriodoPromocao& periodo, const operations::RunOptions& opcoes = {});

} // namespace quelvo::products
