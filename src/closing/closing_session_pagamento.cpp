// The closing screen's payments: choosing the method, and one settlement line per payment, by event.
#include "closing/closing_session.h"

#include "closing/closing_session_util.h"

namespace quelvo::closing {

Campo SessaoFechamento::escolheforma() {
    const QString forma = m_dialogos.escolheforma(m_ctx, QString());
    if (forma.isEmpty()) return Campo::Mantem;
    m_tela.edtformapgto = forma;
    return Campo::Pgto;
}

Campo SessaoFechamento::atalho(QChar letra) {
    auto forma = formaporatalho(banco(), letra.toUpper());
    if (!forma) {
        falha(forma.error());
        return Campo::Pgto;
    }
    if (forma.value().isEmpty()) return Campo::Pgto;
    m_tela.edtformapgto = forma.value();
    m_tela.edtpgto = dinheiro(m_tela.edtpgto);
    if (m_tela.edtpgto > Decimal()) return entrapagamento();
    return Campo::Pgto;
}

LinhaPagamento SessaoFechamento::linhaSimples(int evento, Decimal valor) const {
    LinhaPagamento l;
    l.venc = hoje();
    l.valor = valor;
    l.forma = m_tela.edtformapgto;
    l.pgto = true;
    l.evento = evento;
    l.saldo = valor;
    return l;
}

Campo SessaoFechamento::lancaLinha(const LinhaPagamento& linha) {
    if (auto s = lancapagamento(dblocal(), linha); !s) {
        falha(s.error());
        return Campo::Pgto;
    }
    return depoisDoPagamento();
}

Campo SessaoFechamento::entrapagamento() {
    auto& t = m_tela;
    if (!t.pgtoHabilitado) return Campo::Mantem;
    if (t.edtformapgto.isEmpty()) return escolheforma();
    const Decimal valor = dinheiro(t.edtpgto);
    if (!(valor > Decimal())) {
        recusa(QStringLiteral("O valor do pagamento está incorreto !"));
        return Campo::Pgto;
    }
    auto ev = eventodaforma(banco(), t.edtformapgto);
    if (!ev) {
        falha(ev.error());
        return Campo::Pgto;
    }
    const int evento = ev.value();
    switch (evento) {
    case EventoReceber:
        return desdobrarprazo();
    case EventoPosEncargo:
        return pagamentoEncargo(valor);
    case EventoDigitavel:
        return pagamentoDigitado(valor);
    case EventoVale:
        return pagamentoVale();
    case EventoConvenio:
        return pagamentoConvenio(valor);
    case EventoTef:
    case EventoPayer:
    case EventoPix:
        // The charge itself runs when the sale is confirmed; a terminal that cannot run it takes no
        // line that would stand for money nobody charged.
        if (!m_ctx.pagamentos().disponivel(evento)) {
            recusa(PagamentosIndisponiveis::mensagem(evento));
            t.edtformapgto.clear();
            return Campo::Pgto;
        }
        // A card or PIX charge above what is still due would hand the difference out as change: a
        // cash-back nobody asked the service for.
        if (valor > t.edtvltotal - t.edtpagamento) {
            recusa(QStringLiteral("O valor do pagamento está incorreto !"));
            return Campo::Pgto;
        }
        return lancaLinha(linhaSimples(evento, valor));
    default:
        // Cash-type postings, tenders with no effect, and a method no longer in the register (-1).
        return lancaLinha(linhaSimples(evento, valor));
    }
}

// A card on a stand-alone POS: the method's charge (or the rate the operator confirms) on top.
Campo SessaoFechamento::pagamentoEncargo(Decimal valor) {
    auto& t = m_tela;
    auto forma = formapordescricao(banco(), t.edtformapgto);
    if (!forma) {
        falha(forma.error());
        return Campo::Pgto;
    }
    Decimal taxa = forma.value() ? forma.value()->decimal(QStringLiteral("taxa_encargo")) : Decimal();
    if (opcao("ZV_Editar_Taxa_Encargos")) taxa = m_dialogos.pedetaxa(taxa, valor);
    const Decimal encargo = dinheiro(valor * taxa / Decimal(100));
    LinhaPagamento l = linhaSimples(EventoPosEncargo, valor + encargo);
    l.saldo = valor;
    if (auto s = lancapagamento(dblocal(), l); !s) {
        falha(s.error());
        return Campo::Pgto;
    }
    t.edtvljuros = dinheiro(t.edtvljuros + encargo);
    return depoisDoPagamento();
}

// A card whose transaction data the operator types from the POS slip.
Campo SessaoFechamento::pagamentoDigitado(Decimal valor) {
    auto cartao = m_dialogos.digitacartao(m_ctx, m_tela.edtformapgto, valor);
    if (!cartao) return Campo::Pgto;
    LinhaPagamento l = linhaSimples(EventoDigitavel, valor);
    l.cnpj_integradora = cartao->cnpj;
    l.bandeira_cartao = cartao->bandeira;
    l.cAut = cartao->cAut;
    l.tipo_integracao = cartao->tipo_integracao;
    return lancaLinha(l);
}

// A store voucher: its whole value is taken; what it leaves over becomes a new voucher.
Campo SessaoFechamento::pagamentoVale() {
    auto& t = m_tela;
    auto vale = m_dialogos.pagamentovale(m_ctx);
    if (!vale) return Campo::Pgto;
    LinhaPagamento l;
    l.venc = hoje();
    l.valor = dinheiro(vale->valor);
    l.pgto = false;
    l.forma = t.edtformapgto;
    l.evento = EventoVale;
    l.numero = vale->documento;
    if (auto s = lancapagamento(dblocal(), l); !s) {
        falha(s.error());
        return Campo::Pgto;
    }
    if (vale->cliente > 0) {
        auto cadastrado = banco().firstRow(QStringLiteral("SELECT codigo,nome FROM cliente WHERE codigo=?"),
                                           {vale->cliente});
        if (!cadastrado) {
            falha(cadastrado.error());
        } else if (!cadastrado.value().isEmpty()) {
            defineClienteDaVenda(vale->cliente, cadastrado.value().text(QStringLiteral("nome")));
            t.edtcodigocliente = QString::number(vale->cliente);
            t.edtnomecliente = cadastrado.value().text(QStringLiteral("nome"));
        }
    }
    t.cbvale = true;
    t.edtformapgto.clear();
    t.edtpgto = Decimal();
    return depoisDoPagamento();
}

// A charge to the customer's account: only for a sale or a service order, and only to a customer.
Campo SessaoFechamento::pagamentoConvenio(Decimal valor) {
    auto& t = m_tela;
    if (m_tipo != OperacaoVenda && m_tipo != OperacaoFechamentoOS) {
        recusa(QStringLiteral("Forma de pagamento não apropriada para esse tipo de operação !"));
        t.edtformapgto.clear();
        return Campo::Pgto;
    }
    const QString forma = t.edtformapgto;
    copiaClienteVendedorParaVenda();
    if (!clienteIdentificado()) {
        m_dialogos.dadosvenda(m_ctx);
        aplicaDadosVenda();
    }
    if (!clienteIdentificado()) {
        recusa(QStringLiteral("Cliente não definido para a operação !"));
        t.edtformapgto.clear();
        return Campo::Pgto;
    }
    t.edtformapgto = forma;
    return lancaLinha(linhaSimples(EventoConvenio, valor));
}

void SessaoFechamento::alteraVencimento(qint64 rowid) {
    auto todas = linhas();
    if (!todas) {
        falha(todas.error());
        return;
    }
    for (LinhaPagamento l : todas.value()) {
        if (l.rowid != rowid) continue;
        if (l.evento != EventoReceber) {
            recusa(QStringLiteral("Este pagamento não é passivo de definir vencimento !"));
            return;
        }
        const QDate data = m_ctx.dialogs().pedirdata(QStringLiteral("Vencimento de parcela"), l.venc);
        if (data == dataCancelada()) return;
        if (!data.isValid() || data < hoje()) {
            recusa(QStringLiteral("Vencimento inválido !"));
            return;
        }
        l.venc = data;
        if (auto s = atualizalinha(dblocal(), l); !s) falha(s.error());
        return;
    }
}

} // namespace quelvo::closing
