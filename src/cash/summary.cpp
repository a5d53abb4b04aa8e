// Working out a shift's figures from its movements.
#include "cash/summary.h"

#include "cash/operations.h"

#include <algorithm>

namespace quelvo::cash {

Result<ResumoTurno> carregaresumo(store::Database& banco, qint64 numero) {
    ResumoTurno r;
    r.numero = numero;
    auto turno = banco.firstRow(QStringLiteral("SELECT * FROM pdv WHERE numero=?"), {numero});
    if (!turno) return fail(turno.error());
    if (turno->isEmpty()) return r;
    r.encontrado = true;
    r.turno = turno.value();

    auto movimentos = banco.rows(
        QStringLiteral("SELECT * FROM pdv1 WHERE numero=? ORDER BY data,hora,movimento"), {numero});
    if (!movimentos) return fail(movimentos.error());
    r.movimentos = movimentos.value();

    for (const store::Row& m : r.movimentos) {
        const int status = int(m.integer(QStringLiteral("status")));
        if (status == OpTroco) continue;
        const Decimal entrada = m.decimal(QStringLiteral("entrada"));
        const Decimal saida = m.decimal(QStringLiteral("saida"));
        const Decimal liquido = entrada - saida;
        r.entradas += entrada;
        r.saidas += saida;
        if (status == OpVenda || status == OpVendaPrazo)
            r.vendas += liquido;
        else
            r.outras += liquido;

        const QString forma = m.text(QStringLiteral("forma"));
        auto f = std::find_if(r.formas.begin(), r.formas.end(),
                              [&](const ResumoForma& x) { return x.forma == forma; });
        if (f == r.formas.end())
            r.formas.append(ResumoForma{forma, liquido});
        else
            f->valor += liquido;

        auto o = std::find_if(r.operacoes.begin(), r.operacoes.end(),
                              [&](const ResumoOperacao& x) { return x.status == status; });
        if (o == r.operacoes.end())
            r.operacoes.append(ResumoOperacao{status, descoperacao(status), liquido});
        else
            o->valor += liquido;
    }
    r.saldo = r.entradas - r.saidas;
    return r;
}

} // namespace quelvo::cash
