// Printing tables: the receipt printer models this terminal knows (terminal-local).
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> printingTables() {
    using enum ColumnType;
    return {
        // One row per printer model, chosen by path.ZV_Impressora_modelo. The sequences are written as
        // decimal byte codes each after a "#" ("#27#64"); pagina_codigo names the character set the
        // model prints ("CP850", "CP860", ...; empty: CP1252). largura 0 or empty prints 40 columns.
        TableDef{.name = "iescpos",
                 .db = Db::Local,
                 .columns = {{"codigo", AutoIncrement},
                             {"descricao", Text, 40},
                             {"inicializar", Text, 40},
                             {"ativa_negrito", Text, 40},
                             {"desativa_negrito", Text, 40},
                             {"ativa_comprimido", Text, 40},
                             {"desativa_comprimido", Text, 40},
                             {"ativa_expandido", Text, 40},
                             {"desativa_expandido", Text, 40},
                             {"guilhotina", Text, 40},
                             {"gaveta", Text, 40},
                             {"barras", Text, 40},
                             {"beep", Text, 40},
                             {"qrcode", Text, 60},
                             {"avanco", Integer},
                             {"largura", Integer},
                             {"largura_comprimido", Integer},
                             {"pagina_codigo", Text, 20}}},
    };
}

} // namespace quelvo::store
