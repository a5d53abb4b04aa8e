// The reversal as one operation: checks, electronic cancellations, one journal, then the record of it.
#include "history/reversal.h"

#include "common/access.h"
#include "common/formats.h"
#include "history/reversal_parts.h"
#include "network/data_files.h"

#include <QSet>

namespace quelvo::history {

using detail::Venda;

QString mensagemSemMovimento() {
    return QStringLiteral("Não existe movimento para cancelar !");
}
QString mensagemProdutosDevolvidos() {
    return QStringLiteral("Receita com produtos devolvidos. Estorno não permitido !");
}
QString mensagemEstornoFinanceiro() {
    return QStringLiteral("Problema no estorno financeiro, Estorno/cancelamento não realizado!");
}

// The name is the sale number padded with zeros to nine digits, so sale 42 gives
// "estorno_000000042.txt"; estornavenda uses it as the journal file of that sale's reversal.
QString arquivoEstorno(qint64 numero) {
    return QStringLiteral("estorno_%1.txt").arg(numero, 9, 10, QLatin1Char('0'));
}

namespace detail {

namespace {

// The settlement lines of the sale already cancelled at their service, by dup.
Result<QSet<QString>> jacancelados(store::Database& b, qint64 numero) {
    // The dups listed here are skipped by cancelaeletronicos, so a reversal retried after a stop
    // does not cancel a payment that was already confirmed a second time.
    auto r = b.rows(QStringLiteral("SELECT dup FROM cupom2_cancelado WHERE numero=?"), {numero});
    if (!r) return fail(r.error());
    QSet<QString> out;
    for (const store::Row& l : r.value())
        out.insert(l.text(QStringLiteral("dup")));
    return out;
}

// Kept the moment the service confirms, in its own transaction, whatever happens to the rest.
Status guardacancelado(TerminalContext& ctx, const Venda& v, const store::Row& p, const LinhaEletronica& l) {
    // The time is cut to whole seconds before it is stored.
    const QDateTime agora = ctx.clock().now();
    // This runs directly on the database and is not added to the operation journal. The record
    // therefore stands even when a later line's cancellation stops the reversal.
    return ctx.banco().execute(
        QStringLiteral("INSERT INTO cupom2_cancelado (numero,dup,evento,forma,valor,NSU,E2E,terminal,data,hora) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {v.numero, p.text(QStringLiteral("dup")), l.evento, l.forma, QVariant::fromValue(l.valor), l.NSU, l.e2e,
         ctx.terminal().nome, agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())});
}

} // namespace

Status cancelaeletronicos(TerminalContext& ctx, const Venda& v, QStringList& avisos) {
    Pagamentos& servicos = ctx.pagamentos();
    auto feitos = jacancelados(ctx.banco(), v.numero);
    if (!feitos) return fail(feitos.error());
    // A line needs its service only when its event is 2, 8 or 9 and its dup is not already
    // recorded as cancelled. Every other line is left to the cash reversal rows.
    auto eletronica = [&](const store::Row& p) {
        const int evento = int(p.integer(QStringLiteral("evento")));
        return (evento == 2 || evento == 8 || evento == 9) && !feitos->contains(p.text(QStringLiteral("dup")));
    };
    // A line this terminal cannot cancel at all stops the reversal before anything is cancelled.
    for (const store::Row& p : v.pagamentos) {
        const int evento = int(p.integer(QStringLiteral("evento")));
        if (eletronica(p) && !servicos.disponivel(evento))
            return fail(mensagemEstornoFinanceiro() + u'\n' + PagamentosIndisponiveis::mensagem(evento));
    }
    // The second pass cancels the lines in the order of v.pagamentos, which levenda reads sorted
    // by dup.
    for (const store::Row& p : v.pagamentos) {
        if (!eletronica(p)) continue;
        LinhaEletronica l;
        l.evento = int(p.integer(QStringLiteral("evento")));
        l.forma = p.text(QStringLiteral("forma"));
        // Event 8 is cancelled for its net paid value, and every other event for the line's value.
        l.valor = l.evento == 8 ? p.decimal(QStringLiteral("vl_pgto_liquido")) : p.decimal(QStringLiteral("valor"));
        l.NSU = p.text(QStringLiteral("nsu"));
        l.cAut = p.text(QStringLiteral("caut"));
        l.rede = p.text(QStringLiteral("rede"));
        l.e2e = p.text(QStringLiteral("e2e"));
        // The card TEF finds the payment's own date in its log; the sale's date stands in when it cannot.
        l.dh = v.cupom.date(QStringLiteral("data")).startOfDay();
        const Status s = servicos.cancela(ctx, l);
        if (s) {
            // Cancelled at the service but not noted here: a retry would cancel it again, so stop.
            if (Status g = guardacancelado(ctx, v, p, l); !g) {
                const QString aviso = QStringLiteral("Pagamento %1 cancelado, mas o cancelamento não pôde ser "
                                                     "registrado: %2")
                                          .arg(l.forma, g.error());
                ctx.registralog(aviso);
                return fail(mensagemEstornoFinanceiro() + u'\n' + aviso);
            }
            continue;
        }
        // The checkout's cancellation does not hold the reversal back, but the operator must know.
        if (l.evento == 8) {
            const QString aviso =
                QStringLiteral("Cancelamento do pagamento %1 não confirmado: %2").arg(l.forma, s.error());
            avisos << aviso;
            ctx.registralog(aviso);
            continue;
        }
        // A refusal of event 2 or 9 stops here. Lines cancelled earlier in this loop are already
        // recorded, so a retry skips them.
        return fail(mensagemEstornoFinanceiro() + u'\n' + s.error());
    }
    return {};
}

} // namespace detail

