// The long alert: two lines above a read-only list, as a notice or a yes/no question.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quelvo {

class Tfrmalerta2 : public QDialog {
    Q_OBJECT

public:
    // monoespacado: the list is columns (a receipt, a table) and keeps them aligned.
    Tfrmalerta2(const QString& linha1, const QString& linha2, const QStringList& lista, bool monoespacado,
                int tipo, QWidget* parent = nullptr);

    bool confirmado() const { return m_confirmado; }

    QLabel* alerta1() const { return m_alerta1; }
    QLabel* alerta2() const { return m_alerta2; }
    QPlainTextEdit* obs() const { return m_obs; }
    QPushButton* botaoOk() const { return m_ok; }
    QPushButton* botaoVoltar() const { return m_voltar; }

private:
    void confirma();

    QLabel* m_alerta1;
    QLabel* m_alerta2;
    QPlainTextEdit* m_obs;
    QPushButton* m_ok;
    QPushButton* m_voltar;
    int m_tipo;
    bool m_confirmado = false;
};

} // namespace quelvo
