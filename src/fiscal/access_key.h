// The NFC-e access key: its 44 digits, the check digit, and the random numeric code (cNF) inside it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <functional>

namespace quelvo::fiscal {

// Check digit of the first 43 characters of a key: modulus 11 over each character's code minus 48 (digits,
// and the capital letters of an alphanumeric CNPJ), the weights 2 to 9 repeating from the right; a
// remainder of 0 or 1 gives 0. -1 when the text is not 43 such characters.
int digitochave(QStringView chave43);
// Whether a text is a 44-character key whose last digit checks.
bool chavevalida(QStringView chave);

// The key of a document: cUF, year and month of emission, the emitter's CNPJ, model, series, number,
// emission kind, numeric code, check digit.
QString montachave(int cUF, QDate emissao, const QString& cnpj, int modelo, int serie, qint64 nNF, int tpEmis,
                   const QString& cNF);
// The parts of a key (positions of the layout).
inline QString seriedachave(const QString& chave) {
    return chave.mid(22, 3);
}
inline QString numerodachave(const QString& chave) {
    return chave.mid(25, 9);
}
inline QString codigodachave(const QString& chave) {
    return chave.mid(35, 8);
}

// A source of random numbers for the numeric code; the system's generator unless a test gives its own.
using GeradorCodigo = std::function<quint32()>;

// Whether an 8-digit code may serve as cNF of a document: never the document number nor the sale
// number, and none of the codes the authority refuses as predictable (00000000, 11111111, ..., 12345678,
// 23456789, ..., 01234567).
bool codigonumericovalido(const QString& cNF, qint64 nNF, qint64 venda);
// A random valid cNF in 8 digits.
QString geracodigonumerico(const GeradorCodigo& gerador, qint64 nNF, qint64 venda);

} // namespace quelvo::fiscal
