// The pin pad for PIX.
#include "pix/pinpad_pix.h"

namespace quelvo::pix {

PinPadPix::PinPadPix(ConfigPinPad config, QString logo, std::function<void(const QString&)> log)
    : m_config(std::move(config)), m_logo(std::move(logo)), m_log(std::move(log)) {}

Status PinPadPix::toma() {
    // Taking is skipped when the pin pad is already open. A failed size query is not fatal and
    // leaves `m_tela` invalid.
    if (ativo()) return {};
    m_pinpad = std::make_unique<PinPadAbecs>(m_config);
    if (auto s = m_pinpad->abre(); !s) {
        m_pinpad.reset();
        return s;
    }
    auto t = m_pinpad->tamanhoGrafico();
    m_tela = t ? t.value() : QSize();
    return {};
}

Status PinPadPix::Ativar_Desativar_pinpad() {
    if (ativo()) {
        // Destroying the PinPadAbecs sends CLO and closes the port.
        m_pinpad.reset(); // closes it: free for the card payments
        return {};
    }
    if (auto s = toma(); !s) return s;
    Envia_logo_pin_pad();
    return {};
}

void PinPadPix::Envia_logo_pin_pad() {
    // A failure to take the pin pad or to show the logo is only logged. The pin pad is released at
    // the end in every case.
    if (!ativo() && !toma()) {
        m_log(QStringLiteral("PIX: pin pad indisponível para o logo"));
        return;
    }
    const QByteArray png = logoPng(m_logo);
    if (!png.isEmpty()) {
        if (auto s = m_pinpad->mostraMidia(QStringLiteral("logo_cabecalho"), 1, png); !s)
            m_log(QStringLiteral("PIX: logo não enviado ao pin pad: %1").arg(s.error()));
    }
    m_pinpad.reset();
}

bool PinPadPix::Envia_qrcode_pin_pad(const QImage& qrcode, QString* motivo) {
    if (auto s = toma(); !s) {
        *motivo = s.error();
        return false;
    }
    // The QR code needs a known graphic size. Without one, the pin pad is released and the reason
    // returned.
    if (!m_tela.isValid() || m_tela.isEmpty()) {
        *motivo = QStringLiteral("pin pad sem tela gráfica");
        m_pinpad.reset();
        return false;
    }
    const QByteArray png = qrPng(qrcode, m_tela);
    if (auto s = m_pinpad->mostraMidia(QStringLiteral("qrcode"), 1, png); !s) {
        *motivo = s.error();
        m_pinpad.reset();
        return false;
    }
    // On success the pin pad stays taken with the QR code on it, until `Envia_logo_pin_pad` or
    // `Ativar_Desativar_pinpad` gives it back.
    return true;
}

} // namespace quelvo::pix
