// Product-side rules of the store: offer prices and stock movements (immediate or through a journal).
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"
#include "store/journal.h"

#include <QDate>
#include <QTime>

namespace quelvo::store {

struct Offer {
    Decimal venda;
    QDate dti;
    QTime hi;
    QDate dtf;
    QTime hf;
};

// Whether an offer period holds at day `d`, time `t` (start and end times both inclusive).
bool offerApplies(const Offer& o, const QDate& d, const QTime& t);

// The current offer of a product at a moment, when one holds (the most recently started one when
// several periods overlap).
Result<std::optional<Offer>> currentOffer(Database& banco, qint64 codigo, const QDateTime& now);
// The selling price after offers: the current offer's price, else `preco`.
Result<Decimal> precooferta(Database& banco, qint64 codigo, Decimal preco, const QDateTime& now);
Result<bool> emoferta(Database& banco, qint64 codigo, const QDateTime& now);

// The stock on hand of a product row, read to three decimals (empty reads 0).
Decimal estoqueproduto(const Row& produto);

enum class StockMove {
    Out = 0,       // sale: lowers the stock
    In = 1,        // purchase or return: raises it
    Count = 2,     // stock count: sets it
    Recount = 3,   // the same as a count
};

// The statements of one product's movement. `opcao` 0 on an out-movement stamps the last sale date;
// `opcao` 1 on an in-movement stamps the last purchase date.
QList<Statement> stockStatements(qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde, int opcao);
// Expands a kit into its components (quantity × component quantity); a product without composition,
// or not found as a kit, moves itself. An unknown or deleted code moves nothing.
Result<QList<Statement>> productStockStatements(Database& banco, const QString& codigo, StockMove tipo,
                                                const QDate& data, Decimal qtde, int opcao);

// Immediate forms: one transaction.
Status movimentaestoque(Database& banco, qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde,
                        int opcao);
Status movimentaproduto(Database& banco, const QString& codigo, StockMove tipo, const QDate& data,
                        Decimal qtde, int opcao);
// Journal forms: the statements go into the journal, executed later with the rest of the recording.
Status movimentaestoquejornal(Journal& journal, qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde,
                              int opcao);
Status movimentaprodutojornal(Database& banco, Journal& journal, const QString& codigo, StockMove tipo,
                              const QDate& data, Decimal qtde, int opcao);

} // namespace quelvo::store
