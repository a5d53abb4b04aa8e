// Document numbers of a recorded sale.
#include "closing/document_numbers.h"

namespace quelvo::closing {

namespace {

QString digitos(qint64 v, int largura) { return QString::number(v).rightJustified(largura, u'0'); }

QString comDigito(const QString& corpo) { return corpo + QString::number(digitoEan13(corpo)); }

} // namespace

int digitoEan13(const QString& doze) {
    int soma = 0;
    for (int i = 0; i < 12 && i < doze.size(); ++i) {
        const int d = doze.at(i).digitValue();
        soma += (d < 0 ? 0 : d) * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - soma % 10) % 10;
}

QString documentoParcela(qint64 venda, int posicao) {
    return comDigito(QStringLiteral("514") + digitos(venda, 7) + digitos(posicao, 2));
}

QString documentoVale(qint64 venda) { return comDigito(QStringLiteral("534") + digitos(venda, 9)); }

QString identificadorEntrega(qint64 venda) { return comDigito(QStringLiteral("520000") + digitos(venda, 6)); }

qint64 chaveItem(qint64 venda, int posicao) {
    const qint64 oito = venda % 100000000;
    if (posicao <= 99)
        return oito * 100 + posicao;
    return Q_INT64_C(100000000000) + oito * 1000 + posicao;
}

qint64 itemEntrega(qint64 venda, int posicao) { return venda * 1000 + posicao; }

} // namespace quelvo::closing
