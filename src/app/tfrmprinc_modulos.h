// The screens of other subsystems that the terminal window opens, behind one interface, and the stand-in
// used while a subsystem is not part of this terminal yet.
#pragma once

#include "app/context.h"
#include "app/efeito.h"
#include "common/decimal.h"
#include "common/result.h"
#include "terminal/entry_row.h"
#include "terminal/item_entry_hooks.h"

#include <QString>

#include <optional>

namespace quelvo {

// The screens the window opens without handing anything over: each reads and writes the terminal
// context (the sale state, the customer, the working tables) itself.
enum class Modulo {
    Gaveta,           // open the cash drawer through the receipt printer
    Balanca,          // Tfrmbalanca: the checkout scale
    Orcamentos,       // the pre-sale browser on archived quotes
    Prevendas,        // the pre-sale browser on pending pre-sales
    Conferencia,      // Tfrmfimcompra: checking a pre-sale
    DadosVenda,       // Tfrmdadosvenda: additional sale data
    Utilitarios,      // Tfrmfiscal: additional utilities
    Etiquetas,        // Tfrmetiquetadora: label printer
    VendaServico,     // Tfrmvendamo: selling a service
    Convenio,         // Tfrmconvenio: customer account
    Vencimentos,      // Tfrmcnf: the dues of the selected customer
    Suprimento,       // Tfrmsuprimento: withdrawal, supply, expense
    VendasGravadas,   // the recorded-sale browser
    DevolucaoVenda,   // Tfrmdevolucao: a sale that only returns goods
    DevolucaoCliente, // customer return of the product in the entry row
    CompraDevolvida,  // Tfrmcompra: the purchase whose goods go back to the supplier
    Entrega,          // the delivery schedule of a home-delivery sale (date, time, charge, lead time)
    RepeteVenda,      // repeat the last recorded sale of Venda_ID1
    Contingencias,    // send the NFC-e documents issued in contingency
};

// What the customer subsystem adds when a customer is chosen.
struct DadosCliente {
    struct Servico {
        qint64 codigo = 0;
        QString descricao;
        Decimal valor;
    };
    std::optional<Servico> servico;     // the service charged to this customer, when the catalogue has it
    std::optional<Decimal> vencimentos; // open dues; nothing when they cannot be worked out here
};

// The sold line a customer brings back, as the sold-products picker chose it.
struct VendidoEscolhido {
    qint64 venda = 0; // the recorded sale
    qint64 item = 0;  // the line's item key
    qint64 codigo = 0;
    Decimal saldo;   // what it still has to give back
    Decimal liquido; // the unit price paid
};

// Everything the terminal window opens that belongs to another subsystem. The window owns none of
// them: main() (or a test) passes one object that later work extends screen by screen.
class ModulosTerminal : public terminal::ProductSearch,
                        public terminal::SimilarSearch,
                        public terminal::CustomerRecordLoader {
public:
    ~ModulosTerminal() override = default;

    virtual Efeito abre(Modulo modulo, TerminalContext& ctx) = 0;
    // The closing screen Tfrmfimg with the hand-over values; VendaGravada when the sale was recorded.
    virtual Efeito fechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem) = 0;
    // The product history, or its sales to the selected customer.
    virtual void historicoProduto(TerminalContext& ctx, qint64 produto, bool doCliente) = 0;
    // "Troca / Devolução": the sold line of `produto` a customer brings back; nothing when none was chosen.
    virtual std::optional<VendidoEscolhido> escolheVendido(TerminalContext& ctx, qint64 produto) = 0;

    // The customer a typed reference names (code, card, CPF/CNPJ, …): a failure says why it cannot be
    // looked up; nothing when no customer matches.
    virtual Result<std::optional<qint64>> localizaCliente(TerminalContext& ctx, const QString& texto) = 0;
    // The customer search positioned on `atual`; nothing when the operator gave up.
    virtual std::optional<qint64> buscaCliente(TerminalContext& ctx, qint64 atual) = 0;
    // A customer was chosen for the sale: the birthday alert, the fiscal record, and what the window shows.
    virtual DadosCliente clienteEscolhido(TerminalContext& ctx, qint64 codigo) = 0;

    // Pre-sales stored and loaded by label; nothing while there are none on this terminal.
    virtual terminal::PreSaleLabels* etiquetasPrevenda() = 0;
    // NFC-e documents issued in contingency during the last 4 days and not sent yet.
    virtual bool contingenciasPendentes(TerminalContext& ctx) = 0;
};

// The terminal with none of those subsystems: every screen says plainly that it is not available and
// nothing is pretended. Customers can still be chosen by their code.
class ModulosIndisponiveis : public ModulosTerminal {
public:
    // "Módulo de … ainda não disponível neste terminal !"
    static QString mensagem(Modulo modulo);
    static QString mensagemFechamento();

    Efeito abre(Modulo modulo, TerminalContext& ctx) override;
    Efeito fechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem) override;
    void historicoProduto(TerminalContext& ctx, qint64 produto, bool doCliente) override;
    std::optional<VendidoEscolhido> escolheVendido(TerminalContext& ctx, qint64 produto) override;

    std::optional<qint64> escolheProduto(TerminalContext& ctx,
                                         const terminal::FiltroProdutos& filtro) override;
    std::optional<qint64> escolheSimilar(TerminalContext& ctx, const store::Row& produto) override;
    void carregaDestinatario(TerminalContext& ctx, qint64 codigo) override;

    Result<std::optional<qint64>> localizaCliente(TerminalContext& ctx, const QString& texto) override;
    std::optional<qint64> buscaCliente(TerminalContext& ctx, qint64 atual) override;
    DadosCliente clienteEscolhido(TerminalContext& ctx, qint64 codigo) override;

    terminal::PreSaleLabels* etiquetasPrevenda() override { return nullptr; }
    bool contingenciasPendentes(TerminalContext& ctx) override;

protected:
    static void indisponivel(TerminalContext& ctx, const QString& mensagem);
};

} // namespace quelvo
