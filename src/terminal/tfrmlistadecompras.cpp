// The shopping list window.
#include "terminal/tfrmlistadecompras.h"

#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "terminal/grid_export.h"
#include "terminal/product_models.h"
#include "terminal/shopping_list_report.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::terminal {

// Read-only table over the shopping list items with ten fixed columns; the whole list is replaced
// at once through carrega.
class ModeloListaCompras : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void carrega(QList<ItemListaCompras> itens) {
        // A full reset drops the view's current index, which is why recarrega places the cursor
        // again after loading.
        beginResetModel();
        m_itens = std::move(itens);
        endResetModel();
    }
    const QList<ItemListaCompras>& itens() const { return m_itens; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_itens.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 10; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_itens.size()) return {};
        const int c = index.column();
        if (role == Qt::TextAlignmentRole)
            return int((c == 0 || (c >= 4 && c <= 6) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        const ItemListaCompras& i = m_itens.at(index.row());
        switch (c) {
        case 0:
            return QString::number(i.codigo);
        case 1:
            return i.ref;
        case 2:
            return i.descricao;
        case 3:
            return i.marca;
        case 4:
            // Stock and cost keep three decimals rounded half up; the sale price keeps two,
            // rounded half to even, so 2.345 shows as 2.34 and not 2.35.
            return formatPtBr(i.estoque, 3, RoundingMode::HalfUp);
        case 5:
            return formatPtBr(i.custo, 3, RoundingMode::HalfUp);
        case 6:
            return formatPtBr(i.venda, 2, RoundingMode::HalfEven);
        case 7:
            // An item without a valid insertion date shows an empty cell.
            return i.data_insercao.isValid() ? i.data_insercao.toString(QStringLiteral("dd/MM/yyyy"))
                                             : QString();
        case 8:
            return i.funcionario;
        // Column 9, the terminal that added the item.
        default:
            return i.terminal;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const titulos[] = {"Código",        "Referência", "Descrição", "Marca",
                                              "Estoque Atual", "Custo R$",   "Venda R$",  "Data de Inserção",
                                              "Funcionário",   "Terminal"};
        // The section indexes the ten titles in the same order as the columns of data.
        return QString::fromUtf8(titulos[section]);
    }

private:
    QList<ItemListaCompras> m_itens;
};

Tfrmlistadecompras::Tfrmlistadecompras(TerminalContext& ctx, ProductSearch& busca, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_busca(busca) {
    setWindowTitle(QStringLiteral("Lista de compras"));
    molduraSemIcones(this);
    resize(1000, 560);

    m_modelo = new ModeloListaCompras(this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("gridlista"));
    preparaGrade(m_grade);
    m_grade->setModel(m_modelo);
    m_grade->setColumnWidth(2, 300);

    m_erro = new QLabel(this);
    m_erro->setWordWrap(true);
    QPalette vermelho = m_erro->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    m_erro->setPalette(vermelho);
    // The red label stays hidden until a read of the list fails, and recarrega hides it again
    // after a good read.
    m_erro->hide();

    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    auto* btadicionar = botaoDeTecla(QStringLiteral("INS - Adicionar Produto"), this);
    auto* btretirar = botaoDeTecla(QStringLiteral("DEL - Retirar Produto"), this);
    auto* btimprimir = botaoDeTecla(QStringLiteral("CTRL+ P - Imprimir"), this);
    auto* btexportar = botaoDeTecla(QStringLiteral("CTRL+ E - Exportar CSV"), this);
    auto* btlimpar = botaoDeTecla(QStringLiteral("CTRL+ D - Limpar Lista"), this);
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btadicionar, &QPushButton::clicked, this, [this] { adiciona(); });
    connect(btretirar, &QPushButton::clicked, this, [this] { retira(); });
    connect(btimprimir, &QPushButton::clicked, this, [this] { imprime(); });
    connect(btexportar, &QPushButton::clicked, this, [this] { exporta(); });
    connect(btlimpar, &QPushButton::clicked, this, [this] { limpa(); });

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btvoltar, btadicionar, btretirar, btimprimir, btexportar, btlimpar})
        botoes->addWidget(b);
    botoes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_erro);
    layout->addLayout(botoes);

    // Loaded after the default width of the description column is set, so a layout saved by done
    // takes precedence over it.
    loadGridLayout(m_grade, arquivoDaGrade());

    auto* keys = new KeyMap(this);
    // The keys mirror the button labels; the Ctrl shortcuts need the Control modifier.
    keys->on(this, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_Insert, [this] { adiciona(); })
        .on(this, Qt::Key_Delete, [this] { retira(); })
        .on(
            this, Qt::Key_P, [this] { imprime(); }, Qt::ControlModifier)
        .on(
            this, Qt::Key_E, [this] { exporta(); }, Qt::ControlModifier)
        .on(
            this, Qt::Key_D, [this] { limpa(); }, Qt::ControlModifier);
    keys->install();
}

QString Tfrmlistadecompras::arquivoDaGrade() const {
    return QDir(m_ctx.workDir()).filePath(QStringLiteral("gridlista_compras.cnf"));
}

const QList<ItemListaCompras>& Tfrmlistadecompras::itens() const {
    return m_modelo->itens();
}

