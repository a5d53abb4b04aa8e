// The printed customer history: a page report on any page device (printer, preview, PDF).
#pragma once

#include "app/context.h"
#include "common/result.h"

#include <QDateTime>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

namespace quelvo {

struct CabecalhoHistorico {
    QString empresa;   // the shop's name
    QString titulo;    // "HISTÓRICO DE CLIENTE - <code> <name>"
    QDateTime emitido; // when it was printed
};

// Lays the history's lines out on A4 pages with the heading and page numbers; the pages it took.
int imprimehistorico(QPagedPaintDevice* dispositivo, const CabecalhoHistorico& cabecalho, const QStringList& linhas);
// The report as a PDF file; the pages it took.
Result<int> gravahistoricoPdf(const QString& arquivo, const CabecalhoHistorico& cabecalho, const QStringList& linhas);

// Prints the customer's history: in the preview when the terminal is set to preview reports, else on the
// default printer, else into a PDF file under "temp" (the operator is told where). False when the
// customer is not in the register or the store could not be read (said so).
bool imprimehistoricocliente(TerminalContext& ctx, qint64 codigo, QWidget* parent = nullptr);

} // namespace quelvo
