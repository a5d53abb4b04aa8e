// The closing screen without its window: the figures it shows, the payments typed on it, the instalment
// panel, the general discount, customer and seller, giving up and confirming the sale.
#pragma once

#include "app/context.h"
#include "closing/closing_data.h"
#include "closing/closing_dialogs.h"
#include "closing/instalments.h"
#include "closing/payment_methods.h"
#include "common/decimal.h"
#include "common/result.h"
#include "terminal/entry_row.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quelvo::closing {

// The title of each kind of operation (tipo_operacao 0 to 9).
QString titulooperacao(int tipo);
// Whether the total due is typed by the operator (the amount received): kinds 2 and 5 to 8.
bool totaleditavel(int tipo);

// Where the screen puts the focus after an action.
enum class Campo {
    Mantem,    // where it is
    Pgto,      // "Valor R$", selected
    FormaPgto, // the method of the next payment
    Cliente,
    Vendedor,
    Id,
    Total,    // "Total a pagar R$", when editable
    Desdobra, // the instalment panel: plan code
    Qtde,
    Partida, // "Início"
    Periodo, // "Prazo"
    Juro,
    Fim, // "F11 - Pré Venda" in pre-sale mode, else "F12 - Fim"
};

// How the screen ended.
enum class Saida {
    Aberta,   // still open
    Gravada,  // the sale was recorded
    Desistiu, // given up with Esc: the settlement lines are gone, the items stay
};

// A quick button of a monthly plan.
struct BotaoPlano {
    qint64 codigo = 0;
    QString descricao;
};

// What the screen shows. The window writes what the operator types into the editable fields (amount,
// method, customer and seller codes, identifier, the total of a receipt, the panel) before it calls an
// action, and shows everything again after it.
struct TelaFechamento {
    QString titulo;
    Decimal edtvenda;            // "Vlr bruto R$"
    Decimal edtvldesconto_prod;  // "Descontos em produtos R$"
    Decimal edtdesconto;         // "Percentual de desconto %"
    Decimal edtvldesconto;       // "Total de descontos R$"
    Decimal edtliquido;          // net = gross − discount
    Decimal edtvljuros;          // "Encargos R$"
    Decimal edtvlserv;           // "Serviços adicionais R$"
    Decimal edtvlarredondamento; // "Arredondamento R$"
    Decimal edtminimo;           // "Valor mínimoR$"
    Decimal edtvltotal;          // "Total a pagar R$"
    Decimal edtpagamento;        // "Pagamentos R$"
    Decimal edtsaldo;            // what remains to pay
    Decimal edttroco;            // "Troco R$"
    Decimal edtvlvale;           // change given as a voucher
    Decimal edtpgto;             // "Valor R$": the next payment
    QString edtformapgto;        // the method of the next payment
    QString edtcodigocliente, edtnomecliente;
    QString edtvendedor, edtnomevendedor;
    QString edtid; // pre-sale identifier, 13 characters at most
    bool idVisivel = false;
    QString edtchave; // access key of the purchase returned to a supplier
    bool chaveVisivel = false;
    Decimal edtdevolucoes; // goods returned inside the sale
    bool cbvale = false;   // "F8 - Processar troco como vale"
    bool totalEditavel = false;
    bool pgtoHabilitado = true; // off in pre-sale mode, with the plan buttons
    bool fimVisivel = true;     // "F12 - Fim"

    // The instalment panel.
    bool painelVisivel = false;
    QString edtdesdobra; // plan code
    int edtqtde = 0;     // "Qtde"
    int edtpartida = 0;  // "Início": days to the first instalment
    int edtperiodo = 0;  // "Prazo": days between instalments
    Decimal edtjuro;     // "Juros %"

    QList<BotaoPlano> botoes; // monthly plans, 15 at most
};

// What the opener hands over.
struct AberturaFechamento {
    terminal::PassagemFechamento passagem;
    QDate Data_LCTO_Quitacao_Convenio; // agreement payments: posting date; null means today
    QList<qint64> fichasParaFechar;    // agreement payments: the financial-record entries settled
    qint64 tituloNro = 0;              // receivable payments: the title paid
};

class SessaoFechamento {
public:
    static constexpr int MaximoBotoes = 15;

    SessaoFechamento(TerminalContext& ctx, DialogosFechamento& dialogos, AberturaFechamento abertura);

