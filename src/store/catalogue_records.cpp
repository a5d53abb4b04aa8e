// Numbered record tables whose counters the start-up repair compares with the numbers already used.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> recordTables() {
    using enum ColumnType;
    // These carry only their numbered keys for now; their other columns come later.
    return {
        TableDef{.name = "os",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},
        TableDef{.name = "cupom",
                 .db = Db::Shared,
                 .columns = {{"numero", Integer}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}}}},
        TableDef{.name = "cr",
                 .db = Db::Shared,
                 .columns = {{"nro", Integer}},
                 .indexes = {IndexDef{.name = "nro", .columns = {"nro"}}}},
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
