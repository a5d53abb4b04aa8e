// Writing the movement rows of the shift.
#include "cash/movements.h"

#include "cash/detail.h"
#include "common/text.h"

namespace quelvo::cash {

namespace {

Status exigeNumero(const Movimento& m) {
    // A failed draw used to be written as -1, which links the movement to nothing and to every other
    // failed one; the operation stops instead.
    if (m.movimento < 1)
        return fail(
            QStringLiteral("Não foi possível obter o número do movimento de caixa. Nada foi gravado."));
    return {};
}

// The order follows the first fourteen columns of both pdv1 inserts, from numero to descricao.
// Numero is the shift number and serie the terminal's endereco. Adding a column means changing
// both statements and this list.
QVariantList valores(TerminalContext& ctx, const Movimento& m) {
    return {ctx.turno().turno_numero,
            ctx.terminal().endereco,
            m.documento,
            ctx.terminal().nome,
            ctx.clock().today(),
            detail::agora(ctx.clock()),
            detail::valor(m.entrada),
            detail::valor(m.saida),
            m.status,
            m.forma,
            m.cupom,
            m.evento,
            m.movimento,
            m.descricao};
}

} // namespace

Result<store::Statement> instrucaomovimento(TerminalContext& ctx, const Movimento& m) {
    // The number is checked before any value is built, so a refused movement produces no
    // statement.
    if (Status s = exigeNumero(m); !s) return fail(s.error());
    QVariantList v = valores(ctx, m);
    // The fifteenth value fills the operador column. When m.operador is unset, the operator who
    // last authorised (quem) is used.
    v << m.operador.value_or(ctx.operador().quem);
    return store::Statement{
        QStringLiteral("INSERT INTO pdv1 (numero,serie,coo,terminal,data,hora,entrada,saida,status,forma,"
                       "cupom,evento,movimento,descricao,operador) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        v};
}

Status lancamovimento(TerminalContext& ctx, const Movimento& m) {
    auto st = instrucaomovimento(ctx, m);
    if (!st) return fail(st.error());
    store::Database& banco = ctx.banco();
    // The insert joins the caller's open transaction if there is one; otherwise it commits alone.
    return detail::emTransacao(banco, [&] { return banco.execute(st->sql, st->values); });
}

Status lancamovimentovenda(TerminalContext& ctx, store::Journal& jornal, const Movimento& m) {
    // Nothing is executed here: jornal.add only appends the statement. Its column list has no
    // operador, so m.operador is never read.
    if (Status s = exigeNumero(m); !s) return s;
    return jornal.add(
        QStringLiteral("INSERT INTO pdv1 (numero,serie,coo,terminal,data,hora,entrada,saida,status,"
                       "forma,cupom,evento,movimento,descricao) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        valores(ctx, m));
}

Result<QString> jornaldavenda(const QString& workDir, qint64 cupom) {
    // With the nine-digit padding the header describes, sale 42 gives cupom_000000042.txt.
    return store::journalPath(workDir, QStringLiteral("cupom_") + zeros(cupom, 9) + QStringLiteral(".txt"));
}

} // namespace quelvo::cash
