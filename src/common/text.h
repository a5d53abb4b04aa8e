// Text helpers: cleaning, padding and alignment, truth of stored flags, dates and times typed as
// text, digits, and GTIN check digits.
#pragma once

#include "common/clock.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <optional>

namespace quelvo {

// Accented letters of Portuguese to their plain letter and "&" to "E"; "%", "+", quotes and
// accents standing alone to a blank. Applied to descriptions, brands and free texts before storing.
QString limpatexto(QStringView texto);

// n in `largura` digits with leading zeros, keeping only the last `largura` digits: zeros(7, 3) is
// "007", zeros(12345, 3) is "345". A negative n keeps its sign in front: zeros(-7, 3) is "-07".
QString zeros(qint64 n, int largura);

QString espacos(int quantidade); // that many blanks; none for zero or less

// Fit a text to a column of `largura` characters, padding with blanks. A longer text loses its start
// (alinhadireita), its end (alinhaesquerda) or both ends evenly (centraliza).
QString alinhadireita(QStringView texto, int largura);
QString alinhaesquerda(QStringView texto, int largura);
QString centraliza(QStringView texto, int largura);

// Truth of a stored flag as either engine returns it: bool true, a non-zero integer, or the texts
// "TRUE", "T" and "1" in any case. NULL, empty and anything else are false.
bool ehverdade(const QVariant& valor);

// A date typed as "dd/mm/yyyy" (day and month may have one digit) and a time as "hh:mm" or
// "hh:mm:ss", surrounding blanks ignored.
std::optional<QDate> parseDate(QStringView texto);
std::optional<QTime> parseTime(QStringView texto);
bool dataehvalida(QStringView texto);
bool horaehvalida(QStringView texto);

bool somentedigitos(QStringView texto);   // only 0-9 (true for an empty text)
QString extraidigitos(QStringView texto); // the 0-9 digits of the text, in order

// Check digit of an EAN-13 from its first 12 characters; nothing when any of them is not a digit.
std::optional<int> digitoean(QStringView texto);

// Whether the text is a GTIN-8, -12, -13 or -14: digits only, of one of those lengths, with the
// right GS1 check digit.
bool gtinvalido(QStringView codigo);

// "01/mm/yyyy" and "dd/mm/yyyy" with the last day, for the month of `hoje`.
QString primeirodiadomes(QDate hoje);
QString ultimodiadomes(QDate hoje);
inline QString primeirodiadomes(const Clock& relogio) {
    return primeirodiadomes(relogio.today());
}
inline QString ultimodiadomes(const Clock& relogio) {
    return ultimodiadomes(relogio.today());
}

} // namespace quelvo
