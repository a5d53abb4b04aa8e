// The date prompt: a typed date kept in step with a month calendar.
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo {

class Tfrmselecionadata : public QDialog {
    Q_OBJECT

public:
    // hoje replaces a date that is not valid, on opening and in the result.
    Tfrmselecionadata(const QString& rodape, const QDate& data, const QDate& hoje, QWidget* parent = nullptr);

    // The field's date when valid, else today; 01/01/1800 after "ESC - Voltar".
    QDate data() const;

    QLineEdit* campo() const { return m_campo; }
    QCalendarWidget* calendario() const { return m_calendario; }
    QPushButton* botaoOk() const { return m_ok; }
    QPushButton* botaoVoltar() const { return m_voltar; }

    // "ESC - Voltar", and any other way of closing without choosing.
    void reject() override;

private:
    void ok();
    void confirmaCalendario();
    void campoEditado();
    void calendarioMudou();

    QLineEdit* m_campo;
    QCalendarWidget* m_calendario;
    QLabel* m_rodape;
    QPushButton* m_ok;
    QPushButton* m_voltar;
    QDate m_hoje;
};

} // namespace quelvo
