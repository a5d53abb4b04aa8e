// City look-ups tolerant of accents and apostrophes.
#include "store/cities.h"

#include "common/text.h"

namespace quelvo::store {

QString cityKey(const QString& name) {
    // The text cleaner turns accents into plain letters and apostrophes into blanks.
    return foldForSearch(limpatexto(name.trimmed())).toUpper().simplified();
}

QString cityKeyColumn(const Dialect&) { return QStringLiteral("REPLACE(cidade,'''',' ')"); }

// Looks up the key of the typed name against the column expression, with the state in upper case.
// When one state has several rows with that key, ORDER BY id LIMIT 1 makes the lowest id win.
Result<qint64> idcidade(Database& banco, const QString& cidade, const QString& uf) {
    auto v = banco.scalar(QStringLiteral("SELECT id FROM cidades WHERE %1=? AND uf=? ORDER BY id LIMIT 1")
                              .arg(cityKeyColumn(banco.dialect())),
                          {cityKey(cidade), uf.trimmed().toUpper()});
    if (!v)
        return fail(v.error());
    // No matching row gives an invalid QVariant from scalar, and a NULL id also counts as unknown.
    if (!v.value().isValid() || v.value().isNull())
        return qint64(-1);
    bool ok = false;
    const qint64 id = v.value().toString().trimmed().toLongLong(&ok);
    return ok ? id : qint64(-1);
}

Result<bool> cidadeambigua(Database& banco, const QString& cidade) {
    auto v = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM cidades WHERE %1=?").arg(cityKeyColumn(banco.dialect())),
                          {cityKey(cidade)});
    if (!v)
        return fail(v.error());
    // Counts across every state, so a name used once in each of two states is ambiguous.
    return v.value().toInt() > 1;
}

} // namespace quelvo::store
