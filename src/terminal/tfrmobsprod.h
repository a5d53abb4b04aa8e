// The product notes editor ("Edição de informações").
#pragma once

#include "app/context.h"
#include "store/row.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quelvo::terminal {

class Tfrmobsprod : public QDialog {
    Q_OBJECT

public:
    Tfrmobsprod(TerminalContext& ctx, store::Row produto, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return m_memo; }
    // "&Salvar": stores the notes and closes; on failure the operator is told and the editor stays.
    bool salva();

private:
    TerminalContext& m_ctx;
    store::Row m_produto;
    QPlainTextEdit* m_memo;
    QPushButton* m_btsalvar;
};

} // namespace quelvo::terminal
