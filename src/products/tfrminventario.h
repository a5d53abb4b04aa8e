// The remark of a stock count ("Inventário de estoque").
#pragma once

#include <QDialog>

class QLineEdit;

namespace quelvo::products {

class Tfrminventario : public QDialog {
    Q_OBJECT

public:
    explicit Tfrminventario(QWidget* parent = nullptr);
    QString observacoes() const;

private:
    QLineEdit* m_obs;
};

} // namespace quelvo::products
