// Closing the shift: what goes to the cash book, and the shift row's totals.
#include "cash/closing.h"

#include "cash/detail.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "common/text.h"
#include "store/counters.h"

namespace quelvo::cash {

namespace {

struct LinhaSangria {
    QString forma;
    Decimal valor;
    qint64 movimento = 0;
};

// The closing withdrawal with its numbers already drawn, so that the posting itself only writes.
struct PlanoSangria {
    qint64 documento = 0;
    QList<LinhaSangria> linhas;
};

QString jaEncerrado(qint64 numero) {
    return QStringLiteral("O turno %1 não está aberto: já foi encerrado.").arg(numero);
}

// A cash account or cost centre of sistema; an empty one (NULL or 0) takes the given default.
qint64 contaDoSistema(const store::Row& sistema, const char* campo, qint64 seVazio) {
    const qint64 v = sistema.integer(QString::fromLatin1(campo), 0);
    return v == 0 ? seVazio : v;
}

Result<qint64> sorteiaMovimento(store::Database& banco) {
    auto n = store::proximomovimento(banco);
    if (!n) return fail(QStringLiteral("O fechamento não foi realizado. ") + n.error());
    return n.value();
}

// Picks the methods that leave the drawer at closing and draws their movement numbers. Counters are drawn
// before the posting's transaction (each draw is its own short one), so other terminals never wait on a
// closing; a number lost to a failed closing only leaves a gap.
Result<PlanoSangria> planejaSangria(TerminalContext& ctx, const QList<ResumoForma>& formas) {
    store::Database& banco = ctx.banco();
    PlanoSangria plano;
    for (const ResumoForma& f : formas) {
        auto row = banco.firstRow(
            QStringLiteral("SELECT evento FROM formas WHERE descricao=? ORDER BY codigo"), {f.forma});
        if (!row) return fail(row.error());
        if (row->isEmpty()) continue;
        const qint64 evento = row->integer(QStringLiteral("evento"));
        if (evento == EventoDinheiro || evento == EventoTefPaygo)
            plano.linhas.append(LinhaSangria{f.forma, f.valor, 0});
    }
    if (plano.linhas.isEmpty()) return plano;
    auto documento = sorteiaMovimento(banco);
    if (!documento) return fail(documento.error());
    plano.documento = documento.value();
    for (LinhaSangria& l : plano.linhas) {
        auto n = sorteiaMovimento(banco);
        if (!n) return fail(n.error());
        l.movimento = n.value();
    }
    return plano;
}

Status postaSangria(TerminalContext& ctx, const PlanoSangria& plano) {
    store::Database& banco = ctx.banco();
    const store::Row& sistema = ctx.sistema();
    for (const LinhaSangria& l : plano.linhas) {
        Movimento m;
        m.status = OpSangria;
        m.evento = EventoDinheiro;
        m.movimento = l.movimento;
        m.saida = l.valor;
        m.forma = l.forma;
        m.documento = zeros(plano.documento, 6);
        if (Status s = lancamovimento(ctx, m); !s) return s;
        // Mirrored in the cash book: what leaves the drawer comes into the shop's cash.
        Status s = banco.execute(
            QStringLiteral(
                "INSERT INTO caixa (data,descricao,forma,entrada,saida,movimento,movimentocaixa,status,"
                "origem,hora,id,terminal,caixa,serial,operador) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {ctx.clock().today(), QStringLiteral("SANGRIA FECHAMENTO DE CAIXA"), l.forma,
             detail::valor(l.valor), detail::valor(0), l.movimento, l.movimento, QStringLiteral("INCLUSÃO"),
             QStringLiteral("BALCAO"), detail::agora(ctx.clock()), 81, ctx.terminal().nome,
             contaDoSistema(sistema, "contacaixa", 1), ctx.terminal().endereco,
             ctx.operador().atendenteCodigo});
        if (!s) return s;
    }
    return {};
}

// One cash-book entry per cash-posting movement of the shift. Code 20 stays out here as it does from
// every total of the shift.
Status postaDetalhado(TerminalContext& ctx, const QList<store::Row>& movimentos,
                      const NomeDoLancamento& nome) {
    store::Database& banco = ctx.banco();
    const store::Row& sistema = ctx.sistema();
    for (const store::Row& m : movimentos) {
        if (m.integer(QStringLiteral("evento")) != EventoDinheiro ||
            m.integer(QStringLiteral("status")) == OpTroco)
            continue;
        QString descricao = m.text(QStringLiteral("descricao"));
        auto quem = nome(m);
        if (!quem) return fail(quem.error());
        if (!quem->isEmpty()) descricao += u' ' + quem.value();
        const qint64 cupom = m.integer(QStringLiteral("cupom"));
        const qint64 movimento = m.integer(QStringLiteral("movimento"));
        Status s = banco.execute(
            QStringLiteral("INSERT INTO caixa (data,hora,descricao,documento,entrada,saida,forma,movimento,"
                           "movimentocaixa,id,terminal,status,origem,caixa,serial,operador,cc,cupom) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {m.date(QStringLiteral("data")), m.time(QStringLiteral("hora")), descricao,
             QString::number(cupom), detail::valor(m.decimal(QStringLiteral("entrada"))),
             detail::valor(m.decimal(QStringLiteral("saida"))), m.text(QStringLiteral("forma")), movimento,
             movimento, 99, ctx.terminal().nome, QStringLiteral("INCLUSAO"), QStringLiteral("ZV"),
             contaDoSistema(sistema, "contasangria", 0), ctx.terminal().endereco, ctx.operador().quem,
             contaDoSistema(sistema, "ccvenda", 0), cupom});
        if (!s) return s;
    }
    return {};
}

} // namespace

Status sangriafechamento(TerminalContext& ctx, const QList<ResumoForma>& formas) {
    if (Status s = ctx.reabreSistema(); !s) return s;
    auto plano = planejaSangria(ctx, formas);
    if (!plano) return fail(plano.error());
    return detail::emTransacao(ctx.banco(), [&] { return postaSangria(ctx, plano.value()); });
}

Status fechaturno(TerminalContext& ctx, Decimal entrada, Decimal saida, Decimal saldo) {
    store::Database& banco = ctx.banco();
    const qint64 numero = ctx.turno().turno_numero;
    return detail::emTransacao(banco, [&]() -> Status {
        auto fechado =
            banco.scalar(QStringLiteral("UPDATE pdv SET dtf=?,hf=?,entrada=?,saida=?,saldo=?,fechou=? "
                                        "WHERE numero=? AND fechou IS NOT TRUE RETURNING numero"),
                         {ctx.clock().today(), detail::agora(ctx.clock()), detail::valor(entrada),
                          detail::valor(saida), detail::valor(saldo), true, numero});
        if (!fechado) return fail(fechado.error());
        if (!fechado->isValid()) return fail(jaEncerrado(numero));
        return {};
    });
}

NomeDoLancamento nomedolancamento(store::Database& banco) {
    return [&banco](const store::Row& m) -> Result<QString> {
        QString sql;
        qint64 chave = 0;
        switch (m.integer(QStringLiteral("status"))) {
        case OpVenda:
        case OpVendaPrazo:
            sql = QStringLiteral("SELECT cliente.nome FROM cupom JOIN cliente ON cliente.codigo=cupom.codigo "
                                 "WHERE cupom.numero=?");
            chave = m.integer(QStringLiteral("cupom"));
            break;
        case OpRecebimentoConta:
            sql = QStringLiteral("SELECT nome FROM cr WHERE movimentocaixa=?");
            chave = m.integer(QStringLiteral("movimento"));
            break;
        case OpRecebimentoConvenio:
            sql = QStringLiteral("SELECT cliente.nome FROM ficha JOIN cliente ON cliente.codigo=ficha.codigo "
                                 "WHERE ficha.movimentocaixa=?");
            chave = m.integer(QStringLiteral("movimento"));
            break;
        default:
            return QString();
        }
        auto nome = banco.scalar(sql, {chave});
        if (!nome) return fail(nome.error());
        return nome->isValid() ? nome->toString().trimmed() : QString();
    };
}

Result<Fechamento> encerraturno(TerminalContext& ctx, const ResumoTurno& resumo,
                                const OpcoesFechamento& opcoes) {
    const qint64 numero = ctx.turno().turno_numero;
    if (!ctx.turno().turno_aberto) return fail(QStringLiteral("Não há turno aberto neste terminal."));
    if (!resumo.encontrado || resumo.numero != numero)
        return fail(QStringLiteral("O resumo não é do turno aberto deste terminal."));

    Dialogs& dialogs = ctx.dialogs();
    dialogs.beep();
    if (!dialogs.avisa(QStringLiteral("Deseja fechar o caixa ?!"), Pergunta, QStringLiteral("* * *")))
        return Fechamento::Desistiu;
    if (dialogs.avisa(QStringLiteral("Imprimir resumo ?!"), Pergunta, QStringLiteral("* * *")) &&
        opcoes.imprimeResumo)
        opcoes.imprimeResumo();
    store::Database& banco = ctx.banco();
    const auto falhou = [](const QString& why) {
        return fail(QStringLiteral("O turno não foi fechado. ") + why);
    };

    // A shift closed already is refused before any number is drawn for it; the claim below is what
    // actually guards against two closings.
    auto aberto = banco.scalar(QStringLiteral("SELECT numero FROM pdv WHERE numero=? AND fechou IS NOT TRUE"),
                               {numero});
    if (!aberto) return falhou(aberto.error());
    if (!aberto->isValid()) return fail(jaEncerrado(numero));
    if (Status s = ctx.reabreSistema(); !s) return falhou(s.error());
    PlanoSangria plano;
    if (!opcoes.detalhado) {
        auto p = planejaSangria(ctx, resumo.formas);
        if (!p) return fail(p.error());
        plano = p.value();
    }
    const NomeDoLancamento nome = opcoes.nomeDoLancamento ? opcoes.nomeDoLancamento : nomedolancamento(banco);

    store::Transaction t(banco);
    if (!t.status()) return falhou(t.status().error());
    // Taking the shift row first: a second closing of the same shift waits here until this one ends and
    // then finds it closed, so the takings are never posted twice.
    auto tomado = banco.scalar(
        QStringLiteral("UPDATE pdv SET fechou=fechou WHERE numero=? AND fechou IS NOT TRUE RETURNING numero"),
        {numero});
    if (!tomado) return falhou(tomado.error());
    if (!tomado->isValid()) return fail(jaEncerrado(numero));
    const Status postado =
        opcoes.detalhado ? postaDetalhado(ctx, resumo.movimentos, nome) : postaSangria(ctx, plano);
    if (!postado) return falhou(postado.error());
    // The stored totals are the summary's with the closing entries in, the same figures the closed-shift
    // browser works out later from the movements.
    auto totais = carregaresumo(banco, numero);
    if (!totais) return falhou(totais.error());
    if (Status s = fechaturno(ctx, totais->entradas, totais->saidas, totais->saldo); !s)
        return falhou(s.error());
    if (Status s = t.commit(); !s) return falhou(s.error());
    ctx.turno() = ShiftState{};
    return Fechamento::Fechado;
}

} // namespace quelvo::cash
