// Text helpers: cleaning, padding and alignment, truth of stored flags, dates and times typed as
// text, digits, and GTIN check digits.
#include "common/text.h"

#include <QMetaType>

#include <cstdint>
#include <string_view>

namespace quelvo {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c) {
    return c.unicode() - u'0';
}

// A field of minDigits to maxDigits ASCII digits read as a number; -1 for anything else.
int readField(QStringView field, qsizetype minDigits, qsizetype maxDigits) {
    if (field.size() < minDigits || field.size() > maxDigits) return -1;
    int value = 0;
    for (QChar c : field) {
        if (!isAsciiDigit(c)) return -1;
        value = value * 10 + digitValue(c);
    }
    return value;
}

// GS1 check digit for the digits in `body` (all ASCII digits): weights 3 and 1 alternate from the
// digit next to the check digit, so the same sum serves GTIN-8 through GTIN-14.
int gs1CheckDigit(QStringView body) {
    int sum = 0;
    int weight = 3;
    for (qsizetype i = body.size() - 1; i >= 0; --i) {
        sum += digitValue(body.at(i)) * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString monthAndYear(QDate d) {
    return twoDigits(d.month()) + u'/' + QString::number(d.year()).rightJustified(4, u'0');
}

} // namespace

QString limpatexto(QStringView texto) {
    static constexpr std::u16string_view from = u"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ&";
    static constexpr std::u16string_view to = u"aaeouaoaeioucuAAEOUAOAEIOUCUE";
    static_assert(from.size() == to.size());
    static constexpr std::u16string_view blanked = u"%+'\"´`";

    // Text pasted or received from outside may carry a letter and its accent as two characters;
    // composing them first lets "é" map the same either way.
    QString out = texto.toString().normalized(QString::NormalizationForm_C);
    for (QChar& c : out) {
        if (const auto at = from.find(c.unicode()); at != std::u16string_view::npos)
            c = QChar(to[at]);
        else if (blanked.find(c.unicode()) != std::u16string_view::npos)
            c = QChar(u' ');
    }
    return out;
}

QString zeros(qint64 n, int largura) {
    if (largura <= 0) return {};
    const bool negative = n < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(-(n + 1)) + 1 : std::uint64_t(n);
    const int width = negative ? largura - 1 : largura;
    const QString digits = QString::number(magnitude).rightJustified(width, u'0');
    const QString kept = digits.right(width);
    return negative ? u'-' + kept : kept;
}

QString espacos(int quantidade) {
    return quantidade > 0 ? QString(quantidade, u' ') : QString();
}

QString alinhadireita(QStringView texto, int largura) {
    if (largura <= 0) return {};
    return (espacos(largura) + texto.toString()).right(largura);
}

QString alinhaesquerda(QStringView texto, int largura) {
    if (largura <= 0) return {};
    return (texto.toString() + espacos(largura)).left(largura);
}

QString centraliza(QStringView texto, int largura) {
    if (largura <= 0) return {};
    // With an odd number of blanks to share, the extra one goes to the left.
    const QString padded = espacos(largura) + texto.toString() + espacos(largura);
    return padded.mid((padded.size() - largura) / 2, largura);
}

bool ehverdade(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return false;
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return valor.toLongLong() != 0;
    default:
        break;
    }
    // PostgreSQL writes a true boolean as "t" in text, SQLite keeps whatever text was stored.
    const QString t = valor.toString().trimmed();
    return t.compare(u"TRUE", Qt::CaseInsensitive) == 0 || t.compare(u"T", Qt::CaseInsensitive) == 0 ||
           t == u"1";
}

std::optional<QDate> parseDate(QStringView texto) {
    const QStringView t = texto.trimmed();
    const qsizetype first = t.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : t.indexOf(u'/', first + 1);
    if (second < 0) return std::nullopt;
    const int day = readField(t.first(first), 1, 2);
    const int month = readField(t.sliced(first + 1, second - first - 1), 1, 2);
    const int year = readField(t.sliced(second + 1), 4, 4);
    if (day < 0 || month < 0 || year < 0) return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QTime> parseTime(QStringView texto) {
    const QStringView t = texto.trimmed();
    const auto parts = t.split(u':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const int hour = readField(parts.at(0), 1, 2);
    const int minute = readField(parts.at(1), 2, 2);
    const int second = parts.size() == 3 ? readField(parts.at(2), 2, 2) : 0;
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second)) return std::nullopt;
    return QTime(hour, minute, second);
}

bool dataehvalida(QStringView texto) {
    return parseDate(texto).has_value();
}

bool horaehvalida(QStringView texto) {
    return parseTime(texto).has_value();
}

bool somentedigitos(QStringView texto) {
    for (QChar c : texto) {
        if (!isAsciiDigit(c)) return false;
    }
    return true;
}

QString extraidigitos(QStringView texto) {
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        if (isAsciiDigit(c)) out += c;
    }
    return out;
}

std::optional<int> digitoean(QStringView texto) {
    if (texto.size() < 12) return std::nullopt;
    const QStringView body = texto.first(12);
    if (!somentedigitos(body)) return std::nullopt;
    return gs1CheckDigit(body);
}

bool gtinvalido(QStringView codigo) {
    const qsizetype n = codigo.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) return false;
    if (!somentedigitos(codigo)) return false;
    return gs1CheckDigit(codigo.first(n - 1)) == digitValue(codigo.at(n - 1));
}

QString primeirodiadomes(QDate hoje) {
    return QStringLiteral("01/") + monthAndYear(hoje);
}

QString ultimodiadomes(QDate hoje) {
    return twoDigits(hoje.daysInMonth()) + u'/' + monthAndYear(hoje);
}

} // namespace quelvo
