// The customer-facing second screen of the PIX window: the method, the value, the messages, the seconds
// and the QR code, maximised on the second monitor.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace quelvo::pix {

class Tfrmpix_tela2 : public QWidget {
    Q_OBJECT
public:
    Tfrmpix_tela2(const QString& forma, const QString& valor, QWidget* parent = nullptr);

    // Opens on the second monitor (its left edge + 20, its whole size); false with a single monitor.
    bool abreNoSegundoMonitor();

    void mensagem(const QString& texto);
    void segundos(int n);
    void qrcode(const QImage& img);

    QLabel* lblmensagem() const { return m_mensagem; }

private:
    QLabel* m_mensagem;
    QLabel* m_segundos;
    QLabel* m_qr;
};

} // namespace quelvo::pix
