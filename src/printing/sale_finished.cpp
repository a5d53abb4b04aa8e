// The sale-finished screen's logic: activation and the 40-column documents of its keys.
#include "printing/sale_finished.h"

namespace quelvo::printing {

SessaoFimVenda::SessaoFimVenda(TerminalContext& ctx, FimDeVenda dados) : m_ctx(ctx), m_dados(dados) {}

bool SessaoFimVenda::fechaAposDocumento() const {
    return m_ctx.path().boolean(QStringLiteral("ZV_Fechar_Tela_Documentos"));
}

void SessaoFimVenda::recusa(const QString& mensagem, const QString& linha2) {
    m_ctx.dialogs().beep();
    m_ctx.dialogs().avisa(mensagem, Aviso, linha2);
}

QList<QChar> SessaoFimVenda::ativa() {
    if (auto s = m_ctx.reabrePath(); !s) recusa(s.error());
    if (auto s = m_ctx.reabreSistema(); !s) recusa(s.error());

    // The e-mail of the invoice waits for its authorised XML.
    m_emailNfce = false;
    if (m_dados.numero_cupom > 0) {
        auto nfce = m_ctx.banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"),
                                         {m_dados.numero_cupom});
        m_nfce_numero = nfce ? nfce.value().toLongLong() : 0;
        if (m_nfce_numero > 0) {
            auto s = m_ctx.fiscal().situacaonfce(m_ctx, m_nfce_numero);
            if (s && s->encontrada) {
                m_emailNfce = !s->arquivo_XML_Enviado.trimmed().isEmpty();
                m_NFCe_Emitida = s->documentoEmitido();
            }
        }
    }

    QList<QChar> teclas;
    if (m_dados.operando_venda && !m_imprimiu) {
        if (m_ctx.path().boolean(QStringLiteral("ZV_Imprimir_Cupom_Automatico"))) teclas << u'E';
        if (m_ctx.path().boolean(QStringLiteral("ZV_Emitir_NFCe_Automatico"))) teclas << u'N';
        m_imprimiu = true;
    }
    return teclas;
}

std::optional<SessaoFimVenda::Documento> SessaoFimVenda::prepara(bool comTermo) {
    auto impressora = impressora80mm(m_ctx);
    if (!impressora) {
        recusa(impressora.error());
        return std::nullopt;
    }
    auto venda = carregavendaimpressa(m_ctx.banco(), m_dados.numero_cupom);
    if (!venda) {
        recusa(venda.error());
        return std::nullopt;
    }
    Documento d{impressora.value(), emissao(m_ctx, impressora->modelo), std::move(venda).value()};
    if (comTermo) d.emissao.termo = letermo(m_ctx);
    return d;
}

bool SessaoFimVenda::imprime(const Impressora& impressora, const LinhasImpressas& linhas, bool cabecalho) {
    if (auto s = imprimetexto(m_ctx, impressora, linhas, cabecalho); !s) {
        recusa(s.error(), impressora.nome.isEmpty() ? QStringLiteral("* * *") : impressora.nome);
        return false;
    }
    return true;
}

// A document that did not reach the printer leaves the screen open, so its key can be pressed again.
Desfecho SessaoFimVenda::aposDocumento(bool impresso) const {
    return Desfecho{impresso && fechaAposDocumento()};
}

Desfecho SessaoFimVenda::comprovante() {
    auto d = prepara(true);
    if (!d) return {};
    // The term of commitment belongs to sales whose methods ask for it.
    if (!d->venda.imprimetermo) d->emissao.termo.clear();
    const LinhasImpressas linhas = comprovantevenda(d->emissao, d->venda);
    bool impresso = imprime(d->impressora, linhas);
    if (impresso && d->venda.imprimeadicional) impresso = imprime(d->impressora, linhas);
    return aposDocumento(impresso);
}

Desfecho SessaoFimVenda::comprovanteSemDesconto() {
    auto d = prepara(true);
    if (!d) return {};
    if (!d->venda.imprimetermo) d->emissao.termo.clear();
    return aposDocumento(imprime(d->impressora, comprovantesemdesconto(d->emissao, d->venda)));
}

