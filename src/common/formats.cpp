// Display formats of money and quantities (pt_BR) and the conversions between them and numbers.
#include "common/formats.h"

#include <QtGlobal>

#include <cstdint>

namespace quelvo {

namespace {

// Columns are right-aligned with blanks. Cutting the padded text to the column would silently drop
// the leading digits of a wide value, so a wide value is kept whole and overflows its column.
QString rightAligned(const QString& number, int width) {
    if (number.size() >= width) return number;
    return QString(width - number.size(), u' ') + number;
}

} // namespace

QString formatPtBr(Decimal value, int places, RoundingMode mode) {
    Q_ASSERT(places >= 0 && places <= Decimal::Places);
    const std::int64_t units = value.rounded(places, mode).units();
    // Magnitude taken as unsigned so that the most negative value does not overflow.
    const std::uint64_t magnitude = units < 0 ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    const std::uint64_t unit = std::uint64_t(Decimal::Unit);

    const QString digits = QString::number(magnitude / unit);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + places + 2);
    if (units < 0) text += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += u'.';
        text += digits.at(i);
    }
    if (places > 0) {
        text += u',';
        text += QString::number(magnitude % unit).rightJustified(Decimal::Places, u'0').left(places);
    }
    return text;
}

QString formatavalor(Decimal valor) {
    return rightAligned(formatPtBr(valor, 2, RoundingMode::HalfEven), 14);
}

QString formataqtde(Decimal valor) {
    return rightAligned(formatPtBr(valor, 3, RoundingMode::HalfUp), 14);
}

QString formata4(Decimal valor) {
    return rightAligned(formatPtBr(valor, 4, RoundingMode::HalfUp), 14);
}

QString formata5(Decimal valor) {
    return rightAligned(formatPtBr(valor, 5, RoundingMode::HalfEven), 17);
}

QString formatacurto(Decimal valor) {
    return rightAligned(formatPtBr(valor, 2, RoundingMode::Truncate), 10);
}

Decimal valordetexto(QStringView texto) {
    // Everything but the sign, the digits and the decimal comma is decoration here: blanks of the
    // column, thousands points, a currency sign.
    QString kept;
    kept.reserve(texto.size());
    for (QChar c : texto) {
        if (c == u',' || c == u'-' || (c >= u'0' && c <= u'9')) kept += c;
    }
    // What is left unreadable ("3-", "1,2,3", a lone "-") reads 0, like an empty text.
    return Decimal::parse(kept).value_or(Decimal{});
}

QString valorsql(Decimal valor) {
    // Same rounding as formata5, which this literal has always been derived from.
    return valor.rounded(5, RoundingMode::HalfEven).toPlain(5);
}

} // namespace quelvo
