// Clearing journals whose operation is already in the store.
#include "app/orphan_journals.h"

#include "app/operation_store.h"
#include "store/journal.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace quelvo::operations {

// Journals named by a pending row are skipped, since resolving pending operations settles those.
// Only "*.txt" files directly inside the temp folder are looked at.
Result<int> removeOrphanJournals(TerminalContext& ctx) {
    auto pendentes = ctx.dblocal().rows(QStringLiteral("SELECT arquivo FROM gravacao"));
    if (!pendentes) return fail(pendentes.error());
    QSet<QString> nomeados;
    for (const store::Row& r : pendentes.value())
        nomeados.insert(r.text(QStringLiteral("arquivo")));
    const QDir temp(QDir(ctx.workDir()).filePath(QStringLiteral("temp")));
    int removidos = 0;
    for (const QString& nome : temp.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (nomeados.contains(nome)) continue;
        auto journal = store::Journal::load(temp.filePath(nome));
        // Files that cannot be loaded, are empty, or do not open with a gravacoes insert carrying
        // values stay. The insert's first value is taken as the identifier.
        if (!journal || journal->statements().isEmpty()) continue;
        // Every operation journal opens with the shared record of its identifier.
        const store::Statement& primeiro = journal->statements().first();
        if (!primeiro.sql.startsWith(QStringLiteral("INSERT INTO gravacoes ")) || primeiro.values.isEmpty())
            continue;
        auto registro = detail::recordOf(ctx.banco(), primeiro.values.first().toString());
        // A store error ends the sweep as a failure. Files already removed stay removed, and the
        // count counts only removals that succeeded.
        if (!registro) return fail(registro.error());
        if (registro->has_value() && QFile::remove(temp.filePath(nome))) ++removidos;
    }
    return removidos;
}

} // namespace quelvo::operations
