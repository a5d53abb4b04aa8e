// The timed alert: a message of the payment terminal that closes itself after a wait, counting down.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;

namespace quelvo {

class Tfrmalertatef : public QDialog {
    Q_OBJECT

public:
    // espera: milliseconds from showing to closing by itself with OK; 0 or less waits for a key.
    Tfrmalertatef(const QString& texto, int tipo, int espera, QWidget* parent = nullptr);

    bool confirmado() const { return m_confirmado; }
    QLabel* texto() const { return m_texto; }
    QPushButton* botaoOk() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int resultado) override;

private:
    void conta();
    void confirma();

    QLabel* m_texto;
    QPushButton* m_ok;
    int m_tipo;
    int m_espera;
    bool m_confirmado = false;
    QTimer m_segundos;
    QTimer m_prazo;
    QElapsedTimer m_desde;
};

} // namespace quelvo
