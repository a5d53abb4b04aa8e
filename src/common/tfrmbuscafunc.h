// The employee search: attendants and salespeople by name, found by typing the beginning of it.
#pragma once

#include "store/database.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace quelvo {

class Tfrmbuscafunc : public QDialog {
    Q_OBJECT

public:
    // vendedor: the employee code to start on (1 or more). beep: the refusal sound when a typed beginning
    // matches nobody (the system's sound when not given).
    Tfrmbuscafunc(store::Database& banco, qint64 vendedor = 0, std::function<void()> beep = {},
                  QWidget* parent = nullptr);

    // The employee chosen with Enter or a double click; nothing after Esc.
    std::optional<qint64> codigoEscolhido() const { return m_codigo; }
    QString nomeEscolhido() const { return m_nome; }

    // The grid's current row, chosen or not.
    std::optional<qint64> codigoAtual() const;

    QTableView* grade() const { return m_grade; }
    QLineEdit* campoProcura() const { return m_edtprocura; }

    // Esc, and any other way of closing without choosing.
    void reject() override;

private:
    void escolhe();
    void procura(const QString& texto);
    void posiciona(int linha);
    void moveLinha(int passo);

    QStandardItemModel* m_modelo;
    QTableView* m_grade;
    QLineEdit* m_edtprocura;
    QLabel* m_erro;
    std::function<void()> m_beep;
    std::optional<qint64> m_codigo;
    QString m_nome;
};

} // namespace quelvo
