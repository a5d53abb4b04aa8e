// The wait notice: on screen while long work runs, closed by whoever opened it when the work ends.
#pragma once

#include <QWidget>

class QLabel;

namespace quelvo {

class Tfrmaviso : public QWidget {
    Q_OBJECT

public:
    explicit Tfrmaviso(QWidget* parent = nullptr);

    // The heading and the two red lines ("TRANSMITINDO EMAIL...", "Aguarde !!").
    void setAviso(const QString& texto);
    void setAvisar(const QString& texto);
    void setAvisar1(const QString& texto);

    // Shows the notice without waiting and paints it at once: the work that follows keeps the event
    // loop busy, and an unpainted notice would tell the operator nothing.
    void mostra();
    // Paints changed lines at once, for the same reason.
    void atualiza();

    QLabel* aviso() const { return m_aviso; }
    QLabel* avisar() const { return m_avisar; }
    QLabel* avisar1() const { return m_avisar1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_aviso;
    QLabel* m_avisar;
    QLabel* m_avisar1;
};

} // namespace quelvo
