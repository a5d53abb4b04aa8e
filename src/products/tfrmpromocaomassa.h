// The mass promotion ("Promoção em massa"): the period of the offers made of the current sale.
#pragma once

#include "app/context.h"
#include "products/promotion.h"

#include <QDialog>

class QLineEdit;

namespace quelvo::products {

class Tfrmpromocaomassa : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmpromocaomassa(TerminalContext& ctx, QWidget* parent = nullptr);

    // The period as the fields stand, each corrected as when it is left.
    PeriodoPromocao periodo() const;
    // "&Salvar": the offers, then the window closes when they are stored.
    void salvar();
    bool salvou() const { return m_salvou; }

private:
    void corrige(QLineEdit* campo);

    TerminalContext& m_ctx;
    QLineEdit* m_dti;
    QLineEdit* m_hi;
    QLineEdit* m_dtf;
    QLineEdit* m_hf;
    bool m_salvou = false;
};

} // namespace quelvo::products
