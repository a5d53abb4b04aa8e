// The access key of a document and its numeric code.
#include "fiscal/access_key.h"

#include "common/text.h"

#include <QRandomGenerator>

namespace quelvo::fiscal {

namespace {

// Digits, and from the alphanumeric CNPJ on, capital letters: each weighs its code minus 48.
bool caracteresdachave(QStringView s) {
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

} // namespace

int digitochave(QStringView chave43) {
    if (chave43.size() != 43 || !caracteresdachave(chave43)) return -1;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += (chave43[i].unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool chavevalida(QStringView chave) {
    if (chave.size() != 44 || !caracteresdachave(chave) || !chave[43].isDigit()) return false;
    return digitochave(chave.first(43)) == chave[43].unicode() - u'0';
}

QString montachave(int cUF, QDate emissao, const QString& cnpj, int modelo, int serie, qint64 nNF, int tpEmis,
                   const QString& cNF) {
    const QString base = zeros(cUF, 2) + emissao.toString(QStringLiteral("yyMM")) +
                         cnpj.rightJustified(14, u'0') + zeros(modelo, 2) + zeros(serie, 3) + zeros(nNF, 9) +
                         QString::number(tpEmis) + cNF;
    const int dv = digitochave(base);
    return dv < 0 ? QString() : base + QString::number(dv);
}

bool codigonumericovalido(const QString& cNF, qint64 nNF, qint64 venda) {
    if (cNF.size() != 8 || !somentedigitos(cNF)) return false;
    const qint64 n = cNF.toLongLong();
    if (n == nNF || n == venda) return false;
    // Eight equal digits, or eight digits rising one by one (wrapping from 9 to 0).
    bool iguais = true;
    bool sequencia = true;
    for (int i = 1; i < 8; ++i) {
        const int a = cNF[i - 1].unicode() - u'0';
        const int b = cNF[i].unicode() - u'0';
        iguais = iguais && a == b;
        sequencia = sequencia && b == (a + 1) % 10;
    }
    return !iguais && !sequencia;
}

QString geracodigonumerico(const GeradorCodigo& gerador, qint64 nNF, qint64 venda) {
    // A test's generator that keeps giving refused codes is left for the system's after a while.
    for (int tentativa = 0;; ++tentativa) {
        const quint32 r = gerador && tentativa < 100 ? gerador() : QRandomGenerator::system()->generate();
        const QString cNF = zeros(r % 100'000'000u, 8);
        if (codigonumericovalido(cNF, nNF, venda)) return cNF;
    }
}

} // namespace quelvo::fiscal
