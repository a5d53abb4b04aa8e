// The payment-method lookup: the methods in a grid, one taken with Enter or by its shortcut letter.
#pragma once

#include "app/context.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace quelvo::closing {

class Tfrmbuscaforma : public QDialog {
    Q_OBJECT

public:
    // filtro: a condition on formas written in the program ("evento=0"), never typed text; empty for all.
    Tfrmbuscaforma(TerminalContext& ctx, const QString& filtro, QWidget* parent = nullptr);

    // The description of the method taken; empty after Esc or when the grid had no row.
    QString escolhida() const { return m_escolhida; }
    // The description on the grid's current row, taken or not.
    QString descricaoAtual() const;
    int linhas() const;
    QTableView* grade() const { return m_grade; }

    // "ESC - Cancelar", and any other way of closing without taking a method.
    void reject() override;

private:
    void escolhe();
    bool atalho(const QString& texto);
    void posiciona(int linha);

    TerminalContext& m_ctx;
    QStandardItemModel* m_modelo;
    QTableView* m_grade;
    QLabel* m_erro;
    QString m_escolhida;
};

// Opens the lookup; the description chosen, empty when cancelled.
QString escolheforma(TerminalContext& ctx, const QString& filtro, QWidget* parent);

} // namespace quelvo::closing
