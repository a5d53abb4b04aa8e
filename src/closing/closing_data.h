// What the closing screen hands to the recording, and what the recording hands back.
#pragma once

#include "common/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvo::closing {

// Kinds of operation the closing screen settles (tipo_operacao).
enum TipoOperacao {
    OperacaoVenda = 0,
    OperacaoConvenio = 1,
    OperacaoConvenioAbatimento = 2,
    OperacaoTitulos = 3,
    OperacaoFechamentoOS = 4,
    OperacaoAdiantamentoOS = 5,
    OperacaoTitulosAbatimento = 6,
    OperacaoTituloQuitacao = 7,
    OperacaoPagamentoPorConta = 8,
    OperacaoUmTituloQuitacao = 9,
};

// The closing screen's figures and choices at confirmation. The sale's items and settlement lines
// are read from venda and venda1; the rest of the sale (customer name, identifiers, delivery, shift)
// from the terminal context.
struct DadosFechamento {
    int tipo_operacao = OperacaoVenda;
    qint64 identificador = 0;   // movement number drawn at confirmation, stored as cupom.id
    bool junta_descontos = false;
    QDate Data_LCTO_Quitacao_Convenio; // agreement payments: posting date; null means today
    // Agreement payment (kind 1): the financial-record entries it settles, by ID_Lcto.
    QList<qint64> fichasParaFechar;
    // Receivable payments (kinds 6, 7, 9): the title being paid (cr.nro).
    qint64 tituloNro = 0;

    Decimal descontoProdutos; // "Descontos em produtos R$"
    Decimal arredondamento;   // "Arredondamento R$"
    Decimal percentualDesconto; // "Percentual de desconto %"
    Decimal encargos;         // "Encargos R$"
    Decimal totalAPagar;      // "Total a pagar R$"
    Decimal pagamentos;       // "Pagamentos R$"
    Decimal troco;            // "Troco R$"
    Decimal valorVale;        // the change given as a voucher
    bool trocoComoVale = false; // "F8 - Processar troco como vale"

    qint64 cliente = 0;  // the closing screen's customer (0 when empty)
    qint64 vendedor = 0; // the closing screen's seller (0 when empty)
    QString chaveCompra; // access key of the purchase returned to a supplier
};

// A recorded operation.
struct VendaGravada {
    qint64 numero = 0;    // cupom.numero
    qint64 movimento = 0; // the movement number of the sale
    Decimal total;
    qint64 cliente = 0;
    QString nomeCliente;
    // 40-column receipt of a receivable paid (kinds 6 and 9), printed after the commit on request.
    QStringList comprovante;
    // For the cashier before anything else: set when the sale was stored by an earlier attempt that was
    // interrupted, and nothing was recorded now ("Venda NRo.: N já gravada.").
    QString aviso;
};

} // namespace quelvo::closing
