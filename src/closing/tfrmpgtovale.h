// Payment with a store voucher: the voucher found by its document, shown, and taken whole.
#pragma once

#include "app/context.h"
#include "closing/voucher.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelvo::closing {

class Tfrmpgtovale : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmpgtovale(TerminalContext& ctx, QWidget* parent = nullptr);

    // The voucher taken with "&Ok"; nothing after "ESC - Voltar".
    std::optional<ValePago> vale() const { return m_pago; }

    QLineEdit* campoDocumento() const { return m_edtdocumento; }
    QLineEdit* campoCliente() const { return m_edtcliente; }
    QLineEdit* campoNome() const { return m_edtnome; }
    QLineEdit* campoData() const { return m_edtdata; }
    QLineEdit* campoValor() const { return m_edtvalor; }
    QPushButton* botaoOk() const { return m_ok; }

    void reject() override;

private:
    void procura();
    void ok();
    void mostra(const std::optional<ValePago>& vale);

    TerminalContext& m_ctx;
    QLineEdit* m_edtdocumento;
    QLineEdit *m_edtcliente, *m_edtnome, *m_edtdata, *m_edtvalor;
    QPushButton* m_ok;
    std::optional<ValePago> m_encontrado; // the voucher on show, for the document as it stands
    std::optional<ValePago> m_pago;
};

// Opens the voucher dialog; the voucher to enter as a settlement line, nothing when given up.
std::optional<ValePago> pagamentovale(TerminalContext& ctx, QWidget* parent);

} // namespace quelvo::closing
