// Builds the immediate charge body.
#include "pix/corpo_cobranca.h"

#include "customers/documents.h"

namespace quelvo::pix {

QString valorApi(Decimal valor) {
    // The amount is written with two decimal places, as in "12.50".
    return valor.toPlain(2);
}

std::optional<Devedor> devedorDoCliente(const QString& documento, const QString& nome) {
    const QString n = nome.trimmed();
    // A blank name, or one over 200 characters, means no payer.
    if (n.isEmpty() || n.size() > 200) return std::nullopt;
    const TaxId id = parseTaxId(documento);
    Devedor d;
    d.nome = n;
    // Only a document that parseTaxId reads as a CPF or a CNPJ makes a payer; any other kind gives
    // none.
    if (id.kind == TaxId::Cpf)
        d.cpf = id.bare;
    else if (id.kind == TaxId::Cnpj)
        d.cnpj = id.bare;
    else
        return std::nullopt;
    return d;
}

QJsonObject corpoCobranca(const DadosCobranca& dados) {
    // Expiry, amount and key are always sent, and the payer only when there is one.
    QJsonObject corpo{
        {QStringLiteral("calendario"), QJsonObject{{QStringLiteral("expiracao"), dados.expiracao}}},
        {QStringLiteral("valor"), QJsonObject{{QStringLiteral("original"), valorApi(dados.valor)}}},
        {QStringLiteral("chave"), dados.chave},
    };
    if (dados.devedor) {
        QJsonObject d{{QStringLiteral("nome"), dados.devedor->nome}};
        // The CPF is used when set; otherwise the CNPJ is written, whatever it holds.
        if (!dados.devedor->cpf.isEmpty())
            d.insert(QStringLiteral("cpf"), dados.devedor->cpf);
        else
            d.insert(QStringLiteral("cnpj"), dados.devedor->cnpj);
        corpo.insert(QStringLiteral("devedor"), d);
    }
    return corpo;
}

} // namespace quelvo::pix
