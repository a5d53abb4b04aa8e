// Goods back from a customer, settled without a sale: the return lines of the current sale written as
// one operation (stock, returned quantities, returned-goods rows and the settlement: a store voucher,
// money out of the drawer or a credit on the customer's account), and the two prints of it.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/decimal.h"
#include "common/result.h"
#include "printing/escpos.h"
#include "printing/text_printing.h"
#include "store/row.h"

#include <QList>
#include <QString>

#include <functional>

namespace quelvo::history {

// "Como proceder com o financeiro".
enum class ComoProceder { ValeCompras, DevolverValor, CreditoConvenio, DevolucaoFornecedor };

struct PedidoDevolucao {
    ComoProceder como = ComoProceder::ValeCompras;
    qint64 cliente = 0;  // 0: none chosen (the voucher and the refund then take the register's first)
    qint64 vendedor = 0; // who takes the goods back
    QString forma = QStringLiteral("DINHEIRO");   // the refund's method
    std::function<void(operations::Stage)> etapa; // the crash tests stop the terminal here
};

// What was written, for the prints and the operator.
struct DevolucaoGravada {
    qint64 movimento = 0;
    Decimal valor;     // the value returned
    QString documento; // the voucher's number ("Vale compras")
    qint64 cliente = 0;
    QString nomeCliente;
    qint64 vendedor = 0;
    QString nomeVendedor;
    QList<store::Row> linhas; // the return lines as they were
};

QString mensagemDevolucaoMaior();   // "Devolução com quantidade maior que existente na Venda!"
QString mensagemProdutoDevolvido(); // "Produto já devolvido !"
QString mensagemFaltaCliente();     // "Falta especificar o cliente para executar o processo !"
QString mensagemSemDevolucao();     // nothing returned to settle
QString mensagemVoucherRepetido();  // the voucher's number taken meanwhile

// The sold-products picker's filter: the product, and optionally the customer, sale and NFC-e numbers
// as typed (digits only; anything else matches nothing).
struct FiltroVendidos {
    qint64 produto = 0;
    QString cliente;
    QString numero;
    QString nfce;
};

// One sold line of the product.
struct Vendido {
    qint64 numero = 0; // the sale
    qint64 item = 0;
    qint64 codigo = 0; // the product
    QDate data;
    QTime hora;
    Decimal qtde, valor, desconto, produtos, arredondamento;
    Decimal devolvida;
    qint64 vendedor = 0, cliente = 0, nfce = 0;
    QString nomeVendedor, nomeCliente, ref, descricao, un, marca;
    Decimal saldo() const { return qtde - devolvida; }
    // The unit price paid: less the line's discount and its share of the sale's general discount.
    Decimal liquido_unitario() const;
};

// The lines that sold the product, oldest first; what was returned of each summed once.
Result<QList<Vendido>> vendidos(store::Database& banco, const FiltroVendidos& filtro);

// What is still returnable of sold line `item` of sale `numero`: its quantity less every return so far.
Result<Decimal> saldodevolvivel(store::Database& banco, qint64 numero, qint64 item);

// The 13-digit number of a store voucher: "534", the number in nine digits and the EAN-13 check digit.
QString documentoValeDevolucao(qint64 numero);

// Writes the current sale's return lines with the chosen settlement as one operation and empties the
// current sale. Refused, with nothing written, when the sale holds goods sold, nothing returned, more
// than a sold line still has, no customer for a credit, or (voucher and refund) an empty register.
// "Devolução p/ Fornecedor" is the closing screen's business and is refused here.
Result<DevolucaoGravada> gravadevolucao(TerminalContext& ctx, const PedidoDevolucao& pedido);

// The return receipt's lines for printer model `modelo` (the header is added when it is printed).
printing::LinhasImpressas linhasdevolucao(TerminalContext& ctx, const printing::ModeloImpressora& modelo,
                                          const DevolucaoGravada& d);
// The voucher and the return receipt, on the receipt printer.
Status imprimevaledevolucao(TerminalContext& ctx, const DevolucaoGravada& d);
Status imprimedevolucao(TerminalContext& ctx, const DevolucaoGravada& d);

} // namespace quelvo::history
