// Settling what an interrupted operation left: stored once with its local cleanup, or discarded.
#include "app/operation_journal.h"

#include "app/operation_store.h"
#include "common/dialogs.h"

#include <QFile>

namespace quelvo::operations {

namespace {

// One row of the local gravacao table. arquivo is the journal's file name and limpeza the cleanup
// in encodeCleanup's form.
struct Pending {
    QString id;
    OperationKind kind = OperationKind::Sale;
    qint64 numero = 0;
    qint64 movimento = 0;
    QString file;
    QString description;
    QString cleanup;
};

// `where` is spliced into the SQL and `values` are bound to it. ORDER BY criado settles the oldest
// pending operation first.
Result<QList<Pending>> pendingRows(TerminalContext& ctx, const QString& where, const QVariantList& values) {
    auto rows = ctx.dblocal().rows(
        QStringLiteral("SELECT * FROM gravacao WHERE %1 ORDER BY criado").arg(where), values);
    if (!rows) return fail(rows.error());
    QList<Pending> out;
    for (const store::Row& r : rows.value())
        out << Pending{r.text(QStringLiteral("id")),        OperationKind(r.integer(QStringLiteral("tipo"))),
                       r.integer(QStringLiteral("numero")), r.integer(QStringLiteral("movimento")),
                       r.text(QStringLiteral("arquivo")),   r.text(QStringLiteral("descricao")),
                       r.text(QStringLiteral("limpeza"))};
    return out;
}

QString cannotAsk(const Pending& p, const QString& error) {
    return QStringLiteral("Não foi possível conferir a gravação: %1 !\n%2").arg(p.description, error);
}

// The cleanup is decoded before anything changes, so text that cannot be decoded leaves the local
// store and the journal as they were. The journal file goes only after the local transaction
// commits.
Result<PendingOutcome> stored(TerminalContext& ctx, const Pending& p, store::Row record) {
    auto cleanup = detail::decodeCleanup(p.cleanup);
    if (!cleanup) return fail(cleanup.error());
    if (auto s = detail::concludeLocal(ctx, p.id, cleanup.value()); !s) return fail(s.error());
    detail::removeJournal(ctx, p.file);
    ctx.registralog(QStringLiteral("GRAVAÇÃO INTERROMPIDA CONCLUÍDA: %1").arg(p.description));
    return PendingOutcome{p.id, p.kind, p.numero, p.movimento, p.description, true, std::move(record), {}};
}

// There are three paths. If the record is found, the operation is stored. If not, a matching
// complete journal is rerun and the store checked again. Otherwise the pending row is discarded.
Result<PendingOutcome> resolveOne(TerminalContext& ctx, const Pending& p) {
    store::Database& banco = ctx.banco();
    auto found = detail::recordOf(banco, p.id);
    if (!found) return fail(cannotAsk(p, found.error()));
    if (found.value()) return stored(ctx, p, *found.value());

    // Not in the store. A complete journal of this operation may still be committing on a dead
    // connection: running it again under the same identifier is safe either way, since the key of
    // gravacoes lets only one of the two commit. A journal cut short never ran and is discarded.
    const QString file = detail::journalFile(ctx, p.file);
    QString why;
    // The file must exist and load, be complete, and carry this pending row's identifier. Anything
    // else goes straight to the discard, with no reason given.
    if (!file.isEmpty() && QFile::exists(file)) {
        if (auto j = store::Journal::load(file); j && j->complete() && j->recordingId() == p.id) {
            const Status ran = detail::runJournal(banco, j.value(), {});
            // The store is checked again whatever the rerun returned. A rerun that fails because
            // the other commit won still finds the record, and ends as stored.
            auto after = detail::recordOf(banco, p.id);
            if (!after) return fail(cannotAsk(p, after.error()));
            if (after.value()) return stored(ctx, p, *after.value());
            // A reason is kept only when the rerun failed and the record is still absent. It ends
            // up in the outcome and in the operator's message.
            if (!ran.ok()) why = ran.error();
            ctx.registralog(
                QStringLiteral("GRAVAÇÃO INTERROMPIDA NÃO PÔDE SER REFEITA: %1: %2").arg(p.description, why));
        }
    }
    if (auto s = detail::discardLocal(ctx, p.id, p.file); !s) return fail(s.error());
    ctx.registralog(QStringLiteral("GRAVAÇÃO INTERROMPIDA DESCARTADA: %1").arg(p.description));
    return PendingOutcome{p.id, p.kind, p.numero, p.movimento, p.description, false, {}, why};
}

// Stops at the first failure. Operations settled before it stay settled, but their outcomes are
// not returned.
Result<QList<PendingOutcome>> resolveAll(TerminalContext& ctx, const QList<Pending>& pending) {
    QList<PendingOutcome> out;
    for (const Pending& p : pending) {
        auto r = resolveOne(ctx, p);
        if (!r) return fail(r.error());
        out << r.value();
    }
    return out;
}

} // namespace

QString PendingOutcome::message() const {
    // There are three texts: already stored, not stored without a reason, and not stored with the
    // rerun's error in parentheses.
    if (stored) return QStringLiteral("%1: operação interrompida já gravada.").arg(description);
    if (why.isEmpty())
        return QStringLiteral("%1: operação interrompida não foi gravada. Refaça a operação.")
            .arg(description);
    return QStringLiteral("%1: operação interrompida não foi gravada (%2). Refaça a operação.")
        .arg(description, why);
}

Result<QList<PendingOutcome>> resolvePending(TerminalContext& ctx, OperationKind kind) {
    // COALESCE makes rows whose tipo is null count as the kind whose value is 0.
    auto pending = pendingRows(ctx, QStringLiteral("COALESCE(tipo,0)=?"), {int(kind)});
    if (!pending) return fail(pending.error());
    return resolveAll(ctx, pending.value());
}

Result<QList<PendingOutcome>> resolveEveryPending(TerminalContext& ctx, const QList<OperationKind>& except) {
    // "1=1" takes every row. The exceptions are filtered here, and the criado order is kept.
    auto pending = pendingRows(ctx, QStringLiteral("1=1"), {});
    if (!pending) return fail(pending.error());
    QList<Pending> chosen;
    for (const Pending& p : pending.value())
        if (!except.contains(p.kind)) chosen << p;
    return resolveAll(ctx, chosen);
}

void tellOperator(TerminalContext& ctx, const QList<PendingOutcome>& outcomes) {
    // Shows one warning dialog per outcome, in the order the outcomes were settled.
    for (const PendingOutcome& o : outcomes)
        ctx.dialogs().avisa(o.message(), Aviso, QStringLiteral("* * *"));
}

} // namespace quelvo::operations
