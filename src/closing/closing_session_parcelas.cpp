// The closing screen's instalments: the panel of a split by terms, the monthly plans and their buttons.
#include "closing/closing_session.h"

#include "closing/closing_session_util.h"

namespace quelvo::closing {

// A receivable needs a customer: the additional data is asked first when the sale has none, then the
// panel opens with the store's interest rate.
Campo SessaoFechamento::desdobrarprazo() {
    if (!clienteIdentificado()) {
        m_dialogos.dadosvenda(m_ctx);
        aplicaDadosVenda();
    }
    if (!clienteIdentificado()) return Campo::Pgto;
    m_tela.painelVisivel = true;
    m_tela.edtjuro = dinheiro(m_ctx.sistema().decimal(QStringLiteral("juro")));
    return Campo::Desdobra;
}

void SessaoFechamento::limpaPainel() {
    auto& t = m_tela;
    t.edtdesdobra.clear();
    t.edtqtde = 0;
    t.edtperiodo = 0;
    t.edtpartida = 0;
    t.edtjuro = Decimal();
}

void SessaoFechamento::escondePainel() {
    m_tela.painelVisivel = false;
}

Campo SessaoFechamento::cancelaPainel() {
    limpaPainel();
    escondePainel();
    return Campo::Pgto;
}

Campo SessaoFechamento::buscaPlano() {
    m_tela.edtdesdobra.clear();
    return enterPlano();
}

Campo SessaoFechamento::enterPlano() {
    auto& t = m_tela;
    qint64 codigo = 0;
    if (t.edtdesdobra.trimmed().isEmpty()) {
        auto escolhido = m_dialogos.escolheplano(m_ctx);
        if (!escolhido) return Campo::Desdobra;
        codigo = *escolhido;
    } else {
        codigo = t.edtdesdobra.trimmed().toLongLong();
    }
    auto plano = buscaplano(banco(), codigo);
    if (!plano) {
        falha(plano.error());
        return Campo::Desdobra;
    }
    if (!plano.value()) {
        recusa(QStringLiteral("O ítem solicitado não foi encontrado !"));
        return Campo::Desdobra;
    }
    const Plano& p = *plano.value();
    if (p.tipo == PlanoMensal) {
        const Campo c = parcelarplano(p.codigo);
        if (c != Campo::Desdobra && c != Campo::Mantem) cancelaPainel();
        return c;
    }
    t.edtdesdobra = QString::number(p.codigo);
    t.edtqtde = p.parcelas;
    t.edtpartida = p.partida;
    t.edtperiodo = p.periodo;
    return Campo::Partida;
}

// Enter on "Início": the payment split by terms becomes instalments owed by the customer.
Campo SessaoFechamento::confirmaPainel() {
    auto& t = m_tela;
    const Decimal valor = dinheiro(t.edtpgto);
    if (!(valor > Decimal())) {
        recusa(QStringLiteral("O valor do pagamento está incorreto !"));
        return Campo::Partida;
    }
    auto r = desdobrar(t.edtqtde, t.edtpartida, t.edtperiodo, Decimal(), dinheiro(t.edtjuro), valor,
                       t.edtformapgto, hoje());
    if (!r) {
        recusa(r.error());
        return Campo::Qtde;
    }
    const QList<Parcela>& parcelas = r.value().parcelas;
    if (auto s = gravavenda2(dblocal(), parcelas); !s) {
        falha(s.error());
        return Campo::Partida;
    }
    if (auto s = lancaparcelas(dblocal(), banco(), parcelas, int(EventoReceber)); !s) {
        falha(s.error());
        return Campo::Partida;
    }
    Decimal soma;
    for (const Parcela& p : parcelas)
        soma += p.valor;
    // The interest adds to the charges already there (a card surcharge, an earlier plan).
    t.edtvljuros = dinheiro(t.edtvljuros + dinheiro(soma) - valor);
    limpaPainel();
    escondePainel();
    t.edtformapgto.clear();
    t.edtpgto = Decimal();
    return depoisDoPagamento();
}

// A monthly plan on the amount: with a down payment through its dialog, otherwise straight into
// instalments.
Campo SessaoFechamento::parcelarplano(qint64 codigo) {
    auto& t = m_tela;
    const Decimal valor = dinheiro(t.edtpgto);
    if (!(valor > Decimal())) {
        recusa(QStringLiteral("Valor inválido para parcelamento !!"));
        return Campo::Pgto;
    }
    auto plano = buscaplano(banco(), codigo);
    if (!plano) {
        falha(plano.error());
        return Campo::Pgto;
    }
    if (!plano.value()) {
        recusa(QStringLiteral("O ítem solicitado não foi encontrado !"));
        return Campo::Pgto;
    }
    const Plano& p = *plano.value();
    if (p.com_entrada) {
        auto total = m_dialogos.entradaparcelada(m_ctx, p.codigo, valor);
        if (!total) return Campo::Pgto;
        t.edtvljuros = dinheiro(t.edtvljuros + dinheiro(*total) - valor);
    } else {
        QDate primeira;
        if (pededata(p)) {
            primeira =
                m_ctx.dialogs().pedirdata(QStringLiteral("Vencimento da venda"), datasugerida(p, hoje()));
            if (primeira == dataCancelada() || !primeira.isValid()) return Campo::Pgto;
        }
        auto r = gerarparcelas(p, valor, hoje(), primeira, m_ctx.sistema().decimal(QStringLiteral("juro")));
        if (!r) {
            recusa(r.error());
            return Campo::Pgto;
        }
        if (auto s = gravavenda2(dblocal(), r.value().parcelas); !s) {
            falha(s.error());
            return Campo::Pgto;
        }
        if (auto s = lancaparcelas(dblocal(), banco(), r.value().parcelas, std::nullopt); !s) {
            falha(s.error());
            return Campo::Pgto;
        }
        t.edtvljuros = dinheiro(t.edtvljuros + r.value().juros);
    }
    return depoisDoPagamento();
}

// A quick plan button: the customer is asked first when the sale has none.
Campo SessaoFechamento::botaoPlano(qint64 plano) {
    if (!m_tela.pgtoHabilitado) return Campo::Mantem;
    if (!clienteIdentificado()) {
        const qint64 atual = m_tela.edtcodigocliente.toLongLong();
        if (auto c = m_dialogos.buscacliente(m_ctx, atual)) aplicaCliente(*c);
    }
    if (!clienteIdentificado()) return Campo::Cliente;
    return parcelarplano(plano);
}

} // namespace quelvo::closing
