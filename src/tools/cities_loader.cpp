// The municipality list: a tab-separated resource (code, state code, state, name) into `cidades`.
#include "tools/cities_loader.h"

#include <QFile>

namespace quelvo::tools {

// Returns how many rows it inserted. A result of zero means the table already had rows and the
// file was not read.
Result<int> loadCities(store::Database& banco) {
    auto existing = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM cidades"));
    if (!existing)
        return fail(existing.error());
    if (existing.value().toInt() > 0)
        return 0;
    QFile f(QStringLiteral(":/quelvo/cidades.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("A lista de cidades não está no programa."));
    store::Transaction tx(banco);
    if (!tx.status().ok())
        return fail(tx.status().error());
    int n = 0;
    const QString sql = QStringLiteral("INSERT INTO cidades (id,codigouf,uf,codigo,cidade) VALUES (?,?,?,?,?)");
    while (!f.atEnd()) {
        // trimmed drops the line break, so the last field never keeps a newline. A line without
        // exactly four tab-separated fields is skipped and does not count.
        const QStringList p = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        if (p.size() != 4)
            continue;
        ++n;
        // The file's first field goes to id. n, the count of accepted lines starting at 1, goes to
        // codigo.
        if (auto s = banco.execute(sql, {p.at(0), p.at(1), p.at(2), n, p.at(3)}); !s)
            return fail(s.error());
    }
    if (auto s = tx.commit(); !s)
        return fail(s.error());
    return n;
}

} // namespace quelvo::tools
