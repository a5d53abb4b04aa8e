// ABECS framing and the pin pad's PIX commands.
#include "pix/pinpad_abecs.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

namespace quelvo::pix {

namespace abecs {

quint16 crc(const QByteArray& dados) {
    // CRC-16 processed high bit first. Each byte is XORed into the top byte and then shifted eight
    // times, applying the polynomial whenever the top bit falls out.
    quint16 c = 0;
    for (const char ch : dados) {
        c ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
    }
    return c;
}

namespace {
void escapa(QByteArray& saida, char b) {
    // Example: SYN (0x16) is written as DLE 0x36. A frame marker therefore never appears raw
    // inside the packet, and the reader subtracts 0x20 to recover it.
    if (b == DLE || b == SYN || b == ETB) {
        saida += DLE;
        saida += char(b + 0x20);
    } else {
        saida += b;
    }
}
} // namespace

QByteArray empacota(const QByteArray& comando) {
    // The CRC covers the unescaped command plus ETB and is computed before escaping. Its two bytes
    // go high byte first and are escaped like data.
    const quint16 c = crc(comando + ETB);
    QByteArray p(1, SYN);
    for (const char b : comando)
        escapa(p, b);
    p += ETB;
    escapa(p, char(c >> 8));
    escapa(p, char(c & 0xff));
    return p;
}

qsizetype fimDoPacote(const QByteArray& dados) {
    // Index 0 is the SYN. A DLE skips two bytes so an escaped byte is never taken for the ETB.
    // Example: SYN A B ETB DLE x y ends at 7, the packet's full size.
    qsizetype i = 1;
    while (i < dados.size() && dados.at(i) != ETB)
        i += dados.at(i) == DLE ? 2 : 1;
    if (i >= dados.size()) return -1;
    ++i; // ETB
    for (int n = 0; n < 2; ++n) {
        if (i >= dados.size()) return -1;
        i += dados.at(i) == DLE ? 2 : 1;
    }
    // A DLE as the last byte can push the index one past the end. The packet is then still
    // incomplete.
    return i <= dados.size() ? i : -1;
}

QByteArray desempacota(const QByteArray& pacote, bool* crcOk) {
    QByteArray cmd;
    qsizetype i = 1;
    // Any byte after a DLE is shifted back down by 0x20. A DLE that is the last byte is copied as
    // is.
    while (i < pacote.size() && pacote.at(i) != ETB) {
        if (pacote.at(i) == DLE && i + 1 < pacote.size()) {
            cmd += char(pacote.at(i + 1) - 0x20);
            i += 2;
        } else {
            cmd += pacote.at(i++);
        }
    }
    QByteArray c;
    // At most two CRC bytes are read after the ETB. With fewer than two, the CRC check below
    // fails.
    for (++i; i < pacote.size() && c.size() < 2;) {
        if (pacote.at(i) == DLE && i + 1 < pacote.size()) {
            c += char(pacote.at(i + 1) - 0x20);
            i += 2;
        } else {
            c += pacote.at(i++);
        }
    }
    *crcOk = c.size() == 2 && ((quint16(quint8(c.at(0))) << 8) | quint8(c.at(1))) == crc(cmd + ETB);
    return *crcOk ? cmd : QByteArray();
}

} // namespace abecs

ConfigPinPad ConfigPinPad::dePath(const store::Row& path) {
    // Settings that are absent or out of range keep the defaults: baud 0 keeps 19200, DataBits 9
    // keeps 8, parity other than 1 or 2 is none, and stop bits other than 2 is one. Hardware flow
    // wins when both flows are set.
    ConfigPinPad c;
    c.porta = path.text(QStringLiteral("PINPAD_Porta")).trimmed();
    if (const auto b = path.integer(QStringLiteral("PINPAD_Baud"), 0); b > 0) c.baud = qint32(b);
    if (const auto d = path.integer(QStringLiteral("PINPAD_DataBits"), 0); d >= 5 && d <= 8)
        c.dataBits = QSerialPort::DataBits(d);
    switch (path.integer(QStringLiteral("PINPAD_Paridade"), 0)) {
    case 1:
        c.paridade = QSerialPort::OddParity;
        break;
    case 2:
        c.paridade = QSerialPort::EvenParity;
        break;
    default:
        break;
    }
    if (path.integer(QStringLiteral("PINPAD_Stop_bits"), 0) == 2) c.stopBits = QSerialPort::TwoStop;
    if (path.boolean(QStringLiteral("PINPAD_HardFlow")))
        c.fluxo = QSerialPort::HardwareControl;
    else if (path.boolean(QStringLiteral("PINPAD_SoftFlow")))
        c.fluxo = QSerialPort::SoftwareControl;
    return c;
}

PinPadAbecs::~PinPadAbecs() {
    fecha();
}

Status PinPadAbecs::abre() {
    if (m_config.porta.isEmpty()) return fail(QStringLiteral("PINPAD_Porta vazia"));
    m_porta.setPortName(m_config.porta);
    m_porta.setBaudRate(m_config.baud);
    m_porta.setDataBits(m_config.dataBits);
    m_porta.setParity(m_config.paridade);
    m_porta.setStopBits(m_config.stopBits);
    m_porta.setFlowControl(m_config.fluxo);
    if (!m_porta.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("porta %1 não abre: %2").arg(m_config.porta, m_porta.errorString()));
    // The port is closed again if OPN fails, so `aberto()` stays false after a failed `abre`.
    if (auto r = comando("OPN", {}); !r) {
        m_porta.close();
        return fail(r.error());
    }
    return {};
}

void PinPadAbecs::fecha() {
    if (!m_porta.isOpen()) return;
    // CLO is sent only when the port is open, and its result is ignored. The port is closed either
    // way.
    comando("CLO", {});
    m_porta.close();
}

Result<QByteArray> PinPadAbecs::comando(const QByteArray& id, const QByteArray& dados) {
    if (!m_porta.isOpen()) return fail(QStringLiteral("pin pad fechado"));
    // Example: DSP with 5 bytes of data is framed as "DSP005" followed by the data.
    const QByteArray cmd = id + QByteArray::number(dados.size()).rightJustified(3, '0') + dados;
    const QByteArray pacote = abecs::empacota(cmd);
    QByteArray lido;
    QElapsedTimer t;
    // The packet is sent up to three times. The first byte received is the acknowledgement, and
    // anything but ACK makes it resend. Silence fails at once without a resend, and a third
    // non-ACK fails.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        m_porta.write(pacote);
        m_porta.waitForBytesWritten(m_config.timeoutMs);
        // The acknowledgement.
        t.start();
        lido.clear();
        while (lido.isEmpty() && t.elapsed() < m_config.timeoutMs)
            if (m_porta.waitForReadyRead(50) || m_porta.bytesAvailable()) lido += m_porta.read(1);
        if (lido.isEmpty()) return fail(QStringLiteral("pin pad em %1 não responde").arg(m_config.porta));
        if (lido.at(0) == abecs::ACK) break;
        if (tentativa == 2)
            return fail(QStringLiteral("pin pad recusou o comando %1").arg(QString::fromLatin1(id)));
    }
    // The answer: ID, status (3 digits), length (3 digits), data.
    lido.clear();
    t.start();
    // Bytes accumulate until a whole packet follows the first SYN. Bytes before the SYN are
    // ignored, and each pass waits up to 50 ms.
    while (t.elapsed() < m_config.timeoutMs) {
        if (m_porta.waitForReadyRead(50) || m_porta.bytesAvailable()) lido += m_porta.readAll();
        const qsizetype ini = lido.indexOf(abecs::SYN);
        if (ini < 0) continue;
        const QByteArray resto = lido.mid(ini);
        const qsizetype fim = abecs::fimDoPacote(resto);
        if (fim < 0) continue;
        bool ok = false;
        const QByteArray resp = abecs::desempacota(resto.left(fim), &ok);
        // Nine bytes is the minimum: 3 of id, 3 of status, 3 of length. The answer's id must be
        // the command's.
        if (!ok || resp.size() < 9 || resp.left(3) != id)
            return fail(
                QStringLiteral("resposta inválida do pin pad ao comando %1").arg(QString::fromLatin1(id)));
        const int status = resp.mid(3, 3).toInt();
        if (status != 0)
            return fail(QStringLiteral("pin pad: comando %1 terminou com %2")
                            .arg(QString::fromLatin1(id))
                            .arg(status));
        // The data length comes from the answer's own field. Example: "GIX000006240320" gives
        // "240320".
        return resp.mid(9, resp.mid(6, 3).toInt());
    }
    return fail(QStringLiteral("pin pad em %1 não respondeu ao comando %2")
                    .arg(m_config.porta, QString::fromLatin1(id)));
}

