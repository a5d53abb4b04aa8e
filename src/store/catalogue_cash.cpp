// Cash-register tables: shifts, movements, removed items and the shop's cash book.
#include "store/catalogue.h"

namespace quelvo::store {

// Terminal names are whole host names: a column that cut them would let two terminals share a shift.
constexpr int TerminalNameSize = 100;

std::vector<TableDef> cashTables() {
    using enum ColumnType;
    return {
        // One row per shift. nome (the opener's name) is looked up in funcion when shown.
        TableDef{.name = "pdv",
                 .db = Db::Shared,
                 .columns = {{"numero", AutoIncrement},
                             {"codigo", Integer},
                             {"serie", Text, 30},
                             {"terminal", Text, TerminalNameSize},
                             {"dti", Date},
                             {"hi", Time},
                             {"dtf", Date},
                             {"hf", Time},
                             {"entrada", Numeric},
                             {"saida", Numeric},
                             {"saldo", Numeric},
                             {"abriu", Boolean},
                             {"fechou", Boolean},
                             {"loja", Integer},
                             {"caixa", Integer},
                             {"cooi", Text, 10},
                             {"coof", Text, 10}},
                 // A terminal has at most one open shift, even when two of its starts race to open one.
                 .indexes = {IndexDef{.name = "terminal_aberto",
                                      .columns = {"terminal"},
                                      .unique = true,
                                      .where = "fechou IS NOT TRUE"}}},

        // One row per money movement of a shift. desc_operacao (the name of status) and nome_operador
        // are worked out when shown.
        TableDef{.name = "pdv1",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer},
                             {"serie", Text, 30},
                             {"coo", Text, 10},
                             {"terminal", Text, TerminalNameSize},
                             {"data", Date},
                             {"hora", Time},
                             {"entrada", Numeric},
                             {"saida", Numeric},
                             {"status", Integer},
                             {"forma", Text, 30},
                             {"cupom", Integer},
                             {"evento", Integer},
                             {"movimento", Integer},
                             {"operador", Integer},
                             {"descricao", Text, 60}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}},
                             IndexDef{.name = "movimento", .columns = {"movimento"}}}},

        // One row per item removed from a sale in progress. descricao (the product's) and nome (the
        // operator's) are looked up when shown.
        TableDef{.name = "pdv2",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer},
                             {"codigo", Integer},
                             {"qtde", Numeric},
                             {"valor", Numeric},
                             {"data", Date},
                             {"hora", Time},
                             {"operador", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},

        // The shop's cash book, shared with the back office. The terminal mirrors the drawer into it:
        // money leaving the drawer is an entrada here. descricao holds a movement's description and a
        // customer's name, hence its width.
        TableDef{.name = "caixa",
                 .db = Db::Shared,
                 .columns = {{"nro", AutoIncrement},
                             {"data", Date},
                             {"hora", Time},
                             {"descricao", Text, 200},
                             {"documento", Text, 20},
                             {"entrada", Numeric},
                             {"saida", Numeric},
                             {"forma", Text, 30},
                             {"movimento", Integer},
                             {"movimentocaixa", Integer},
                             {"id", Integer},
                             {"terminal", Text, TerminalNameSize},
                             {"status", Text, 20},
                             {"origem", Text, 20},
                             {"caixa", Integer},
                             {"serial", Text, 30},
                             {"operador", Integer},
                             {"cc", Integer},
                             {"cupom", Integer}},
                 .indexes = {IndexDef{.name = "movimento", .columns = {"movimento"}}}},

        // The shop's expenses, shared with the back office. nro is the movement number of the expense
        // paid from the drawer, not a key the store draws.
        TableDef{.name = "despesas",
                 .db = Db::Shared,
                 .columns = {{"nro", Integer},
                             {"data", Date},
                             {"descricao", Text, 200},
                             {"documento", Text, 20},
                             {"valor", Numeric},
                             {"forma", Text, 30},
                             {"movimento", Integer},
                             {"movimentocaixa", Integer},
                             {"classe", Integer},
                             {"conta", Integer},
                             {"cc", Integer}},
                 .indexes = {IndexDef{.name = "nro", .columns = {"nro"}},
                             IndexDef{.name = "movimento", .columns = {"movimento"}}}},
    };
}

} // namespace quelvo::store
