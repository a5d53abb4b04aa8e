// The similarity window ("Tabela de Similaridade") and its hook for item entry.
#pragma once

#include "app/context.h"
#include "store/row.h"
#include "terminal/item_entry_hooks.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QLineEdit;
class QTableView;

namespace quelvo::terminal {

class ModeloLinhas;

class Tfrmsimilar : public QDialog {
    Q_OBJECT

public:
    // `produto`: the product whose similar products are listed.
    Tfrmsimilar(TerminalContext& ctx, const store::Row& produto, QWidget* parent = nullptr);

    // The product chosen, when it is still an active product of the register; nothing after Esc.
    std::optional<qint64> escolhido() const { return m_escolhido; }

    QTableView* grade() const { return m_grade; }
    ModeloLinhas* modelo() const { return m_modelo; }
    // The detail field showing `campo` of the current row ("similar", "ref", "descricao", ...).
    QLineEdit* detalhe(const QString& campo) const { return m_detalhes.value(campo); }

    void reject() override;
    void done(int r) override;

private:
    void escolhe();
    void mostraDetalhes();
    QString arquivoDaGrade() const;

    TerminalContext& m_ctx;
    ModeloLinhas* m_modelo;
    QTableView* m_grade;
    QHash<QString, QLineEdit*> m_detalhes;
    std::optional<qint64> m_escolhido;
};

// The hook item entry calls.
class SimilarSearchWindow : public SimilarSearch {
public:
    explicit SimilarSearchWindow(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<qint64> escolheSimilar(TerminalContext& ctx, const store::Row& produto) override;

private:
    QWidget* m_parent;
};

} // namespace quelvo::terminal
