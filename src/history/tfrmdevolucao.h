// The return screen: a pure return of the current sale settled as a voucher, a refund, a credit on the
// customer's account, or handed to the closing screen as goods going back to a supplier.
#pragma once

#include "app/context.h"
#include "app/efeito.h"
#include "history/returns.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvo::history {

class Tfrmdevolucao : public QDialog {
    Q_OBJECT

public:
    // `fornecedor`: the closing screen on the current sale, for "Devolução p/ Fornecedor".
    Tfrmdevolucao(TerminalContext& ctx, std::function<Efeito()> fornecedor, QWidget* parent = nullptr);

    // VendaGravada when the return was written (the current sale is empty now).
    Efeito efeito() const { return m_efeito; }
    bool executou() const { return m_executou; }

    void escolhe(ComoProceder como);
    void finaliza();
    QLineEdit* edtcliente() const { return m_edtcliente; }
    QLineEdit* edtvendedor() const { return m_edtvendedor; }
    QString total() const;

private:
    void cliente();
    void buscaCliente();
    void vendedor();
    void forma();
    void mostraCliente(qint64 codigo);
    ComoProceder como() const;

    TerminalContext& m_ctx;
    std::function<Efeito()> m_fornecedor;
    bool m_executou = false;
    Efeito m_efeito = Efeito::Nenhum;
    QLineEdit *m_edtcliente = nullptr, *m_edtnomecliente = nullptr, *m_edtvendedor = nullptr,
              *m_edtnomevendedor = nullptr, *m_edttotal = nullptr;
    QRadioButton* m_opcoes[4] = {};
    QPushButton* m_btforma = nullptr;
};

} // namespace quelvo::history
