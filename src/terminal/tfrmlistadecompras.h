// The shopping list window ("Lista de compras"): add, remove, clear, print and export.
#pragma once

#include "app/context.h"
#include "terminal/item_entry_hooks.h"
#include "terminal/shopping_list.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QTableView;

namespace quelvo::terminal {

class ModeloListaCompras;

class Tfrmlistadecompras : public QDialog {
    Q_OBJECT

public:
    // `busca` is the product search "INS - Adicionar Produto" opens.
    Tfrmlistadecompras(TerminalContext& ctx, ProductSearch& busca, QWidget* parent = nullptr);

    QTableView* grade() const { return m_grade; }
    const QList<ItemListaCompras>& itens() const;
    // The current line's product.
    std::optional<qint64> atual() const;

    // Reads the list again, on `codigo` when it is there (else on the same line number).
    void recarrega(std::optional<qint64> codigo = std::nullopt);
    void adiciona();
    void retira();
    void limpa();
    // "CTRL+ P - Imprimir": previewed with the terminal's preview setting, else printed. Without a
    // printer the report goes to a PDF file in "temp" and the operator is told where.
    void imprime();
    void exporta();

    // Stand-in for the save dialog of the export (scripted screens, tests).
    void defineEscolhaDeArquivo(std::function<QString()> f) { m_escolheArquivo = std::move(f); }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void posicionaLinha(int linha);
    QString arquivoDaGrade() const;

    TerminalContext& m_ctx;
    ProductSearch& m_busca;
    ModeloListaCompras* m_modelo;
    QTableView* m_grade;
    QLabel* m_erro;
    std::function<QString()> m_escolheArquivo;
};

} // namespace quelvo::terminal
