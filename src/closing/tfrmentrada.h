// The down payment of a plan that asks for one: the down payment, its date and method, and the
// instalments of the rest.
#pragma once

#include "app/context.h"
#include "closing/instalments.h"
#include "common/decimal.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace quelvo::closing {

// Tfrmentrada with tipo_parcelamento 1, modal: on "&Ok" every instalment becomes a settlement line and
// "Valor total R$" is returned; nothing when cancelled.
std::optional<Decimal> entradaparcelada(TerminalContext& ctx, qint64 plano, Decimal valorVenda,
                                        QWidget* parent);

class Tfrmentrada : public QDialog {
    Q_OBJECT

public:
    // codigo_parcelamento: the plan (the first plan when it is not found); valorVenda: "Valor da venda R$";
    // tipo_parcelamento 1 writes the settlement lines on "&Ok".
    Tfrmentrada(TerminalContext& ctx, qint64 codigo_parcelamento, Decimal valorVenda, int tipo_parcelamento,
                QWidget* parent = nullptr);
    ~Tfrmentrada() override;

    // Why the window could not open (no plan, the store unreadable); empty when it could.
    const QString& erroAbertura() const { return m_erroAbertura; }
    // "Valor total R$" when "&Ok" closed the window.
    std::optional<Decimal> confirmado() const { return m_confirmado; }
    // The instalments as worked out last (the down payment first), as venda2 holds them.
    const QList<Parcela>& parcelas() const { return m_parcelas; }
    Decimal valortotal() const;
    QDate data_inicial() const { return m_data_inicial; }

    // edtentrada, edtdata, edtvalorvenda, edttotal, edtplano, edtdescricaoplano.
    QLineEdit* campo(const char* nome) const;
    QListWidget* listaFormas() const { return m_formas; }
    QCheckBox* encargos() const { return m_encargos; }
    QTableView* grade() const { return m_grade; }

private:
    void monta();
    void instalaTeclas();
    bool carregaFormas();
    // Works the instalments out again from the fields and writes them into venda2.
    bool parcelascomentrada();
    void mostraParcelas();
    void escreveEntrada();
    QDate dataEntrada() const;
    bool atalho(const QString& texto);
    void escolheDataEntrada();
    void alteraDiaVencimento();
    void saiDoCampo(QWidget* w);
    void ok();

    TerminalContext& m_ctx;
    Plano m_plano;
    Decimal m_valorVenda;
    int m_tipo_parcelamento;
    QDate m_data_inicial;
    bool m_entrou = false;
    bool m_validando = false;
    QString m_erroAbertura;
    QList<Parcela> m_parcelas;
    std::optional<Decimal> m_confirmado;

    QLineEdit* m_entrada = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_total = nullptr;
    QListWidget* m_formas = nullptr;
    QCheckBox* m_encargos = nullptr;
    QStandardItemModel* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
};

} // namespace quelvo::closing
