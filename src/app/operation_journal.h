// One multi-table operation as one journal with its own identifier and kind, stored once or not at all.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/journal.h"
#include "store/row.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quelvo::operations {

// What an operation is. Stored as its number with the pending row and the shared record: never renumber.
enum class OperationKind : int {
    Sale = 0,              // what the closing screen confirms: a sale, a payment, an order's closing
    Reversal = 1,          // a recorded sale reversed
    CustomerReturn = 2,    // goods back from a customer
    SupplierReturn = 3,    // goods back to a supplier
    PreSale = 4,           // a pre-sale or quote saved
    StockCount = 5,        // a stock count posted
    ServiceOrderLines = 6, // the lines of a service order
    CashMovement = 7,      // money in or out of the drawer, with its book rows
    FiscalRecord = 8,      // an NFC-e and its records
    Loss = 9,              // goods written off
    Delivery = 10,         // a delivery dispatched or settled
    Settlement = 11,       // receivables settled outside the closing screen
    Promotion = 12,        // prices changed in bulk
};

// Who the operation is, kept in the local store before its journal is written.
struct OperationIdentity {
    OperationKind kind = OperationKind::Sale;
    QString file;      // the journal's name inside temp ("inventa_000000123.txt"); a plain name
    qint64 numero = 0; // the operation's own number, when it has one
    qint64 movimento = 0;
    QString description; // what the operator is told about it ("Inventário NRo.: 123")
    // What the terminal empties once the operation is in the store (the tables its screen filled), in
    // one local transaction with the removal of the pending row: a terminal stopped in between finds
    // the operation again and empties them then.
    QList<store::Statement> localCleanup;
    // Recorded with the identifier, for whoever looks the operation up later.
    qint64 cliente = 0;
    Decimal total;
    int tipo_operacao = 0; // the closing screen's kind of operation; 0 for the others
    QString id;            // drawn when empty
};

// The stages of an operation, in order (the crash tests stop the process at each).
enum class Stage {
    Pending,         // the identifier kept in the local store; no journal yet
    JournalWritten,  // every statement in the journal file, its end line not yet written
    JournalComplete, // the journal complete; the shared store not yet touched
    BeforeCommit,    // every statement ran inside the transaction, not yet committed
    Committed,       // committed; the journal file still there
    Stored,          // found in the store; the journal file not yet removed
    Concluded,       // the local cleanup done and the pending row gone
};

struct RunOptions {
    std::function<void(Stage)> stage;
};

// An operation that a terminal did not finish, once settled.
struct PendingOutcome {
    QString id;
    OperationKind kind = OperationKind::Sale;
    qint64 numero = 0;
    qint64 movimento = 0;
    QString description;
    // In the store once (found there, or run again from its complete journal) and its local cleanup
    // done; otherwise it never reached the store, its journal was discarded and its screen's tables kept.
    bool stored = false;
    store::Row record; // the shared record (gravacoes) when stored
    QString why;       // when its complete journal was run again and refused (a row claimed meanwhile)
    // What the operator is told.
    QString message() const;
};

// What run() did.
struct RunResult {
    // Interrupted operations of the same kind, settled first. When one of them turned out to be
    // stored, nothing was run now: its cleanup has emptied what this operation was built from, and the
    // operator decides, once told, whether to do it again.
    QList<PendingOutcome> earlier;
    bool ran = false;
    store::Row record; // the shared record of this operation when it ran
};

// The outcome of executing a journal and asking the store about it.
struct Execution {
    enum State {
        Stored,    // in the store
        NotStored, // not in the store, and it never will be: the pending row and journal are gone
        Unknown,   // the store could not be asked: everything stays for the next start
    } state = Unknown;
    QString error; // why not stored, or why unknown (a guard's message as it stands)
    store::Row record;
};

// Usage, for an operation that builds its statements first:
//     OperationJournal op(ctx, {.kind = OperationKind::StockCount, .file = "inventa_000000123.txt",
//                               .numero = 123, .description = "Inventário NRo.: 123",
//                               .localCleanup = {{"DELETE FROM inventario", {}}}});
//     op.add(...); op.add(store::Statement::guarded(...));
//     auto r = op.run();   // error: nothing stored, the message for the operator
// A recording that writes its journal while it builds it (the sale) takes the steps one by one:
// keepPending(), journal().add(...), finish(), execute(), conclude(); abandon() on a failure before it ran.
class OperationJournal {
public:
    OperationJournal(TerminalContext& ctx, OperationIdentity identity, RunOptions options = {});

    const OperationIdentity& identity() const { return m_identity; }

    // Before keepPending(), collected for run(); after it, written to the journal at once.
    Status add(const store::Statement& s);

    // Settles interrupted operations of the same kind, then keeps this one pending, writes its journal
    // with the collected statements, runs it in one transaction and empties what it should.
    Result<RunResult> run();

    // --- The steps of run() ---------------------------------------------------------------------
    // The pending row in the local store, then the journal's first statement: the shared record of the
    // identifier, first so that a second run of the same journal stops at once on its key.
    Status keepPending();
    store::Journal& journal() { return m_journal; }
    Status finish();
    // Runs the journal (the rows of the products whose stock it changes locked first, in code order)
    // and asks the store whether the operation is there: a failed COMMIT may still have committed.
    Execution execute();
    // The local cleanup and the pending row, in one local transaction.
    Status conclude();
    // Before the operation reached the store: its pending row and journal go, nothing else changes.
    void abandon();

private:
    void reach(Stage s) const {
        if (m_options.stage) m_options.stage(s);
    }

    TerminalContext& m_ctx;
    OperationIdentity m_identity;
    RunOptions m_options;
    store::Journal m_journal;
    QList<store::Statement> m_collected;
    bool m_pending = false;
};

// Settles every interrupted operation of `kind`, oldest first: stored once (cleanup done), or
// discarded. An error means the shared store could not be asked: everything is kept for later.
Result<QList<PendingOutcome>> resolvePending(TerminalContext& ctx, OperationKind kind);
// The same for every kind but those in `except` (the terminal's start settles the sale on its own).
Result<QList<PendingOutcome>> resolveEveryPending(TerminalContext& ctx,
                                                  const QList<OperationKind>& except = {});
// Tells the operator what became of each, one notice each.
void tellOperator(TerminalContext& ctx, const QList<PendingOutcome>& outcomes);

} // namespace quelvo::operations
