// Listing the closed shifts the browser's filter asks for.
#include "cash/closed_shifts.h"

#include "common/safe_text.h"
#include "common/text.h"

namespace quelvo::cash {

namespace {

// Trims the text and parses it as dd/MM/yyyy. An empty, partial or impossible date such as 31/02
// gives an invalid QDate, which periodoturnos then replaces.
QDate dataDigitada(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// A typed beginning as a LIKE pattern: the wildcard characters stand for themselves.
QString prefixo(const QString& texto) {
    QString p;
    for (QChar c : textodebusca(texto)) {
        // Escapes each backslash, % and _ for the ESCAPE '\\' of the query. For example, "T_1"
        // becomes "T\_1%", so T21 no longer matches.
        if (c == u'\\' || c == u'%' || c == u'_') p += u'\\';
        p += c;
    }
    return p + u'%';
}

} // namespace

PeriodoTurnos periodoturnos(const FiltroTurnos& filtro, QDate hoje) {
    PeriodoTurnos p{dataDigitada(filtro.dti), dataDigitada(filtro.dtf)};
    // Each bound falls back on its own. With hoje on 15/03 and both fields empty, the period is
    // 01/03 to 31/03; a typed start with an empty end keeps the typed start.
    if (!p.inicio.isValid()) p.inicio = QDate(hoje.year(), hoje.month(), 1);
    if (!p.fim.isValid()) p.fim = QDate(hoje.year(), hoje.month(), hoje.daysInMonth());
    return p;
}

Result<QList<store::Row>> turnosfechados(store::Database& banco, const FiltroTurnos& filtro, QDate hoje) {
    const PeriodoTurnos p = periodoturnos(filtro, hoje);
    // A shift must lie wholly inside the period: opened on or after the start and closed on or
    // before the end. The LEFT JOIN keeps shifts whose operator is missing from funcion, leaving
    // nome null.
    QString sql = QStringLiteral("SELECT pdv.*,funcion.nome FROM pdv LEFT JOIN funcion ON funcion.codigo=pdv.codigo "
                                 "WHERE pdv.dtf IS NOT NULL AND pdv.dti>=? AND pdv.dtf<=?");
    QVariantList valores{p.inicio, p.fim};
    const auto numero = [&](const QString& texto, const char* condicao) {
        const QString d = extraidigitos(texto);
        // Only the digits count, and a field with none adds no condition. left(18) keeps the value
        // within qint64. Text and value are appended together, so the placeholders stay in the
        // same order as valores.
        if (d.isEmpty()) return;
        sql += QString::fromLatin1(condicao);
        valores << d.left(18).toLongLong();
    };
    numero(filtro.operador, " AND pdv.codigo=?");
    if (!filtro.terminal.isEmpty()) {
        sql += QStringLiteral(" AND pdv.terminal LIKE ? ESCAPE '\\'");
        valores << prefixo(filtro.terminal);
    }
    numero(filtro.loja, " AND pdv.loja=?");
    numero(filtro.caixa, " AND pdv.caixa=?");
    sql += QStringLiteral(" ORDER BY pdv.numero");
    return banco.rows(sql, valores);
}

} // namespace quelvo::cash
