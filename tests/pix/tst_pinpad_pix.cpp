// The pin pad for PIX on the emulator: the logo converted from BMP, the QR code's PNG side, the pin pad
// given back after a PIX, and the failures that leave the QR on the screen.
#include "pinpad_emulator.h"
#include "pix/pinpad_pix.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::pix;

namespace {

QImage png(const QByteArray& bytes) {
    QImage img;
    img.loadFromData(bytes, "PNG");
    return img;
}

} // namespace

class TstPinPadPix : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_log;

    ConfigPinPad config(const QString& porta) {
        ConfigPinPad c;
        c.porta = porta;
        c.timeoutMs = 800;
        return c;
    }
    QString logoBmp() {
        QImage logo(120, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        const QString f = m_dir.filePath(QStringLiteral("cabecalho.bmp"));
        logo.save(f, "BMP");
        return f;
    }

private slots:
    void framing() {
        // A command whose bytes need escapes goes and comes back whole.
        const QByteArray cmd = QByteArray("MLR004") + char(0x16) + char(0x17) + char(0x13) + 'A';
        const QByteArray p = abecs::empacota(cmd);
        QCOMPARE(abecs::fimDoPacote(p), p.size());
        bool ok = false;
        QCOMPARE(abecs::desempacota(p, &ok), cmd);
        QVERIFY(ok);
        QByteArray ruim = p;
        ruim[2] = 'X';
        abecs::desempacota(ruim, &ok);
        QVERIFY(!ok);
    }

    // Taken for a PIX: the logo (a BMP converted to PNG) and then the QR code of min(w, h) - 20 pixels;
    // given back, the pin pad opens again for the card payments.
    void pixNoPinPad() {
        test::PinPadEmulator emu;
        QString why;
        QVERIFY2(emu.inicia(&why), qPrintable(why));
        PinPadPix pp(config(emu.porta()), logoBmp(), [this](const QString& l) { m_log << l; });
        QVERIFY(pp.Ativar_Desativar_pinpad());
        QImage qr(33, 33, QImage::Format_RGB32);
        qr.fill(Qt::white);
        QString motivo;
        QVERIFY2(pp.Envia_qrcode_pin_pad(qr, &motivo), qPrintable(motivo));
        pp.Envia_logo_pin_pad();
        QVERIFY(!pp.ativo());
        {
            std::lock_guard trava(emu.mutex);
            const QImage logo = png(emu.midias.value(QStringLiteral("logo_cabecalho")));
            QCOMPARE(logo.size(), QSize(120, 40));
            QCOMPARE(emu.tipos.value(QStringLiteral("logo_cabecalho")), 1);
            QCOMPARE(png(emu.midias.value(QStringLiteral("qrcode"))).size(), QSize(220, 220));
            QCOMPARE(emu.exibidas, QStringList({QStringLiteral("logo_cabecalho"), QStringLiteral("qrcode"),
                                                QStringLiteral("logo_cabecalho")}));
            QCOMPARE(emu.comandos.last(), QStringLiteral("CLO"));
        }
        // The card payments take it next.
        PinPadAbecs tef(config(emu.porta()));
        QVERIFY(tef.abre());
        QVERIFY(tef.texto(QStringLiteral("INSIRA O CARTAO")));
        tef.fecha();
        std::lock_guard trava(emu.mutex);
        QCOMPARE(emu.textos.last(), QStringLiteral("INSIRA O CARTAO"));
    }

    // A port that is not a device, a silent pin pad, one without a graphic display: the reason comes
    // back for the log and the QR goes on the screen. No header picture: no logo.
    void falhas() {
        QImage qr(21, 21, QImage::Format_RGB32);
        QString motivo;
        PinPadPix inexistente(config(m_dir.filePath(QStringLiteral("nao-existe"))), QString(),
                              [](const QString&) {});
        QVERIFY(!inexistente.Envia_qrcode_pin_pad(qr, &motivo));
        QVERIFY(motivo.contains(QStringLiteral("não abre")));

        test::PinPadEmulator mudo;
        QString why;
        QVERIFY(mudo.inicia(&why));
        mudo.silencioso = true;
        PinPadPix calado(config(mudo.porta()), QString(), [](const QString&) {});
        QVERIFY(!calado.Envia_qrcode_pin_pad(qr, &motivo));
        QVERIFY(motivo.contains(QStringLiteral("não responde")));

        test::PinPadEmulator texto;
        QVERIFY(texto.inicia(&why));
        texto.tela = QSize(0, 0);
        PinPadPix semGrafico(config(texto.porta()), QString(), [](const QString&) {});
        QVERIFY(!semGrafico.Envia_qrcode_pin_pad(qr, &motivo));
        semGrafico.Envia_logo_pin_pad();
        std::lock_guard trava(texto.mutex);
        QVERIFY(texto.midias.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPinPadPix)
#include "tst_pinpad_pix.moc"
