// The PIX window "Comunicação com PAYER": shows the charge's QR code (on the window, the pin pad or the
// receipt printer), counts the seconds to its expiry, polls the PSP, and takes Enter (try again) and Esc
// (cancel). In refund mode it asks the PSP for the refund and polls it. The steps are SessaoPix's.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "pix/sessao_pix.h"
#include "pix/tfrmpix_tela2.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

namespace quelvo {
class Dialogs;
}

namespace quelvo::pix {

struct ConfigJanelaPix {
    int expiracao = 0; // pix_timeout_cobranca: the countdown limit
    int destinoQr = 0; // pix_QRCode: 0 the window, 1 the pin pad, 2 the receipt printer
    bool tela2 = false;
    OpcoesPix opcoes;
};

class Tfrmpix : public QDialog {
    Q_OBJECT
public:
    Tfrmpix(SessaoPix& sessao, Dialogs& dialogs, ConfigJanelaPix config,
            std::function<void(const QString&)> log, QWidget* parent = nullptr);
    ~Tfrmpix() override;

    // Refund of the session's E2E with `valor`, instead of a payment.
    void modoDevolucao(Decimal valor);
    // The pin pad: shows the QR image (false with the reason when it cannot), and the logo again.
    void setPinPad(std::function<bool(const QImage&, QString*)> mostraQr, std::function<void()> mostraLogo);
    // The receipt printer: prints the QR text.
    void setImpressora(std::function<Status(const QString&)> imprime);

    QLabel* lblmensagem() const { return m_mensagem; }
    QLabel* imgqrcode() const { return m_qr; }
    QPushButton* btnTentar() const { return m_tentar; }
    int segundos() const { return m_segundos; }
    Tfrmpix_tela2* tela2() const { return m_tela2; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void ativa();
    void mostraQrNaTela(const QImage& img);
    void mensagem(const QString& texto);
    void aplica(const Tela& t);
    void tique();
    void consulta();
    void consultaDevolucao();
    void enter();
    void esc();
    void paraTudo();

    SessaoPix& m_sessao;
    Dialogs& m_dialogs;
    ConfigJanelaPix m_config;
    std::function<void(const QString&)> m_log;
    std::function<bool(const QImage&, QString*)> m_pinpadQr;
    std::function<void()> m_pinpadLogo;
    std::function<Status(const QString&)> m_imprime;
    bool m_devolucao = false;
    Decimal m_valorDevolucao;
    bool m_ativada = false;
    bool m_noPinPad = false;
    bool m_fechando = false;
    int m_segundos = 0;

    QLabel* m_mensagem;
    QLabel* m_contador;
    QLabel* m_qr;
    QPushButton* m_cancelar;
    QPushButton* m_tentar;
    QPointer<Tfrmpix_tela2> m_tela2;
    QTimer m_timerSegundos;
    QTimer m_timerConsulta;
    QTimer m_timerDevolucao;
};

} // namespace quelvo::pix
