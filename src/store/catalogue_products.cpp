// Product tables: the product register, its detail tables, groups, fiscal code lists and timed offers.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> productTables() {
    using enum ColumnType;
    return {
        // Not stored: margem and vlminimo are worked out from custo, venda and desconto when shown.
        TableDef{.name = "produtos",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"ref", Text, 20},
                             {"descricao", Text, 60},
                             {"un", Text, 2},
                             {"barra", Text, 20},
                             {"ref1", Text, 20},
                             {"ref2", Text, 20},
                             {"ref3", Text, 20},
                             {"ref4", Text, 20},
                             {"marca", Text, 30},
                             {"ncm", Text, 12},
                             {"custo", Numeric},
                             {"venda", Numeric},
                             {"minimo", Numeric},
                             {"medio", Numeric},
                             {"balanca", Boolean},
                             {"validade", Integer},
                             {"prateleira", Text, 20},
                             {"box", Text, 20},
                             {"comissao", Numeric},
                             {"similar", Text, 10},
                             {"desconto", Numeric},
                             {"pis", Numeric},
                             {"cofins", Numeric},
                             {"ipi", Numeric},
                             {"linha", Text, 40},
                             {"cstipi", Text, 3},
                             {"produto", Memo},
                             {"codigo_grupo", Integer},
                             {"codigo_anp", Text, 10},
                             {"origem", Integer},
                             {"data_ultima_atualizacao", Date},
                             {"hora_ultima_atualizacao", Time},
                             {"peso_unitario", Numeric},
                             {"cstpis_cofins", Text, 3},
                             {"qtde", Numeric},
                             {"data_ultima_compra", Date},
                             {"data_ultima_venda", Date},
                             {"complemento1", Text, 30},
                             {"complemento2", Text, 30},
                             {"CST_CSOSN_ICMS", Text, 5},
                             {"CFOP", Text, 5},
                             {"CEST", Text, 8},
                             {"UN_Trib", Text, 6},
                             {"Qtde_Trib", Numeric},
                             {"vBCSTRet", Numeric},
                             {"vICMSSTRet", Numeric},
                             {"pST", Numeric},
                             {"cBenef", Text, 10},
                             {"codigo_balanca", Integer},
                             {"apagado", Boolean}},
                 // The item field and the product search look codes up in every reference column,
                 // the barcode and the scale code, and the search screen orders by marca.
                 .indexes = {IndexDef{.name = "barra", .columns = {"barra"}},
                             IndexDef{.name = "similar", .columns = {"similar"}},
                             IndexDef{.name = "descricao", .columns = {"descricao"}},
                             IndexDef{.name = "ref", .columns = {"ref"}},
                             IndexDef{.name = "ref1", .columns = {"ref1"}},
                             IndexDef{.name = "ref2", .columns = {"ref2"}},
                             IndexDef{.name = "ref3", .columns = {"ref3"}},
                             IndexDef{.name = "ref4", .columns = {"ref4"}},
                             IndexDef{.name = "marca", .columns = {"marca"}},
                             IndexDef{.name = "codigo_balanca", .columns = {"codigo_balanca"}}},
                 .fullText = {"produto"}},

        // Kit composition: one row per component of the kit `produto`. The component's current
        // figures and the line totals are looked up when shown, not stored.
        TableDef{.name = "prod1",
                 .db = Db::Shared,
                 .columns = {{"produto", Integer},
                             {"codigo", Integer},
                             {"ref", Text, 20},
                             {"descricao", Text, 60},
                             {"un", Text, 2},
                             {"marca", Text, 30},
                             {"qtde", Numeric},
                             {"custo", Numeric},
                             {"venda", Numeric},
                             {"codigo_linha", Integer},
                             {"linha", Text, 40}},
                 .indexes = {IndexDef{.name = "produto", .columns = {"produto"}}}},

        // Stock per branch.
        TableDef{.name = "prod2",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer},
                             {"qtde", Numeric},
                             {"dt_ultima_compra", Date},
                             {"dt_ultima_venda", Date},
                             {"dt_ultimo_inventario", Date},
                             {"qtde_inventario", Numeric},
                             {"codigo_filial", Integer}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Optional complements; the complement's own data is looked up when shown.
        TableDef{.name = "prod3",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer},
                             {"produto", Integer},
                             {"qtde", Text, 10},
                             {"descricao", Text, 40},
                             {"valor_adicional", Numeric},
                             {"efeito_estoque_complemento", Integer}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Attached files.
        TableDef{.name = "prod4",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer}, {"descricao", Text, 40}, {"arquivo", Text, 30}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Tax-reform rates (IS, IBS, CBS). Both aliefetibsmun and aliqefetibsmun exist in the
        // shared register; keep both.
        TableDef{
            .name = "prod9",
            .db = Db::Shared,
            .columns = {{"codigo", Integer},         {"cstis", Text, 3},         {"cclasstribis", Text, 6},
                        {"aliqis", Numeric},         {"aliqisespec", Numeric},   {"cstcbs", Text, 3},
                        {"cclasstribcbs", Text, 6},  {"aliqibsuf", Numeric},     {"aliqdifibsuf", Numeric},
                        {"vldevtribibsuf", Numeric}, {"aliqredibsuf", Numeric},  {"aliqefetibsuf", Numeric},
                        {"aliqibsmun", Numeric},     {"aliqdifibsmun", Numeric}, {"vldevtribibsmun", Numeric},
                        {"aliqredibsmun", Numeric},  {"aliefetibsmun", Numeric}, {"aliqcbs", Numeric},
                        {"aliqdifcbs", Numeric},     {"aliqefetcbs", Numeric},   {"vldevtribcbs", Numeric},
                        {"aliqredcbs", Numeric},     {"aliqefetibsmun", Numeric}},
            .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        TableDef{.name = "grupos",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement}, {"descricao", Text, 40}}},

        // Tax-substitution codes by NCM.
        TableDef{.name = "cest",
                 .db = Db::Shared,
                 .columns = {{"CEST", Text, 8}, {"NCM", Text, 8}, {"CONTEUDO", Text, 200}},
                 .indexes = {IndexDef{.name = "cest", .columns = {"CEST"}},
                             IndexDef{.name = "ncm", .columns = {"NCM"}}}},

        // Fuel product codes.
        TableDef{.name = "anp",
                 .db = Db::Shared,
                 .columns = {{"codigo", Text, 10}, {"descricao", Text, 60}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Timed offer prices; `ativo` is kept for the back office, the price rule ignores it.
        TableDef{.name = "ofertas",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer},
                             {"ref", Text, 20},
                             {"venda", Numeric},
                             {"dti", Date},
                             {"hi", Time},
                             {"dtf", Date},
                             {"hf", Time},
                             {"ativo", Boolean}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Products marked for buying at the terminals: each product once, with who marked it, when
        // and where.
        TableDef{.name = "listadecompras",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer},
                             {"data_insercao", Date},
                             {"funcion", Integer},
                             {"terminal", Text, 25}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}, .unique = true}}},
    };
}

} // namespace quelvo::store
