// The consumer's CPF or CNPJ for the invoice, typed or taken from the customer register.
#pragma once

#include "app/context.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace quelvo::closing {

class Tfrmcpfcupom : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmcpfcupom(TerminalContext& ctx, QWidget* parent = nullptr);

    QLineEdit* campo() const { return m_edtcpf; }
    QLabel* imagem() const { return m_imagem; }

    // "F2 - Cadastro de Clientes": the customer search; a customer chosen gives his CPF/CNPJ and
    // confirms at once.
    void cadastro();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    bool valido();

    TerminalContext& m_ctx;
    QLineEdit* m_edtcpf;
    QLabel* m_imagem;
};

// Opens the dialog; true when the consumer's identification was confirmed (written into the sale as
// ECF_CPF_CNPJ_Cliente), false when given up with Esc.
bool cpfcupom(TerminalContext& ctx, QWidget* parent);

} // namespace quelvo::closing
