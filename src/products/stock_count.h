// The stock count ("1 - Inventário"): the sale's product lines counted, posted as one journal.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/row.h"

#include <optional>

namespace quelvo::products {

// One product counted: its lines summed, with the data of its last line.
struct Contagem {
    qint64 codigo = 0;
    Decimal qtde;                 // counted: the sum of its lines
    std::optional<Decimal> preco; // the last line's price that is not an offer; none when all were
    store::Row linha;             // the last line
};

// The product lines grouped by product, in the order each product was first rung up.
Result<QList<Contagem>> contagensDaVenda(store::Database& dblocal);

// Before the remark is asked: not from a service order, a sale with products, the operator agrees and
// holds right 240. The count's number when it may go on; nothing when refused (the operator was told).
std::optional<qint64> abreinventario(TerminalContext& ctx);

// Posts count `numero` with remark `obs`: per product a count record, the surplus back into stock
// (`devolve`) or the shortfall written off (`perdas`), the price (when this terminal updates prices on a
// count) and the counted stock; one journal ("inventa_" + number) run once, the sale emptied after it.
// True when posted; false when it failed (the operator was told, the sale kept).
bool inventario(TerminalContext& ctx, qint64 numero, const QString& obs, const operations::RunOptions& opcoes = {});

} // namespace quelvo::products
