// The pin pad as PIX uses it: taken for a charge's QR code and given back with the logo on its display,
// so that the card payments can initialise it again for their next payment.
#pragma once

#include "pix/pinpad_abecs.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace quelvo::pix {

class PinPadPix {
public:
    // `logo`: the terminal's header picture (none: no logo).
    PinPadPix(ConfigPinPad config, QString logo, std::function<void(const QString&)> log);

    // Takes the pin pad (when free) or gives it back (when taken), showing the logo when taken.
    Status Ativar_Desativar_pinpad();
    bool ativo() const { return m_pinpad && m_pinpad->aberto(); }
    // Shows the logo and gives the pin pad back.
    void Envia_logo_pin_pad();
    // Takes the pin pad and shows the QR code; false with the reason when it cannot (the caller then
    // shows it on the screen).
    bool Envia_qrcode_pin_pad(const QImage& qrcode, QString* motivo);

private:
    Status toma();

    ConfigPinPad m_config;
    QString m_logo;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<PinPadAbecs> m_pinpad;
    QSize m_tela;
};

} // namespace quelvo::pix
