// The screens of the subsystems this terminal already has, plugged into the terminal window.
#pragma once

#include "app/tfrmprinc_modulos.h"
#include "products/utilities.h"

class QWidget;

namespace quelvo {

// Customer search and look-ups, product search and similar products, the utilities window and the
// shopping list; everything else still says it is not available.
class ModulosDoTerminal : public ModulosIndisponiveis {
public:
    explicit ModulosDoTerminal(QWidget* janela = nullptr);
    // The registered modules call back into this object.
    ModulosDoTerminal(const ModulosDoTerminal&) = delete;
    ModulosDoTerminal& operator=(const ModulosDoTerminal&) = delete;
    void setJanela(QWidget* janela) { m_janela = janela; }

    // What the utilities window offers: a subsystem joins it by registering its module here.
    products::ModulosUtilitarios& utilitarios() { return m_utilitarios; }

    Efeito abre(Modulo modulo, TerminalContext& ctx) override;
    Efeito fechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem) override;
    std::optional<VendidoEscolhido> escolheVendido(TerminalContext& ctx, qint64 produto) override;
    void carregaDestinatario(TerminalContext& ctx, qint64 codigo) override;

    std::optional<qint64> escolheProduto(TerminalContext& ctx, const terminal::FiltroProdutos& filtro) override;
    std::optional<qint64> escolheSimilar(TerminalContext& ctx, const store::Row& produto) override;

    Result<std::optional<qint64>> localizaCliente(TerminalContext& ctx, const QString& texto) override;
    std::optional<qint64> buscaCliente(TerminalContext& ctx, qint64 atual) override;
    DadosCliente clienteEscolhido(TerminalContext& ctx, qint64 codigo) override;

    bool contingenciasPendentes(TerminalContext& ctx) override;

private:
    QWidget* m_janela = nullptr;
    products::ModulosUtilitarios m_utilitarios;
};

} // namespace quelvo
