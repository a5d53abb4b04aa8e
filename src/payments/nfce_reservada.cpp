// Reserving the NFC-e number of a sale paid by card.
#include "payments/nfce_reservada.h"

#include "store/counters.h"

namespace quelvo::payments {

Result<qint64> reservanfce(TerminalContext& ctx) {
    store::Database& db = ctx.dblocal();
    auto guardado = db.scalar(QStringLiteral("SELECT numero FROM nfce_reservada ORDER BY numero DESC LIMIT 1"));
    if (!guardado) return fail(guardado.error());
    if (guardado.value().isValid() && !guardado.value().isNull()) {
        const qint64 numero = guardado.value().toLongLong();
        // Kept until a recorded sale carries it; a sale given up leaves it for the next one.
        auto gravado = ctx.banco().scalar(QStringLiteral("SELECT COUNT(*) FROM cupom WHERE nfce_numero=?"), {numero});
        if (!gravado) return fail(gravado.error());
        if (gravado.value().toLongLong() == 0) return numero;
    }
    auto numero = store::proximonumeronfce(ctx.banco(), true);
    if (!numero) return fail(numero.error());
    store::Transaction tx(db);
    if (!tx.status()) return fail(tx.status().error());
    if (Status s = db.execute(QStringLiteral("DELETE FROM nfce_reservada")); !s) return fail(s.error());
    if (Status s = db.execute(QStringLiteral("INSERT INTO nfce_reservada (numero,criado) VALUES (?,?)"),
                              {numero.value(), ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        !s)
        return fail(s.error());
    if (Status s = tx.commit(); !s) return fail(s.error());
    return numero.value();
}

} // namespace quelvo::payments
