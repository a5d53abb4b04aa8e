// Dispatching electronic lines and settling charges cut short.
#include "payments/pagamentos_eletronicos.h"

#include "app/context.h"

namespace quelvo::payments {

// Returns null for an event with no installed service, so every caller checks the pointer before
// using it.
ServicoEletronico* PagamentosEletronicos::servico(int evento) const { return m_servicos.value(evento, nullptr); }

// An event with no installed service reports unavailable rather than failing.
bool PagamentosEletronicos::disponivel(int evento) const {
    const ServicoEletronico* s = servico(evento);
    return s && s->disponivel();
}

// Takes one of two paths. A record already marked Aprovada only needs `conclui` and closing. Any
// other record asks the service through `recupera` whether it still holds a matching approval, and
// that approval is written to the line before `conclui`. Returns false when nothing ended on a
// line.
Result<bool> PagamentosEletronicos::resolve(TerminalContext& ctx, ServicoEletronico& s, const CobrancaEmCurso& c) {
    if (c.estado == EstadoCobranca::Aprovada) {
        // On its line already: only the confirmation was missing.
        if (Status st = s.conclui(ctx, c); !st) return fail(st.error());
        if (Status st = encerracobranca(ctx.dblocal(), c.codigo); !st) return fail(st.error());
        return true;
    }
    // The line is rebuilt from the charge record alone because the caller's line may be a
    // different one; `recupera` fills in its approval fields.
    LinhaEletronica l;
    l.linha = c.linha;
    l.evento = c.evento;
    l.valor = c.valor;
    auto aprovada = s.recupera(ctx, c, l);
    if (!aprovada) return fail(aprovada.error());
    if (!aprovada.value()) {
        // The service never approved it: nothing was charged.
        if (Status st = encerracobranca(ctx.dblocal(), c.codigo); !st) return fail(st.error());
        return false;
    }
    // A copy, so the service's control id can be carried to `gravaaprovacao`, `desfaz` and
    // `conclui` without changing the caller's record.
    CobrancaEmCurso feita = c;
    feita.controle = *aprovada.value();
    if (Status st = gravaaprovacao(ctx.dblocal(), c.codigo, l, feita.controle); !st) {
        // The line is gone (the sale was given up): the charge is undone, not kept without a line.
        if (Status d = s.desfaz(ctx, feita); !d) return fail(d.error());
        if (Status e = encerracobranca(ctx.dblocal(), c.codigo); !e) return fail(e.error());
        ctx.registralog(QStringLiteral("Cobrança interrompida desfeita (%1): %2").arg(feita.controle, st.error()));
        return false;
    }
    ctx.registralog(QStringLiteral("Cobrança interrompida recuperada na linha de pagamento (%1).").arg(feita.controle));
    // `conclui` runs only after `gravaaprovacao` succeeded, so the service keeps nothing that the
    // line lacks.
    feita.estado = EstadoCobranca::Aprovada;
    if (Status st = s.conclui(ctx, feita); !st) return fail(st.error());
    if (Status st = encerracobranca(ctx.dblocal(), c.codigo); !st) return fail(st.error());
    // `depois` runs last and returns nothing, so its failures cannot turn a recovered charge into
    // an error.
    s.depois(ctx, l);
    return true;
}

Status PagamentosEletronicos::finaliza(TerminalContext& ctx, LinhaEletronica& linha) {
    // A line with its service's identifier was charged: never again.
    if (!linha.NSU.trimmed().isEmpty() || !linha.e2e.trimmed().isEmpty()) return {};
    ServicoEletronico* s = servico(linha.evento);
    if (!s) {
        // Other events need nothing; an electronic one without its service is refused, never let through.
        if (linha.evento == 2 || linha.evento == 8 || linha.evento == 9)
            return fail(PagamentosIndisponiveis::mensagem(linha.evento));
        return {};
    }
    // An installed but unavailable service logs its own reason, while the operator gets only the
    // event's generic message.
    if (!s->disponivel()) {
        ctx.registralog(PagamentosIndisponiveis::mensagem(linha.evento) + QStringLiteral(" ") + s->motivo());
        return fail(PagamentosIndisponiveis::mensagem(linha.evento));
    }

    // What an interruption left for this line is settled first: an approval the service still holds
    // goes to the line and no new charge is made.
    auto emcurso = cobrancasemcurso(ctx.dblocal(), linha.evento);
    if (!emcurso) return fail(emcurso.error());
    // Every in-flight charge of this event is settled, not just this line's; a failure in any of
    // them stops the payment before a new charge is made.
    for (const CobrancaEmCurso& c : emcurso.value()) {
        auto r = resolve(ctx, *s, c);
        if (!r) return fail(r.error());
        // When this line's own charge ended approved, the fields `gravaaprovacao` stored are read
        // back from venda1 by rowid, so the caller holds what the table holds; returning here
        // skips a second charge.
        if (r.value() && c.linha == linha.linha) {
            auto linhaAtual = ctx.dblocal().firstRow(
                QStringLiteral("SELECT NSU, cAut, rede, Nome_do_Produto, descricao, bandeira_cartao, cnpj_integradora, "
                               "e2e, cupomtef FROM venda1 WHERE rowid=?"),
                {linha.linha});
            if (!linhaAtual) return fail(linhaAtual.error());
            const store::Row& row = linhaAtual.value();
            linha.NSU = row.text(QStringLiteral("NSU"));
            linha.cAut = row.text(QStringLiteral("cAut"));
            linha.rede = row.text(QStringLiteral("rede"));
            linha.Nome_do_Produto = row.text(QStringLiteral("Nome_do_Produto"));
            linha.descricao = row.text(QStringLiteral("descricao"));
            // A null brand column reads as -1.
            linha.bandeira_cartao = int(row.integer(QStringLiteral("bandeira_cartao"), -1));
            linha.cnpj_integradora = row.text(QStringLiteral("cnpj_integradora"));
            linha.e2e = row.text(QStringLiteral("e2e"));
            linha.cupomtef = row.text(QStringLiteral("cupomtef"));
            linha.tipo_integracao = 1;
            return {};
        }
    }

    // The document is drawn before the charge is registered so that the record carries what
    // `recupera` later matches on.
    auto documento = s->documento(ctx, linha);
    if (!documento) return fail(documento.error());
    CobrancaEmCurso c;
    c.linha = linha.linha;
    c.evento = linha.evento;
    c.valor = linha.valor;
    c.documento = documento.value();
    // The charge is written down before `cobra` sends it; if the terminal stops mid-charge, this
    // record is what the next `finaliza` or `resolvePendentes` finds.
    auto codigo = registracobranca(ctx.dblocal(), c, ctx.clock().now());
    if (!codigo) return fail(codigo.error());
    c.codigo = codigo.value();

    // The charge fills a copy; the caller's line takes the approval fields only once they are
    // stored.
    LinhaEletronica aprovada = linha;
    auto controle = s->cobra(ctx, aprovada, c.documento);
    if (!controle) {
        // On refusal the record is closed; a failure to close only goes to the log, so the caller
        // still receives the refusal reason.
        if (Status st = encerracobranca(ctx.dblocal(), c.codigo); !st) ctx.registralog(st.error());
        return fail(controle.error());
    }
    c.controle = controle.value();
    if (Status st = gravaaprovacao(ctx.dblocal(), c.codigo, aprovada, c.controle); !st) {
        // Not on its line: the service undoes it now; if that fails too, the charge stays in flight
        // and the next attempt or start-up settles it.
        if (Status d = s->desfaz(ctx, c); d) (void)encerracobranca(ctx.dblocal(), c.codigo);
        return fail(st.error());
    }
    linha = aprovada;
    c.estado = EstadoCobranca::Aprovada;
    // A failed confirmation leaves the record open with the charge approved, so a later `resolve`
    // takes its Aprovada path and retries `conclui`; the sale still goes on.
    if (Status st = s->conclui(ctx, c); !st)
        ctx.registralog(QStringLiteral("Confirmação pendente (%1): %2").arg(c.controle, st.error()));
    else if (Status e = encerracobranca(ctx.dblocal(), c.codigo); !e)
        ctx.registralog(e.error());
    s->depois(ctx, linha);
    return {};
}

// A cancellation is refused outright when the event's service is missing or unavailable.
Status PagamentosEletronicos::cancela(TerminalContext& ctx, const LinhaEletronica& linha) {
    ServicoEletronico* s = servico(linha.evento);
    if (!s || !s->disponivel()) return fail(PagamentosIndisponiveis::mensagem(linha.evento));
    return s->cancela(ctx, linha);
}

// Errors are collected rather than returned at once, so one failing service does not keep the
// others from starting; null entries are skipped.
Status PagamentosEletronicos::inicia(TerminalContext& ctx) {
    QStringList erros;
    for (ServicoEletronico* s : std::as_const(m_servicos))
        if (s)
            if (Status st = s->inicia(ctx); !st) erros << st.error();
    if (!erros.isEmpty()) return fail(erros.join(QStringLiteral("\n")));
    return {};
}

// Always goes to the service installed for event 2.
Status PagamentosEletronicos::SA_administrativopaygo(TerminalContext& ctx) {
    ServicoEletronico* s = servico(2);
    if (!s || !s->disponivel()) return fail(PagamentosIndisponiveis::mensagem(2));
    return s->administrativo(ctx);
}

// For each available service, its in-flight charges are settled first and then the same list goes
// to `resolveAvulsas`. Errors from single charges are collected and the loop goes on; only a
// failure to read the list stops it.
Status PagamentosEletronicos::resolvePendentes(TerminalContext& ctx) {
    QStringList erros;
    for (auto it = m_servicos.cbegin(); it != m_servicos.cend(); ++it) {
        ServicoEletronico* s = it.value();
        if (!s || !s->disponivel()) continue;
        auto emcurso = cobrancasemcurso(ctx.dblocal(), it.key());
        if (!emcurso) return fail(emcurso.error());
        for (const CobrancaEmCurso& c : emcurso.value())
            if (auto r = resolve(ctx, *s, c); !r) erros << r.error();
        // Receives the list as read before settling, so it can include charges that `resolve` has
        // just closed.
        if (Status st = s->resolveAvulsas(ctx, emcurso.value()); !st) erros << st.error();
    }
    if (!erros.isEmpty()) return fail(erros.join(QStringLiteral("\n")));
    return {};
}

} // namespace quelvo::payments
