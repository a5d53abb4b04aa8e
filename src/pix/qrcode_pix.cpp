// Draws PIX QR codes.
#include "pix/qrcode_pix.h"

#include "fiscal/tqrdanfce.h"

namespace quelvo::pix {

QImage imagemQrPix(const QString& texto, int margem) { return fiscal::imagemqrcode(texto, margem); }

QImage imagemQrPix(const QString& texto, int lado, int margem) {
    // The base image is returned unscaled when it is null or `lado` is not positive. The square
    // needs no aspect ratio, and fast scaling keeps modules sharp.
    const QImage base = imagemQrPix(texto, margem);
    if (base.isNull() || lado <= 0) return base;
    return base.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace quelvo::pix
