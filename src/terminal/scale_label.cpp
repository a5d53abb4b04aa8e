// Decoding weighed-item labels by the shop's reading mask.
#include "terminal/scale_label.h"

#include "common/text.h"

#include <QString>

namespace quelvo::terminal {

std::optional<EtiquetaBalanca> decodificaEtiqueta(QStringView etiqueta, QStringView mascara) {
    if (etiqueta.size() != 13 || !somentedigitos(etiqueta)) return std::nullopt;
    const QString mask = (mascara.trimmed().isEmpty() ? QStringView(MascaraBalancaPadrao) : mascara.trimmed())
                             .toString()
                             .toUpper();
    QString codigo, total, peso;
    for (qsizetype i = 0; i < mask.size() && i < etiqueta.size(); ++i) {
        switch (mask.at(i).unicode()) {
        case u'C':
            codigo += etiqueta.at(i);
            break;
        case u'T':
            total += etiqueta.at(i);
            break;
        case u'P':
            peso += etiqueta.at(i);
            break;
        default:
            break;
        }
    }
    if (codigo.isEmpty() || (total.isEmpty() && peso.isEmpty())) return std::nullopt;
    EtiquetaBalanca e;
    e.codigo = codigo.toLongLong();
    if (!total.isEmpty()) e.total = Decimal::fromInt(total.toLongLong()) / Decimal(100);
    if (!peso.isEmpty()) e.peso = Decimal::fromInt(peso.toLongLong()) / Decimal(1000);
    return e;
}

} // namespace quelvo::terminal
