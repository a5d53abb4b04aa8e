// The dynamic PIX QR text (BR Code) of a charge that came with its location only.
#pragma once

#include <QString>

namespace quelvo::pix {

// CRC16-CCITT (polynomial 0x1021, initial 0xFFFF) in 4 upper-case hexadecimal digits.
QString crcBrCode(const QByteArray& dados);
// The payload for `location` (the charge's address without "https://"), the receiver's name and city.
QString brCodeDinamico(const QString& location, const QString& nome, const QString& cidade);

} // namespace quelvo::pix
