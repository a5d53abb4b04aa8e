// The additional sale data without its window: what it shows on opening, a customer's fields, the
// delivery address taken from the register, the fiscal recipient and what "ENTER - OK" writes.
#pragma once

#include "app/cadastro_cliente.h"
#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QString>

#include <array>
#include <optional>

namespace quelvo::closing {

// Refusals of the additional data, as the screen shows them.
QString mensagemNaoEncontrado(); // "O cadastro solicitado não foi encontrado !"
QString mensagemSemCliente();    // "Selecione um cliente ou crie o cadastro !"

// The screen's fields, texts as shown. Codes are texts: empty means none.
struct CamposDadosVenda {
    QString codigo; // customer
    QString nome, cnpj, ie, endereco, numero, complemento, bairro, cep, cidade, uf, fone, email;
    QString id1, id2, id3, id4;
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
    QString vendedor, nomevendedor;
    QString servico, descricaoservico;
    Decimal valorservico;
};

// A customer as the screen takes it from the register, with the service charged to it (when the
// customer is marked to be charged one and the catalogue has it).
struct ClienteDadosVenda {
    qint64 codigo = 0;
    QString nome, cnpj, ie, endereco, numero, complemento, bairro, cep, cidade, uf, fone, email_nfe;
    struct Servico {
        qint64 codigo = 0;
        QString descricao;
        Decimal valor;
    };
    std::optional<Servico> servico;
};

// What the screen shows when it opens.
struct AberturaDadosVenda {
    CamposDadosVenda campos;
    std::array<QString, 4> rotulos; // labels of the identifiers (path.idpdv1..4)
    bool consumidor = false;        // the sale is the default consumer's: the code starts empty
    bool clienteEncontrado = false; // the sale's customer is in the register and its data is shown
};

// Opening: a terminal without a customer takes the default consumer; the settings row is read again
// for the identifier labels; the fields take the sale's identifiers, delivery, seller, customer and
// service charge.
Result<AberturaDadosVenda> abredadosvenda(TerminalContext& ctx);

// A customer by code; nothing when there is no such customer.
Result<std::optional<ClienteDadosVenda>> clientedadosvenda(store::Database& banco, qint64 codigo);

// The customer's fields take the record (e-mail included, so no other customer's address stays
// behind); with `servico` the service fields take its service charge, or are emptied when it has none.
void mostracliente(CamposDadosVenda& campos, const ClienteDadosVenda& cliente, bool servico);
// A customer chosen through the search becomes the sale's at once (code, name shown, the customer the
// sale closes to).
void clientedavenda(SaleState& venda, qint64 codigo, const QString& nome);
// "&Limpar dados do cliente": code, name, document, address, telephone and e-mail emptied.
void limpacliente(CamposDadosVenda& campos);
// The service fields emptied, value 0,00.
void limpaservico(CamposDadosVenda& campos);

// "F7 - Carregar do cadastro ": the delivery address from the customer's fields on screen, each
// text cut to what the sale's delivery record holds.
void carregaentrega(CamposDadosVenda& campos);

// The fiscal recipient built from the fields: a registered customer, or with no code but a name and a
// CPF/CNPJ, a recipient for this sale only. id_cidade is the city's code (−1 when unknown).
Result<TCadastro_cliente> destinatario(store::Database& banco, const CamposDadosVenda& campos);

// What "ENTER - OK" did.
enum class ConfirmacaoDadosVenda {
    Fechada,    // the sale has the customer; the window closes
    SemCliente, // no customer code: the rest is written, the window stays
};

// "ENTER - OK": the recipient, identifiers, delivery, service charge and a typed seller go to the sale;
// with a customer code the customer too. A code that is not in the register is refused before
// anything is written.
Result<ConfirmacaoDadosVenda> confirmadadosvenda(TerminalContext& ctx, const CamposDadosVenda& campos);

} // namespace quelvo::closing
