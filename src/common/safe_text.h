// Cleaning text where it enters the program (typed, scanned, pasted, read from a file or a service).
#pragma once

#include <QString>
#include <QStringView>

namespace quelvo {

// The text without the characters no store keeps alike: NUL and surrogate halves standing alone are
// removed, so both engines store the same text and no statement breaks on it. Everything else is kept.
QString textoseguro(QStringView texto);
// Whether textoseguro would change the text.
bool textoinseguro(QStringView texto);

// Search texts are cut to this many characters before they reach SQL. No name, document or description
// is this long; a longer text (a paste gone wrong) only makes the engines' pattern matching give up
// ("regular expression is too complex", "LIKE pattern too complex").
inline constexpr qsizetype TamanhoMaximoBusca = 120;
// A typed search text made safe and cut to TamanhoMaximoBusca.
QString textodebusca(QStringView texto);

} // namespace quelvo
