// The PIX routines the payments call: a charge for a settlement line (event 9) and the refund of a
// received PIX, each through the PIX window; and, at start-up, the settling of charges a closed window or
// a stop left in flight.
#pragma once

#include "common/decimal.h"
#include "pix/cliente_psp.h"
#include "pix/perfis_psp.h"
#include "pix/registro_cobranca.h"
#include "pix/tfrmpix.h"
#include "pix/tpix.h"

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace quelvo {
class TerminalContext;
}

namespace quelvo::pix {

class ServicoPix {
public:
    ServicoPix(TerminalContext& ctx, ClientePsp& psp, RegistroCobranca& registro, ConfigPsp config,
               OpcoesPix opcoes = {});

    // The pin pad and the receipt printer of `pix_QRCode` 1 and 2; without them the QR goes on the screen.
    void setPinPad(std::function<bool(const QImage&, QString*)> mostraQr, std::function<void()> mostraLogo);
    void setImpressora(std::function<Status(const QString&)> imprime);
    void setJanelaPai(QWidget* pai) { m_pai = pai; }

    // Charges `pagamento` and returns it with `Retorno_PIX` filled; approved when its statusTransaction
    // is "APPROVED".
    TPIX_Req SA_Efetuar_Pagamento_PIX(TPIX_Req pagamento);
    // Refunds `valor` of the PIX `e2e`; true when the PSP returned it.
    bool SA_Cancelar_pix(const QString& e2e, Decimal valor);

private:
    void log(const QString& l);

    TerminalContext& m_ctx;
    ClientePsp& m_psp;
    RegistroCobranca& m_registro;
    ConfigPsp m_config;
    OpcoesPix m_opcoes;
    QWidget* m_pai = nullptr;
    std::function<bool(const QImage&, QString*)> m_pinpadQr;
    std::function<void()> m_pinpadLogo;
    std::function<Status(const QString&)> m_imprime;
};

} // namespace quelvo::pix
