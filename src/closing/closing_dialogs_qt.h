// The closing screen's windows as the terminal shows them.
#pragma once

#include "closing/closing_dialogs.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quelvo::closing {

// What follows a recording, supplied by the terminal: the sale-finished screen and the printer of the
// title receipt. Either may be left out; the plain forms then apply.
struct SaidaFechamento {
    std::function<void(TerminalContext&, const VendaGravada&, Decimal pagamentos, Decimal troco)> fimdevenda;
    std::function<void(TerminalContext&, const QStringList&)> comprovante;
};

class DialogosFechamentoQt final : public DialogosFechamento {
public:
    // janela: the window the dialogs open over (the closing screen, once it exists).
    explicit DialogosFechamentoQt(QWidget* janela = nullptr, SaidaFechamento saida = {})
        : m_janela(janela), m_saida(std::move(saida)) {}
    void setJanela(QWidget* janela) { m_janela = janela; }

    QString escolheforma(TerminalContext& ctx, const QString& filtro) override;
    std::optional<qint64> escolheplano(TerminalContext& ctx) override;
    std::optional<ValePago> pagamentovale(TerminalContext& ctx) override;
    std::optional<DescontoGeral> descontogeral(Decimal bruto) override;
    Decimal pedetaxa(Decimal taxa, Decimal valor) override;
    std::optional<CartaoDigitado> digitacartao(TerminalContext& ctx, const QString& forma,
                                               Decimal valor) override;
    std::optional<QStringList> observacoes(const QString& caption, const QString& titulo,
                                           const QStringList& texto) override;
    bool dadosvenda(TerminalContext& ctx) override;
    std::optional<Decimal> entradaparcelada(TerminalContext& ctx, qint64 plano, Decimal valorVenda) override;
    std::optional<qint64> buscacliente(TerminalContext& ctx, qint64 atual) override;
    std::optional<VendedorEscolhido> buscavendedor(TerminalContext& ctx, qint64 atual) override;
    void avisaaniversario(TerminalContext& ctx, qint64 cliente) override;
    bool identificaconsumidor(TerminalContext& ctx) override;
    void fimdevenda(TerminalContext& ctx, const VendaGravada& gravada, Decimal pagamentos, Decimal troco) override;
    void comprovante(TerminalContext& ctx, const QStringList& linhas) override;

private:
    QPointer<QWidget> m_janela;
    SaidaFechamento m_saida;
};

} // namespace quelvo::closing
