// The closing screen's opening and its figures: what is due, paid, left and given back.
#include "closing/closing_session.h"

#include "closing/closing_session_util.h"
#include "closing/recording.h"
#include "customers/register.h"

namespace quelvo::closing {

QString titulooperacao(int tipo) {
    switch (tipo) {
    case OperacaoVenda:
        return QStringLiteral("Encerramento de venda");
    case OperacaoConvenio:
        return QStringLiteral("Pagamento de convênio");
    case OperacaoConvenioAbatimento:
        return QStringLiteral("Pagamento de convênio - Abatimento");
    case OperacaoTitulos:
        return QStringLiteral("Recebimento de títulos");
    case OperacaoFechamentoOS:
        return QStringLiteral("Fechamento de O.S.");
    case OperacaoAdiantamentoOS:
        return QStringLiteral("Adiantamento de O.S.");
    case OperacaoTitulosAbatimento:
        return QStringLiteral("Recebimento de títulos - Abatimento");
    case OperacaoTituloQuitacao:
        return QStringLiteral("Recebimento de título - Quitação");
    case OperacaoPagamentoPorConta:
        return QStringLiteral("Recebimento - Pagamento por conta");
    case OperacaoUmTituloQuitacao:
        return QStringLiteral("Recebimento de um título - Quitação");
    }
    return QStringLiteral("Fechamento de venda");
}

bool totaleditavel(int tipo) {
    return tipo == OperacaoConvenioAbatimento ||
           (tipo >= OperacaoAdiantamentoOS && tipo <= OperacaoPagamentoPorConta);
}

SessaoFechamento::SessaoFechamento(TerminalContext& ctx, DialogosFechamento& dialogos,
                                   AberturaFechamento abertura)
    : m_ctx(ctx), m_dialogos(dialogos), m_abertura(std::move(abertura)),
      m_tipo(m_abertura.passagem.tipo_operacao) {
    const auto& p = m_abertura.passagem;
    m_tela.titulo = titulooperacao(m_tipo);
    m_tela.edtdevolucoes = dinheiro(p.edtdevolucoes);
    m_tela.idVisivel = p.comEdtid;
    m_tela.edtid = p.edtid.left(13);
    m_tela.chaveVisivel = p.mostraChave;
}

bool SessaoFechamento::opcao(const char* campo) const {
    return m_ctx.path().boolean(QString::fromLatin1(campo));
}

bool SessaoFechamento::prevendaAtiva() const {
    return opcao("ZV_prevenda");
}

QDate SessaoFechamento::hoje() const {
    return m_ctx.clock().now().date();
}

void SessaoFechamento::recusa(const QString& mensagem) {
    m_ctx.dialogs().recusa(mensagem);
}

void SessaoFechamento::falha(const QString& erro) {
    m_ctx.dialogs().recusa(erro);
}

Result<QList<LinhaPagamento>> SessaoFechamento::linhas() {
    return linhaspagamento(dblocal());
}

// --- Opening ---------------------------------------------------------------------------------------

Campo SessaoFechamento::ativa() {
    auto& t = m_tela;
    auto& v = m_ctx.venda();
    // A payment that is not a sale, taken while the sale has items, would empty them unsold: refused
    // before anything is typed or charged.
    if (!m_entrou) {
        if (auto s = permiteoperacao(m_ctx, m_tipo); !s) {
            recusa(s.error());
            m_saida = Saida::Desistiu;
            return Campo::Mantem;
        }
    }
    if (auto s = m_ctx.reabrePath(); !s) falha(s.error());
    if (auto s = m_ctx.reabreSistema(); !s) falha(s.error());

    // The quick buttons of the monthly plans, in table order.
    t.botoes.clear();
    if (auto p = planos(banco()); p) {
        for (const Plano& plano : p.value()) {
            if (plano.tipo != PlanoMensal) continue;
            if (t.botoes.size() >= MaximoBotoes) break;
            t.botoes << BotaoPlano{plano.codigo, plano.descricao};
        }
    } else {
        falha(p.error());
    }

    t.pgtoHabilitado = !prevendaAtiva();
    m_lancar_pre_venda = m_tipo == OperacaoVenda && prevendaAtiva();
    t.fimVisivel = !m_lancar_pre_venda;

    // Customer and seller.
    if (opcao("ZV_Solicitar_Cliente")) {
        t.edtcodigocliente.clear();
        t.edtnomecliente.clear();
        if (!v.Venda_Codigo_Cliente.isEmpty()) mostraClienteDaVenda();
    } else if (!v.Venda_Codigo_Cliente.isEmpty()) {
        mostraClienteDaVenda();
    } else {
        const auto [codigo, nome] = consumidor();
        t.edtcodigocliente = codigo > 0 ? QString::number(codigo) : QString();
        t.edtnomecliente = nome;
    }
    if (opcao("ZV_Solicitar_Vendedor")) {
        t.edtvendedor.clear();
        t.edtnomevendedor.clear();
    } else {
        mostraVendedorDaVenda();
    }

    if (m_entrou) return Campo::Mantem;
    const auto& p = m_abertura.passagem;

    t.edtvlserv = dinheiro(v.terminal_valor_servico);
    if (p.mostraChave && p.numero_compra_devolvida > 0) {
        auto chave = banco().scalar(QStringLiteral("SELECT chave FROM compra WHERE numero=?"),
                                    {p.numero_compra_devolvida});
        if (!chave)
            falha(chave.error());
        else if (chave.value().isValid())
            t.edtchave = chave.value().toString();
    }
    t.titulo = titulooperacao(m_tipo);

    t.edtvenda = dinheiro(p.valor_operacao);
    m_valor_vldesconto = dinheiro(p.valor_desconto);
    t.edtminimo = dinheiro(v.Venda_Total_Minimo);
    t.edtvldesconto_prod = m_valor_vldesconto;
    t.edtvldesconto = m_valor_vldesconto;
    t.edtvljuros = dinheiro(p.valor_acrescimo);
    t.edtliquido = t.edtvenda - t.edtvldesconto;
    t.edtvltotal = totalDevido();
    t.edtpgto = t.edtliquido;
    t.edtformapgto.clear();
    t.edttroco = Decimal();
    t.edtsaldo = t.edtvltotal;

    retornoCredito();

    m_entrou = true;
    aplicaPercentual();
    recalcula();

    // Where the operator starts.
    const bool pedeCliente = opcao("ZV_Solicitar_Cliente");
    const bool pedeVendedor = opcao("ZV_Solicitar_Vendedor");
    if (prevendaAtiva() && t.idVisivel) {
        // Telling an identifier of a stored pre-sale needs the pre-sale module; until it comes an
        // identifier is taken as a new one.
        if (t.edtid.isEmpty()) return Campo::Id;
        if (t.edtcodigocliente.isEmpty()) return Campo::Cliente;
        if (t.edtvendedor.isEmpty()) return Campo::Vendedor;
        return Campo::Pgto;
    }
    if (totaleditavel(m_tipo)) {
        t.totalEditavel = true;
        return Campo::Total;
    }
    if (t.edttroco > Decimal() || t.edtvlvale > Decimal() || t.edtpgto.isZero()) {
        if (pedeCliente) return Campo::Cliente;
        if (pedeVendedor) return Campo::Vendedor;
        return Campo::Fim;
    }
    if (pedeCliente || t.edtcodigocliente.isEmpty()) return Campo::Cliente;
    if (t.edtvendedor.isEmpty()) return Campo::Vendedor;
    return Campo::Pgto;
}

// Goods returned inside the sale pay for part of it: one settlement line of the exchange method. A
// credit line left by an earlier opening is replaced, never counted twice.
void SessaoFechamento::retornoCredito() {
    auto& t = m_tela;
    const Decimal devolvido = t.edtdevolucoes;
    if (!(devolvido > Decimal())) return;
    if (!(t.edtvltotal > Decimal() || (t.edtvltotal.isZero() && t.edtliquido.isZero()))) return;
    if (auto s =
            dblocal().execute(QStringLiteral("DELETE FROM venda1 WHERE evento=?"), {int(EventoDevolucao)});
        !s) {
        falha(s.error());
        return;
    }
    LinhaPagamento l;
    l.venc = hoje();
    l.valor = devolvido;
    l.vlnominal = devolvido;
    l.saldo = devolvido;
    l.forma = m_ctx.path().text(QStringLiteral("ZV_formatroca"));
    l.pgto = true;
    l.evento = EventoDevolucao;
    l.abatertroco = false;
    l.valortroco = Decimal();
    if (auto s = lancapagamento(dblocal(), l); !s) {
        falha(s.error());
        return;
    }
    if (devolvido > t.edtvltotal) t.cbvale = true;
}

Campo SessaoFechamento::saiTotal() {
    auto& t = m_tela;
    if (!t.totalEditavel) return Campo::Mantem;
    const Decimal valor = dinheiro(t.edtvltotal);
    t.edtvenda = valor;
    t.edtvldesconto = Decimal();
    t.edtliquido = valor;
    t.edtvltotal = totalDevido();
    recalcula();
    t.edtsaldo = t.edtvltotal - t.edtpagamento;
    t.edtpgto = t.edtsaldo.isNegative() ? Decimal() : t.edtsaldo;
    return Campo::Pgto;
}

// --- Totals ----------------------------------------------------------------------------------------

Decimal SessaoFechamento::totalDevido() const {
    const auto& t = m_tela;
    return dinheiro(t.edtvenda - t.edtvldesconto + t.edtvljuros + t.edtvlserv);
}

void SessaoFechamento::aplicaPercentual() {
    auto& t = m_tela;
    t.edtdesconto =
        t.edtvenda > Decimal() ? dinheiro(t.edtvldesconto / t.edtvenda * Decimal(100)) : Decimal();
}

void SessaoFechamento::mostraTroco(Decimal troco) {
    auto& t = m_tela;
    if (troco.isNegative()) troco = Decimal();
    if (t.cbvale) {
        t.edtvlvale = troco;
        t.edttroco = Decimal();
    } else {
        t.edttroco = troco;
        t.edtvlvale = Decimal();
    }
}

void SessaoFechamento::recalcula() {
    auto& t = m_tela;
    auto pagos = totalpagamentos(dblocal());
    if (!pagos) falha(pagos.error());
    t.edtpagamento = pagos ? dinheiro(pagos.value()) : t.edtpagamento;
    t.edtliquido = dinheiro(t.edtvenda - t.edtvldesconto);
    t.edtvltotal = totalDevido();
    t.edtsaldo = t.edtvltotal - t.edtpagamento;
    mostraTroco(t.edtpagamento - t.edtvltotal);
    if (!t.edtsaldo.isNegative()) t.edtpgto = t.edtsaldo;
}

void SessaoFechamento::alternaVale() {
    m_tela.cbvale = !m_tela.cbvale;
    mostraTroco(m_tela.edtpagamento - m_tela.edtvltotal);
}

// After a payment: paid in full finishes (or leads to the finishing button), otherwise what remains
// goes into the amount.
Campo SessaoFechamento::depoisDoPagamento() {
    auto& t = m_tela;
    recalcula();
    if (t.edtpagamento >= t.edtvltotal) {
        if (opcao("ZV_Fechar_Tela_de_Fim_Automatico")) return finaliza();
        t.edtsaldo = Decimal();
        mostraTroco(t.edtpagamento - t.edtvltotal);
        t.edtpgto = Decimal();
        return Campo::Fim;
    }
    t.edtsaldo = t.edtvltotal - t.edtpagamento;
    t.edtformapgto.clear();
    t.edtpgto = t.edtsaldo;
    return Campo::Pgto;
}

} // namespace quelvo::closing
