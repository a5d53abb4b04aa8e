// The customer alert: the register's warning about a customer, with the customer's data and notes.
#pragma once

#include "common/dialogs.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quelvo {

class Tfrmavisocli : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmavisocli(const AvisoCliente& cliente, QWidget* parent = nullptr);

    QLabel* dados() const { return m_dados; }
    QPlainTextEdit* observacoes() const { return m_obs; }
    QPushButton* botaoVoltar() const { return m_voltar; }

private:
    QLabel* m_dados;
    QPlainTextEdit* m_obs;
    QPushButton* m_voltar;
};

} // namespace quelvo
