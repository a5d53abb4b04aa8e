// One PIX payment or refund as logic, driven by the window's timers and keys: what to ask the PSP at each
// step, what the window shows afterwards, and what is kept of the charge. Nothing here draws.
#pragma once

#include "common/clock.h"
#include "pix/cliente_psp.h"
#include "pix/corpo_cobranca.h"
#include "pix/registro_cobranca.h"
#include "pix/tpix.h"

#include <QString>

#include <functional>

namespace quelvo::store {
class Database;
}

namespace quelvo::pix {

// The window's intervals and limits; tests make them short.
struct OpcoesPix {
    int segundoMs = 1000;   // the seconds counter
    int consultaMs = 2000;  // the charge poll
    int devolucaoMs = 1000; // the refund poll
    int esperaMs = 1000;    // after a removal or a refund request, before consulting
    int maxConsultas = 36;  // polls before the timeout text
};

// What the window does after a step.
struct Tela {
    QString texto; // the status text; empty: unchanged
    bool tentarNovamente = false;
    bool continua = false; // resume the poll
    bool fecha = false;    // close the second screen and the window
    QString aviso;         // a timed alert
    int avisoMs = 0;
};

// The status display: the text for the outcome so far, and whether it ends the window.
Tela atualizarStatus(const TPIX_Resp& r);

// "TEMPO EXCEDIDO: QUANDO PAGAMENTO EFETUADO, CLIQUE EM TENTAR NOVAMENTE"
QString textoTempoExcedido();

struct Recebedor {
    QString nome, cidade;
};

class SessaoPix {
public:
    // `banco` takes the `pix` row of an approval; `log` one line of the operation log.
    SessaoPix(ClientePsp& psp, RegistroCobranca& registro, store::Database& banco, const Clock& clock,
              std::function<void(const QString&)> log, TPIX_Req& req);

    TPIX_Req& req() { return m_req; }
    TPIX_Resp& resp() { return m_req.Retorno_PIX; }
    bool aprovado() const { return m_req.Retorno_PIX.statusTransaction == statusAprovado(); }

    // Payment. The line's charge in flight is consulted first: a concluded one approves the line, an
    // active one of the same amount is shown again; only otherwise a new charge is made.
    enum class Inicio { Exibe, Aprovada, Recusada };
    Inicio inicia(const DadosCobranca& dados, const Recebedor& recebedor, QString* mensagem);
    // One poll of the charge. `maxConsultas`: polls before the timeout text.
    Tela consulta(int maxConsultas);
    // The countdown passed the expiry: approve a charge paid in the meantime, otherwise remove it.
    Tela expira();
    // Esc: consults the charge first.
    enum class Esc { JaPaga, Pergunta, Fecha, Falha };
    Esc esc(QString* mensagem);
    // The operator confirmed the cancellation: remove the charge at the PSP.
    Tela cancela();
    // The consultation after a removal.
    Tela confirmaRemocao();

    // Refund of the PIX `e2e` of `valor`; the refund id is the e2e, so asking again is the same refund.
    Tela solicitaDevolucao(Decimal valor);
    Tela consultaDevolucao();

private:
    void aplica(const Cobranca& c);
    void aprova(const QString& e2e);
    // A charge that leaves the window unpaid: consulted and removed at the PSP; stays in flight when
    // neither can be done.
    void liquida();

    ClientePsp& m_psp;
    RegistroCobranca& m_registro;
    store::Database& m_banco;
    const Clock& m_clock;
    std::function<void(const QString&)> m_log;
    TPIX_Req& m_req;
};

} // namespace quelvo::pix
