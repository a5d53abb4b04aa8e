// The similarity window and its hook.
#include "terminal/tfrmsimilar.h"

#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "terminal/product_models.h"
#include "terminal/product_search.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::terminal {

using store::Row;

namespace {

// Most rows read for one similarity list.
constexpr int LimiteSimilares = 500;

} // namespace

Tfrmsimilar::Tfrmsimilar(TerminalContext& ctx, const Row& produto, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Tabela de Similaridade"));
    molduraSemIcones(this);
    resize(980, 600);

    auto* titulo = new QLabel(QStringLiteral("Produtos similares"), this);
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    m_modelo = new ModeloLinhas(colunasSimilares(), this);
    m_modelo->colore(corDoProduto);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("gridsimilares"));
    preparaGrade(m_grade);
    m_grade->setModel(m_modelo);
    m_grade->setColumnWidth(5, 280);

    auto* erro = new QLabel(this);
    erro->setWordWrap(true);
    erro->hide();

    auto* detalhes = new QGridLayout;
    // Each detail field is read-only and takes no focus, so the keyboard stays in the grid; its
    // name is both the key in m_detalhes and the row column mostraDetalhes reads.
    auto campo = [&](const char* nome, int linha, int coluna, int largura = 1) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        detalhes->addWidget(e, linha, coluna, 1, largura);
        m_detalhes.insert(QString::fromLatin1(nome), e);
    };
    auto rotulo = [&](const char* texto, int linha, int coluna) {
        detalhes->addWidget(new QLabel(QString::fromUtf8(texto), this), linha, coluna);
    };
    rotulo("Cod. Similar", 0, 0);
    campo("similar", 1, 0);
    rotulo("Referência", 0, 1);
    campo("ref", 1, 1);
    rotulo("Descrição do produto", 0, 2);
    campo("descricao", 1, 2, 3);
    rotulo("Prateleira", 2, 0);
    campo("prateleira", 3, 0);
    rotulo("Box", 2, 1);
    campo("box", 3, 1);
    rotulo("Referências complementares", 2, 2);
    campo("ref1", 3, 2);
    campo("ref2", 3, 3);
    campo("ref3", 4, 2);
    campo("ref4", 4, 3);
    rotulo("UN", 2, 4);
    campo("un", 3, 4);
    rotulo("Marca / Fábrica", 5, 0);
    campo("marca", 6, 0, 2);
    rotulo("Preço R$", 5, 2);
    campo("venda", 6, 2);
    rotulo("Mínimo R$", 5, 3);
    campo("vlminimo", 6, 3);
    rotulo("Linha / Grupo", 5, 4);
    campo("linha", 6, 4);
    // The description column gets the extra width, since the description field spans three grid
    // columns.
    detalhes->setColumnStretch(2, 2);

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(btok, &QPushButton::clicked, this, [this] { escolhe(); });
    connect(btvoltar, &QPushButton::clicked, this, [this] { reject(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    botoes->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(m_grade, 1);
    layout->addWidget(erro);
    layout->addLayout(detalhes);
    layout->addLayout(botoes);

    loadGridLayout(m_grade, arquivoDaGrade());

    // Products sharing this product's "similar" value, at most LimiteSimilares rows; on failure
    // the grid stays empty and the error label shows why.
    auto linhas = produtosSimilares(m_ctx.banco(), produto.text(QStringLiteral("similar")), LimiteSimilares);
    if (linhas) {
        m_modelo->carrega(linhas.value());
    } else {
        erro->setText(linhas.error());
        erro->show();
    }
    // Connected after loading; setting the current row below triggers it and fills the details.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostraDetalhes(); });
    connect(m_grade, &QTableView::doubleClicked, this, [this] { escolhe(); });
    // The window opens on the last of the similar products.
    if (m_modelo->rowCount() > 0) {
        const QModelIndex ultimo = m_modelo->index(m_modelo->rowCount() - 1, 0);
        m_grade->setCurrentIndex(ultimo);
        m_grade->scrollTo(ultimo);
    }
    // Called directly as well, so with an empty grid every detail field is cleared.
    mostraDetalhes();

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); }).on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    m_grade->setFocus();
}

QString Tfrmsimilar::arquivoDaGrade() const {
    return QDir(m_ctx.workDir()).filePath(QStringLiteral("gridbuscasimilareszv.cnf"));
}

// With no current row every field is emptied. Prices are formatted with two decimals rounded half
// to even; the minimum price comes from precoMinimo applied to the row, not from a column.
void Tfrmsimilar::mostraDetalhes() {
    const QModelIndex i = m_grade->currentIndex();
    const Row* r = i.isValid() ? m_modelo->linha(i.row()) : nullptr;
    for (auto it = m_detalhes.begin(); it != m_detalhes.end(); ++it) {
        QString texto;
        if (r) {
            if (it.key() == u"venda")
                texto = formatPtBr(r->decimal(it.key()), 2, RoundingMode::HalfEven);
            else if (it.key() == u"vlminimo")
                texto = formatPtBr(precoMinimo(*r), 2, RoundingMode::HalfEven);
            else
                texto = r->text(it.key());
        }
        it.value()->setText(texto);
    }
}

// Always closes with accept, even on an empty grid; a product is returned only if its code is
// positive and it is still found in the register. A failed lookup is shown to the operator and the
// window still closes with nothing chosen.
void Tfrmsimilar::escolhe() {
    const QModelIndex i = m_grade->currentIndex();
    const Row* r = i.isValid() ? m_modelo->linha(i.row()) : nullptr;
    m_escolhido.reset();
    if (r) {
        const qint64 codigo = r->integer(QStringLiteral("codigo"));
        // The register is read again: a product deleted since the list was read is not sold.
        if (codigo > 0) {
            auto p = buscaprodutocodigo(m_ctx.banco(), codigo);
            if (!p)
                m_ctx.dialogs().recusa(p.error());
            else if (p.value())
                m_escolhido = codigo;
        }
    }
    accept();
}

void Tfrmsimilar::reject() {
    // Esc clears the choice, so escolhido returns nothing after it.
    m_escolhido.reset();
    QDialog::reject();
}

void Tfrmsimilar::done(int r) {
    // Accept and reject both end here, so the grid layout is saved on every close.
    saveGridLayout(m_grade, arquivoDaGrade());
    QDialog::done(r);
}

// Runs the window modally under the hook's parent and returns what was chosen, or nothing.
std::optional<qint64> SimilarSearchWindow::escolheSimilar(TerminalContext& ctx, const Row& produto) {
    Tfrmsimilar janela(ctx, produto, m_parent);
    janela.exec();
    return janela.escolhido();
}

} // namespace quelvo::terminal
