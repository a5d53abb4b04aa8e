// Leaving the closing screen: giving up, the pre-sale and quote keys, and confirming the sale.
#include "closing/closing_session.h"

#include "closing/change.h"
#include "closing/closing_session_util.h"
#include "closing/credit.h"
#include "closing/recording.h"
#include "common/access.h"
#include "common/text.h"
#include "store/counters.h"

#include <QScopedValueRollback>

namespace quelvo::closing {

namespace {

LinhaEletronica eletronica(const LinhaPagamento& l, const QString& cliente = {}) {
    LinhaEletronica e;
    e.linha = l.rowid;
    e.cliente = cliente;
    e.evento = l.evento;
    e.forma = l.forma;
    e.valor = l.valor;
    e.NSU = l.NSU;
    e.cAut = l.cAut;
    e.rede = l.rede;
    e.cnpj_integradora = l.cnpj_integradora;
    e.bandeira_cartao = l.bandeira_cartao.value_or(-1);
    e.tipo_financiamento = l.tipo_financiamento;
    e.tipo_operacao = l.tipo_operacao;
    e.Nome_do_Produto = l.Nome_do_Produto;
    e.descricao = l.descricao;
    e.cupomtef = l.cupomtef;
    e.e2e = l.e2e;
    e.tipo_integracao = l.tipo_integracao.value_or(0);
    return e;
}

// A line an outside service already charged.
bool aprovada(const LinhaPagamento& l) {
    return eventoEletronico(l.evento) && (!l.NSU.trimmed().isEmpty() || !l.e2e.trimmed().isEmpty());
}

QString mensagemModulo(const QString& nome) {
    return QStringLiteral("Módulo de %1 ainda não disponível neste terminal !").arg(nome);
}

} // namespace

Result<QList<LinhaPagamento>> SessaoFechamento::aprovadas() {
    auto todas = linhas();
    if (!todas) return fail(todas.error());
    QList<LinhaPagamento> r;
    for (const LinhaPagamento& l : todas.value())
        if (aprovada(l)) r << l;
    return r;
}

// Undoes the charges one by one, forgetting each transaction number as its charge is undone; stops at the
// first the service refuses, saying why.
bool SessaoFechamento::cancelaAprovadas(const QList<LinhaPagamento>& linhas) {
    for (LinhaPagamento l : linhas) {
        const Status s = m_ctx.pagamentos().cancela(m_ctx, eletronica(l));
        if (!s) {
            recusa(QStringLiteral("O pagamento %1 de R$ %2 não foi cancelado: %3")
                       .arg(l.forma, textoDinheiro(l.valor), s.error()));
            return false;
        }
        l.NSU.clear();
        l.e2e.clear();
        l.cAut.clear();
        if (auto a = atualizalinha(dblocal(), l); !a) {
            falha(a.error());
            return false;
        }
    }
    return true;
}

Campo SessaoFechamento::desiste() {
    if (m_ocupado) return Campo::Mantem;
    QScopedValueRollback ocupado(m_ocupado, true);
    auto feitas = aprovadas();
    if (!feitas) {
        falha(feitas.error());
        return Campo::Mantem;
    }
    QList<LinhaPagamento> cartoes, pix;
    for (const LinhaPagamento& l : feitas.value())
        (l.evento == EventoPix ? pix : cartoes) << l;
    // Card charges first, then PIX: every charge a service approved is undone before the lines go.
    if (!cartoes.isEmpty()) {
        if (!m_ctx.dialogs().avisa(QStringLiteral("Existem Pagamentos TEF já efetuados! Deseja cancelar?"),
                                   Pergunta, QStringLiteral("* * *")))
            return Campo::Mantem;
        if (!cancelaAprovadas(cartoes)) return Campo::Mantem;
    }
    if (!pix.isEmpty()) {
        if (!m_ctx.dialogs().avisa(QStringLiteral("Existem Pagamentos PIX já efetuados! Deseja cancelar?"),
                                   Pergunta, QStringLiteral("* * *")))
            return Campo::Mantem;
        if (!cancelaAprovadas(pix)) return Campo::Mantem;
    }
    if (auto s = dblocal().execute(QStringLiteral("DELETE FROM venda1")); !s) {
        falha(s.error());
        return Campo::Mantem;
    }
    m_saida = Saida::Desistiu;
    return Campo::Mantem;
}

// The pre-sale and the quote would carry the lines away: with a charge approved they are refused until
// the charge is undone (Esc) or the sale is confirmed.
bool SessaoFechamento::recusaSeAprovadas() {
    auto feitas = aprovadas();
    if (!feitas) {
        falha(feitas.error());
        return true;
    }
    if (feitas.value().isEmpty()) return false;
    recusa(
        QStringLiteral("Existem pagamentos eletrônicos já efetuados nesta venda ! Finalize a venda (F12) ou "
                       "cancele os pagamentos (ESC)."));
    return true;
}

Campo SessaoFechamento::prevenda() {
    if (m_ocupado || recusaSeAprovadas()) return Campo::Mantem;
    recusa(mensagemModulo(QStringLiteral("pré-vendas")));
    return Campo::Mantem;
}

Campo SessaoFechamento::orcamento() {
    if (m_ocupado || recusaSeAprovadas()) return Campo::Mantem;
    recusa(mensagemModulo(QStringLiteral("orçamentos")));
    return Campo::Mantem;
}

Campo SessaoFechamento::finaliza() {
    return prevendaAtiva() ? prevenda() : confirma();
}

// --- Confirming ------------------------------------------------------------------------------------

// Lines sold beyond their stock need right 220 to go on; refused or not confirmed, nothing is said.
bool SessaoFechamento::verificaestoque() {
    if (!opcao("ZV_Senha_Vender_Sem_Estoque")) return true;
    auto falta = faltaestoque(dblocal());
    if (!falta) {
        falha(falta.error());
        return false;
    }
    if (falta.value().isEmpty()) return true;
    return m_ctx.dialogs().avisalista(QStringLiteral("Falta estoque para realizar a venda !"),
                                      QStringLiteral("Deseja prosseguir ?!"), falta.value(), true,
                                      Pergunta) &&
           autoriza(banco(), m_ctx.dialogs(), m_ctx.operador(), 220);
}

// What the sale puts on the customer's account must fit the credit limit, or someone with right 237
// releases it. The password is asked even on a terminal that asks none: a release puts money at risk.
bool SessaoFechamento::verificacredito(qint64 cliente) {
    auto excesso = excessocredito(banco(), dblocal(), cliente);
    if (!excesso) {
        falha(excesso.error());
        return false;
    }
    if (!excesso.value()) return true;
    m_ctx.dialogs().beep();
    const bool libera =
        m_ctx.dialogs().avisa(QStringLiteral("O limite de crédito será excedido em R$ ") +
                                  textoDinheiro(*excesso.value()).trimmed() + QStringLiteral(". Liberar ?!"),
                              Pergunta, QStringLiteral("* * *")) &&
        pedesenha(banco(), m_ctx.dialogs(), m_ctx.operador(), 237, true);
    if (!libera) {
        recusa(QStringLiteral("Venda não autorizada !"));
        return false;
    }
    return true;
}

// Charges every electronic line not charged yet, in order, going on after a failure so each line gets
// its chance; the approvals are kept on their lines whatever happens to the others.
bool SessaoFechamento::finalizapagamentos() {
    auto todas = linhas();
    if (!todas) {
        falha(todas.error());
        return false;
    }
    bool falhou = false;
    for (LinhaPagamento l : todas.value()) {
        if (!eventoEletronico(l.evento) || aprovada(l)) continue;
        LinhaEletronica e = eletronica(l, m_ctx.venda().Venda_Codigo_Cliente);
        if (!m_ctx.pagamentos().finaliza(m_ctx, e)) {
            falhou = true;
            continue;
        }
        l.NSU = e.NSU;
        l.cAut = e.cAut;
        l.rede = e.rede;
        l.cnpj_integradora = e.cnpj_integradora;
        if (e.bandeira_cartao >= 0) l.bandeira_cartao = e.bandeira_cartao;
        l.tipo_financiamento = e.tipo_financiamento;
        l.tipo_operacao = e.tipo_operacao;
        l.Nome_do_Produto = e.Nome_do_Produto;
        l.descricao = e.descricao;
        l.cupomtef = e.cupomtef;
        l.e2e = e.e2e;
        l.tipo_integracao = e.tipo_integracao;
        if (auto s = atualizalinha(dblocal(), l); !s) {
            // The charge stands; the line must not be left looking uncharged.
            falha(s.error());
            return false;
        }
    }
    if (falhou) {
        recusa(QStringLiteral("Não foi possível finalizar a transação com TEF ou PIX !"));
        return false;
    }
    return true;
}

Campo SessaoFechamento::confirma() {
    if (m_ocupado || m_saida != Saida::Aberta) return Campo::Mantem;
    QScopedValueRollback ocupado(m_ocupado, true);
    auto& t = m_tela;
    auto& v = m_ctx.venda();

    if (auto s = permiteoperacao(m_ctx, m_tipo); !s) {
        recusa(s.error());
        return Campo::Mantem;
    }
    if (!verificaestoque()) return Campo::Mantem;

    auto troco = ajustatroco(dblocal(), m_ctx.path().text(QStringLiteral("ZV_formatroco")), t.edtvltotal);
    if (!troco) {
        falha(troco.error());
        return Campo::Mantem;
    }
    if (troco.value() > Decimal()) mostraTroco(dinheiro(troco.value()));

    if (m_lancar_pre_venda) {
        recusa(mensagemModulo(QStringLiteral("pré-vendas")));
        return Campo::Mantem;
    }

    auto todas = linhas();
    if (!todas) {
        falha(todas.error());
        return Campo::Mantem;
    }
    bool convenio = false;
    for (const LinhaPagamento& l : todas.value())
        convenio = convenio || l.evento == EventoConvenio;
    if (convenio && !t.edtvlarredondamento.isZero()) {
        recusa(QStringLiteral(
            "Não é possível dar desconto no total em venda com forma de Pagamento do Convênio!"));
        return Campo::Mantem;
    }

    if (!verificacredito(t.edtcodigocliente.trimmed().toLongLong())) return Campo::Mantem;

    if (auto s = m_ctx.reabreSistema(); !s) {
        falha(s.error());
        return Campo::Mantem;
    }
    // A sale without a customer is the default consumer's.
    if (t.edtcodigocliente.trimmed().isEmpty()) {
        if (!v.Venda_Codigo_Cliente.isEmpty()) {
            mostraClienteDaVenda();
        } else {
            const auto [codigo, nome] = consumidor();
            t.edtcodigocliente = QString::number(codigo);
            t.edtnomecliente = nome;
            v.Venda_Codigo_Cliente = QString::number(codigo);
            v.Venda_cliente_Nome = nome;
            v.terminal_cliente_finalizar = codigo;
        }
    }

    if (gravaitensdavenda(m_tipo) && !consumidoridentificado()) return Campo::Mantem;

    auto movimento = store::proximomovimento(banco());
    if (!movimento) {
        falha(movimento.error());
        return Campo::Mantem;
    }
    m_identificador = movimento.value();

    recalcula();
    if (t.edtvltotal > t.edtpagamento) {
        recusa(QStringLiteral("Falta pagamento para a venda !"));
        return Campo::Pgto;
    }
    if (troco.value() > Decimal()) mostraTroco(dinheiro(troco.value()));

    if (!finalizapagamentos()) return Campo::Mantem;

    DadosFechamento dados;
    dados.tipo_operacao = m_tipo;
    dados.identificador = m_identificador;
    dados.junta_descontos = m_junta_descontos;
    dados.Data_LCTO_Quitacao_Convenio = m_abertura.Data_LCTO_Quitacao_Convenio;
    dados.fichasParaFechar = m_abertura.fichasParaFechar;
    dados.tituloNro = m_abertura.tituloNro;
    dados.descontoProdutos = t.edtvldesconto_prod;
    dados.arredondamento = t.edtvlarredondamento;
    dados.percentualDesconto = t.edtdesconto;
    dados.encargos = t.edtvljuros;
    dados.totalAPagar = t.edtvltotal;
    dados.pagamentos = t.edtpagamento;
    dados.troco = t.edttroco;
    dados.valorVale = t.edtvlvale;
    dados.trocoComoVale = t.cbvale;
    dados.cliente = t.edtcodigocliente.trimmed().toLongLong();
    dados.vendedor = t.edtvendedor.trimmed().toLongLong();
    dados.chaveCompra = t.edtchave;

    auto gravada = fechacupom(m_ctx, dados);
    if (!gravada) {
        falha(gravada.error());
        return Campo::Mantem;
    }
    m_gravada = gravada.value();
    m_saida = Saida::Gravada;
    const VendaGravada& g = *m_gravada;
    m_ctx.registralog(QStringLiteral("LANÇAMENTO DE VENDA NRo.:") + QString::number(g.numero) +
                      QStringLiteral(" R$ ") + textoDinheiro(g.total) + QStringLiteral(" CLIENTE:") +
                      QString::number(g.cliente) + u' ' + g.nomeCliente);
    v.Venda_Numero_Ultima = QString::number(g.numero).rightJustified(6, u'0');
    // An earlier attempt that was interrupted had stored the sale already: the cashier is told so first.
    if (!g.aviso.isEmpty()) m_ctx.dialogs().avisa(g.aviso, Aviso, QStringLiteral("* * *"));
    // The receipt of a title paid is offered only now that the payment is stored.
    if (!g.comprovante.isEmpty()) m_dialogos.comprovante(m_ctx, g.comprovante);
    if (m_tipo == OperacaoVenda || m_tipo == OperacaoFechamentoOS)
        m_dialogos.fimdevenda(m_ctx, g, t.edtpagamento, t.edttroco);
    return Campo::Mantem;
}

} // namespace quelvo::closing
