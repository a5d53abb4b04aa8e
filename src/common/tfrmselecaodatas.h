// The period prompt: start and end dates, typed or marked on one month calendar.
#pragma once

#include "common/dialogs.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLineEdit;
class QPushButton;

namespace quelvo {

// On the calendar a click marks a single day as start and end; a Shift+click (or Shift with the arrows)
// stretches the period from the last single day to the one clicked, whichever side it is on.
class Tfrmselecaodatas : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmselecaodatas(const QDate& hoje, QWidget* parent = nullptr);

    bool definido() const { return m_definido; }
    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }
    // The period when "ENTER - Ok" closed the window.
    std::optional<Periodo> periodo() const;

    QLineEdit* dataInicio() const { return m_edtinicio; }
    QLineEdit* dataFim() const { return m_edtfim; }
    QCalendarWidget* calendario() const { return m_calendario; }
    QPushButton* botaoOk() const { return m_ok; }
    QPushButton* botaoVoltar() const { return m_voltar; }

    // "ESC - Voltar", and any other way of closing without choosing.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    void marca(const QDate& ancora, const QDate& dia);
    void calendarioMudou();
    void campoEditado();
    void pinta();
    void copiaParaCampos();

    QLineEdit* m_edtinicio;
    QLineEdit* m_edtfim;
    QCalendarWidget* m_calendario;
    QPushButton* m_ok;
    QPushButton* m_voltar;
    QDate m_ancora;
    QDate m_inicio;
    QDate m_fim;
    bool m_estende = false;
    bool m_definido = false;
};

} // namespace quelvo
