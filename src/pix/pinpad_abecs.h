// The pin pad on its serial port, through the ABECS commands PIX needs: open, the display's graphic
// size, a text, media loading (logo and QR code) and display, close. Framing: SYN, the command, ETB and a
// CRC-16 (polynomial 0x1021, initial 0) of command and ETB, with DLE escapes; the pin pad acknowledges
// each packet (ACK, or NAK to have it sent again) before it answers.
#pragma once

#include "common/result.h"
#include "store/row.h"

#include <QByteArray>
#include <QImage>
#include <QSerialPort>
#include <QSize>
#include <QString>

namespace quelvo::pix {

namespace abecs {
constexpr char SYN = 0x16, ETB = 0x17, ACK = 0x06, NAK = 0x15, DLE = 0x13;
quint16 crc(const QByteArray& dados);
// The packet of a command: SYN, escaped command and ETB, escaped CRC.
QByteArray empacota(const QByteArray& comando);
// The command of a packet (without SYN, ETB and CRC); empty when the CRC does not match.
QByteArray desempacota(const QByteArray& pacote, bool* crcOk);
// Where the packet that starts at `dados[0]` (SYN) ends (one past its CRC), or -1 when incomplete.
qsizetype fimDoPacote(const QByteArray& dados);
} // namespace abecs

// The serial settings of `path` (PINPAD_*).
struct ConfigPinPad {
    QString porta;
    qint32 baud = 19200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl fluxo = QSerialPort::NoFlowControl;
    int timeoutMs = 3000;
    static ConfigPinPad dePath(const store::Row& path);
};

class PinPadAbecs {
public:
    explicit PinPadAbecs(ConfigPinPad config) : m_config(std::move(config)) {}
    ~PinPadAbecs();

    Status abre(); // opens the port and sends OPN
    void fecha();  // CLO and the port closed
    bool aberto() const { return m_porta.isOpen(); }
    Result<QSize> tamanhoGrafico(); // GIX: the display's graphic width and height
    Status texto(const QString& mensagem);
    // Loads `dados` as the media `nome` of `tipo` (1 PNG, 2 JPEG, 3 GIF) and shows it.
    Status mostraMidia(const QString& nome, int tipo, const QByteArray& dados);

private:
    Result<QByteArray> comando(const QByteArray& id, const QByteArray& dados);

    ConfigPinPad m_config;
    QSerialPort m_porta;
};

// The logo for the pin pad from the terminal's header picture (any format Qt reads, a BMP included),
// converted to PNG; empty when there is no picture.
QByteArray logoPng(const QString& arquivo);
// The QR code redrawn as a PNG square of min(w, h) - 20 pixels for a display of `tela`.
QByteArray qrPng(const QImage& qr, QSize tela);

} // namespace quelvo::pix
