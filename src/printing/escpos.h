// Receipt printer models: their control sequences as raw bytes, their line width and code page, as the
// terminal-local table iescpos keeps them.
#pragma once

#include "common/result.h"
#include "printing/code_pages.h"
#include "store/database.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quelvo::printing {

// A control sequence as the table writes it ("#27#112#0#25#250") turned into its bytes: digits are
// collected left to right and every "#", and the end of the text, turns the digits collected so far
// into one byte of that decimal value; anything else is ignored. Zero bytes are kept.
QByteArray comandoescpos(QStringView sequencia);

// The largura a model without one prints.
inline constexpr int LarguraPadrao = 40;

// One printer model. Without a model every sequence is empty, the width is 40 and the page CP1252.
struct ModeloImpressora {
    qint64 codigo = 0;
    QString descricao;
    QByteArray inicializar;
    QByteArray ativa_negrito, desativa_negrito;
    QByteArray ativa_comprimido, desativa_comprimido;
    QByteArray ativa_expandido, desativa_expandido;
    QByteArray guilhotina;
    QByteArray gaveta;
    QByteArray barras; // EAN-13 prefix: the 12 digits and a zero byte follow it
    int avanco = 0;
    int largura = LarguraPadrao;
    int largura_comprimido = 0;
    PaginaDeCodigo pagina;

    // The text in the model's code page.
    QByteArray texto(QStringView t) const { return pagina.codifica(t); }
    // A row of `c` as wide as the line.
    QByteArray fileira(char c) const { return QByteArray(largura, c); }
    // The text between bold on and off, between condensed on and off, between double width on and off.
    QByteArray negrito(QStringView t) const { return ativa_negrito + texto(t) + desativa_negrito; }
    QByteArray comprimido(QStringView t) const { return ativa_comprimido + texto(t) + desativa_comprimido; }
    QByteArray expandido(QStringView t) const { return ativa_expandido + texto(t) + desativa_expandido; }
    // The EAN-13 barcode of the first 12 digits of `documento`; empty when the model prints no barcode or
    // the document does not begin with 12 digits.
    QByteArray codigoDeBarras(QStringView documento) const;
};

// Model `codigo` of the local table; a number not above 0, or one without a row, is the model-less
// printer. Only a failing store is an error.
Result<ModeloImpressora> carregamodelo(store::Database& dblocal, qint64 codigo);

} // namespace quelvo::printing
