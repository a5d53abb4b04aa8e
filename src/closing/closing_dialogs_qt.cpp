// The closing screen's windows as the terminal shows them: each call opens the real dialog.
#include "closing/closing_dialogs_qt.h"

#include "closing/tfrmbuscaforma.h"
#include "closing/tfrmbuscapgto.h"
#include "closing/tfrmcpfcupom.h"
#include "closing/tfrmdadosvenda.h"
#include "closing/tfrmdetalhes.h"
#include "closing/tfrmentrada.h"
#include "closing/tfrmobscf.h"
#include "closing/tfrmpgtovale.h"
#include "closing/tfrmpos.h"
#include "closing/tfrmtaxa.h"
#include "common/tfrmbuscafunc.h"
#include "customers/tfrmaniversario.h"
#include "customers/tfrmbuscacli.h"

namespace quelvo::closing {

QString DialogosFechamentoQt::escolheforma(TerminalContext& ctx, const QString& filtro) {
    return closing::escolheforma(ctx, filtro, m_janela);
}

std::optional<qint64> DialogosFechamentoQt::escolheplano(TerminalContext& ctx) {
    return closing::escolheplano(ctx, m_janela);
}

std::optional<ValePago> DialogosFechamentoQt::pagamentovale(TerminalContext& ctx) {
    return closing::pagamentovale(ctx, m_janela);
}

std::optional<DescontoGeral> DialogosFechamentoQt::descontogeral(Decimal bruto) {
    return closing::descontogeral(bruto, m_janela);
}

Decimal DialogosFechamentoQt::pedetaxa(Decimal taxa, Decimal valor) {
    return closing::pedetaxa(taxa, valor, m_janela);
}

std::optional<CartaoDigitado> DialogosFechamentoQt::digitacartao(TerminalContext& ctx, const QString& forma,
                                                                 Decimal valor) {
    auto d = closing::digitacartao(ctx, forma, valor, m_janela);
    if (!d) return std::nullopt;
    return CartaoDigitado{d->cnpj, d->bandeira, d->cAut, d->tipo_integracao};
}

std::optional<QStringList> DialogosFechamentoQt::observacoes(const QString& caption, const QString& titulo,
                                                             const QStringList& texto) {
    return closing::observacoes(caption, titulo, texto, m_janela);
}

bool DialogosFechamentoQt::dadosvenda(TerminalContext& ctx) {
    return closing::dadosvenda(ctx, m_janela);
}

std::optional<Decimal> DialogosFechamentoQt::entradaparcelada(TerminalContext& ctx, qint64 plano,
                                                              Decimal valorVenda) {
    return closing::entradaparcelada(ctx, plano, valorVenda, m_janela);
}

std::optional<qint64> DialogosFechamentoQt::buscacliente(TerminalContext& ctx, qint64 atual) {
    Tfrmbuscacli busca(ctx, {}, atual, m_janela);
    busca.exec();
    return busca.escolhido();
}

bool DialogosFechamentoQt::identificaconsumidor(TerminalContext& ctx) {
    return cpfcupom(ctx, m_janela);
}

std::optional<VendedorEscolhido> DialogosFechamentoQt::buscavendedor(TerminalContext& ctx, qint64 atual) {
    Tfrmbuscafunc busca(
        ctx.banco(), atual, [&ctx] { ctx.dialogs().beep(); }, m_janela);
    busca.exec();
    if (!busca.codigoEscolhido()) return std::nullopt;
    return VendedorEscolhido{*busca.codigoEscolhido(), busca.nomeEscolhido()};
}

void DialogosFechamentoQt::avisaaniversario(TerminalContext& ctx, qint64 cliente) {
    quelvo::avisaaniversario(ctx, cliente, m_janela);
}

void DialogosFechamentoQt::fimdevenda(TerminalContext& ctx, const VendaGravada& gravada, Decimal pagamentos,
                                      Decimal troco) {
    if (m_saida.fimdevenda)
        m_saida.fimdevenda(ctx, gravada, pagamentos, troco);
    else
        DialogosFechamento::fimdevenda(ctx, gravada, pagamentos, troco);
}

void DialogosFechamentoQt::comprovante(TerminalContext& ctx, const QStringList& linhas) {
    if (m_saida.comprovante)
        m_saida.comprovante(ctx, linhas);
    else
        DialogosFechamento::comprovante(ctx, linhas);
}

} // namespace quelvo::closing
