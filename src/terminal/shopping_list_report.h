// The printed shopping list: a page report drawn on any page device (printer, preview, PDF).
#pragma once

#include "common/result.h"
#include "terminal/shopping_list.h"

#include <QDateTime>
#include <QString>

class QPagedPaintDevice;

namespace quelvo::terminal {

struct CabecalhoLista {
    QString empresa;   // the shop's name
    QDateTime emitido; // when it was printed
};

// Sets A4 landscape with 10 mm margins on the device, draws the list and returns the pages it took
// (one at least: an empty list says so).
int imprimelistadecompras(QPagedPaintDevice* dispositivo, const QList<ItemListaCompras>& itens,
                          const CabecalhoLista& cabecalho);
// The report as a PDF file; the pages it took.
Result<int> gravalistadecomprasPdf(const QString& arquivo, const QList<ItemListaCompras>& itens,
                                   const CabecalhoLista& cabecalho);

} // namespace quelvo::terminal
