// Finding, opening and checking the terminal's shift.
#include "cash/shifts.h"

#include "cash/detail.h"

namespace quelvo::cash {

namespace {

// Only one can exist (the partial unique index); the order just makes the choice stable on a store
// that somehow holds two.
QString openShiftSql() {
    return QStringLiteral("SELECT numero,codigo,dti,hi FROM pdv WHERE terminal=? AND fechou IS NOT TRUE "
                          "ORDER BY numero");
}

void recusaOutroOperador(TerminalContext& ctx, const QString& quem) {
    ctx.dialogs().recusa(QStringLiteral("O terminal foi aberto por ") + quem);
    ctx.registralog(
        QStringLiteral("ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : ") +
        quem);
}

Result<Inicio> recusaTurnoAlheio(TerminalContext& ctx) {
    auto quem = quemabriuturno(ctx);
    if (!quem) return fail(quem.error());
    recusaOutroOperador(ctx, quem.value());
    // The shift is not this operator's to use: the terminal holds none while it closes.
    ctx.turno() = ShiftState{};
    return Inicio::Encerra;
}

} // namespace

Status buscaturnoaberto(TerminalContext& ctx) {
    auto row = ctx.banco().firstRow(openShiftSql(), {ctx.terminal().nome});
    if (!row) return fail(row.error());
    ShiftState& turno = ctx.turno();
    turno = ShiftState{};
    if (row->isEmpty() || row->isNull(QStringLiteral("numero"))) return {};
    turno.turno_numero = row->integer(QStringLiteral("numero"));
    turno.turno_quemabriu = row->integer(QStringLiteral("codigo"));
    turno.turno_aberto = true;
    turno.turno_hora = row->time(QStringLiteral("hi"));
    turno.turno_data = row->date(QStringLiteral("dti"));
    return {};
}

bool turnoaberto(TerminalContext& ctx) {
    return ctx.turno().turno_aberto;
}

Result<QString> quemabriuturno(TerminalContext& ctx) {
    const qint64 codigo = ctx.turno().turno_quemabriu;
    auto row = ctx.banco().firstRow(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {codigo});
    if (!row) return fail(row.error());
    if (row->isEmpty()) return QString();
    return QString::number(codigo) + u' ' + row->text(QStringLiteral("nome"));
}

Result<bool> abreturno(TerminalContext& ctx, qint64 operador) {
    ShiftState& turno = ctx.turno();
    if (turno.turno_aberto) return turno.turno_quemabriu == operador;

    // A failed insert must not sit inside a transaction (PostgreSQL would abort it): the single statement
    // commits by itself, and a conflict is read back below.
    store::Database& banco = ctx.banco();
    Q_ASSERT(!banco.inTransaction());
    const QDate hoje = ctx.clock().today();
    const QTime hora = detail::agora(ctx.clock());
    auto numero = banco.scalar(
        QStringLiteral("INSERT INTO pdv (codigo,serie,terminal,dti,hi,entrada,saida,saldo,abriu,fechou) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?) RETURNING numero"),
        {operador, ctx.terminal().endereco, ctx.terminal().nome, hoje, hora, detail::valor(0),
         detail::valor(0), detail::valor(0), true, false});
    if (!numero || !numero->isValid()) {
        // Another start of this terminal opened a shift between our look-up and our insert; the unique
        // index refused the second one. Take the shift that won.
        const QString why = numero ? QStringLiteral("o turno não foi criado.") : numero.error();
        if (auto s = buscaturnoaberto(ctx); !s) return fail(s.error());
        if (turno.turno_aberto) return turno.turno_quemabriu == operador;
        return fail(QStringLiteral("Não foi possível abrir o turno: ") + why);
    }
    turno.turno_aberto = true;
    turno.turno_numero = numero->toLongLong();
    turno.turno_quemabriu = operador;
    turno.turno_data = hoje;
    turno.turno_hora = hora;
    return true;
}

Result<Inicio> verificaturno(TerminalContext& ctx) {
    ctx.turno() = ShiftState{};
    if (auto s = buscaturnoaberto(ctx); !s) return fail(s.error());
    const qint64 atendente = ctx.operador().atendenteCodigo;

    if (turnoaberto(ctx)) {
        auto dele = abreturno(ctx, atendente);
        if (!dele) return fail(dele.error());
        if (dele.value()) return Inicio::Continua;
        return recusaTurnoAlheio(ctx);
    }

    ctx.dialogs().beep();
    if (!ctx.dialogs().avisa(QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!"), Pergunta,
                             QStringLiteral("* * *"))) {
        ctx.registralog(QStringLiteral("USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO."));
        return Inicio::Encerra;
    }
    auto aberto = abreturno(ctx, atendente);
    if (!aberto) return fail(aberto.error());
    if (aberto.value()) return Inicio::Continua;
    // Another operator opened this terminal's shift while we were asking.
    return recusaTurnoAlheio(ctx);
}

} // namespace quelvo::cash
