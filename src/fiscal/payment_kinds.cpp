// Payment kinds of the NFC-e (tPag) from the shop's payment methods.
#include "fiscal/nfce_assembly_p.h"

namespace quelvo::fiscal {

namespace {

// formas.forma_nfe_nfce to the layout's payment table. 18 (special regime) and 21 (later payment) are
// the table's codes 98 and 91.
QString tPagDe(qint64 forma) {
    switch (forma) {
    case 0:
        return QStringLiteral("01");
    case 1:
        return QStringLiteral("02");
    case 2:
        return QStringLiteral("03");
    case 3:
        return QStringLiteral("04");
    case 4:
        return QStringLiteral("21");
    case 5:
        return QStringLiteral("10");
    case 6:
        return QStringLiteral("11");
    case 7:
        return QStringLiteral("12");
    case 8:
        return QStringLiteral("13");
    case 9:
        return QStringLiteral("14");
    case 11:
        return QStringLiteral("17");
    case 12:
        return QStringLiteral("05");
    case 13:
        return QStringLiteral("15");
    case 14:
        return QStringLiteral("16");
    case 15:
        return QStringLiteral("18");
    case 16:
        return QStringLiteral("19");
    case 17:
        return QStringLiteral("90");
    case 18:
        return QStringLiteral("98");
    case 19:
        return QStringLiteral("20");
    case 20:
        return QStringLiteral("22");
    case 21:
        return QStringLiteral("91");
    default:
        return QStringLiteral("99");
    }
}

} // namespace

Result<FormaPagamentoNFCe> formapagnfce(store::Database& banco, const QString& forma) {
    auto linha = banco.firstRow(QStringLiteral("SELECT forma_nfe_nfce,evento FROM formas WHERE descricao=?"),
                                {forma.trimmed()});
    if (!linha) return fail(linha.error());
    FormaPagamentoNFCe f;
    if (linha->isEmpty()) {
        f.tPag = QStringLiteral("99");
        return f;
    }
    // An empty kind counts as "not set" (-1), never as cash.
    f.tPag = tPagDe(linha->integer(QStringLiteral("forma_nfe_nfce"), -1));
    f.evento = int(linha->integer(QStringLiteral("evento")));
    return f;
}

} // namespace quelvo::fiscal
