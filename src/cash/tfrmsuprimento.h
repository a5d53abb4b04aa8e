// "Operação com valores": the window through which money enters or leaves the drawer outside a sale.
#pragma once

#include "app/context.h"
#include "cash/supply.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelvo::cash {

class Tfrmsuprimento : public QDialog {
    Q_OBJECT

public:
    Tfrmsuprimento(TerminalContext& ctx, QWidget* parent = nullptr);

    // The operation stored by this opening of the window, if any.
    const std::optional<Lancamento>& lancamento() const { return m_lancamento; }

    QLineEdit* edtvalor() const { return m_edtvalor; }
    QLineEdit* edtforma() const { return m_edtforma; }
    QLineEdit* edtdescricao() const { return m_edtdescricao; }
    QLineEdit* edtdocumento() const { return m_edtdocumento; }

    // The three buttons' work; one operation per opening of the window.
    void executa(OperacaoValores operacao);

private:
    void carrega();
    void reformataValor();
    void proximo(QWidget* de, int passo);
    void procuraForma();
    bool atalhoForma(const QString& texto);
    void habilita(bool sim);

    TerminalContext& m_ctx;
    QLineEdit* m_edtvalor;
    QLineEdit* m_edtforma;
    QLineEdit* m_edtdescricao;
    QLineEdit* m_edtdocumento;
    QLineEdit* m_edtoperador;
    QLineEdit* m_edtnomeoperador;
    QLineEdit* m_edtautorizou;
    QLineEdit* m_edtnomeautorizou;
    QPushButton* m_btsuprimento;
    QPushButton* m_btsangria;
    QPushButton* m_btdespesa;
    QList<QWidget*> m_ordem;
    bool m_ocupado = false;
    std::optional<Lancamento> m_lancamento;
};

} // namespace quelvo::cash
