// Draws PIX QR codes.
#include "pix/qrcode_pix.h"

#include <qrencode.h>

#include <memory>

namespace quelvo::pix {

QImage imagemQrPix(const QString& texto, int margem) {
    const QByteArray dados = texto.toUtf8();
    if (dados.isEmpty()) return {};
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString8bit(dados.constData(), 0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr) return {};
    const int lado = qr->width + 2 * margem;
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1) img.setPixel(x + margem, y + margem, qRgb(0, 0, 0));
    return img;
}

QImage imagemQrPix(const QString& texto, int lado, int margem) {
    const QImage base = imagemQrPix(texto, margem);
    if (base.isNull() || lado <= 0) return base;
    return base.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace quelvo::pix