std::optional<qint64> Tfrmlistadecompras::atual() const {
    const QModelIndex i = m_grade->currentIndex();
    // Nothing when there is no current row or it lies past the items, e.g. in an empty list.
    if (!i.isValid() || i.row() >= m_modelo->itens().size()) return std::nullopt;
    return m_modelo->itens().at(i.row()).codigo;
}

void Tfrmlistadecompras::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Other terminals and the search window add to the list while this window is closed.
    recarrega(atual());
    m_grade->setFocus();
}

// On a failed read the grid keeps its old rows and the error is shown. Otherwise the cursor goes
// to the row of `codigo` when present, else to the previous row number, clamped by posicionaLinha:
// on row 5 of a list that shrank to 3 rows it lands on row 2.
void Tfrmlistadecompras::recarrega(std::optional<qint64> codigo) {
    const int linhaAntes = m_grade->currentIndex().row();
    auto r = listadecompras(m_ctx.banco());
    if (!r) {
        m_erro->setText(r.error());
        m_erro->show();
        return;
    }
    m_erro->hide();
    m_modelo->carrega(r.value());
    int linha = qMax(0, linhaAntes);
    if (codigo) {
        for (int i = 0; i < m_modelo->itens().size(); ++i)
            if (m_modelo->itens().at(i).codigo == *codigo) linha = i;
    }
    posicionaLinha(linha);
}

// Clamps the row into the list; an empty list clears the current index, so atual then returns
// nothing.
void Tfrmlistadecompras::posicionaLinha(int linha) {
    const int n = m_modelo->rowCount();
    if (n == 0) {
        m_grade->setCurrentIndex({});
        return;
    }
    const QModelIndex i = m_modelo->index(qBound(0, linha, n - 1), 0);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i);
}

void Tfrmlistadecompras::adiciona() {
    // The search is opened with an empty filter, so any product can be added.
    const auto codigo = m_busca.escolheProduto(m_ctx, FiltroProdutos{});
    if (!codigo) return;
    auto r = adicionalistadecompras(m_ctx, *codigo);
    if (!r) m_ctx.dialogs().recusa(r.error());
    // Reloads even when adding failed, and places the cursor on the chosen product if it is in the
    // list.
    recarrega(*codigo);
}

void Tfrmlistadecompras::retira() {
    const auto codigo = atual();
    if (!codigo) return;
    // Nothing is removed unless the operator confirms.
    if (!m_ctx.dialogs().avisa(QStringLiteral("Deseja retirar o produto da lista?"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    // The row number is taken before the deletion, so the cursor can return to the same position
    // afterwards.
    const int linha = m_grade->currentIndex().row();
    if (auto s = retiralistadecompras(m_ctx.banco(), *codigo); !s) {
        m_ctx.dialogs().recusa(s.error());
        return;
    }
    // The line that took its place (the next one), or the previous one at the end.
    recarrega();
    posicionaLinha(linha);
}

void Tfrmlistadecompras::limpa() {
    if (!m_ctx.dialogs().avisa(QStringLiteral("Deseja limpar a lista?"), Pergunta, QStringLiteral("* * *")))
        return;
    if (auto s = limpalistadecompras(m_ctx.banco()); !s) m_ctx.dialogs().recusa(s.error());
    // Reloads even after a failure, so the grid shows whatever the database still holds.
    recarrega();
}

void Tfrmlistadecompras::imprime() {
    const CabecalhoLista cabecalho{m_ctx.sistema().text(QStringLiteral("fantasia")), m_ctx.clock().now()};
    const QList<ItemListaCompras> itens = m_modelo->itens();
    // With the terminal's preview setting on, the preview is shown even when a printer exists.
    if (m_ctx.path().boolean(QStringLiteral("preview"))) {
        QPrinter impressora(QPrinter::HighResolution);
        QPrintPreviewDialog previa(&impressora, this);
        previa.setWindowTitle(QStringLiteral("Lista de compras"));
        connect(&previa, &QPrintPreviewDialog::paintRequested, this,
                [&](QPrinter* p) { imprimelistadecompras(p, itens, cabecalho); });
        previa.exec();
        return;
    }
    // Without preview the report goes straight to the default printer, with no print dialog.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setDocName(QStringLiteral("Lista de compras"));
        imprimelistadecompras(&impressora, itens, cabecalho);
        return;
    }
    const QString arquivo = QDir(m_ctx.workDir()).filePath(QStringLiteral("temp/lista_compras.pdf"));
    // The temp folder is created first in case it does not exist yet.
    QDir(m_ctx.workDir()).mkpath(QStringLiteral("temp"));
    auto r = gravalistadecomprasPdf(arquivo, itens, cabecalho);
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    m_ctx.dialogs().avisa(QStringLiteral("Nenhuma impressora disponível: a lista foi gravada em ") + arquivo,
                          Aviso, QStringLiteral("* * *"));
}

void Tfrmlistadecompras::exporta() {
    // The file chooser set with defineEscolhaDeArquivo is passed along to the CSV export of the
    // grid.
    exportacsv(m_grade, m_ctx.dialogs(), this, m_escolheArquivo);
}

void Tfrmlistadecompras::done(int r) {
    // Both accept and reject pass through done, so the column layout is saved on every close.
    saveGridLayout(m_grade, arquivoDaGrade());
    QDialog::done(r);
}

} // namespace quelvo::terminal
