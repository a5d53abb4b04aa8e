// The sold-products picker: the sales of one product, to choose the sold line a customer brings back.
#pragma once

#include "app/context.h"
#include "history/returns.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QTableView;

namespace quelvo::history {

class ModeloGrade;

class Tfrmvendas : public QDialog {
    Q_OBJECT

public:
    // The opener's product and customer (0: any).
    Tfrmvendas(TerminalContext& ctx, qint64 produto, qint64 cliente, QWidget* parent = nullptr);

    // The line chosen with Enter; nothing after Esc.
    const std::optional<Vendido>& escolhido() const { return m_escolhido; }
    QTableView* grade() const { return m_grade; }
    void filtra();
    void escolhe();

    void done(int r) override;

private:
    TerminalContext& m_ctx;
    qint64 m_produto = 0;
    QList<Vendido> m_linhas;
    std::optional<Vendido> m_escolhido;
    QLineEdit *m_edtcliente = nullptr, *m_edtnumero = nullptr, *m_edtnfce = nullptr;
    QTableView* m_grade = nullptr;
    ModeloGrade* m_modelo = nullptr;
};

// Opens the picker; the chosen line, or nothing.
std::optional<Vendido> escolhevendido(TerminalContext& ctx, qint64 produto, qint64 cliente, QWidget* parent);

} // namespace quelvo::history
