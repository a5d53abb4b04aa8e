// The character sets of receipt printers: text is UTF-8 inside the program and becomes the printer's
// bytes only when it is sent.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quelvo::printing {

// One of the code pages the printers of the shops use. A printer model names its page in `iescpos`;
// without a model the text goes as Windows-1252, the page the older receipt printers were set up for.
class PaginaDeCodigo {
public:
    // "CP437", "CP850", "CP860", "CP1252" (also "WINDOWS-1252"), "ISO-8859-1" (also "LATIN1"),
    // "UTF-8"; case and a missing "CP" are forgiven ("850"). Any other name (and an empty one) is
    // CP1252.
    PaginaDeCodigo() = default;
    explicit PaginaDeCodigo(QStringView nome);

    // The canonical name of the page in use.
    QString nome() const;
    // The text in the page's bytes. A character the page lacks goes as its plain letter when it has
    // one (an accented letter missing from the page), otherwise as "?". Control characters (below the
    // space, and DEL) are left out: this is for text only, and a printer's commands come from its model.
    QByteArray codifica(QStringView texto) const;
    // The text of bytes of the page (what a printer would show for them).
    QString decodifica(QByteArrayView bytes) const;

private:
    enum class Tipo { Cp437, Cp850, Cp860, Cp1252, Latin1, Utf8 };
    Tipo m_tipo = Tipo::Cp1252;
};

} // namespace quelvo::printing
