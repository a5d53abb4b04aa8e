// Writes the concluded charge once, with bound values.
#include "pix/registro_pix.h"

#include "store/database.h"

namespace quelvo::pix {

Status gravaPix(store::Database& banco, const QDateTime& dh, const QString& txid, Decimal valor,
                const QString& e2e) {
    // The count and the insert run inside one transaction, so both see the same table state; every
    // early return below leaves before `commit`.
    store::Transaction t(banco);
    if (!t.status()) return t.status();
    auto ja = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM pix WHERE NSU = ?"), {txid});
    if (!ja) return fail(ja.error());
    // A row whose NSU already equals `txid` makes the call succeed without writing, so one charge
    // gets only one row.
    if (ja.value().toInt() > 0) return {};
    // The timestamp is bound as text in year-month-day hour:minute:second form, and the txid goes
    // into the NSU column.
    if (auto s = banco.execute(
            QStringLiteral("INSERT INTO pix (dh, NSU, valor, operacao, E2E) VALUES (?, ?, ?, 3, ?)"),
            {dh.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), txid, valor.toVariant(), e2e});
        !s)
        return s;
    return t.commit();
}

} // namespace quelvo::pix
