// SA_Efetuar_Pagamento_PIX and SA_Cancelar_pix.
#include "pix/servico_pix.h"

#include "app/context.h"
#include "pix/corpo_cobranca.h"
#include "pix/sessao_pix.h"

namespace quelvo::pix {

// `ctx`, `psp` and `registro` are held by reference and must outlive this object; `config` and
// `opcoes` are held by value.
ServicoPix::ServicoPix(TerminalContext& ctx, ClientePsp& psp, RegistroCobranca& registro, ConfigPsp config,
                       OpcoesPix opcoes)
    : m_ctx(ctx), m_psp(psp), m_registro(registro), m_config(std::move(config)), m_opcoes(opcoes) {}

void ServicoPix::setPinPad(std::function<bool(const QImage&, QString*)> mostraQr,
                           std::function<void()> mostraLogo) {
    m_pinpadQr = std::move(mostraQr);
    m_pinpadLogo = std::move(mostraLogo);
}

void ServicoPix::setImpressora(std::function<Status(const QString&)> imprime) {
    m_imprime = std::move(imprime);
}

void ServicoPix::log(const QString& l) {
    m_ctx.registralog(l);
}

// `pagamento` is taken by value; the session holds a reference to this copy and writes its
// `Retorno_PIX`, which is what gets returned.
TPIX_Req ServicoPix::SA_Efetuar_Pagamento_PIX(TPIX_Req pagamento) {
    DadosCobranca dados;
    dados.expiracao = m_config.expiracao;
    dados.valor = pagamento.Requisicao_valor;
    dados.chave = m_config.chave;
    // Client codes 0 and 1 skip the lookup; a failed query or a missing client row also leaves the
    // charge without a debtor.
    if (pagamento.cod_cliente != 0 && pagamento.cod_cliente != 1) {
        auto cli = m_ctx.banco().firstRow(QStringLiteral("SELECT nome, cnpj FROM cliente WHERE codigo = ?"),
                                          {pagamento.cod_cliente});
        if (cli && !cli.value().isEmpty())
            dados.devedor = devedorDoCliente(cli.value().text(QStringLiteral("cnpj")),
                                             cli.value().text(QStringLiteral("nome")));
    }
    // The receiver's name and city come from the path row; the session uses them only to build a
    // BR code when the PSP returns a location instead of copy-and-paste text.
    const Recebedor recebedor{m_ctx.path().text(QStringLiteral("pix_nomerecebedor")),
                              m_ctx.path().text(QStringLiteral("pix_cidade"))};
    SessaoPix sessao(
        m_psp, m_registro, m_ctx.banco(), m_ctx.clock(), [this](const QString& l) { log(l); }, pagamento);
    QString mensagem;
    switch (sessao.inicia(dados, recebedor, &mensagem)) {
    case SessaoPix::Inicio::Recusada:
        // A refused start is shown as an alert, and the caller sees `pagamento` without an
        // approval.
        m_ctx.dialogs().avisa(mensagem, Aviso, QStringLiteral("* * *"));
        return pagamento;
    // The session has already set `Retorno_PIX` to approved from the earlier charge, so no window
    // opens.
    case SessaoPix::Inicio::Aprovada:
        log(QStringLiteral("PIX: cobrança %1 já paga, linha aprovada sem nova cobrança")
                .arg(pagamento.Retorno_PIX.TxID));
        return pagamento;
    case SessaoPix::Inicio::Exibe:
        break;
    }
    ConfigJanelaPix cfg;
    cfg.expiracao = m_config.expiracao;
    // A missing `pix_QRCode` gives destination 0.
    cfg.destinoQr = int(m_ctx.path().integer(QStringLiteral("pix_QRCode"), 0));
    cfg.tela2 = m_ctx.path().boolean(QStringLiteral("tela2_pix"));
    cfg.opcoes = m_opcoes;
    Tfrmpix janela(
        sessao, m_ctx.dialogs(), cfg, [this](const QString& l) { log(l); }, m_pai);
    janela.setPinPad(m_pinpadQr, m_pinpadLogo);
    janela.setImpressora(m_imprime);
    janela.setWindowState(Qt::WindowMaximized);
    // `exec` blocks until the window closes; the outcome is whatever the session wrote into
    // `pagamento` meanwhile.
    janela.exec();
    return pagamento;
}

bool ServicoPix::SA_Cancelar_pix(const QString& e2e, Decimal valor) {
    TPIX_Req req;
    req.Requisicao_valor = valor;
    // The refund works from the E2E alone: the session's refund steps check only `Retorno_PIX.E2E`
    // and leave `TxID` empty.
    req.Retorno_PIX.E2E = e2e;
    SessaoPix sessao(
        m_psp, m_registro, m_ctx.banco(), m_ctx.clock(), [this](const QString& l) { log(l); }, req);
    ConfigJanelaPix cfg;
    cfg.tela2 = m_ctx.path().boolean(QStringLiteral("tela2_pix"));
    cfg.opcoes = m_opcoes;
    Tfrmpix janela(
        sessao, m_ctx.dialogs(), cfg, [this](const QString& l) { log(l); }, m_pai);
    // Refund mode makes the window drive the refund of `valor` instead of a charge.
    janela.modoDevolucao(valor);
    janela.setWindowState(Qt::WindowMaximized);
    janela.exec();
    // The window and the session write `StatusDevolucao` straight into `req` through the
    // reference.
    return req.Retorno_PIX.StatusDevolucao == SituacaoDevolucao::Devolvido;
}

} // namespace quelvo::pix
