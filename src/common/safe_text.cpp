// NUL and lone surrogate halves out of entering text.
#include "common/safe_text.h"

namespace quelvo {

bool textoinseguro(QStringView texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isNull()) return true;
        // A high half followed by a low half is one valid character; the pair is skipped whole so
        // that its low half is not seen alone.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) return true;
    }
    return false;
}

QString textoseguro(QStringView texto) {
    // Text needing no change comes back as a plain copy; otherwise the loop below keeps pairs and
    // drops NUL and lone halves, so "a\0b" becomes "ab".
    if (!textoinseguro(texto)) return texto.toString();
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            r += c;
            r += texto.at(++i);
            continue;
        }
        if (c.isNull() || c.isSurrogate()) continue;
        r += c;
    }
    return r;
}

QString textodebusca(QStringView texto) {
    // Cleaning comes first, so the cut counts only kept characters.
    return textoseguro(texto).left(TamanhoMaximoBusca);
}

} // namespace quelvo
