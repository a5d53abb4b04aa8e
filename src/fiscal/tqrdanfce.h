// The DANFCe as a page: on an 80 mm or 58 mm roll page, on A4, in the preview, on a printer or in a
// PDF file; and the printing of a document by the terminal's DANFCe settings.
#pragma once

#include "store/row.h"

#include "app/context.h"
#include "common/result.h"
#include "fiscal/danfce.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace quelvo::fiscal {

enum class FormaDanfce { Bobina80, Bobina58, A4 };

// The page form the settings ask for: path.NFCE_Modelo_de_DANFCE 1 is A4; otherwise the roll by
// ZV_Largura_Danfce (below 150 counts as 280; below 240 is a 58 mm roll).
FormaDanfce formadanfce(const store::Row& path);

// The QR code of `texto` as a black-and-white image, one pixel a module, with a quiet zone of
// `margem` modules; a null image when there is nothing to encode.
QImage imagemqrcode(const QString& texto, int margem = 2);

// The page size of the form in millimetres (a roll page is as long as its document, plus the feed
// `avancoMm` at its foot, plus the logo's band when there is one).
QSizeF tamanhodanfce(const DanfceModelo& m, FormaDanfce forma, double avancoMm = 0, const QImage& logo = {});

// Paints the document on the device, starting new pages on A4 when one is full, with the shop's logo
// centred above the emitter when given. Returns the pages.
int desenhadanfce(QPagedPaintDevice* destino, const DanfceModelo& m, FormaDanfce forma, const QImage& logo = {});

// The logo of the page forms: the picture file named by path.NFCe_Pasta_Logo, when set and readable.
QImage logodanfce(const store::Row& path);

// Writes the DANFCe of the XML as a PDF file into the folder "xml" of the working folder, named by the
// access key ("<chave>-nfce.pdf"), and returns its path.
Result<QString> danfcepdf(TerminalContext& ctx, const QByteArray& xml, FormaDanfce forma);

// Prints the DANFCe of the XML as path.NFCE_Modelo_de_DANFCE says: 0 roll page, 1 A4 (both on the
// printer NFCE_Nome_impressora_padrao, or in the preview with nfce_preview), 2 ESC/POS raw to the roll
// printer; any other value prints nothing.
Status imprimedanfce(TerminalContext& ctx, const QByteArray& xml, QWidget* parent = nullptr);

} // namespace quelvo::fiscal
