// The alert window: a notice or a yes/no question in two large lines.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quelvo {

class Tfrmalerta : public QDialog {
    Q_OBJECT

public:
    // tipo 0 is a notice (only "ESC - Voltar"), 1 a question (also "ENTER - OK").
    Tfrmalerta(const QString& linha1, int tipo, const QString& linha2, QWidget* parent = nullptr);

    bool confirmado() const { return m_confirmado; }

    QLabel* alerta1() const { return m_alerta1; }
    QLabel* alerta2() const { return m_alerta2; }
    QPushButton* botaoOk() const { return m_ok; }
    QPushButton* botaoVoltar() const { return m_voltar; }

private:
    void confirma();

    QLabel* m_alerta1;
    QLabel* m_alerta2;
    QPushButton* m_ok;
    QPushButton* m_voltar;
    int m_tipo;
    bool m_confirmado = false;
};

} // namespace quelvo
