// The current sale kept in the terminal-local tables: its lines, totals, voucher lines and removal records.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QTime>

namespace quelvo::terminal {

// Line kinds (venda.tipo).
enum TipoLinha {
    LinhaVenda = 0,
    LinhaTituloReceber = 1,
    LinhaDevolucao = 2,
    LinhaDespesa = 8,
    LinhaServico = 9,
    LinhaTituloPagar = 10,
};

// The form of the settlement line that a payable title of the sale turns into.
inline QString formaValeCompras() {
    return QStringLiteral("VALE COMPRAS");
}

// The lines of `venda` in record order, each with its record number as `registro`. The local store
// is always SQLite, whose rowid is the record order the grid shows.
Result<QList<store::Row>> linhasDaVenda(store::Database& dblocal);
// One line by record number; an empty row when it is gone.
Result<store::Row> linhaDaVenda(store::Database& dblocal, qint64 registro);

// Σ liquido over the lines that are not returns (0 when none).
Result<Decimal> totalvenda(store::Database& dblocal);
// Σ preco × qtde over every line: what the sale would cost at list prices.
Result<Decimal> valororiginal(store::Database& dblocal);
// Σ qtde over every line.
Result<Decimal> somaqtde(store::Database& dblocal);
// Empties the sale: lines, settlement lines and instalments.
Status limpavenda(store::Database& dblocal);
// Whether a settlement line of the sale holds a charge an outside service approved (card, checkout,
// PIX): such a sale is not emptied until the charge is undone or the sale recorded.
Result<bool> temaprovadas(store::Database& dblocal);
// What the operator is told then.
QString mensagemaprovadas();
// The customer of the last line that names one; 0 when none does.
Result<qint64> clientedavenda(store::Database& dblocal);
// The service order carried by the lines (the highest when several); -1 when none is.
Result<qint64> osdavenda(store::Database& dblocal);
// Removes the blank lines (no product code) before a sale is closed.
Status apagalinhasembranco(store::Database& dblocal);

// The running totals. Each line value enters through its display format: qtde, bruto and liquido
// rounded to 3 decimals, desconto and minimo to 2; the totals are money (2 decimals).
struct TotaisVenda {
    Decimal bruto;
    Decimal desconto; // Σ qtde × unit discount
    Decimal liquido;
    Decimal minimo; // Σ qtde × unit floor
    Decimal mo;     // services
    Decimal despesas;
    Decimal devolucao; // returned goods, to customers or to suppliers
    Decimal cr;        // receivable titles settled in the sale
    Decimal cp;        // payable titles taken into the sale
    Decimal pagar() const { return liquido - devolucao; }
};
Result<TotaisVenda> totaisDaVenda(store::Database& dblocal);

// Brings the voucher settlement lines of the payable titles in line with the sale: exactly one per
// payable-title line (venc `hoje`, valor and vlnominal −liquido, forma "VALE COMPRAS", evento 0),
// however often it runs. Only those lines are touched: they are told from payments by being
// "VALE COMPRAS" cash postings not yet paid (pgto not true).
Status geravalescompra(store::Database& dblocal, const QDate& hoje);

// Whether a line is goods (a sale or a returned item) rather than a title, expense or service.
bool linhaDeProduto(const store::Row& linha);

// The record of one item removed from the sale in progress (pdv2), for shift `turno`.
store::Statement itemcancelado(qint64 turno, const store::Row& linha, const QDate& data, const QTime& hora,
                               qint64 operador);

} // namespace quelvo::terminal
