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

        // Card transactions as the integrated TEF approved them, one row per approval (operacao 2).
        TableDef{.name = "tef",
                 .db = Db::Shared,
                 .columns = {{"numero", AutoIncrement},
                             {"documento", Text, 40},
                             {"valor", Numeric},
                             {"quando", DateTime},
                             {"versao", Text, 20},
                             {"chave", Text, 60},
                             {"nsu", Text, 40},
                             {"Codigo_de_Autorizacao", Text, 20},
                             {"dh", DateTime},
                             {"Rede_Adquirente", Text, 40},
                             {"Pagamento_Tipo", Text, 40},
                             {"Pagamento_Cartao", Text, 40},
                             {"Documento_numero", Text, 40},
                             {"operacao", Integer}},
                 .indexes = {IndexDef{.name = "nsu", .columns = {"nsu"}}}},

        // Card acquirers: the CNPJ the invoice names for a card payment, found by the network's name.
        TableDef{.name = "adquirentes",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"descricao", Text, 60},
                             {"rede_2", Text, 60},
                             {"cnpj", Text, 20}}},

        // Charges sent to an outside service (card, checkout, PIX) and not yet settled on their line:
        // written before the request leaves, marked approved together with the line, removed once the
        // service has the confirmation. What a crash leaves here is asked of the service, never resent.
        // estado: 0 sent, 1 approved and on its line. controle: the service's identifier (NSU, txid).
        TableDef{.name = "cobranca_em_curso",
                 .db = Db::Local,
                 .columns = {{"codigo", AutoIncrement},
                             {"linha", BigInt},
                             {"evento", Integer},
                             {"valor", Numeric},
                             {"documento", Text, 40},
                             {"controle", Text, 60},
                             {"rede", Text, 40},
                             {"estado", Integer},
                             {"criado", DateTime}}},

        // The NFC-e number drawn for the sale whose card payments name it, kept until that sale is
        // recorded or given up, so a restart in between does not draw a second one.
        TableDef{.name = "nfce_reservada",
                 .db = Db::Local,
                 .columns = {{"numero", BigInt}, {"criado", DateTime}}},
    };
}

} // namespace quelvo::store
