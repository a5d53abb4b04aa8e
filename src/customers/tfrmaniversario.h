// The birthday alert window, and the routine that shows it when a chosen customer's birthday is due.
#pragma once

#include "app/context.h"
#include "customers/birthday.h"

#include <QDialog>

class QLabel;

namespace quelvo {

class Tfrmaniversario : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmaniversario(const AvisoAniversario& aviso, QWidget* parent = nullptr);

    QLabel* mensagem() const { return m_mensagem; }

private:
    QLabel* m_mensagem;
};

// Shows the alert when the terminal's rule (path.alerta_aniver) says the customer's birthday is due.
// Returns whether it was shown.
bool avisaaniversario(TerminalContext& ctx, qint64 codigo, QWidget* parent = nullptr);

} // namespace quelvo
