// The recorded-sale browser as logic: the filter of the list, the rows it shows, the details of the
// selected sale and what the browser does to a sale besides reversing it (new seller, copying it back).
#pragma once

#include "app/context.h"
#include "closing/recorded_sale.h"
#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quelvo::history {

// What the filter fields hold, as typed. Every field is optional.
struct FiltroReceitas {
    QString cliente;
    QString dataInicial; // "dd/mm/yyyy"; an invalid date becomes the month's first day
    QString dataFinal;   // likewise the month's last day
    QString atendente;
    QString vendedor;
    QString filial;
    std::array<QString, 4> identificadores; // prefixes of cupom9.id1 .. id4
};

// A number typed in a code, sale or NFC-e field: digits only (blanks around are ignored). Nothing for
// an empty field, text that is not all digits, or more digits than a number of the store holds.
std::optional<qint64> numeroDigitado(const QString& texto);

// The list's condition under the filter, with its bound values: the period (only this terminal's open
// shift unless `path.ZV_Processar_Receitas_Geral`), the codes and the identifiers' prefixes (taken as
// plain text). A code field holding something that is not a code matches nothing.
store::Statement condicaoReceitas(TerminalContext& ctx, const FiltroReceitas& filtro);

// The period the filter stands for after invalid dates were replaced.
std::pair<QDate, QDate> periodoReceitas(const Clock& relogio, const FiltroReceitas& filtro);

// One row of the list (newest first): the sale with its customer's and seller's current names and its
// identifiers.
Result<QList<store::Row>> listareceitas(TerminalContext& ctx, const FiltroReceitas& filtro);

// "Nenhum registro encontrado com a filtragem informada!"
QString mensagemFiltragem();

// The detail pages of a sale.
Result<QList<store::Row>> servicosreceita(store::Database& banco, qint64 numero);   // cupom3
Result<QList<store::Row>> despesasreceita(store::Database& banco, qint64 numero);   // cupom4
Result<QList<store::Row>> devolvidosreceita(store::Database& banco, qint64 numero); // cupom5
Result<QList<store::Row>> valesreceita(store::Database& banco, qint64 numero);      // cupom6
Result<store::Row> enderecoentrega(store::Database& banco, qint64 numero);          // cupom10 (empty: none)
Result<store::Row> clientereceita(store::Database& banco, qint64 codigo);           // the customer's data

// The sale whose NFC-e has number `nfce`; nothing when none.
Result<std::optional<qint64>> receitadanfce(store::Database& banco, qint64 nfce);

// Gives sale `numero` the seller `vendedor`; refused for a reversed sale. `responsaveis` also moves its
// receivables to the new seller (the viewer's way). The log line is written after the change.
Status trocavendedor(TerminalContext& ctx, qint64 numero, qint64 vendedor, bool responsaveis);

// Copies the product lines of sale `numero` into the current sale, as new lines to sell again.
Status refazvenda(TerminalContext& ctx, qint64 numero);

} // namespace quelvo::history
