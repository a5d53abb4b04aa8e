// Customer tables: the register of customers and suppliers shared with the back office, its contacts
// and pictures, and the municipalities.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> customerTables() {
    using enum ColumnType;
    return {
        // Code 1 is the anonymous consumer. Not stored, looked up when shown: servico_descricao and
        // servico_valor (servicos), nome_representante (funcion). Observations live in a text file per
        // customer, not here.
        TableDef{.name = "cliente",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"id", Text, 13},
                             {"nome", Text, 40},
                             {"fantasia", Text, 60},
                             {"endereco", Text, 50},
                             {"numero", Text, 10},
                             {"complemento", Text, 10},
                             {"bairro", Text, 30},
                             {"cep", Text, 9},
                             {"cidade", Text, 30},
                             {"uf", Text, 2},
                             {"referencia", Text, 60},
                             {"fone", Text, 50},
                             {"email", Text, 40},
                             {"email_nfe", Text, 60},
                             {"email_financeiro", Text, 100},
                             {"contato", Text, 40},
                             {"pagina", Text, 80},
                             {"cnpj", Text, 20},
                             {"ie", Text, 20},
                             {"dtnascim", Date},
                             {"datacadastro", Date},
                             {"pai", Text, 60},
                             {"mae", Text, 60},
                             {"conjuge", Text, 40},
                             {"naturalidade", Text, 40},
                             {"limite", Numeric},
                             {"limitar", Boolean},
                             {"bloqueio", Boolean},
                             {"cliente", Boolean},
                             {"fornecedor", Boolean},
                             {"alerta", Boolean},
                             {"marca", Boolean},
                             {"servico_codigo", Integer},
                             {"servico_cobrar_taxa", Boolean},
                             {"codigo_representante", Integer},
                             {"data_alteracao", Date},
                             {"hora_alteracao", Time},
                             // Written by the back office; the terminal only filters on them.
                             {"profissao", Text, 20},
                             {"im", Text, 20},
                             {"obs", Memo}},
                 .indexes = {IndexDef{.name = "nome", .columns = {"nome"}},
                             IndexDef{.name = "cnpj", .columns = {"cnpj"}},
                             IndexDef{.name = "ie", .columns = {"ie"}},
                             IndexDef{.name = "id", .columns = {"id"}}},
                 .fullText = {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "fone",
                              "endereco"}},
        // Contacts of a customer. id only tells the rows apart, so one contact can be changed or removed.
        TableDef{.name = "cliente1",
                 .db = Db::Shared,
                 .columns = {{"id", AutoIncrement},
                             {"codigo", Integer},
                             {"nome", Text, 80},
                             {"descricao", Text, 40},
                             {"telefone", Text, 15},
                             {"email", Text, 60}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},
        // Pictures of a customer: arquivo is a file name in the shared "imagens" folder.
        TableDef{.name = "cliente2",
                 .db = Db::Shared,
                 .columns = {{"id", AutoIncrement}, {"codigo", Integer}, {"descricao", Text, 60}, {"arquivo", Text, 30}},
                 .indexes = {IndexDef{.name = "codigo", .columns = {"codigo"}}}},
        // Municipalities, read only: names in upper case without accents (apostrophes and hyphens kept).
        TableDef{.name = "cidades",
                 .db = Db::Shared,
                 .columns = {{"id", Text, 7}, {"codigouf", Text, 2}, {"uf", Text, 2}, {"codigo", Integer},
                             {"cidade", Text, 32}},
                 .indexes = {IndexDef{.name = "cidade", .columns = {"cidade"}},
                             IndexDef{.name = "id", .columns = {"id"}}},
                 .fullText = {"cidade"}},
    };
}

} // namespace quelvo::store