Result<QSize> PinPadAbecs::tamanhoGrafico() {
    auto r = comando("GIX", "PP_GRAPHDISP");
    if (!r) return fail(r.error());
    // "wwwhhh": width and height in pixels; 0 x 0 for a text display.
    const QByteArray v = r.value();
    if (v.size() < 6) return fail(QStringLiteral("pin pad sem tela gráfica"));
    // Example: "240320" is 240 x 320. A 0 x 0 text display is refused like a short answer.
    const QSize s(v.left(3).toInt(), v.mid(3, 3).toInt());
    if (s.width() <= 0 || s.height() <= 0) return fail(QStringLiteral("pin pad sem tela gráfica"));
    return s;
}

Status PinPadAbecs::texto(const QString& mensagem) {
    // The pin pad gets at most 32 characters, in Latin-1.
    auto r = comando("DSP", mensagem.left(32).toLatin1());
    return r ? Status() : Status(fail(r.error()));
}

Status PinPadAbecs::mostraMidia(const QString& nome, int tipo, const QByteArray& dados) {
    // The name is padded to 20 with spaces; a longer name is kept whole. The order is MLI, then
    // the MLR blocks, MLE, and DMF to display it. The type is written as a number and the size as
    // 9 digits.
    const QByteArray n = nome.toLatin1().leftJustified(20, ' ');
    // Start: name, type, size.
    if (auto r = comando("MLI", n + QByteArray::number(tipo) +
                                    QByteArray::number(dados.size()).rightJustified(9, '0'));
        !r)
        return fail(r.error());
    // The file in blocks that fit the 3-digit length field (hexadecimal text, two characters a byte).
    constexpr int bloco = 400;
    // 400 bytes become 800 hex characters, within 999. Example: a 1000-byte PNG goes as blocks of
    // 400, 400 and 200.
    for (qsizetype i = 0; i < dados.size(); i += bloco)
        if (auto r = comando("MLR", dados.mid(i, bloco).toHex().toUpper()); !r) return fail(r.error());
    if (auto r = comando("MLE", {}); !r) return fail(r.error());
    if (auto r = comando("DMF", n); !r) return fail(r.error());
    return {};
}

QByteArray logoPng(const QString& arquivo) {
    // A missing file, an unreadable picture or an empty name all give an empty result, which
    // callers take as "no logo".
    if (arquivo.isEmpty() || !QFile::exists(arquivo)) return {};
    const QImage img(arquivo);
    if (img.isNull()) return {};
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

QByteArray qrPng(const QImage& qr, QSize tela) {
    // Example: a 240 x 320 display gives a 220-pixel side. A display of 20 pixels or less gives an
    // empty result. Fast scaling keeps the module edges hard.
    const int lado = qMin(tela.width(), tela.height()) - 20;
    if (qr.isNull() || lado <= 0) return {};
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    qr.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(&b, "PNG");
    return png;
}

} // namespace quelvo::pix
