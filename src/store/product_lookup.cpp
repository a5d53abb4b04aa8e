// Indexed product look-ups shared by item entry and product search.
#include "store/product_lookup.h"

#include <algorithm>

namespace quelvo::store {

namespace {
const QString Columns = QStringLiteral("SELECT * FROM produtos WHERE ");
const char* const References[] = {"ref", "ref1", "ref2", "ref3", "ref4"};
} // namespace

QString activeProductCondition() { return QStringLiteral("apagado IS NOT TRUE"); }

Result<Row> productByBarcode(Database& banco, const QString& barra) {
    return banco.firstRow(Columns + QStringLiteral("barra=? AND ") + activeProductCondition() +
                              QStringLiteral(" ORDER BY codigo LIMIT 1"),
                          {barra});
}

Result<Row> productByReference(Database& banco, const QString& ref) {
    return banco.firstRow(Columns + QStringLiteral("ref=? AND ") + activeProductCondition() +
                              QStringLiteral(" ORDER BY codigo LIMIT 1"),
                          {ref});
}

Result<Row> productByAnyReference(Database& banco, const QString& ref) {
    // One indexed equality per column; the engines merge them (OR of index look-ups).
    QStringList conds;
    QVariantList values;
    for (const char* c : References) {
        conds << banco.dialect().id(c) + QStringLiteral("=?");
        values << ref;
    }
    return banco.firstRow(Columns + u'(' + conds.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") +
                              activeProductCondition() + QStringLiteral(" ORDER BY codigo LIMIT 1"),
                          values);
}

Result<QList<Row>> productsByReferencePrefix(Database& banco, const QString& prefix, int limit) {
    QStringList conds;
    QVariantList values;
    for (const char* c : References) {
        conds << banco.dialect().prefixCondition(banco.dialect().id(c));
        values << Dialect::prefixValues(prefix);
    }
    const QString where = u'(' + conds.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") + activeProductCondition();
    // Few matches are best found through the five reference indexes and sorted; many are best found by
    // walking the description index until enough turn up. A bounded count (cheap on the reference
    // indexes) tells which case this is.
    constexpr int Many = 2000;
    auto count = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM produtos WHERE ") + where +
                                  QStringLiteral(" LIMIT %1) x").arg(Many),
                              values);
    if (!count)
        return fail(count.error());
    if (count.value().toInt() >= Many) {
        values << std::max(limit, 1);
        return banco.rows(Columns + where + QStringLiteral(" ORDER BY descricao LIMIT ?"), values);
    }
    // The limit written as a number lets SQLite plan on the reference indexes (a bound LIMIT hides how
    // few rows are wanted).
    return banco.rows(Columns + where + QStringLiteral(" ORDER BY descricao LIMIT %1").arg(std::max(limit, 1)), values);
}

Result<QList<Row>> productsByText(Database& banco, const QString& pattern, int limit) {
    auto cond = banco.textSearch("produtos", "produto", pattern);
    if (!cond)
        return fail(cond.error());
    const QString limitText = QString::number(std::max(limit, 1));
    if (banco.engine() == Engine::Postgres) {
        // Left to itself the planner walks the description index and tests every row; matching first
        // through the trigram index and sorting the matches is what makes a one-word search fast.
        return banco.rows(QStringLiteral("WITH m AS MATERIALIZED (SELECT * FROM produtos WHERE ") + cond.value().sql +
                              QStringLiteral(" AND ") + activeProductCondition() +
                              QStringLiteral(") SELECT * FROM m ORDER BY descricao LIMIT ") + limitText,
                          cond.value().values);
    }
    return banco.rows(Columns + cond.value().sql + QStringLiteral(" AND ") + activeProductCondition() +
                          QStringLiteral(" ORDER BY descricao LIMIT ") + limitText,
                      cond.value().values);
}

} // namespace quelvo::store
