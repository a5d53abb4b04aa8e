// A stock count as an operation of its own kind, for the tests of interrupted operations: it adds to the
// stock of three products and, once stored, empties the local table its screen filled.
#pragma once

#include "app/operation_journal.h"
#include "closing/once_fixture.h"

namespace quelvo::test::operation {

constexpr int Produtos = 3;

inline QString arquivo(qint64 numero) {
    return QStringLiteral("inventa_%1.txt").arg(numero, 9, 10, QLatin1Char('0'));
}

// The counted lines on the terminal, waiting to be posted.
inline Status preparaContagem(store::Database& local) {
    if (auto s = local.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS contagem (codigo INTEGER, qtde INTEGER)"));
        !s)
        return s;
    if (auto s = local.execute(QStringLiteral("DELETE FROM contagem")); !s) return s;
    for (int c = 1; c <= Produtos; ++c)
        if (auto s = local.execute(QStringLiteral("INSERT INTO contagem (codigo,qtde) VALUES (?,?)"), {c, c});
            !s)
            return s;
    return {};
}

inline operations::OperationIdentity contagem(qint64 numero) {
    operations::OperationIdentity id;
    id.kind = operations::OperationKind::StockCount;
    id.file = arquivo(numero);
    id.numero = numero;
    id.description = QStringLiteral("Inventário NRo.: %1").arg(numero);
    id.localCleanup = {store::Statement{QStringLiteral("DELETE FROM contagem"), {}}};
    return id;
}

// Product c gains c units.
inline void ajusta(operations::OperationJournal& op) {
    for (int c = 1; c <= Produtos; ++c)
        op.add(store::Statement{QStringLiteral("UPDATE produtos SET qtde=qtde+? WHERE codigo=?"), {c, c}});
}

} // namespace quelvo::test::operation
