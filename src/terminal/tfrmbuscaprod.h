// The product search window ("Pesquisa de produtos") and its hook for item entry.
#pragma once

#include "app/context.h"
#include "store/database.h"
#include "terminal/item_entry_hooks.h"
#include "terminal/product_search.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quelvo::terminal {

class ModeloLinhas;
class ModeloProdutos;

// The screens the search opens but other parts own. Without one, its key and button do nothing.
struct AcoesBusca {
    // The label screen for a product, with the quantity to print preset.
    std::function<void(qint64 codigo, qint64 quantidade)> etiquetas;
    // The product's history.
    std::function<void(qint64 codigo)> historico;
};

class Tfrmbuscaprod : public QDialog {
    Q_OBJECT

public:
    // `filtroprod`: a caller's condition on produtos, kept under every search (the deleted products
    // are always left out).
    explicit Tfrmbuscaprod(TerminalContext& ctx, std::optional<store::Statement> filtroprod = std::nullopt,
                           AcoesBusca acoes = {}, QWidget* parent = nullptr);
    ~Tfrmbuscaprod() override;

    // The product chosen with Enter, "ENTER - Ok" or from the similar-products pane; nothing after Esc.
    std::optional<qint64> escolhido() const { return m_escolhido; }
    // The product grid's current row, chosen or not.
    std::optional<store::Row> atual() const;

    BuscaProdutos& busca() { return m_busca; }
    OrdemProdutos ordem() const { return m_busca.ordem(); }
    void defineOrdem(OrdemProdutos ordem);
    // The search text as typed (upper-cased); the grid follows it.
    void mudaBusca(const QString& texto);

    QTableView* gradeProdutos() const { return m_grade; }
    QTableView* gradeSimilares() const { return m_gradeSimilar; }
    QTableView* gradeEstoques() const { return m_gradeEstoques; }
    ModeloProdutos* modelo() const { return m_modelo; }
    QLineEdit* campoBusca() const { return m_edtbusca; }
    QPlainTextEdit* memoInformacoes() const { return m_memo; }
    QTabWidget* paginas() const { return m_paginas; }

    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void primeiraAtivacao();
    void montaTela();
    void instalaTeclas();
    void posiciona(const Result<int>& linha);
    void atualizaDetalhes();
    void carregaInformacoes(const std::optional<store::Row>& produto);
    void voltaAoTopo();
    void sobe();

    void confirma();
    void escolhe();
    void escolheSimilar();
    void cancela();
    void editaInformacoes();
    void etiquetas();
    void historico();
    void imagem();
    void enviaParaLista();
    bool produtoAtual(store::Row& p);

    void mostraErro(const QString& erro);
    QString arquivoDaGrade(const char* nome) const;

    TerminalContext& m_ctx;
    AcoesBusca m_acoes;
    BuscaProdutos m_busca;
    bool m_entrou = false;
    bool m_infosProd = false;
    std::optional<qint64> m_escolhido;

    ModeloProdutos* m_modelo = nullptr;
    ModeloLinhas* m_modeloSimilar = nullptr;
    QStandardItemModel* m_modeloEstoques = nullptr;
    QTableView* m_grade = nullptr;
    QTableView* m_gradeSimilar = nullptr;
    QTableView* m_gradeEstoques = nullptr;
    QLineEdit* m_edtbusca = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QTabWidget* m_paginas = nullptr;
    QButtonGroup* m_ordenacao = nullptr;
    QLabel* m_erro = nullptr;
    QPushButton* m_btetiquetas = nullptr;
    QPushButton* m_bthistorico = nullptr;
};

// The hook item entry calls: opens the search modally on the caller's filter.
class ProductSearchWindow : public ProductSearch {
public:
    explicit ProductSearchWindow(QWidget* parent = nullptr, AcoesBusca acoes = {});
    std::optional<qint64> escolheProduto(TerminalContext& ctx, const FiltroProdutos& filtro) override;

private:
    QWidget* m_parent;
    AcoesBusca m_acoes;
};

} // namespace quelvo::terminal
