// The item-entry engine of the terminal window: resolving what is typed in the item field, the entry
// row, the lines of the current sale, its totals, removing lines, cancelling and the checks of closing.
#pragma once

#include "app/context.h"
#include "terminal/current_sale.h"
#include "terminal/entry_row.h"
#include "terminal/item_entry_hooks.h"

#include <memory>
#include <optional>

namespace quelvo::terminal {

// Access rights the entry asks for.
enum DireitoEntrada {
    DireitoAlterarDescricao = 223,
    DireitoTituloReceber = 227,
    DireitoPrecoMinimo = 236,
    DireitoFecharVenda = 238,
    DireitoVendaAbaixoMinimo = 241,
    DireitoTituloPagar = 252,
};

// Logic only: it reads and writes the entry row and the sale state, asks through the context's
// dialogs, opens other windows through the hooks, and tells the window where the focus goes.
// The window owns one for its lifetime and binds its widgets to row().
class ItemEntry {
public:
    ItemEntry(TerminalContext& ctx, Janelas janelas);
    ~ItemEntry();
    ItemEntry(const ItemEntry&) = delete;
    ItemEntry& operator=(const ItemEntry&) = delete;

    EntryRow& row() { return m_row; }
    const EntryRow& row() const { return m_row; }
    bool modoRapido() const;

    // --- Item field (edtref) -------------------------------------------------------------------
    // A character typed in the item field: "," becomes "."; line feed, Esc and the apostrophe are
    // dropped (nothing returned). Other characters pass.
    static std::optional<QChar> filtraTeclaItem(QChar tecla);
    // The prefix keys "*" (any mode) and "-", "=", "/" (quick mode) with a non-empty item field: the
    // field's text becomes quantity, discount %, unit price or line total and the field is cleared.
    // True when the key was taken; false when it is an ordinary character of the field.
    bool teclaPrefixo(QChar tecla);
    // Enter in the item field.
    Desfecho confirmaItem();
    // "+" in quick mode: the product search, then the chosen product is added at once.
    Desfecho buscaRapida();
    // F10 in the item field: price-check mode on or off (quick mode only).
    Desfecho alternaConsultaPreco();

    // --- The other entry fields ----------------------------------------------------------------
    // Where the focus really goes when `campo` is entered: in quick mode back to the item field,
    // unless a returned item is being entered.
    Foco focoAoEntrar(Foco campo) const;
    // Enter in an entry field: moves on, or adds the item (discount, line total, amount to pay, and
    // the price in quick mode while entering a return).
    Desfecho enterNoCampo(Foco campo);
    // A character typed in quantity, price, discount, line total or amount: "." becomes ","; only
    // digits, "," and backspace pass.
    std::optional<QChar> teclaNumerica(Foco campo, QChar tecla);
    // Leaving an entry field: quantity (1 when 0) and price normalised, unit discount, net unit price
    // and the line total in edtsubtotal worked out again.
    void recalculaLinha();
    // What a customer return may still give back of its sold line: the line's returnable balance less
    // what other lines of this sale already return of it. Nothing for any other entry.
    std::optional<Decimal> devolvivel();
    // Leaving the description field: an edited description needs right 223, else it is restored.
    Desfecho saiDescricao();
    // "Alterar a descrição do item".
    Desfecho alteraDescricao();
    // "Habita a edição do nº de série".
    Desfecho habilitaSerie();

    // Adds the entry row to the sale as a line, or updates the grid line being edited.
    Desfecho gravaItem();
    // A sold line a customer brings back (the sold-products picker's choice) into the entry row: its
    // product, the quantity still returnable and the unit price paid, as a return line.
    Desfecho devolucao(qint64 venda, qint64 item, qint64 codigo, Decimal saldo, Decimal liquido);
    // Clears the entry row for a new item.
    Desfecho novoprod();
    // Loads grid line `registro` for editing (Enter in the grid in field-by-field mode).
    Desfecho produto(qint64 registro);
    // Enter in the grid.
    Desfecho enterNaGrade(qint64 registro);
    // Delete in the grid: asks, records the removal in pdv2 and removes the line.
    Desfecho apagaLinha(qint64 registro);

    // --- The sale ------------------------------------------------------------------------------
    // Works the totals out again into the sale state and edtpgto, and the payable titles' voucher
    // lines. `finaliza_venda` is kept for callers that recompute after the closing screen; the
    // voucher lines are rebuilt either way.
    Status soma(bool finaliza_venda);
    // Ctrl+L / "Cancelar a venda em andamento": asks, records every removed item, empties the sale.
    Desfecho btlimpar();
    // The checks of F5 "Finalizar operação" up to opening the closing or the return screen. After the
    // closing screen returns, the window calls soma(true).
    Desfecho btvista();
    // The state of a new sale, after one was recorded or cancelled: entry row, totals, customer,
    // identifiers, delivery, pre-sale, service charge, returns.
    void reiniciaVenda();
    // The shown customer becomes `codigo`/`nome` (also the customer the sale closes to).
    void defineCliente(qint64 codigo, const QString& nome);

private:
    enum class Busca { Achou, NaoAchou, Desistiu, Erro };
    // Whether a line was written, and where the focus goes when it was not.
    struct Gravacao {
        bool escrita = false;
        Foco foco = Foco::Ref;
    };

    SaleState& venda();
    bool opcao(const char* campo) const;
    void falha(const QString& mensagem);
    void alerta(const QString& mensagem);
    void limpaRef();
    void fechaSerie();
    Desfecho foco(Foco f) const;

    Result<std::optional<store::Row>> produtoPorCodigo(qint64 codigo);
    Busca buscaproduto(const QString& texto, store::Row& achado);
    Busca escolhe(const FiltroProdutos& filtro, store::Row& achado);
    void avisoEstoqueBaixo(const store::Row& produto, bool qualquerMinimo);
    void preenche(const store::Row& produto, bool mantemQtdePreco, bool estoqueComoQtde);
    Desfecho concluiPreenchimento(bool comConsulta);
    Desfecho naoEncontrado();
    // A weighed label that buys nothing (total or weight 0, or less than 0,001 at the price).
    Desfecho naoVendivel();

    std::optional<Desfecho> etiquetaBalanca(const QString& texto);
    Desfecho etiquetaPrevenda(const QString& texto);
    Desfecho cartaoCliente(const QString& texto);
    Desfecho titulo(const QString& texto, bool receber);
    Desfecho similar();

    Result<Gravacao> gravaTitulo(bool receber);
    Result<Gravacao> gravaProduto();
    Status gravaLinha(const QStringList& colunas, const QVariantList& valores,
                      std::optional<qint64> registro);
    PassagemFechamento passagem();

    TerminalContext& m_ctx;
    Janelas m_janelas;
    std::unique_ptr<PreSaleLabels> m_semPrevenda;
    EntryRow m_row;
    std::optional<qint64> m_registroEditado; // the grid line loaded by produto()
    QString m_descricaoAutorizada;           // an edited description someone already allowed
};

} // namespace quelvo::terminal
