// The charge-rate dialog: the rate of a card payment with a surcharge, confirmed or changed by the operator.
#pragma once

#include "closing/charge_rate.h"
#include "common/dialogs.h"

#include <QDialog>

class QLineEdit;

namespace quelvo::closing {

class Tfrmtaxa : public QDialog {
    Q_OBJECT

public:
    // taxa: the method's rate; valor: the payment. dialogs: where refusals are shown.
    Tfrmtaxa(Dialogs& dialogs, Decimal taxa, Decimal valor, QWidget* parent = nullptr);

    // What "Confirmar" stored; all zero after "ESC - Cancelar".
    Decimal valor() const { return m_confirmado.valor; }
    Decimal taxa() const { return m_confirmado.taxa; }
    Decimal vl_encargos() const { return m_confirmado.vl_encargos; }
    Decimal total() const { return m_confirmado.total; }

    QLineEdit* campoValor() const { return m_edtvalor; }
    QLineEdit* campoTaxa() const { return m_edttaxa; }
    QLineEdit* campoEncargos() const { return m_edtencargos; }
    QLineEdit* campoTotal() const { return m_edttotal; }

    void reject() override;

private:
    ChargeRate lidos() const;
    void mostra(const ChargeRate& t);
    void sai(QLineEdit* campo);
    void move(QLineEdit* de, int passo);
    void confirmar();

    Dialogs& m_dialogs;
    Decimal m_taxaInicial;
    ChargeRate m_confirmado;
    QLineEdit *m_edtvalor, *m_edttaxa, *m_edtencargos, *m_edttotal;
};

// Opens the dialog over the method's rate and the payment; the rate confirmed, 0 when cancelled.
Decimal pedetaxa(Decimal taxa, Decimal valor, QWidget* parent);

} // namespace quelvo::closing
