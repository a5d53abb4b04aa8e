// Drawing laid-out report pages: on a printer, in the print preview, into a PDF file or picture files.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "printing/report_data_bands.h"

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace quelvo::printing {

// Draws one page with the painter, `escala` device pixels to the report unit, from the painter's origin.
void desenhapagina(QPainter& p, const Pagina& pagina, double escala);

// Sets A4 portrait with 10 mm margins on the device and draws the pages; the pages drawn, 0 when the
// device could not be opened for painting.
int desenharelatorio(QPagedPaintDevice* dispositivo, const QList<Pagina>& paginas);

// The pages as a PDF file; the pages written.
Result<int> gravapdf(const QString& arquivo, const QString& titulo, const QList<Pagina>& paginas);
// The pages as picture files: `arquivo` for the first page and `arquivo` with "-2", "-3"... before its
// extension for the others; the files written.
Result<QStringList> gravaimagens(const QString& arquivo, const QList<Pagina>& paginas);

// Whether reports open on screen first: reads path again and returns its `preview`.
bool mostraprevia(TerminalContext& ctx);

// Shows the report in the print preview when the terminal is set so, else sends it to the default
// printer, else (no printer installed) writes it as a PDF file under "temp" and tells where. Failures of
// the printer are shown here and returned.
Status mostrarelatorio(TerminalContext& ctx, const Relatorio& relatorio, QWidget* parent);

} // namespace quelvo::printing
