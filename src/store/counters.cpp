// Counter draws as single UPDATE … RETURNING statements, and the counter repair.
#include "store/counters.h"

namespace quelvo::store {

namespace {

Result<qint64> draw(Database& banco, const QString& field) {
    // COALESCE: a counter left empty by an older store starts at 1 instead of staying empty forever.
    auto v = banco.scalar(QStringLiteral("UPDATE sistema SET %1=COALESCE(%1,0)+1 RETURNING %1").arg(field));
    if (!v)
        return fail(QStringLiteral("Não foi possível obter o número (%1): %2").arg(field, v.error()));
    if (!v.value().isValid())
        return fail(QStringLiteral("Não foi possível obter o número (%1): a tabela sistema está vazia.")
                        .arg(field));
    return v.value().toLongLong();
}

struct Repair {
    const char* counter;
    const char* table;
    const char* key;
};

// In this order; the counters of sales, customers, titles, orders, products, purchases and NFC-e records.
constexpr Repair Repairs[] = {
    {"OS_Numero_sequencial", "os", "numero"},     {"CUPOM_Numero_sequencial", "cupom", "numero"},
    {"CLI_Numero_sequencial", "cliente", "codigo"}, {"CR_Numero_sequencial", "cr", "nro"},
    {"PROD_Numero_sequencial", "produtos", "codigo"}, {"COMPRA_Numero_sequencial", "compra", "numero"},
    {"NFCe_Numero_sequencial", "nfce", "numero"},
};

} // namespace

QString counterField(Counter c) {
    switch (c) {
    case Counter::OS: return QStringLiteral("OS_Numero_sequencial");
    case Counter::Cupom: return QStringLiteral("CUPOM_Numero_sequencial");
    case Counter::Cliente: return QStringLiteral("CLI_Numero_sequencial");
    case Counter::CR: return QStringLiteral("CR_Numero_sequencial");
    case Counter::NFCe: return QStringLiteral("NFCe_Numero_sequencial");
    }
    return {};
}

Result<qint64> proximonumero(Database& banco, Counter c) { return draw(banco, counterField(c)); }

Result<qint64> proximonumeronfce(Database& banco, bool incrementa) {
    if (incrementa)
        return draw(banco, QStringLiteral("numero_nfce"));
    auto v = banco.scalar(QStringLiteral("SELECT numero_nfce FROM sistema"));
    if (!v)
        return fail(v.error());
    return v.value().isNull() ? 0 : v.value().toLongLong();
}

Result<qint64> proximomovimento(Database& banco) { return draw(banco, QStringLiteral("movimento")); }

Status reparacontadores(Database& banco) {
    for (const Repair& r : Repairs) {
        const QString counter = QString::fromLatin1(r.counter);
        const QString max = QStringLiteral("(SELECT MAX(%1) FROM %2)")
                                .arg(QString::fromLatin1(r.key), QString::fromLatin1(r.table));
        // Each statement is atomic: a draw by another terminal in between only makes the WHERE false.
        const QString fillEmpty =
            QStringLiteral("UPDATE sistema SET %1=COALESCE(%2,1) WHERE %1 IS NULL").arg(counter, max);
        const QString raise = QStringLiteral("UPDATE sistema SET %1=%2 WHERE %1 < %2").arg(counter, max);
        for (const QString& sql : {fillEmpty, raise})
            if (auto s = banco.execute(sql); !s)
                return fail(QStringLiteral("Não foi possível reparar o contador %1: %2").arg(counter, s.error()));
    }
    return {};
}

} // namespace quelvo::store
