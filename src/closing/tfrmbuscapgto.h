// The payment-plan lookup: every plan in a grid, one taken with Enter.
#pragma once

#include "app/context.h"

#include <QDialog>

#include <optional>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace quelvo::closing {

class Tfrmbuscapgto : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmbuscapgto(TerminalContext& ctx, QWidget* parent = nullptr);

    // The code of the plan taken; nothing after Esc or when there is no plan.
    std::optional<qint64> escolhido() const { return m_escolhido; }
    std::optional<qint64> codigoAtual() const;
    int linhas() const;
    QTableView* grade() const { return m_grade; }

    // "ESC - Voltar", and any other way of closing without taking a plan.
    void reject() override;

private:
    void escolhe();

    QStandardItemModel* m_modelo;
    QTableView* m_grade;
    QLabel* m_erro;
    std::optional<qint64> m_escolhido;
};

// Opens the lookup; the plan chosen, nothing when cancelled.
std::optional<qint64> escolheplano(TerminalContext& ctx, QWidget* parent);

} // namespace quelvo::closing
