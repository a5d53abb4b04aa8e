// Dynamic BR Code: EMV fields with the PIX arrangement's identifier and the charge's location.
#include "pix/brcode.h"

namespace quelvo::pix {

namespace {

// Each EMV field is its id, then the value's length in two decimal digits, then the value. For
// example, campo("58", "BR") gives "5802BR", and a nested field's length counts the whole inner
// text.
QString campo(const char* id, const QString& valor) {
    return QString::fromLatin1(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

// Letters without accents, digits and blanks, at most `max` characters: what payers' apps read.
QString simples(const QString& texto, int max) {
    // Form D splits an accented letter into its base letter and a combining mark above 0x7f, and
    // the filter drops the mark, so "São Paulo" becomes "SAO PAULO". Blanks are trimmed before the
    // cut to `max`.
    QString s;
    for (const QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) s += c;
    return s.trimmed().left(max).toUpper();
}

} // namespace

QString crcBrCode(const QByteArray& dados) {
    quint16 crc = 0xFFFF;
    // The CRC is computed bit by bit, most significant bit first: each byte goes into the
    // register's high half, then eight shifts follow, XOR-ing the polynomial whenever a 1 falls
    // off the top.
    for (const char ch : dados) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // The result is padded to four digits, so 0x0A3F is written "0A3F".
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString brCodeDinamico(const QString& location, const QString& nome, const QString& cidade) {
    QString loc = location;
    // Only the scheme is removed; the rest of the location goes into field 25 as it came.
    for (const auto* prefixo : {"https://", "http://"})
        if (loc.startsWith(QLatin1String(prefixo))) loc = loc.mid(int(qstrlen(prefixo)));
    QString s = campo("00", QStringLiteral("01")) + campo("01", QStringLiteral("12")) +
                campo("26", campo("00", QStringLiteral("br.gov.bcb.pix")) + campo("25", loc)) +
                campo("52", QStringLiteral("0000")) + campo("53", QStringLiteral("986")) +
                campo("58", QStringLiteral("BR")) + campo("59", simples(nome, 25)) +
                campo("60", simples(cidade, 15)) + campo("62", campo("05", QStringLiteral("***"))) +
                QStringLiteral("6304");
    // The checksum's own id and length ("6304") are already in `s`, so the CRC appended after them
    // also covers them.
    return s + crcBrCode(s.toLatin1());
}

} // namespace quelvo::pix
