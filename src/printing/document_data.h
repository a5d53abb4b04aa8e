// What the text documents of a recorded sale print: the sale with its lines, and what is looked up for
// it (seller, customer, delivery, identifiers, vouchers, goods to deliver, returns, settled titles).
#pragma once

#include "closing/delivery_address.h"
#include "closing/recorded_sale.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace quelvo::printing {

struct ClienteDocumento {
    qint64 codigo = 0;
    QString nome, endereco, numero, complemento, bairro, cidade, uf, cep, fone, email, cnpj, ie;

    bool temEndereco() const { return !endereco.trimmed().isEmpty(); }
    // endereco + " " + numero + " " + complemento.
    QString linhaEndereco() const;
    // cidade + " " + uf, without blanks around.
    QString linhaCidade() const;
};

// A voucher handed out as change (cupom6).
struct ValeEmitido {
    QString documento;
    Decimal valor;
};

// Goods sold and not yet delivered (cupom11).
struct ItemParaEntregar {
    QString ref, descricao, un, marca;
    Decimal qtde;
};

// One returned quantity (cupom14) of a product line of the sale.
struct ItemDevolvido {
    QString ref, descricao, marca;
    Decimal qtde_devolvida;
    Decimal valor; // the line's unit price
};

// A receivable title settled inside the sale (cupom16 → cr), with its customer's documents.
struct TituloQuitado {
    qint64 nro = 0;
    QDate data, vencimento, dtbaixa;
    QString documento, nome, descricao, cnpj, ie;
    Decimal valor, vlpgto, juro, multa, jurop, multap;
};

struct VendaImpressa {
    closing::VendaRegistrada venda;
    QString nomevendedor;
    ClienteDocumento cliente;
    std::optional<closing::EnderecoEntrega> entrega;
    std::optional<std::array<QString, 4>> identificacao; // cupom9 id1..id4
    QHash<qint64, QString> descricao_alternativa;        // cupom13, by item
    bool imprimetermo = false;                           // a method of the sale prints the term
    bool imprimeadicional = false;                       // a method of the sale prints a second copy
    QList<ValeEmitido> vales;
    QList<ItemParaEntregar> entregas;
    QList<ItemDevolvido> devolucoes;

    // The item's alternative description when it has one, else the product's.
    QString descricao(const closing::ItemRegistrado& i) const;
};

// Reads sale `numero` and everything its documents print; a sale that is not there is an error.
Result<VendaImpressa> carregavendaimpressa(store::Database& banco, qint64 numero);

// The customer `codigo`; an unknown code gives an empty record with that code.
Result<ClienteDocumento> carregacliente(store::Database& banco, qint64 codigo);

// The titles settled in sale `numero` that are still found in cr, in the order they were settled.
Result<QList<TituloQuitado>> carregatitulosquitados(store::Database& banco, qint64 numero);

} // namespace quelvo::printing
