// Text with layout tags for the receipt printer, as TEF reports and QR codes come: "</zera>" (printer
// reset), "</ce>" (centre), "<qrcode_largura>n</qrcode_largura>" (QR module size), "<qrcode>…</qrcode>"
// (a QR code), "</lf>" (line feed) and "</corte_total>" (full cut). Unknown tags print as text.
#pragma once

#include "printing/escpos.h"

#include <QByteArray>
#include <QString>

namespace quelvo::printing {

// The native ESC/POS QR code (GS ( k, model 2, error correction M) of `dados`, its bytes as they are
// (no byte-order mark), `modulo` dots per module (1 to 16); empty for empty data.
QByteArray qrcodenativo(const QByteArray& dados, int modulo);

// The bytes of the tagged text for model `m`: text in the model's code page, control characters of the
// text (ESC, GS…) dropped so only the tags drive the printer.
QByteArray interpretatags(const ModeloImpressora& m, const QString& texto);

} // namespace quelvo::printing
