// The whole terminal program on one working folder: its stores, context, fiscal module, subsystems,
// single-instance lock and window, put together as the executable does. Tests start it the same way.
#pragma once

#include "app/context.h"
#include "app/modulos_terminal.h"
#include "app/tfrmprinc.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/result.h"
#include "common/system.h"
#include "fiscal/tdmacbr.h"
#include "payments/pagamentos_eletronicos.h"
#include "payments/tef_paygo.h"
#include "pix/servico_eletronico_pix.h"
#include "printing/tfrmbobina.h"

#include <QString>

#include <memory>

namespace quelvo {

class Programa {
public:
    struct Opcoes {
        // Connection names of the stores; distinct when several programs run in one process.
        QString conexao;
        // How the fiscal module reaches the authority (empty: the addresses of the settings).
        fiscal::Tdmacbr::Opcoes fiscal;
        // The card TEF's client (empty: the one the terminal's settings name, path.paygo_biblioteca).
        payments::FabricaClienteTef tef;
        // The screen of each TEF operation (empty: the TEF window).
        payments::FabricaTelaTef telaTef;
        // PIX (event 9): a provider profile for tests, and the window timers.
        pix::ServicoEletronicoPix::Opcoes pix;
    };

    // Opens the stores of `pasta` and builds the terminal on them; the window is not shown yet. The
    // clock and the dialogs outlive the program. A failure says why the stores could not be opened.
    static Result<std::unique_ptr<Programa>> abre(const QString& pasta, const Clock& relogio, Dialogs& dialogs,
                                                  TerminalIdentity identidade, Opcoes opcoes = {});
    ~Programa();
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    TerminalContext& ctx() { return *m_ctx; }
    Tfrmprinc& janela() { return *m_janela; }
    fiscal::Tdmacbr& tdmacbr() { return *m_tdmacbr; }
    ModulosDoTerminal& modulos() { return m_modulos; }
    SingleInstance& instancia() { return *m_instancia; }
    // The receipt printer on the screen (printer name "tela:").
    printing::Tfrmbobina& bobina() { return *m_bobina; }
    // The electronic payments installed on the context, and the card TEF among them.
    payments::PagamentosEletronicos& pagamentos() { return m_pagamentos; }
    payments::ServicoTef& tef() { return *m_tef; }

private:
    Programa() = default;

    // Declared in the order they are built; destroyed the other way round (the window first).
    std::unique_ptr<TerminalContext> m_ctx;
    std::unique_ptr<fiscal::Tdmacbr> m_tdmacbr;
    std::unique_ptr<payments::ServicoTef> m_tef;
    std::unique_ptr<pix::ServicoEletronicoPix> m_pix;
    payments::PagamentosEletronicos m_pagamentos;
    std::unique_ptr<printing::Tfrmbobina> m_bobina;
    std::unique_ptr<SingleInstance> m_instancia;
    ModulosDoTerminal m_modulos;
    std::unique_ptr<Tfrmprinc> m_janela;
};

} // namespace quelvo
