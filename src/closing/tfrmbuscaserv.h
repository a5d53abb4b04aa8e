// The service search: the service catalogue in a grid, found by typing the beginning of a description.
#pragma once

#include "customers/register.h"
#include "store/database.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace quelvo::closing {

class Tfrmbuscaserv : public QDialog {
    Q_OBJECT

public:
    // codigo: the service to start on (the first in description order when not there).
    explicit Tfrmbuscaserv(store::Database& banco, qint64 codigo = 0, QWidget* parent = nullptr);

    // The service chosen with Enter or a double click; nothing after Esc.
    std::optional<ServicoCliente> escolhido() const { return m_escolhido; }
    // The grid's current service, chosen or not.
    std::optional<ServicoCliente> atual() const;

    QString procura() const { return m_procura; }
    QTableView* grade() const { return m_grade; }

    void reject() override;

private:
    void escolhe();
    void mudaProcura(const QString& texto);
    void posiciona(int linha);

    QStandardItemModel* m_modelo;
    QTableView* m_grade;
    QLineEdit* m_edtprocura;
    QLabel* m_erro;
    QString m_procura;
    std::optional<ServicoCliente> m_escolhido;
};

} // namespace quelvo::closing
