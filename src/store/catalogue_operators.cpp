// Operator tables: employees, the catalogue of access rights, the rights each one holds and the local
// password switch.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> operatorTables() {
    using enum ColumnType;
    return {
        TableDef{.name = "funcion",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"nome", Text, 30},
                             {"codenome", Text, 10},
                             // Holds a salted password hash, not the typed password, hence far wider
                             // than any password an operator types.
                             {"senha", Text, 200},
                             {"telefone", Text, 30},
                             {"codigo_cc", Integer},
                             {"salario", Numeric},
                             {"email", Text, 60},
                             {"cpf", Text, 20},
                             {"comissao", Numeric},
                             {"codigo_cli_associado", Integer},
                             // Badge code: a GTIN-13 beginning with "56".
                             {"id", Text, 20}},
                 .indexes = {IndexDef{.name = "nome", .columns = {"nome"}},
                             IndexDef{.name = "codenome", .columns = {"codenome"}},
                             IndexDef{.name = "id", .columns = {"id"}}}},

        // Kept by the back office; the terminal only checks codes.
        TableDef{.name = "acesso",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement}, {"descricao", Text, 60}}},

        // One row per right held: employee code, right code.
        TableDef{.name = "acessos",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer}, {"acesso", Integer}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo", "acesso"}}}},

        // The row whose programa is "VENDA" with senha false turns password prompts off here.
        TableDef{.name = "configs", .db = Db::Local, .columns = {{"programa", Text, 20}, {"senha", Boolean}}},
    };
}

} // namespace quelvo::store