bool SessaoFimVenda::temDevolucoes() {
    auto d = carregavendaimpressa(m_ctx.banco(), m_dados.numero_cupom);
    if (!d) {
        recusa(d.error());
        return false;
    }
    if (d->devolucoes.isEmpty()) {
        recusa(QStringLiteral("Esta receita não possui devoluções !!"));
        return false;
    }
    return true;
}

bool SessaoFimVenda::temEntregas() {
    auto d = carregavendaimpressa(m_ctx.banco(), m_dados.numero_cupom);
    if (!d) {
        recusa(d.error());
        return false;
    }
    if (d->entregas.isEmpty()) {
        recusa(QStringLiteral("Esta venda não possui programação de entrega !"));
        return false;
    }
    return true;
}

bool SessaoFimVenda::temVale() {
    auto d = carregavendaimpressa(m_ctx.banco(), m_dados.numero_cupom);
    if (!d) {
        recusa(d.error());
        return false;
    }
    if (d->vales.isEmpty()) {
        recusa(QStringLiteral("Esta receita não possui vale compras !!"));
        return false;
    }
    return true;
}

Desfecho SessaoFimVenda::recibodevolucao() {
    auto d = prepara(false);
    if (!d) return {};
    if (d->venda.devolucoes.isEmpty()) {
        recusa(QStringLiteral("Esta receita não possui devoluções !!"));
        return {};
    }
    return aposDocumento(imprime(d->impressora, printing::recibodevolucao(d->emissao, d->venda)));
}

Desfecho SessaoFimVenda::guiaentrega() {
    auto d = prepara(false);
    if (!d) return {};
    if (d->venda.entregas.isEmpty()) {
        recusa(QStringLiteral("Esta venda não possui programação de entrega !"));
        return {};
    }
    return aposDocumento(imprime(d->impressora, printing::guiaentrega(d->emissao, d->venda)));
}

Desfecho SessaoFimVenda::valecompras() {
    auto d = prepara(false);
    if (!d) return {};
    if (d->venda.vales.isEmpty()) {
        recusa(QStringLiteral("Esta receita não possui vale compras !!"));
        return {};
    }
    bool impresso = true;
    for (const ValeEmitido& vale : d->venda.vales)
        if (impresso)
            impresso = imprime(d->impressora, printing::valecompras(d->emissao, d->venda.cliente,
                                                                    d->venda.venda.data, vale));
    return aposDocumento(impresso);
}

Desfecho SessaoFimVenda::ticketretirada() {
    auto d = prepara(false);
    if (!d) return {};
    const auto [cliente, loja] = printing::ticketretirada(d->emissao, d->venda);
    // The ticket closes the screen whatever the setting says, once both parts were printed.
    return Desfecho{imprime(d->impressora, cliente, false) && imprime(d->impressora, loja)};
}

Desfecho SessaoFimVenda::carnepagamento() {
    auto d = prepara(true);
    if (!d) return {};
    return aposDocumento(imprime(d->impressora, printing::carnepagamento(d->emissao, d->venda)));
}

Desfecho SessaoFimVenda::comprovantespagamento() {
    auto titulos = carregatitulosquitados(m_ctx.banco(), m_dados.numero_cupom);
    if (!titulos) {
        recusa(titulos.error());
        return {};
    }
    if (titulos->isEmpty()) {
        recusa(QStringLiteral("Este movimento não possui pagamentos !!"));
        return {};
    }
    auto impressora = impressora80mm(m_ctx);
    if (!impressora) {
        recusa(impressora.error());
        return {};
    }
    const Emissao e = emissao(m_ctx, impressora->modelo);
    bool impresso = true;
    for (const TituloQuitado& t : titulos.value())
        if (impresso) impresso = imprime(impressora.value(), comprovantepagamento(e, t));
    return aposDocumento(impresso);
}

} // namespace quelvo::printing
