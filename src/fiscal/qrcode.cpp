// The QR code's parameters and hash.
#include "fiscal/qrcode.h"

#include "fiscal/nfce_xml.h"

#include <QCryptographicHash>

namespace quelvo::fiscal {

QString hashqrcode(const QString& parametros, const QString& csc) {
    return QString::fromLatin1(
        QCryptographicHash::hash((parametros + csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QString digesthex(const QString& digestValue) {
    return QString::fromLatin1(digestValue.toUtf8().toHex());
}

QString idcsc(const QString& identificador) {
    QString s = identificador.trimmed();
    while (s.size() > 1 && s.startsWith(u'0'))
        s.remove(0, 1);
    return s;
}

QString parametrosonline(const QString& chave, Ambiente ambiente, const QString& idCsc) {
    return QStringList{chave, QStringLiteral("2"), QString::number(int(ambiente)), fiscal::idcsc(idCsc)}.join(
        u'|');
}

QString parametrosoffline(const QString& chave, Ambiente ambiente, int diaEmissao, Decimal vNF,
                          const QString& digestValue, const QString& idCsc) {
    return QStringList{chave,
                       QStringLiteral("2"),
                       QString::number(int(ambiente)),
                       QStringLiteral("%1").arg(diaEmissao, 2, 10, QLatin1Char('0')),
                       decimalnfe(vNF, 2),
                       digesthex(digestValue),
                       fiscal::idcsc(idCsc)}
        .join(u'|');
}

QString urlqrcode(const QString& endereco, const QString& parametros, const QString& csc) {
    return endereco + QStringLiteral("?p=") + parametros + u'|' + hashqrcode(parametros, csc);
}

} // namespace quelvo::fiscal
