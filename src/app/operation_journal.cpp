// Running one operation through its journal: the pending row, the shared record, one transaction.
#include "app/operation_journal.h"

#include "app/operation_store.h"

#include <QUuid>

#include <algorithm>

namespace quelvo::operations {

namespace {
OperationIdentity withId(OperationIdentity o) {
    if (o.id.isEmpty()) o.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return o;
}
} // namespace

OperationJournal::OperationJournal(TerminalContext& ctx, OperationIdentity identity, RunOptions options)
    : m_ctx(ctx), m_identity(withId(std::move(identity))), m_options(std::move(options)),
      m_journal(detail::journalFile(ctx, m_identity.file), m_identity.id) {}

Status OperationJournal::add(const store::Statement& s) {
    if (!m_pending) {
        m_collected << s;
        return {};
    }
    return m_journal.add(s);
}

Status OperationJournal::keepPending() {
    if (m_journal.file().isEmpty())
        return fail(QStringLiteral("Nome de arquivo inválido: %1").arg(m_identity.file));
    const OperationIdentity& o = m_identity;
    const QDateTime agora = m_ctx.clock().now();
    if (auto s = m_ctx.dblocal().execute(
            QStringLiteral("INSERT INTO gravacao (id,tipo,numero,movimento,arquivo,descricao,limpeza,criado) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {o.id, int(o.kind), o.numero, o.movimento, o.file, o.description.left(80),
             detail::encodeCleanup(o.localCleanup), agora});
        !s)
        return s;
    m_pending = true;
    reach(Stage::Pending);
    const Status s = m_journal.add(
        QStringLiteral("INSERT INTO gravacoes (id,tipo,numero,movimento,tipo_operacao,cliente,total,terminal,"
                       "data,hora) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {o.id, int(o.kind), o.numero, o.movimento, o.tipo_operacao, o.cliente, QVariant::fromValue(o.total),
         m_ctx.terminal().nome.left(60), agora.date(),
         QTime(agora.time().hour(), agora.time().minute(), agora.time().second())});
    if (!s) abandon();
    return s;
}

Status OperationJournal::finish() {
    if (auto s = m_journal.finish(); !s) return s;
    reach(Stage::JournalComplete);
    return {};
}

Execution OperationJournal::execute() {
    const Status ran = detail::runJournal(m_ctx.banco(), m_journal, [this](store::Journal::Point p) {
        reach(p == store::Journal::Point::BeforeCommit ? Stage::BeforeCommit : Stage::Committed);
    });
    Execution e;
    auto record = detail::recordOf(m_ctx.banco(), m_identity.id);
    if (!record) {
        // The identifier and the journal stay: the next start or operation of this kind finds out.
        e.state = Execution::Unknown;
        e.error = ran.ok() ? record.error() : ran.error();
        return e;
    }
    if (!record.value()) {
        abandon();
        e.state = Execution::NotStored;
        e.error = ran.ok() ? QString() : ran.error();
        return e;
    }
    e.state = Execution::Stored;
    e.record = *record.value();
    reach(Stage::Stored);
    detail::removeJournal(m_ctx, m_identity.file);
    return e;
}

Status OperationJournal::conclude() {
    if (auto s = detail::concludeLocal(m_ctx, m_identity.id, m_identity.localCleanup); !s) return s;
    m_pending = false;
    reach(Stage::Concluded);
    return {};
}

void OperationJournal::abandon() {
    if (!m_pending) return;
    detail::discardLocal(m_ctx, m_identity.id, m_identity.file);
    m_pending = false;
}

Result<RunResult> OperationJournal::run() {
    RunResult r;
    auto earlier = resolvePending(m_ctx, m_identity.kind);
    if (!earlier) return fail(earlier.error());
    r.earlier = earlier.value();
    if (std::any_of(r.earlier.cbegin(), r.earlier.cend(), [](const PendingOutcome& p) { return p.stored; }))
        return r;

    if (auto s = keepPending(); !s) return fail(s.error());
    for (const store::Statement& st : std::as_const(m_collected)) {
        if (auto s = m_journal.add(st); !s) {
            abandon();
            return fail(s.error());
        }
    }
    reach(Stage::JournalWritten);
    if (auto s = finish(); !s) {
        abandon();
        return fail(s.error());
    }
    const Execution e = execute();
    const QString& what = m_identity.description;
    switch (e.state) {
    case Execution::Unknown:
        return fail(QStringLiteral("%1\nNão foi possível conferir a gravação: %2 !").arg(e.error, what));
    case Execution::NotStored:
        return fail(e.error.isEmpty()
                        ? QStringLiteral("Operação não encontrada após a gravação: %1 !").arg(what)
                        : e.error);
    case Execution::Stored:
        break;
    }
    if (auto s = conclude(); !s)
        return fail(
            QStringLiteral("%1: gravada, mas não pôde ser concluída no terminal: %2").arg(what, s.error()));
    r.ran = true;
    r.record = e.record;
    return r;
}

} // namespace quelvo::operations
