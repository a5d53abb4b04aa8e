// The statements that store one confirmed operation, written in order into the sale's journal.
#pragma once

#include "app/context.h"
#include "closing/closing_data.h"
#include "common/result.h"
#include "store/journal.h"

#include <QString>
#include <QStringList>

namespace quelvo::closing {

// The numbers drawn for one recording.
struct NumerosGravacao {
    qint64 numero = 0;    // N: the sale number (CUPOM_Numero_sequencial)
    qint64 movimento = 0; // M: the movement number
    QString gravacao;     // the recording's identifier, stored in cupom.gravacao
};

// What building the script found out besides the statements.
struct RoteiroGravado {
    // 40-column receipt of a receivable paid (kinds 6 and 9), to be offered after the commit.
    QStringList comprovante;
};

// Appends every statement of the operation to `jornal`, in the order the store must see them: the
// sale and its details, returns, stock, settlement lines with their cash movements, receivables,
// financial-record entries, the service order, the delivery, the returned quantities of the sales the
// returned goods came from, and a supplier return's marks on the purchase. Nothing is written to the
// store here; a failure (a product or title that cannot be read) says why and leaves the journal
// incomplete, to be discarded.
Result<RoteiroGravado> montaroteiro(TerminalContext& ctx, const DadosFechamento& dados, const NumerosGravacao& n,
                                    store::Journal& jornal);

} // namespace quelvo::closing
