// The windows the closing screen opens, behind one interface: the real ones in the screen library, a
// scripted one in the tests, so the closing logic never needs a widget.
#pragma once

#include "closing/closing_data.h"

#include "app/context.h"
#include "closing/discount_math.h"
#include "closing/voucher.h"
#include "common/decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::closing {

// The data of a card payment the operator typed from a stand-alone POS or a TEF slip.
struct CartaoDigitado {
    QString cnpj;            // "CNPJ da Integradora"
    int bandeira = 9;        // position in bandeirascartao(); 9 is "Outros"
    QString cAut;            // "Nro.Autorização"
    int tipo_integracao = 1; // 0 "F2 - TEF", 1 "F3 - POS"
};

// A seller chosen in the employee search.
struct VendedorEscolhido {
    qint64 codigo = 0;
    QString nome;
};

class DialogosFechamento {
public:
    virtual ~DialogosFechamento() = default;

    // "Formas de Pagamento": the chosen method's description; empty when cancelled.
    virtual QString escolheforma(TerminalContext& ctx, const QString& filtro) = 0;
    // "Formas de parcelamento": the chosen plan's code; nothing when cancelled.
    virtual std::optional<qint64> escolheplano(TerminalContext& ctx) = 0;
    // "Pagamento com VALE COMPRAS": the voucher to redeem; nothing when the operator went back.
    virtual std::optional<ValePago> pagamentovale(TerminalContext& ctx) = 0;
    // "Descontos" on the gross value; nothing when closed without change.
    virtual std::optional<DescontoGeral> descontogeral(Decimal bruto) = 0;
    // "Taxa de encargos": the rate confirmed; 0 when cancelled.
    virtual Decimal pedetaxa(Decimal taxa, Decimal valor) = 0;
    // The typed card data of a payment; nothing when cancelled.
    virtual std::optional<CartaoDigitado> digitacartao(TerminalContext& ctx, const QString& forma,
                                                       Decimal valor) = 0;
    // The memo of observations: the lines kept (an empty list when cancelled).
    virtual std::optional<QStringList> observacoes(const QString& caption, const QString& titulo,
                                                   const QStringList& texto) = 0;
    // The additional sale data: true when confirmed with a customer; writes the sale state.
    virtual bool dadosvenda(TerminalContext& ctx) = 0;
    // The down payment of a plan: writes the settlement lines and returns "Valor total R$"; nothing when
    // cancelled.
    virtual std::optional<Decimal> entradaparcelada(TerminalContext& ctx, qint64 plano,
                                                    Decimal valorVenda) = 0;
    // The customer search positioned on `atual`; nothing when the operator gave up.
    virtual std::optional<qint64> buscacliente(TerminalContext& ctx, qint64 atual) = 0;
    // The employee search ("Cadastro de Funcionários") positioned on `atual`.
    virtual std::optional<VendedorEscolhido> buscavendedor(TerminalContext& ctx, qint64 atual) = 0;
    // The consumer's CPF/CNPJ prompt: true when a document was confirmed (written into the sale as
    // ECF_CPF_CNPJ_Cliente). The plain form has no prompt and answers false.
    virtual bool identificaconsumidor(TerminalContext& ctx);
    // The birthday alert of a chosen customer, when the terminal's rule says it is due.
    virtual void avisaaniversario(TerminalContext& ctx, qint64 cliente) = 0;

    // After a sale or a service-order closing was recorded: the sale-finished screen with the payment
    // panel's figures. The plain form only says the sale's number.
    virtual void fimdevenda(TerminalContext& ctx, const VendaGravada& gravada, Decimal pagamentos, Decimal troco);
    // The 40-column receipt of a receivable paid, offered once the payment is stored. The plain form has
    // no printer and offers nothing.
    virtual void comprovante(TerminalContext& ctx, const QStringList& linhas);
};

} // namespace quelvo::closing
