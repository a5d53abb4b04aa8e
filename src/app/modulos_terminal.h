// The screens of the subsystems this terminal already has, plugged into the terminal window.
#pragma once

#include "app/tfrmprinc_modulos.h"

class QWidget;

namespace quelvo {

// Customer search and look-ups, product search and similar products; everything else still says it
// is not available.
class ModulosDoTerminal : public ModulosIndisponiveis {
public:
    explicit ModulosDoTerminal(QWidget* janela = nullptr) : m_janela(janela) {}
    void setJanela(QWidget* janela) { m_janela = janela; }

    Efeito abre(Modulo modulo, TerminalContext& ctx) override;
    Efeito fechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem) override;
    void carregaDestinatario(TerminalContext& ctx, qint64 codigo) override;

    std::optional<qint64> escolheProduto(TerminalContext& ctx, const terminal::FiltroProdutos& filtro) override;
    std::optional<qint64> escolheSimilar(TerminalContext& ctx, const store::Row& produto) override;

    Result<std::optional<qint64>> localizaCliente(TerminalContext& ctx, const QString& texto) override;
    std::optional<qint64> buscaCliente(TerminalContext& ctx, qint64 atual) override;
    DadosCliente clienteEscolhido(TerminalContext& ctx, qint64 codigo) override;

    bool contingenciasPendentes(TerminalContext& ctx) override;

private:
    QWidget* m_janela = nullptr;
};

} // namespace quelvo
