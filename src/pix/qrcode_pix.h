// The QR code image of a PIX charge (libqrencode): black modules on white with a quiet zone.
#pragma once

#include <QImage>
#include <QString>

namespace quelvo::pix {

// One pixel per module; `margem` modules of quiet zone. A null image when the text cannot be encoded.
QImage imagemQrPix(const QString& texto, int margem = 4);
// The same, scaled without smoothing to a square of `lado` pixels.
QImage imagemQrPix(const QString& texto, int lado, int margem);

} // namespace quelvo::pix
