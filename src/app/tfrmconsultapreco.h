// The price-check window: what the product in the entry row costs, sold with Enter or left with Esc.
#pragma once

#include "terminal/item_entry_hooks.h"

#include <QDialog>
#include <QPointer>

class QGridLayout;
class QLabel;

namespace quelvo {

class Tfrmconsultapreco : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmconsultapreco(const terminal::ConsultaPreco& item, QWidget* parent = nullptr);

    // The value shown beside one of the captions ("Cod.Barras", "Preço R$", …); for tests and readers.
    QLabel* valor(const QString& nome) const;

private:
    void linha(const QString& nome, const QString& rotulo, const QString& texto, bool destaque = false);

    QGridLayout* m_grade;
    int m_linhas = 0;
};

// The price check the item entry asks for, shown over the terminal window.
class JanelaConsultaPreco final : public terminal::PriceCheck {
public:
    explicit JanelaConsultaPreco(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    bool confirmaVenda(TerminalContext& ctx, const terminal::ConsultaPreco& item) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace quelvo
