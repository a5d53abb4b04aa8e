// Recorded sales: the sale row and its detail tables, all keyed by the sale number.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> recordedSaleTables() {
    using enum ColumnType;
    // Sale numbers, item keys and documents are 64-bit: item keys are the sale number followed by the
    // line's position and outgrow 32 bits long before the sale numbers do.
    const IndexDef porNumero{.name = "numero", .columns = {"numero"}};
    const IndexDef porItem{.name = "item", .columns = {"item"}};
    return {
        // One row per recorded sale or service-order closing. Not stored, worked out when shown:
        // descstatus, vl_descontos_geral, vl_total_geral, percentual_desconto_total,
        // percentual_arredondamento and the customer's, seller's and identifiers' data.
        TableDef{.name = "cupom",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"data", Date},
                             {"hora", Time},
                             {"codigo", BigInt},
                             {"produtos", Numeric},
                             {"servicos", Numeric},
                             {"desconto", Numeric},
                             {"arredondamento", Numeric},
                             {"taxa_desc_total", Numeric},
                             {"encargos", Numeric},
                             {"despesas", Numeric},
                             {"total", Numeric},
                             {"movimento", BigInt},
                             {"vendedor", BigInt},
                             {"atendente", BigInt},
                             {"terminal", Text, 25},
                             {"id", BigInt},
                             {"Turno_Numero", BigInt},
                             {"numero_receita_filial", BigInt},
                             {"filial_geradora_da_receita", Integer},
                             {"chave_compra", Text, 100},
                             {"estornado", Boolean},
                             {"nfce_numero", BigInt},
                             {"osnumero", BigInt},
                             {"vl_frete", Numeric},
                             // The recording's identifier, so a retried recording finds the sale it
                             // already stored instead of storing it again.
                             {"gravacao", Text, 40}},
                 .indexes = {IndexDef{.name = "numero", .columns = {"numero"}, .unique = true},
                             IndexDef{.name = "data", .columns = {"data"}},
                             IndexDef{.name = "codigo", .columns = {"codigo"}},
                             IndexDef{.name = "movimento", .columns = {"movimento"}},
                             IndexDef{.name = "gravacao", .columns = {"gravacao"}, .unique = true}}},

        // Product lines: item = the sale number's last eight digits and the line's position.
        TableDef{.name = "cupom1",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"item", BigInt},
                             {"codigo", BigInt},
                             {"qtde", Numeric},
                             {"valor", Numeric},
                             {"custo", Numeric},
                             {"desconto", Numeric},
                             // Set with the sale's NFC-e number once the invoice is issued.
                             {"tem_nfce", Boolean},
                             {"nfce_numero", BigInt}},
                 .indexes = {porNumero, porItem, IndexDef{.name = "codigo", .columns = {"codigo"}}}},

        // Settlement lines. forma is as wide as the method's own name.
        TableDef{.name = "cupom2",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"dup", Text, 20},
                             {"venc", Date},
                             {"valor", Numeric},
                             {"forma", Text, 21},
                             {"pgto", Boolean},
                             {"evento", Integer},
                             {"imprimiradicional", Boolean},
                             {"imprimircarne", Boolean},
                             {"pgto_com_vale", Boolean},
                             {"numero_do_vale", Text, 20},
                             {"vl_pgto_liquido", Numeric},
                             {"tpIntegra", Integer},
                             {"CNPJ", Text, 20},
                             {"tBand", Integer},
                             {"cAut", Text, 20},
                             {"NSU", Text, 40},
                             {"E2E", Text, 40},
                             {"rede", Text, 30},
                             {"tef_doc", Text, 50}},
                 .indexes = {porNumero, IndexDef{.name = "dup", .columns = {"dup"}}}},

        // Services charged (sale lines of kind 9). Worked out when shown: nome_funcion, total_bruto,
        // total_liquido.
        TableDef{.name = "cupom3",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"codigo", BigInt},
                             {"descricao", Text, 40},
                             {"valor", Numeric},
                             {"desconto", Numeric},
                             {"vlliquido", Numeric},
                             {"issqn", Numeric},
                             {"funcion", BigInt},
                             {"un", Text, 2},
                             {"qtde", Numeric},
                             {"tempo", Numeric}},
                 .indexes = {porNumero}},

        // Labour (sale lines of kind 8).
        TableDef{.name = "cupom4",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"codigo", BigInt},
                             {"descricao", Text, 60},
                             {"un", Text, 2},
                             {"qtde", Numeric},
                             {"valor", Numeric},
                             {"total", Numeric},
                             {"funcion", BigInt},
                             {"codigo_quem_executou", BigInt}},
                 .indexes = {porNumero}},

        // Goods returned inside the sale, or returned to a supplier.
        TableDef{.name = "cupom5",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"codigo", BigInt},
                             {"ref", Text, 20},
                             {"descricao", Text, 80},
                             {"un", Text, 2},
                             {"barra", Text, 20},
                             {"marca", Text, 30},
                             {"grupo_codigo", BigInt},
                             {"grupo_descricao", Text, 40},
                             {"qtde", Numeric},
                             {"valor", Numeric},
                             {"total", Numeric},
                             {"data", Date},
                             {"hora", Time},
                             {"venda_origem_numero", BigInt},
                             {"venda_origem_cliente", BigInt},
                             {"venda_origem_data", Date},
                             {"venda_origem_hora", Time},
                             {"compra_origem_nro", BigInt}},
                 .indexes = {porNumero}},

        // Vouchers handed out as change.
        TableDef{.name = "cupom6",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt}, {"documento", Text, 20}, {"valor", Numeric}},
                 .indexes = {porNumero, IndexDef{.name = "documento", .columns = {"documento"}}}},

        // Conference of a sale that came from a checked pre-sale.
        TableDef{.name = "cupom8",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"Conferencia_Aprovada", Boolean},
                             {"Conferente", BigInt},
                             {"data_conferencia", Date},
                             {"hora_conferencia", Time},
                             {"data_prevenda", Date},
                             {"hora_prevenda", Time}},
                 .indexes = {porNumero}},

        // Identification values typed for the sale, with the labels they had.
        TableDef{.name = "cupom9",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"id1", Text, 30},
                             {"id2", Text, 30},
                             {"id3", Text, 30},
                             {"id4", Text, 60},
                             {"descricao_id1", Text, 20},
                             {"descricao_id2", Text, 20},
                             {"descricao_id3", Text, 20},
                             {"descricao_id4", Text, 20}},
                 .indexes = {porNumero}},

        // Delivery address.
        TableDef{.name = "cupom10",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"enderecoentrega", Text, 60},
                             {"bairroentrega", Text, 30},
                             {"cidadeentrega", Text, 30},
                             {"obsentrega", Text, 60}},
                 .indexes = {porNumero}},

        // Goods sold and not yet delivered; item = the sale number followed by the position in 3 digits.
        TableDef{.name = "cupom11",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"item", BigInt},
                             {"codigo", BigInt},
                             {"ref", Text, 20},
                             {"descricao", Text, 80},
                             {"un", Text, 2},
                             {"marca", Text, 30},
                             {"qtde", Numeric},
                             {"status", Text, 1},
                             {"data_para_entregar", Date},
                             {"hora_para_entrega", Time},
                             {"obs", Memo},
                             {"barra", Text, 20},
                             {"codigo_grupo", BigInt},
                             {"descricao_grupo", Text, 40}},
                 .indexes = {porNumero, porItem}},

        // Delivery sales and their progress.
        TableDef{.name = "cupom12",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"data", Date},
                             {"hora", Time},
                             {"status", Integer},
                             {"cliente", BigInt},
                             {"codigo_entregador", BigInt},
                             {"id", Text, 20},
                             {"data_hora_entrega", DateTime},
                             {"marcado", Boolean},
                             {"data_hora_saida", DateTime}},
                 .indexes = {porNumero, IndexDef{.name = "id", .columns = {"id"}}}},

        // Serial numbers and alternative descriptions of items.
        TableDef{.name = "cupom13",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"item", BigInt},
                             {"codigo", BigInt},
                             {"serie", Text, 30},
                             {"descricao_alternativa", Text, 60}},
                 .indexes = {porNumero, porItem}},

        // Returned quantities of sold lines, found by item alone.
        TableDef{.name = "cupom14",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt}, {"item", BigInt}, {"qtde_devolvida", Numeric}},
                 .indexes = {porNumero, porItem}},

        // Items sold by a seller other than the attendant.
        TableDef{.name = "cupom15",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt}, {"item", BigInt}, {"codigo_vendedor", BigInt}},
                 .indexes = {porNumero, porItem}},

        // Receivables settled inside a sale.
        TableDef{.name = "cupom16",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt}, {"cr_nro", BigInt}},
                 .indexes = {porNumero}},

        // Electronic payments of a sale already cancelled at their service, one row per settlement
        // line (dup of cupom2), written the moment the service confirms: a reversal stopped by a later
        // line's refusal does not cancel the earlier ones again when it is retried.
        TableDef{.name = "cupom2_cancelado",
                 .db = Db::Shared,
                 .columns = {{"numero", BigInt},
                             {"dup", Text, 20},
                             {"evento", Integer},
                             {"forma", Text, 21},
                             {"valor", Numeric},
                             {"NSU", Text, 40},
                             {"E2E", Text, 40},
                             {"terminal", Text, 60},
                             {"data", Date},
                             {"hora", Time}},
                 .primaryKey = {"numero", "dup"}},
    };
}

} // namespace quelvo::store
