// Fiscal tables: the emitter's NFC-e settings shared with the back office, and the classification by NCM.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> fiscalTables() {
    using enum ColumnType;
    return {
        // One row. The CSC (NFCE_token) and the mail and checkout passwords are secrets: the terminal
        // reads them and never writes them to a log, a message or a file of its own.
        TableDef{.name = "confignf",
                 .db = Db::Shared,
                 .columns = {// Environment (0 homologation, else production) and the certificate.
                             {"operacao", Integer},
                             {"serie", Text, 60},
                             {"NFCE_id_token", Text, 6},
                             {"NFCE_token", Text, 50},
                             {"pastalogo", Text, 100},
                             {"pasta", Text, 100},
                             // Numbering and contingency.
                             {"NFCE_Serie", Integer},
                             {"NFCE_Emitir_Contingencia", Boolean},
                             {"NFCE_Motivo_Cancelamento", Text, 255},
                             // Tax regime and the defaults of the items' tax data.
                             {"crt", Integer},
                             {"NFCE_sem_ST_Cfop", Text, 5},
                             {"NFCE_sem_ST_Cst", Text, 3},
                             {"NFCE_ST_Cfop", Text, 5},
                             {"NFCE_ST_Cst", Text, 3},
                             {"tributos_nacionais", Numeric},
                             {"NFCe_Servicos_forma", Integer},
                             {"NFCe_NCM_Servicos", Text, 8},
                             {"NFCe_Despesas_forma", Integer},
                             {"NFCe_NCM_Despesas", Text, 8},
                             {"NFCe_pag_igual_prod_os", Boolean},
                             {"aliqfixasreformatrib2026", Boolean},
                             // Free texts of the additional information.
                             {"obs1", Text, 100},
                             {"obs2", Text, 100},
                             {"obs3", Text, 100},
                             {"obs4", Text, 100},
                             // Mail of the documents.
                             {"smtp_host", Text, 100},
                             {"smtp_porta", Integer},
                             {"smtp_user", Text, 100},
                             {"smtp_senha", Text, 100},
                             {"smtp_cc", Text, 100},
                             {"smtp_ssl", Boolean},
                             {"smtp_tls", Boolean},
                             // Read by other parts of the terminal.
                             {"PAYER_login", Text, 100},
                             {"PAYER_Senha", Text, 100},
                             {"ZV_Lancar_Turno_detalhado", Boolean}}},

        // Fiscal classification by NCM: approximate tax rates (IBPT), the defaults of ICMS, CFOP, PIS and
        // COFINS, and one ICMS rate (I + state) and base reduction (R + state) per state.
        TableDef{.name = "cf",
                 .db = Db::Shared,
                 .columns = {{"cf", Text, 10},          {"descricao", Text, 100},
                             {"IBPT_Trib_Fed", Numeric}, {"IBPT_Trib_Est", Numeric},
                             {"IBPT_Trib_Mun", Numeric}, {"IBPT_Trib_Total", Numeric},
                             {"ICMS_CST_CSOSN", Text, 5}, {"CFOP", Text, 5},
                             {"PIS_Aliq", Numeric},      {"COFINS_Aliq", Numeric},
                             {"PIS_COFINS_CST", Text, 3}, {"IAC", Numeric},
                             {"RAC", Numeric},           {"IAL", Numeric},
                             {"RAL", Numeric},           {"IAM", Numeric},
                             {"RAM", Numeric},           {"IAP", Numeric},
                             {"RAP", Numeric},           {"IBA", Numeric},
                             {"RBA", Numeric},           {"ICE", Numeric},
                             {"RCE", Numeric},           {"IDF", Numeric},
                             {"RDF", Numeric},           {"IES", Numeric},
                             {"RES", Numeric},           {"IGO", Numeric},
                             {"RGO", Numeric},           {"IMA", Numeric},
                             {"RMA", Numeric},           {"IMG", Numeric},
                             {"RMG", Numeric},           {"IMS", Numeric},
                             {"RMS", Numeric},           {"IMT", Numeric},
                             {"RMT", Numeric},           {"IPA", Numeric},
                             {"RPA", Numeric},           {"IPB", Numeric},
                             {"RPB", Numeric},           {"IPE", Numeric},
                             {"RPE", Numeric},           {"IPI", Numeric},
                             {"RPI", Numeric},           {"IPR", Numeric},
                             {"RPR", Numeric},           {"IRJ", Numeric},
                             {"RRJ", Numeric},           {"IRN", Numeric},
                             {"RRN", Numeric},           {"IRO", Numeric},
                             {"RRO", Numeric},           {"IRR", Numeric},
                             {"RRR", Numeric},           {"IRS", Numeric},
                             {"RRS", Numeric},           {"ISC", Numeric},
                             {"RSC", Numeric},           {"ISE", Numeric},
                             {"RSE", Numeric},           {"ISP", Numeric},
                             {"RSP", Numeric},           {"ITO", Numeric},
                             {"RTO", Numeric}},
                 .indexes = {IndexDef{.name = "cf", .columns = {"cf"}}}},
    };
}

} // namespace quelvo::store
