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

} // namespace quelvo