namespace {

// The log line holds the sale number, its date as dd/MM/yyyy, its time, its formatted total
// without padding, the customer code and the customer name.
QString textoLog(const Venda& v) {
    return QStringLiteral("ESTORNO (CANCELAMENTO) DE MOVIMENTO : VENDA REALIZADA EM %1 %2 %3 R$ %4 CLIENTE :%5 %6")
        .arg(v.numero)
        .arg(v.cupom.date(QStringLiteral("data")).toString(QStringLiteral("dd/MM/yyyy")),
             v.cupom.text(QStringLiteral("hora")), formatavalor(v.cupom.decimal(QStringLiteral("total"))).trimmed())
        .arg(v.cupom.integer(QStringLiteral("codigo")))
        .arg(v.nomeCliente);
}

// The record of the reversal in the shop's data folder, written once it is in the store.
Status gravaregistro(TerminalContext& ctx, const Venda& v) {
    // The name holds the sale number and the current moment to the second, so each reversal record
    // gets its own file.
    const QString nome = QStringLiteral("cupom-estornado-%1-%2.txt")
                             .arg(v.numero)
                             .arg(ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    const QString texto = QStringLiteral("Receita Realizada %1 cliente %2 foi estornado operação efetuada pelo "
                                         "usuario %3 a partir do computador= %4")
                              .arg(v.numero)
                              .arg(v.nomeCliente, ctx.operador().nomequemfez, ctx.terminal().nome);
    // The file goes to the "logs" folder of the terminal's file service. If writing fails,
    // estornavenda only adds a notice, because the store is already changed by then.
    return network::gravaarquivodados(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("logs"), nome,
                                      texto.toUtf8());
}

} // namespace

// The order matters. Pending reversals are settled first, then the sale is read and checked, its
// electronic payments are cancelled, and its statements are built and run in one journal. The log
// and the record come last.
Result<EstornoFeito> estornavenda(TerminalContext& ctx, qint64 numero, const OpcoesEstorno& opcoes) {
    // A reversal this terminal did not finish is settled first: it may be this very one.
    auto anteriores = operations::resolvePending(ctx, operations::OperationKind::Reversal);
    if (!anteriores) return fail(anteriores.error());
    operations::tellOperator(ctx, anteriores.value());

    auto lida = detail::levenda(ctx, numero);
    if (!lida) return fail(lida.error());
    if (!lida.value()) return fail(mensagemSemMovimento());
    const Venda& v = *lida.value();
    auto impede = detail::impedimento(ctx, v);
    if (!impede) return fail(impede.error());
    // impedimento returns the refusal as its value, and any non-empty text refuses the reversal.
    if (!impede.value().isEmpty()) return fail(impede.value());

    EstornoFeito feito;
    feito.numero = numero;
    // The electronic cancellations happen before the journal and outside its transaction.
    // Statements are built only once every required cancellation succeeded.
    if (Status s = detail::cancelaeletronicos(ctx, v, feito.avisos); !s) return fail(s.error());
    // Building the statements reads stock and draws movement numbers, and a failure there stops
    // the reversal before any statement is added.
    auto roteiro = detail::roteiroestorno(ctx, v);
    if (!roteiro) return fail(roteiro.error());

    operations::OperationIdentity id;
    id.kind = operations::OperationKind::Reversal;
    id.file = arquivoEstorno(numero);
    id.numero = numero;
    id.movimento = v.movimento;
    id.description = QStringLiteral("Estorno da venda NRo.: %1").arg(numero);
    id.cliente = v.cupom.integer(QStringLiteral("codigo"));
    id.total = v.cupom.decimal(QStringLiteral("total"));
    operations::OperationJournal op(ctx, id, operations::RunOptions{opcoes.etapa});
    for (const store::Statement& s : roteiro.value())
        if (Status st = op.add(s); !st) return fail(st.error());
    auto r = op.run();
    if (!r) return fail(r.error());
    // A run that did not happen is reported as the sale having nothing to cancel.
    if (!r->ran) return fail(mensagemSemMovimento());

    // The log line and the record are written only once the journal has run.
    ctx.registralog(textoLog(v));
    if (Status s = gravaregistro(ctx, v); !s)
        feito.avisos << QStringLiteral("O registro do estorno não pôde ser gravado: ") + s.error();
    return feito;
}

bool estorna(TerminalContext& ctx, qint64 numero, const OpcoesEstorno& opcoes) {
    Dialogs& d = ctx.dialogs();
    // A number of 0 or less skips the read and gives an empty result, so it gets the same refusal
    // as an absent sale.
    auto lida = numero > 0 ? detail::levenda(ctx, numero) : Result<std::optional<Venda>>(std::optional<Venda>{});
    if (!lida) {
        d.recusa(lida.error());
        return false;
    }
    if (!lida.value()) {
        d.recusa(mensagemSemMovimento());
        return false;
    }
    d.beep();
    // If the operator declines, this returns false without any message.
    if (!d.avisa(QStringLiteral("A venda selecionada será cancelada ?!"), Pergunta, QStringLiteral("* * *")))
        return false;
    // The right is asked for only after the operator confirms.
    if (!autoriza(ctx.banco(), d, ctx.operador(), 219)) {
        d.recusa(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        return false;
    }
    // estornavenda reads the sale again itself, so a reversal made by another terminal in the
    // meantime is still caught.
    auto r = estornavenda(ctx, numero, opcoes);
    if (!r) {
        d.recusa(r.error());
        return false;
    }
    // Each notice is shown on its own, and the result is still true when there are notices.
    for (const QString& a : r->avisos)
        d.avisa(a, Aviso, QStringLiteral("* * *"));
    return true;
}

} // namespace quelvo::history