    TelaFechamento& tela() { return m_tela; }
    const TelaFechamento& tela() const { return m_tela; }
    int tipo_operacao() const { return m_tipo; }
    bool lancar_pre_venda() const { return m_lancar_pre_venda; }
    bool junta_descontos() const { return m_junta_descontos; }
    bool prevendaAtiva() const; // the terminal works in pre-sale mode
    Saida saida() const { return m_saida; }
    // The sale recorded by the confirmation.
    const std::optional<VendaGravada>& gravada() const { return m_gravada; }
    // Whether the sale's lines, customer, seller or service charge changed while the screen was open.
    bool vendaAlterada() const { return m_vendaAlterada; }
    // The settlement lines as the grid shows them.
    Result<QList<LinhaPagamento>> linhas();

    // --- Opening ---------------------------------------------------------------------------------
    // The first activation: plan buttons, customer and seller, figures, the return credit; the field
    // that gets the focus.
    Campo ativa();
    // Leaving the total of a receipt: gross, net, balance and payment take the amount typed.
    Campo saiTotal();

    // --- Payments --------------------------------------------------------------------------------
    // The method lookup; a method chosen leads to the amount.
    Campo escolheforma();
    // A letter typed on the amount: the method with that shortcut, entered at once when an amount is there.
    Campo atalho(QChar letra);
    // Enter on the amount.
    Campo entrapagamento();
    // F8: the change as a voucher, or as money.
    void alternaVale();
    // A double click on a settlement line: a new due date for an instalment.
    void alteraVencimento(qint64 rowid);

    // --- Instalment panel ------------------------------------------------------------------------
    Campo enterPlano();             // Enter on the plan field (the plan dialog when it is empty)
    Campo buscaPlano();             // "..." of the panel
    Campo confirmaPainel();         // Enter on "Início"
    Campo cancelaPainel();          // Esc on the panel
    void escondePainel();           // the focus left the panel
    Campo botaoPlano(qint64 plano); // a quick plan button

    // --- Discount, customer, seller, additional data ---------------------------------------------
    Campo descontos();     // F5
    Campo dados();         // F2
    Campo enterCliente();  // Enter on the customer code
    Campo buscaCliente();  // "..." next to the customer
    Campo enterVendedor(); // Enter on the seller code
    Campo buscaVendedor(); // "..." next to the seller

    // --- Leaving ---------------------------------------------------------------------------------
    Campo desiste();   // Esc
    Campo prevenda();  // F11
    Campo orcamento(); // F3
    Campo confirma();  // F12
    // What the finishing button does: F11 in pre-sale mode, F12 otherwise.
    Campo finaliza();

private:
    store::Database& banco() { return m_ctx.banco(); }
    store::Database& dblocal() { return m_ctx.dblocal(); }
    bool opcao(const char* campo) const;
    QDate hoje() const;
    void recusa(const QString& mensagem);
    void falha(const QString& erro);

    // Totals.
    void recalcula();
    Decimal totalDevido() const;
    void mostraTroco(Decimal troco);
    Campo depoisDoPagamento();
    void aplicaPercentual();

    // Payments by event.
    Campo lancaLinha(const LinhaPagamento& linha);
    LinhaPagamento linhaSimples(int evento, Decimal valor) const;
    Campo pagamentoEncargo(Decimal valor);
    Campo pagamentoDigitado(Decimal valor);
    Campo pagamentoVale();
    Campo pagamentoConvenio(Decimal valor);
    Campo desdobrarprazo();
    Campo parcelarplano(qint64 plano);
    void limpaPainel();
    void retornoCredito();

    // Customer and seller.
    std::pair<qint64, QString> consumidor();
    bool clienteIdentificado() const;
    void mostraClienteDaVenda();
    void mostraVendedorDaVenda();
    void copiaClienteVendedorParaVenda();
    void defineClienteDaVenda(qint64 codigo, const QString& nome);
    Campo aplicaCliente(qint64 codigo);
    Campo aplicaVendedor(qint64 codigo, const QString& nome);
    void aplicaDadosVenda();

    // Leaving.
    Result<QList<LinhaPagamento>> aprovadas();
    bool cancelaAprovadas(const QList<LinhaPagamento>& linhas);
    bool recusaSeAprovadas();
    bool verificaestoque();
    bool verificacredito(qint64 cliente);
    bool consumidoridentificado();
    bool finalizapagamentos();

    TerminalContext& m_ctx;
    DialogosFechamento& m_dialogos;
    AberturaFechamento m_abertura;
    TelaFechamento m_tela;
    int m_tipo = 0;
    bool m_entrou = false;
    qint64 m_identificador = 0;
    bool m_lancar_pre_venda = false;
    Decimal m_valor_vldesconto; // the discount given on the items
    bool m_junta_descontos = false;
    bool m_ocupado = false;
    bool m_vendaAlterada = false;
    Saida m_saida = Saida::Aberta;
    std::optional<VendaGravada> m_gravada;
};

} // namespace quelvo::closing
