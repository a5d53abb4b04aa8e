// The general discount dialog: a discount given as a percent, a value or the net wanted.
#pragma once

#include "closing/discount_math.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace quelvo::closing {

class Tfrmdetalhes : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmdetalhes(Decimal bruto, QWidget* parent = nullptr);

    // The discount confirmed with "ENTER - Ok"; nothing after "ESC - Voltar".
    std::optional<DescontoGeral> desconto() const { return m_confirmado; }
    // The figures on show.
    const DescontoGeral& atual() const { return m_atual; }

    QLineEdit* campoBruto() const { return m_edtbruto; }
    QLineEdit* campoPercentual() const { return m_edtdesconto; }
    QLineEdit* campoValor() const { return m_edtvldesconto; }
    QLineEdit* campoLiquido() const { return m_edtliquido; }

    void reject() override;

private:
    // The rule of the field the operator leaves.
    void sai(QLineEdit* campo);
    void move(QLineEdit* de, int passo);
    void mostra();
    void ok();

    Decimal m_bruto;
    DescontoGeral m_atual;
    std::optional<DescontoGeral> m_confirmado;
    QLineEdit *m_edtbruto, *m_edtdesconto, *m_edtvldesconto, *m_edtliquido;
};

// Opens the dialog over a gross value; the discount confirmed, nothing when given up.
std::optional<DescontoGeral> descontogeral(Decimal bruto, QWidget* parent);

} // namespace quelvo::closing
