// A banded page report as data: bands of placed texts, lines, pictures and bar codes, and how they fall
// onto A4 pages. Drawing the pages is the screen library's business; laying them out needs no device.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

namespace quelvo::printing {

// Report units: 1/96 inch, the screen pixels the band heights are given in.
constexpr double UnidadesPorMm = 96.0 / 25.4;
// A4 portrait less 10 mm margins on every side.
constexpr double LarguraUtil = 190.0 * UnidadesPorMm;
constexpr double AlturaUtil = 277.0 * UnidadesPorMm;

struct Estilo {
    double pontos = 8; // type size in points
    bool negrito = false;
    bool fixa = false; // fixed-width type, for the prepared text lines
};

// The width of one character of fixed-width type of `pontos`, in report units.
constexpr double larguraCaractere(double pontos) {
    return 0.6 * pontos * 96.0 / 72.0;
}

struct Elemento {
    enum Tipo { Texto, NumeroPagina, Linha, Caixa, Imagem, Barras };
    Tipo tipo = Texto;
    QRectF area;    // inside its band (or, once laid out, on the page)
    QString texto;  // the text; the picture file; the bar pattern
    QString rotulo; // a text's label, in bold type just before it
    Estilo estilo;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

struct Banda {
    double altura = 0;
    QList<Elemento> elementos;

    // Adds a text in the band's area `x, y, largura, altura`; returns the band for chaining.
    Banda& texto(double x, double y, double largura, double altura, const QString& texto, Estilo estilo = {},
                 Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter);
    // A label and its value on one line, the value just after the label whatever the type's width.
    Banda& campo(double x, double y, double largura, double altura, const QString& rotulo,
                 const QString& valor, Estilo estilo = {});
    Banda& linha(double x1, double y, double x2);
    Banda& caixa(double x, double y, double largura, double altura);
    Banda& imagem(double x, double y, double largura, double altura, const QString& arquivo);
    Banda& barras(double x, double y, double largura, double altura, const QString& modulos);
    // The page number, after its label.
    Banda& numeroPagina(double x, double y, double largura, double altura, const QString& rotulo,
                        Estilo estilo = {});
};

// The bands of one report. Page header and column titles open every page, the title band only the first;
// the details follow one another, the summary after the last, and the page footer closes every page.
struct Relatorio {
    QString titulo;  // the document's name (print queue, PDF title)
    QString arquivo; // the file name it is saved under, without extension, when it cannot be printed
    Banda cabecalhoPagina;
    Banda tituloRelatorio;
    Banda titulosColunas;
    QList<Banda> detalhes;
    Banda resumo;
    Banda rodapePagina;
};

// One laid-out page: its elements placed on the printable area of the page.
struct Pagina {
    QList<Elemento> elementos;

    // Every text of the page, in the order placed, each label before its value (the page number as
    // printed).
    QStringList textos() const;
};

// Lays the report out page by page. A band never splits; a band taller than the room a page has
// gets a page of its own.
QList<Pagina> paginar(const Relatorio& relatorio);

} // namespace quelvo::printing
