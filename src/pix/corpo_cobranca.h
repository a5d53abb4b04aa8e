// The body of an immediate charge (POST /cob) and the pieces that go into it.
#pragma once

#include "common/decimal.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quelvo::pix {

// The amount as the API writes money: digits, a point and two decimals ("12.50").
QString valorApi(Decimal valor);

struct Devedor {
    QString cpf;  // one of the two, bare
    QString cnpj; // upper case, letters kept (alphanumeric CNPJ)
    QString nome;
};
// The payer of a charge from the customer's document and name: a valid CPF or CNPJ with a name of at
// most 200 characters; otherwise no payer (the PSP refuses a charge with a bad one).
std::optional<Devedor> devedorDoCliente(const QString& documento, const QString& nome);

struct DadosCobranca {
    int expiracao = 0; // seconds
    Decimal valor;
    QString chave; // the receiver's PIX key
    std::optional<Devedor> devedor;
};
QJsonObject corpoCobranca(const DadosCobranca& dados);

} // namespace quelvo::pix
