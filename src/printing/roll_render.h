// What a raw job for a receipt printer puts on paper, read back from its ESC/POS bytes: the lines of text
// with their style, the QR codes, barcodes and raster images, and where the paper is cut and the drawer
// kicked. The printer drawn on the screen shows it.
#pragma once

#include "printing/code_pages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace quelvo::printing {

struct LinhaBobina {
    enum class Tipo { Texto, QrCode, CodigoDeBarras, Imagem, Corte, Gaveta };
    Tipo tipo = Tipo::Texto;
    QString texto;        // Texto: the line; QrCode: its data; CodigoDeBarras: what it encodes
    bool negrito = false; // bold, or expanded in width or height (shown as bold)
    int alinhamento = 0;  // 0 left, 1 centre, 2 right
    int sistema = 0;      // CodigoDeBarras: the GS k system (2 and 67: EAN-13)
    // Imagem: `largura` x `altura` dots, one bit a dot (most significant first), rows of (largura + 7) / 8
    // bytes.
    int largura = 0;
    int altura = 0;
    QByteArray pontos;

    bool operator==(const LinhaBobina&) const = default;
};

// The job's bytes as the printer would print them, its text read in `pagina`. Commands that only set
// the printer up (code page, spacing, fonts) leave no mark; an incomplete command at the end is dropped.
QList<LinhaBobina> interpretaescpos(QByteArrayView bytes, const PaginaDeCodigo& pagina);

// The 13 digits of an EAN-13 as bars: 95 modules, true for a dark one; empty for anything else than 12
// or 13 digits (the check digit is worked out when 12 are given).
QList<bool> barrasean13(const QString& digitos);

} // namespace quelvo::printing
