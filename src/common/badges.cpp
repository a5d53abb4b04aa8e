// Random operator badges and the refusal of code-derived ones.
#include "common/badges.h"

#include "common/text.h"
#include "store/row.h"

#include <QRandomGenerator>

namespace quelvo {

namespace {

QString comDigito(const QString& doze) {
    return doze + QString::number(digitoean(doze).value_or(0));
}

} // namespace

QString crachadocodigo(qint64 codigo) {
    return comDigito(QStringLiteral("56") + zeros(codigo, 10));
}

QString crachaaleatorio() {
    // Ten digits from the system's secure source.
    const quint64 n = QRandomGenerator::system()->generate64() % 10000000000ULL;
    return comDigito(QStringLiteral("56") + QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')));
}

Result<bool> crachaderivadorecusado(store::Database& banco, qint64 codigo, const QString& cracha) {
    if (cracha != crachadocodigo(codigo)) return false;
    auto linhas = banco.rows(QStringLiteral("SELECT codigo,id FROM funcion WHERE id IS NOT NULL AND id<>''"));
    if (!linhas) return fail(linhas.error());
    for (const store::Row& r : linhas.value())
        if (r.text(QStringLiteral("id")) != crachadocodigo(r.integer(QStringLiteral("codigo")))) return true;
    return false;
}

Result<QString> reemitecracha(store::Database& banco, qint64 codigo) {
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        const QString novo = crachaaleatorio();
        if (novo == crachadocodigo(codigo)) continue;
        // Taken only when nobody has it: one statement, so two issues at once cannot both get it.
        auto q = banco.exec(
            QStringLiteral("UPDATE funcion SET id=? WHERE codigo=? AND NOT EXISTS "
                           "(SELECT 1 FROM funcion f WHERE f.id=?)"),
            {novo, codigo, novo});
        if (!q) return fail(q.error());
        if (q.value().numRowsAffected() == 1) return novo;
        auto existe = banco.scalar(QStringLiteral("SELECT 1 FROM funcion WHERE codigo=?"), {codigo});
        if (!existe) return fail(existe.error());
        if (!existe.value().isValid()) return fail(QStringLiteral("Operador não encontrado: %1").arg(codigo));
    }
    return fail(QStringLiteral("Não foi possível gerar um crachá único."));
}

} // namespace quelvo
