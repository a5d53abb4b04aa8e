// Operations that are not sales: customer-account payments, service-order advances and receivable
// titles paid in part or in full.
#include "closing/recording_parts.h"

#include "common/formats.h"

namespace quelvo::closing::roteiro {

namespace {

QString dinheiro(Decimal v) {
    return formatavalor(v).trimmed();
}

QString dia(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A payment into the customer's account: one credit per settlement line; the full payment (kind 1)
// then closes the entries it settled.
Status pagamentoconvenio(Roteiro& r) {
    const SaleState& v = r.ctx.venda();
    const QDate data =
        r.dados.Data_LCTO_Quitacao_Convenio.isValid() ? r.dados.Data_LCTO_Quitacao_Convenio : r.hoje;
    for (const Parcela& p : r.parcelas)
        if (Status s = r.insere("ficha", {{"codigo", v.terminal_cliente_convenio},
                                          {"data", data},
                                          {"hora", r.agora},
                                          {"qtde", valor(1)},
                                          {"descricao", QStringLiteral("RECEBIMENTO ") + p.forma},
                                          {"credito", valor(p.saldo)},
                                          {"credito_liquido", valor(p.saldo)},
                                          {"movimento", r.n.movimento},
                                          {"movimentocaixa", r.n.movimento},
                                          {"funcion", r.ctx.turno().turno_quemabriu},
                                          {"lctomanual", false},
                                          {"tipo_lancamento", 4}});
            !s)
            return s;
    if (r.dados.tipo_operacao != OperacaoConvenio) return {};
    // The entries to close come as their identifiers, never as a filter text.
    const QList<qint64>& fichas = r.dados.fichasParaFechar;
    constexpr qsizetype Lote = 500;
    for (qsizetype inicio = 0; inicio < fichas.size(); inicio += Lote) {
        const QList<qint64> lote = fichas.mid(inicio, Lote);
        QStringList marcas;
        QVariantList valores{true};
        for (qint64 id : lote) {
            marcas << QStringLiteral("?");
            valores << id;
        }
        valores << v.terminal_cliente_convenio;
        if (Status s =
                r.executa(QStringLiteral("UPDATE ficha SET baixado=? WHERE id_lcto IN (%1) AND codigo=?")
                              .arg(marcas.join(u',')),
                          valores);
            !s)
            return s;
    }
    return {};
}

Status adiantamentoos(Roteiro& r) {
    for (const Parcela& p : r.parcelas)
        if (Status s = r.insere("os10", {{"numero", r.ctx.venda().numero_os_selecionada},
                                         {"data", r.hoje},
                                         {"descricao", QStringLiteral("ADIANTAMENTO POR ZV")},
                                         {"valor", valor(p.saldo)},
                                         {"forma", p.forma},
                                         {"movimento", r.n.movimento},
                                         {"funcion", r.atendente},
                                         {"data_lcto", r.hoje},
                                         {"hora_lcto", r.agora}});
            !s)
            return s;
    return {};
}

struct Titulo {
    store::Row linha;
    Encargos encargos;
    Decimal vl_total;
};

Result<Titulo> letitulo(Roteiro& r) {
    auto t = r.banco().firstRow(QStringLiteral("SELECT * FROM cr WHERE nro=?"), {r.dados.tituloNro});
    if (!t) return fail(t.error());
    if (t.value().isEmpty())
        return fail(QStringLiteral("O título %1 não foi encontrado !").arg(r.dados.tituloNro));
    Titulo titulo{t.value(), {}, {}};
    titulo.encargos =
        encargostitulo(titulo.linha, r.hoje, int(r.ctx.sistema().integer(QStringLiteral("tolerancia"))));
    titulo.vl_total = titulo.encargos.total(titulo.linha.decimal(QStringLiteral("valor")));
    return titulo;
}

Status historico(Roteiro& r, const QString& descricao) {
    return r.insere("cr1", {{"numero", r.dados.tituloNro},
                            {"data", r.hoje},
                            {"hora", r.agora},
                            {"descricao", descricao},
                            {"funcion", r.ctx.operador().quemfez}});
}

// The receipt of the title as it was before this payment, with its customer's documents.
Result<QStringList> comprovante(Roteiro& r, const Titulo& t, const QString& segundoTitulo) {
    auto doc = r.banco().firstRow(QStringLiteral("SELECT cnpj,ie FROM cliente WHERE codigo=?"),
                                  {t.linha.integer(QStringLiteral("codigo"))});
    if (!doc) return fail(doc.error());
    return comprovantetitulo(t.linha, t.encargos, doc.value().text(QStringLiteral("cnpj")),
                             doc.value().text(QStringLiteral("ie")), segundoTitulo, r.hoje,
                             r.dados.totalAPagar);
}

Status abatimentotitulo(Roteiro& r) {
    auto t = letitulo(r);
    if (!t) return fail(t.error());
    const store::Row& cr = t.value().linha;
    const Decimal pago = r.dados.totalAPagar;
    const Decimal antes = cr.decimal(QStringLiteral("valor"));
    const QDate vencimento = cr.date(QStringLiteral("vencimento"));
    if (t.value().vl_total != antes)
        if (Status s = historico(r, QStringLiteral("CORREÇÃO - de R$ %1 p/R$ %2 VENC. %3")
                                        .arg(dinheiro(antes), dinheiro(t.value().vl_total), dia(vencimento)));
            !s)
            return s;
    if (Status s = historico(r, QStringLiteral("ABATIMENTO R$ %1 SALDO R$ %2 PARA VENC. %3")
                                    .arg(dinheiro(pago), dinheiro(t.value().vl_total - pago), dia(r.hoje)));
        !s)
        return s;
    auto recibo = comprovante(r, t.value(), QStringLiteral("          PARCIAL - ABATIMENTO          "));
    if (!recibo) return fail(recibo.error());
    r.resultado.comprovante = recibo.value();
    const QDate novoVencimento = vencimento.isValid() && vencimento > r.hoje ? vencimento : r.hoje;
    return r.atualiza("cr",
                      {{"baixado", false},
                       {"movimentocaixa", r.n.movimento},
                       {"vl_abatimento", valor(cr.decimal(QStringLiteral("vl_abatimento")) + pago)},
                       {"valor", valor(t.value().vl_total - pago)},
                       {"dtbaixa", r.hoje},
                       {"vencimento", novoVencimento}},
                      QStringLiteral("nro=?"), {r.dados.tituloNro});
}

Status quitacaotitulo(Roteiro& r) {
    auto t = letitulo(r);
    if (!t) return fail(t.error());
    if (r.dados.tipo_operacao == OperacaoUmTituloQuitacao) {
        auto recibo = comprovante(r, t.value(), QStringLiteral("           QUITACAO DE TITULO           "));
        if (!recibo) return fail(recibo.error());
        r.resultado.comprovante = recibo.value();
    }
    if (Status s = historico(r, QStringLiteral("QUITAÇÃO DO TÍTULO")); !s) return s;
    return r.atualiza("cr",
                      {{"baixado", true},
                       {"movimentocaixa", r.n.movimento},
                       {"dtbaixa", r.hoje},
                       {"vlpgto", valor(r.dados.totalAPagar)}},
                      QStringLiteral("nro=?"), {r.dados.tituloNro});
}

} // namespace

Encargos encargostitulo(const store::Row& titulo, const QDate& hoje, int tolerancia) {
    const QDate vencimento = titulo.date(QStringLiteral("vencimento"));
    if (!vencimento.isValid() || hoje <= vencimento) return {};
    const qint64 atraso = vencimento.daysTo(hoje);
    if (atraso < tolerancia) return {};
    const Decimal valorTitulo = titulo.decimal(QStringLiteral("valor"));
    Encargos e;
    // Simple daily interest from the monthly rate: jurop / 100 × valor / 30 × days, divided once.
    e.juro = (titulo.decimal(QStringLiteral("jurop")) * valorTitulo * Decimal::fromInt(atraso) / 3000)
                 .rounded(2, RoundingMode::HalfEven);
    e.multa =
        (valorTitulo * titulo.decimal(QStringLiteral("multap")) / 100).rounded(2, RoundingMode::HalfEven);
    return e;
}

Status gravaoperacao(Roteiro& r) {
    switch (r.dados.tipo_operacao) {
    case OperacaoConvenio:
    case OperacaoConvenioAbatimento:
        return pagamentoconvenio(r);
    case OperacaoAdiantamentoOS:
        return adiantamentoos(r);
    case OperacaoTitulosAbatimento:
        return abatimentotitulo(r);
    case OperacaoTituloQuitacao:
    case OperacaoUmTituloQuitacao:
        return quitacaotitulo(r);
    default:
        return {};
    }
}

} // namespace quelvo::closing::roteiro
