// Payment tables: the payment methods and the instalment plans, both kept by the back office.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> paymentTables() {
    using enum ColumnType;
    return {
        // Other tables refer to a method by its descricao, so that is what gets looked up. descevento is
        // the event's name, worked out when shown.
        TableDef{.name = "formas",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"descricao", Text, 21},
                             {"evento", Integer},
                             {"atalho", Text, 1},
                             {"imprimirtermo", Boolean},
                             {"prazo_compensacao", Integer},
                             {"codigo_cliente", Integer},
                             {"forma_nfe_nfce", Integer},
                             {"bandeira_cartao", Integer},
                             {"tipo_financiamento", Text, 2},
                             {"rede", Text, 20},
                             {"tipo_operacao", Text, 2},
                             {"imprimeadicional", Boolean},
                             {"taxa_encargo", Numeric},
                             {"TEF_PAYER_paymentMethodSubType", Integer},
                             {"TEF_PAYER_paymentType", Integer},
                             {"TEF_PAYER_paymentMethod", Integer},
                             {"TEF_PAYGO_Modalidade", Integer},
                             {"TEF_PAYGO_Tipocartao", Integer},
                             {"TEF_PAYGO_ModFinanciamento", Integer},
                             {"TEF_PAYGO_autorizador", Text, 20}},
                 .indexes = {IndexDef{.name = "descricao", .columns = {"descricao"}},
                             IndexDef{.name = "atalho", .columns = {"atalho"}}}},

        // Instalment plans. desc_tipo and desc_inicio_parcelamento are names worked out when shown.
        TableDef{.name = "desdobra",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"descricao", Text, 30},
                             {"parcelas", Integer},
                             {"periodo", Integer},
                             {"partida", Integer},
                             {"forma", Text, 21},
                             {"tipo", Integer},
                             {"vencimento_dia", Integer},
                             {"inicio_parcelamento_mes_atual", Integer},
                             {"aplicar_juro", Boolean},
                             {"com_entrada", Boolean}}},
    };
}

} // namespace quelvo::store
