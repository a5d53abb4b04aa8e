// The single-sale viewer: one recorded sale with its lines, services, payments, vouchers, expenses and
// deliveries; the seller, the customer and the delivery address can be changed from it.
#pragma once

#include "app/context.h"
#include "closing/recorded_sale.h"

#include <QDialog>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace quelvo::history {

class ModeloGrade;

class Tfrmreceita : public QDialog {
    Q_OBJECT

public:
    Tfrmreceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent = nullptr);

    // The item line chosen with Enter (its cupom1.item); nothing after Esc.
    std::optional<qint64> itemEscolhido() const { return m_escolhido; }
    QTableView* itens() const { return m_itens; }
    QTabWidget* paginas() const { return m_paginas; }
    QLineEdit* campo(const QString& nome) const;

    void done(int r) override;

private:
    void carrega();
    void escolheItem();
    void trocaVendedor();
    void editaCliente();
    void cancelaEntrega();
    void salvaEndereco();

    TerminalContext& m_ctx;
    qint64 m_numero = 0;
    closing::VendaRegistrada m_venda;
    std::optional<qint64> m_escolhido;
    QTabWidget* m_paginas = nullptr;
    QTableView *m_itens = nullptr, *m_servicos = nullptr, *m_pagamentos = nullptr, *m_vales = nullptr,
               *m_despesas = nullptr, *m_entregas = nullptr;
    ModeloGrade *m_mitens = nullptr, *m_mservicos = nullptr, *m_mpagamentos = nullptr, *m_mvales = nullptr,
                *m_mdespesas = nullptr, *m_mentregas = nullptr;
    QLineEdit *m_endereco = nullptr, *m_bairro = nullptr, *m_cidade = nullptr, *m_obs = nullptr;
};

// Opens the viewer modally on sale `numero`.
void abrereceita(TerminalContext& ctx, qint64 numero, QWidget* parent);

} // namespace quelvo::history
