// Working out a shift's figures from its movements.
#include "cash/summary.h"

#include "cash/operations.h"

#include <QHash>

#include <algorithm>

namespace quelvo::cash {

// Reads every item line of the shift's reversed sales. Because of the inner join on produtos, a
// line whose product no longer exists is dropped. Lines are merged by product code, keeping the
// order in which each code first appears: rows (7, qtde 2), (9, 1), (7, 3) give [7 with 5, 9 with
// 1].
Result<QList<Devolucao>> produtosestornados(store::Database& banco, qint64 numero) {
    auto rows = banco.rows(
        QStringLiteral("SELECT cupom1.codigo,cupom1.qtde,produtos.ref,produtos.descricao,produtos.un,"
                       "produtos.marca FROM cupom1 JOIN cupom ON cupom.numero=cupom1.numero "
                       "JOIN produtos ON produtos.codigo=cupom1.codigo "
                       "WHERE cupom.estornado IS TRUE AND cupom.Turno_Numero=? "
                       "ORDER BY cupom1.numero,cupom1.item"),
        {numero});
    // A failed read returns the error and no partial list.
    if (!rows) return fail(rows.error());
    QList<Devolucao> lista;
    // Maps each product code to its index in lista, so a repeated code finds its entry without a
    // search.
    QHash<qint64, qsizetype> onde;
    for (const store::Row& r : rows.value()) {
        const qint64 codigo = r.integer(QStringLiteral("codigo"));
        const Decimal qtde = r.decimal(QStringLiteral("qtde"));
        // A code seen before only adds its quantity to the first entry. The ref, description, unit
        // and marca of later rows are not read.
        if (auto i = onde.constFind(codigo); i != onde.cend()) {
            lista[i.value()].qtde += qtde;
            continue;
        }
        onde.insert(codigo, lista.size());
        lista.append(Devolucao{codigo, r.text(QStringLiteral("ref")), r.text(QStringLiteral("descricao")),
                               r.text(QStringLiteral("un")), r.text(QStringLiteral("marca")), qtde});
    }
    return lista;
}

// Runs three reads in order: reversed sales, removed items, then the returned products. The first
// failure returns its error and drops what was already gathered.
Result<Cancelamentos> carregacancelamentos(store::Database& banco, qint64 numero) {
    Cancelamentos c;
    auto cupons = banco.rows(
        QStringLiteral("SELECT total FROM cupom WHERE Turno_Numero=? AND estornado IS TRUE"), {numero});
    if (!cupons) return fail(cupons.error());
    // The count is the number of reversed sales, and valorCupons is the sum of their totals.
    c.cupons = cupons->size();
    for (const store::Row& r : cupons.value()) c.valorCupons += r.decimal(QStringLiteral("total"));

    // The LEFT JOINs keep a removed item whose product or operator no longer exists; its
    // description or operator name is then empty.
    auto itens = banco.rows(
        QStringLiteral("SELECT pdv2.data,pdv2.hora,pdv2.codigo,pdv2.qtde,pdv2.valor,pdv2.operador,"
                       "produtos.descricao,funcion.nome FROM pdv2 "
                       "LEFT JOIN produtos ON produtos.codigo=pdv2.codigo "
                       "LEFT JOIN funcion ON funcion.codigo=pdv2.operador "
                       "WHERE pdv2.numero=? ORDER BY pdv2.data,pdv2.hora"),
        {numero});
    if (!itens) return fail(itens.error());
    for (const store::Row& r : itens.value()) {
        ItemRemovido i;
        i.data = r.date(QStringLiteral("data"));
        i.hora = r.time(QStringLiteral("hora"));
        i.codigo = r.integer(QStringLiteral("codigo"));
        i.descricao = r.text(QStringLiteral("descricao"));
        i.qtde = r.decimal(QStringLiteral("qtde"));
        i.valor = r.decimal(QStringLiteral("valor"));
        i.operador = r.integer(QStringLiteral("operador"));
        i.nomeOperador = r.text(QStringLiteral("nome"));
        // Each row counts quantity times unit value, so 2 at 3,50 adds 7,00.
        c.valorItens += i.qtde * i.valor;
        c.removidos.append(i);
    }
    // Counts removed-item rows, not the quantities in them.
    c.itens = c.removidos.size();

    auto devolucoes = produtosestornados(banco, numero);
    if (!devolucoes) return fail(devolucoes.error());
    c.devolucoes = devolucoes.value();
    return c;
}

// A shift that does not exist is not an error. It returns with encontrado false and every figure
// empty; only a failed read gives an error.
Result<ResumoTurno> carregaresumo(store::Database& banco, qint64 numero, bool comCancelamentos) {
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

    // Every movement except change movements adds to exactly one method row, one operation row,
    // and to either vendas or outras.
    for (const store::Row& m : r.movimentos) {
        const int status = int(m.integer(QStringLiteral("status")));
        // Change movements stay in movimentos, so the movement grid still lists them, but they add
        // to no total.
        if (status == OpTroco) continue;
        const Decimal entrada = m.decimal(QStringLiteral("entrada"));
        const Decimal saida = m.decimal(QStringLiteral("saida"));
        // Net value of the movement: a sale taking 50 and returning nothing gives 50; a withdrawal
        // of 20 gives -20.
        const Decimal liquido = entrada - saida;
        r.entradas += entrada;
        r.saidas += saida;
        // Sales go to vendas and every other code goes to outras, so vendas + outras always equals
        // saldo.
        if (status == OpVenda || status == OpVendaPrazo)
            r.vendas += liquido;
        else
            r.outras += liquido;

        const QString forma = m.text(QStringLiteral("forma"));
        // A linear search keeps methods in first-appearance order. Methods are matched by exact
        // text, so two spellings of a method make two rows.
        auto f = std::find_if(r.formas.begin(), r.formas.end(),
                              [&](const ResumoForma& x) { return x.forma == forma; });
        if (f == r.formas.end())
            r.formas.append(ResumoForma{forma, liquido});
        else
            f->valor += liquido;

        // Grouped by status code; the description is looked up once, when the code is first seen.
        auto o = std::find_if(r.operacoes.begin(), r.operacoes.end(),
                              [&](const ResumoOperacao& x) { return x.status == status; });
        if (o == r.operacoes.end())
            r.operacoes.append(ResumoOperacao{status, descoperacao(status), liquido});
        else
            o->valor += liquido;
    }
    r.saldo = r.entradas - r.saidas;
    // Without the flag, cancelamentos stays empty and no cancellation reads run.
    if (comCancelamentos) {
        auto c = carregacancelamentos(banco, numero);
        if (!c) return fail(c.error());
        r.cancelamentos = c.value();
    }
    return r;
}

} // namespace quelvo::cash
