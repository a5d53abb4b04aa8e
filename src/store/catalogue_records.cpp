// Numbered record tables (service orders, sales, purchases, NFC-e) and the store's receivable and payable
// titles.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> recordTables() {
    using enum ColumnType;
    return {
        // These carry only their numbered keys for now; their other columns come later.
        TableDef{.name = "os",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},
        TableDef{.name = "cupom",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},

        // Receivable titles, one per instalment or title. nro is drawn from the counter
        // CR_Numero_sequencial, so it is not an engine key. Not stored, worked out when shown: total
        // (valor + juro + multa), atraso, vl_juro, vl_multa, vl_total, and the customer's and
        // operator's data looked up in cliente and funcion.
        TableDef{.name = "cr",
                 .db = Db::Shared,
                 .columns = {{"nro", Integer},
                             {"codigo", Integer},
                             {"nome", Text, 60},
                             {"data", Date},
                             {"descricao", Text, 40},
                             {"documento", Text, 13},
                             {"numero", Text, 20},
                             {"vencimento", Date},
                             {"valor", Numeric},
                             {"juro", Numeric},
                             {"multa", Numeric},
                             {"jurop", Numeric},
                             {"multap", Numeric},
                             {"tolerancia", Integer},
                             {"movimento", BigInt},
                             {"movimentocaixa", BigInt},
                             {"baixado", Boolean},
                             {"anulado", Boolean},
                             {"dtbaixa", Date},
                             {"vlpgto", Numeric},
                             {"vl_abatimento", Numeric},
                             {"dtatualizacao", Date},
                             {"tipo", Integer},
                             {"marca", Boolean},
                             {"cc", Integer},
                             {"conta", Integer},
                             {"id", Integer},
                             {"cupom", Integer},
                             {"forma_pgto", Text, 20},
                             {"codigo_func_responsavel", Integer},
                             {"filial", Integer},
                             {"obs", Memo}},
                 // The item field finds a title by its printed document or number; the control screen
                 // orders by due date, settlement, issue date and name.
                 .indexes = {IndexDef{.name = "nro", .columns = {"nro"}},
                             IndexDef{.name = "documento", .columns = {"documento"}},
                             IndexDef{.name = "numero", .columns = {"numero"}},
                             IndexDef{.name = "codigo", .columns = {"codigo"}},
                             IndexDef{.name = "movimento", .columns = {"movimento"}},
                             IndexDef{.name = "vencimento", .columns = {"vencimento"}},
                             IndexDef{.name = "dtbaixa", .columns = {"dtbaixa"}},
                             IndexDef{.name = "data", .columns = {"data"}},
                             IndexDef{.name = "nome", .columns = {"nome"}}}},

        // Payable titles of the store: supplier bills kept by the back office and the store's own
        // vouchers (tipo 3, "VALE COMPRAS") handed to customers as change or for returns.
        TableDef{.name = "cp",
                 .db = Db::Shared,
                 .columns = {{"nro", AutoIncrement},
                             {"codigo", Integer},
                             {"nome", Text, 60},
                             {"data", Date},
                             {"descricao", Text, 40},
                             {"documento", Text, 13},
                             {"numero", Text, 20},
                             {"vencimento", Date},
                             {"valor", Numeric},
                             {"juro", Numeric},
                             {"multa", Numeric},
                             {"movimento", BigInt},
                             {"movimentocaixa", BigInt},
                             {"baixado", Boolean},
                             {"anulado", Boolean},
                             {"dtbaixa", Date},
                             {"vlpgto", Numeric},
                             {"tipo", Integer},
                             {"id", Integer},
                             {"cc", Integer},
                             {"cupom", Integer},
                             {"obs", Memo}},
                 .indexes = {IndexDef{.name = "documento", .columns = {"documento"}},
                             IndexDef{.name = "numero", .columns = {"numero"}},
                             IndexDef{.name = "codigo", .columns = {"codigo"}},
                             IndexDef{.name = "movimento", .columns = {"movimento"}}}},

        TableDef{.name = "compra",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},
        TableDef{.name = "nfce",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},
    };
}

} // namespace quelvo::store
