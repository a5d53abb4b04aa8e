// The product search window and its hook for item entry.
#include "terminal/tfrmbuscaprod.h"

#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "terminal/product_models.h"
#include "terminal/product_notes.h"
#include "terminal/product_picture.h"
#include "terminal/shopping_list.h"
#include "terminal/tfrmimagem.h"
#include "terminal/tfrmobsprod.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::terminal {

using store::Row;

namespace {

// Similar products are a handful; a code shared by more is a data slip, and the pane says so by
// stopping there.
constexpr int LimiteSimilares = 200;

// Positions of complemento1 and complemento2 in colunasProdutos (0-based 16 and 17); they must
// change if that list is reordered.
constexpr int ColunaComplemento1 = 16;
constexpr int ColunaComplemento2 = 17;

// The refusal shown by every action that needs a current product.
QString semSelecao() {
    return QStringLiteral("Não foi selecionado propduto !");
}

// The list order is the grid's column order; each entry names the product row field, the title and
// the format, with Texto as the default.
QList<ColunaGrade> colunasProdutos() {
    using F = FormatoColuna;
    auto c = [](const char* campo, const char* titulo, F f = F::Texto) {
        return ColunaGrade{QString::fromLatin1(campo), QString::fromUtf8(titulo), f};
    };
    return {
        c("qtde", "Qtde", F::Qtde),
        c("ref", "Referência"),
        c("descricao", "Descrição da aplicação do produto"),
        c("venda", "Preço R$", F::Valor),
        c("prateleira", "Prateleira"),
        c("box", "Box"),
        c("barra", "Cod. Barras"),
        c("tipo_produto", "Tipo de Produto"),
        c("ref1", "Referência"),
        c("ref2", "Referência"),
        c("ref3", "Referência"),
        c("ref4", "Referência"),
        c("marca", "Fábrica/Marca"),
        c("linha", "Linha / Grupo"),
        c("similar", "Cd.Similar"),
        c("ncm", "NCM"),
        c("complemento1", "Complemento 1"),
        c("complemento2", "Complemento 2"),
        c("custo", "***", F::Custo),
        c("data_ultima_compra", "Data Ultima Compra", F::Data),
    };
}

} // namespace

// Widgets are built first so the saved column layouts have grids to load into, and the keys are
// installed last because they refer to those grids.
Tfrmbuscaprod::Tfrmbuscaprod(TerminalContext& ctx, std::optional<store::Statement> filtroprod,
                             AcoesBusca acoes, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_acoes(std::move(acoes)), m_busca(ctx.banco(), std::move(filtroprod)) {
    montaTela();
    loadGridLayout(m_grade, arquivoDaGrade("gridbuscaprodzv.cnf"));
    loadGridLayout(m_gradeSimilar, arquivoDaGrade("gridbuscaprodsimilarzv.cnf"));
    instalaTeclas();
}

Tfrmbuscaprod::~Tfrmbuscaprod() = default;

// The layout files live in the terminal's work directory; done() saves to the same names.
QString Tfrmbuscaprod::arquivoDaGrade(const char* nome) const {
    return QDir(m_ctx.workDir()).filePath(QString::fromLatin1(nome));
}

void Tfrmbuscaprod::montaTela() {
    setWindowTitle(QStringLiteral("Pesquisa de produtos"));
    molduraSemIcones(this);
    resize(1000, 700);

    auto* titulo = new QLabel(QStringLiteral("Pesquisa no cadastro de produtos"), this);
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    // The text grows from keys typed in the grids; the field only shows it.
    m_edtbusca = new QLineEdit(this);
    m_edtbusca->setObjectName(QStringLiteral("edtbusca"));
    m_edtbusca->setReadOnly(true);
    m_edtbusca->setFocusPolicy(Qt::NoFocus);

    auto* ordenacao = new QGroupBox(QStringLiteral("Ordenação"), this);
    auto* radios = new QHBoxLayout(ordenacao);
    m_ordenacao = new QButtonGroup(this);
    // Each radio's id is its OrdemProdutos value as an int, so button(int(ordem)) and idClicked
    // map straight back to the order.
    const std::pair<OrdemProdutos, const char*> ordens[] = {{OrdemProdutos::Descricao, "F8 - Descrição"},
                                                            {OrdemProdutos::Referencia, "F7 - Referência"},
                                                            {OrdemProdutos::Marca, "F9 - Marca"},
                                                            {OrdemProdutos::Similar, "F6 - Similar"}};
    for (const auto& [ordem, texto] : ordens) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), ordenacao);
        r->setFocusPolicy(Qt::NoFocus);
        m_ordenacao->addButton(r, int(ordem));
        radios->addWidget(r);
    }
    // Only the check mark is set here; the search's order is not changed by this line.
    m_ordenacao->button(int(OrdemProdutos::Descricao))->setChecked(true);
    connect(m_ordenacao, &QButtonGroup::idClicked, this, [this](int id) { defineOrdem(OrdemProdutos(id)); });

    m_modelo = new ModeloProdutos(m_busca, colunasProdutos(), this);
    m_modelo->aoFalhar([this](const QString& erro) { mostraErro(erro); });
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("gridbuscaprod"));
    preparaGrade(m_grade);
    m_grade->setModel(m_modelo);
    // Column 2 is the description.
    m_grade->setColumnWidth(2, 320);
    // Moving the current row reloads the similar products and stock panes.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { atualizaDetalhes(); });
    connect(m_grade, &QTableView::doubleClicked, this, [this] { escolhe(); });
    // Reaching the top of the scroll range asks for the rows before the loaded ones, so the grid
    // fills in upward as the operator scrolls.
    connect(m_grade->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_grade->verticalScrollBar()->minimum()) voltaAoTopo();
    });

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoinfos"));
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    m_memo->setFixedHeight(90);
    // Kept hidden until showEvent reads the terminal's setting.
    m_memo->hide();

    m_modeloSimilar = new ModeloLinhas(colunasSimilares(), this);
    m_modeloSimilar->colore(corDoProduto);
    m_gradeSimilar = new QTableView(this);
    m_gradeSimilar->setObjectName(QStringLiteral("gridsimilar"));
    preparaGrade(m_gradeSimilar);
    m_gradeSimilar->setModel(m_modeloSimilar);
    m_gradeSimilar->setColumnWidth(5, 280);
    connect(m_gradeSimilar, &QTableView::doubleClicked, this, [this] { escolheSimilar(); });

    // Filled by atualizaDetalhes with one row per branch.
    m_modeloEstoques = new QStandardItemModel(0, 3, this);
    m_modeloEstoques->setHorizontalHeaderLabels(
        {QStringLiteral("Filial"), QStringLiteral("Nome da filial"), QStringLiteral("Estoque")});
    m_gradeEstoques = new QTableView(this);
    m_gradeEstoques->setObjectName(QStringLiteral("gridestoques"));
    preparaGrade(m_gradeEstoques);
    m_gradeEstoques->setModel(m_modeloEstoques);
    m_gradeEstoques->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    m_paginas = new QTabWidget(this);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    m_paginas->addTab(m_gradeSimilar, QStringLiteral("Produtos similares"));
    m_paginas->addTab(m_gradeEstoques, QStringLiteral("Estoques"));
    m_paginas->setCurrentIndex(0);
    m_paginas->setFixedHeight(180);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    QPalette vermelho = m_erro->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    m_erro->setPalette(vermelho);
    m_erro->hide();

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    m_bthistorico = botaoDeTecla(QStringLiteral("CTRL+I - Histórico"), this);
    m_btetiquetas = botaoDeTecla(QStringLiteral("F3 - Etiquetas"), this);
    auto* btobs = botaoDeTecla(QStringLiteral("F2 - Editar observaçoes"), this);
    auto* btimagem = botaoDeTecla(QStringLiteral("Imagem do Produto"), this);
    auto* btlista = botaoDeTecla(QStringLiteral("Enviar para lista de compras"), this);
    // The buttons are enabled only when the caller supplied the action; the key shortcuts still
    // fire, so historico() and etiquetas() check the action again.
    m_bthistorico->setEnabled(bool(m_acoes.historico));
    m_btetiquetas->setEnabled(bool(m_acoes.etiquetas));
    connect(btok, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btvoltar, &QPushButton::clicked, this, [this] { cancela(); });
    connect(m_bthistorico, &QPushButton::clicked, this, [this] { historico(); });
    connect(m_btetiquetas, &QPushButton::clicked, this, [this] { etiquetas(); });
    connect(btobs, &QPushButton::clicked, this, [this] { editaInformacoes(); });
    connect(btimagem, &QPushButton::clicked, this, [this] { imagem(); });
    connect(btlista, &QPushButton::clicked, this, [this] { enviaParaLista(); });

    auto* procura = new QHBoxLayout;
    procura->addWidget(new QLabel(QStringLiteral("Procurar por ( F12 - Limpar )"), this));
    procura->addWidget(m_edtbusca, 1);
    procura->addWidget(ordenacao);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btok, btvoltar, m_bthistorico, m_btetiquetas, btobs, btimagem, btlista})
        botoes->addWidget(b);
    botoes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(procura);
    // Only the main grid stretches; the notes, tabs and error label keep their fixed or natural
    // heights.
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_memo);
    layout->addWidget(m_paginas);
    layout->addWidget(m_erro);
    layout->addLayout(botoes);
}

void Tfrmbuscaprod::instalaTeclas() {
    // Drops the last character and leaves an empty text empty: "ABC" becomes "AB", and "" stays
    // "".
    auto apaga = [this] { mudaBusca(m_busca.texto().chopped(qMin<qsizetype>(1, m_busca.texto().size()))); };
    // Keeps only code points 32 to 255, upper-cased and appended: typing "a" after "PA" searches
    // "PAA". Always returns true, so the keystroke is taken even when nothing was kept.
    auto digita = [this](const QString& texto) {
        // Only the characters a product's fields hold; anything else is swallowed, or the grid's own
        // type-ahead would move the row behind the search's back.
        QString novo;
        for (QChar c : texto)
            if (c.unicode() >= 32 && c.unicode() <= 255) novo += c;
        if (!novo.isEmpty()) mudaBusca(m_busca.texto() + novo.toUpper());
        return true;
    };
    // Turns an order into a key handler, one for each of F6 to F9.
    auto ordem = [this](OrdemProdutos o) { return [this, o] { defineOrdem(o); }; };
    auto* keys = new KeyMap(this);
    // Enter on the similar grid picks the similar product; elsewhere confirma() decides by focus.
    keys->onEnter(this, [this] { confirma(); })
        .onEnter(m_gradeSimilar, [this] { escolheSimilar(); })
        .on(this, Qt::Key_Escape, [this] { cancela(); })
        .on(m_gradeSimilar, Qt::Key_Escape, [this] { m_grade->setFocus(); })
        .on(this, Qt::Key_F2, [this] { editaInformacoes(); })
        .on(this, Qt::Key_F3, [this] { etiquetas(); })
        .on(this, Qt::Key_F5,
            [this] {
                // F5 opens the similar tab, selects its first row when none is current, and moves
                // the focus there so Enter picks from it.
                m_paginas->setCurrentIndex(0);
                if (!m_gradeSimilar->currentIndex().isValid() && m_modeloSimilar->rowCount() > 0)
                    m_gradeSimilar->setCurrentIndex(m_modeloSimilar->index(0, 0));
                m_gradeSimilar->setFocus();
            })
        .on(this, Qt::Key_F6, ordem(OrdemProdutos::Similar))
        .on(this, Qt::Key_F7, ordem(OrdemProdutos::Referencia))
        .on(this, Qt::Key_F8, ordem(OrdemProdutos::Descricao))
        .on(this, Qt::Key_F9, ordem(OrdemProdutos::Marca))
        .on(this, Qt::Key_F12, [this] { mudaBusca(QString()); })
        .on(
            this, Qt::Key_E, [this] { historico(); }, Qt::ControlModifier)
        .on(
            this, Qt::Key_I, [this] { historico(); }, Qt::ControlModifier)
        .on(
            this, Qt::Key_J, [this] { historico(); }, Qt::ControlModifier)
        .consume(m_grade, Qt::Key_PageDown)
        .on(m_grade, Qt::Key_Up, [this] { sobe(); })
        .on(
            m_grade, Qt::Key_Home, [this] { posiciona(m_modelo->mostra(std::nullopt)); }, Qt::ControlModifier)
        .on(
            m_grade, Qt::Key_End, [this] { posiciona(m_modelo->mostraFim()); }, Qt::ControlModifier)
        .on(m_grade, Qt::Key_Backspace, apaga)
        .on(m_gradeSimilar, Qt::Key_Backspace, apaga)
        .onText(m_grade, digita)
        .onText(m_gradeSimilar, digita);
    // Takes effect only after every binding above is registered.
    keys->install();
}

// The notes setting is read again at each show; the first-time setup runs once, and the notes load
// after it, so they belong to the positioned row.
void Tfrmbuscaprod::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every activation: the notes pane follows the terminal's setting as it is now.
    m_infosProd = m_ctx.path().boolean(QStringLiteral("ZV_infos_prod"));
    m_memo->setVisible(m_infosProd);
    if (!m_entrou) primeiraAtivacao();
    if (m_infosProd) carregaInformacoes(atual());
}

// Custom titles for the two complement columns come from the system settings and are applied only
// when not blank.
void Tfrmbuscaprod::primeiraAtivacao() {
    m_entrou = true;
    const auto& sistema = m_ctx.sistema();
    const QString c1 = sistema.text(QStringLiteral("desc_compl1_prod")).trimmed();
    const QString c2 = sistema.text(QStringLiteral("desc_compl2_prod")).trimmed();
    if (!c1.isEmpty()) m_modelo->defineTitulo(ColunaComplemento1, c1);
    if (!c2.isEmpty()) m_modelo->defineTitulo(ColunaComplemento2, c2);

    // The product on the terminal's entry row, when the grid shows it, is where the search starts.
    std::optional<Row> ancora;
    // A zero code means there is no product on the entry row. A failed lookup shows the error and
    // the grid starts from the beginning.
    if (const qint64 codigo = m_ctx.venda().Venda_Produto_Codigo; codigo != 0) {
        auto r = m_busca.localizaCodigo(codigo);
        if (r)
            ancora = r.value();
        else
            mostraErro(r.error());
    }
    posiciona(m_modelo->mostra(ancora));
    m_grade->setFocus();
}

// A failed load keeps the grid as it is. A negative row clears the current one and refreshes the
// panes directly, since no row-change signal fires when nothing was current. Otherwise the current
// column is kept, or column 0 when there was none (qMax(0, −1)), and the row is centred.
void Tfrmbuscaprod::posiciona(const Result<int>& linha) {
    if (!linha) {
        mostraErro(linha.error());
        return;
    }
    m_erro->hide();
    if (linha.value() < 0) {
        m_grade->setCurrentIndex({});
        atualizaDetalhes();
        return;
    }
    const int coluna = qMax(0, m_grade->currentIndex().column());
    const QModelIndex i = m_modelo->index(linha.value(), coluna);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// A copy of the model's row under the cursor; empty when nothing is current or the model has no
// row there.
std::optional<Row> Tfrmbuscaprod::atual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    if (const Row* r = m_modelo->linha(i.row())) return *r;
    return std::nullopt;
}

bool Tfrmbuscaprod::produtoAtual(Row& p) {
    const auto a = atual();
    if (!a) return false;
    p = *a;
    return true;
}

void Tfrmbuscaprod::defineOrdem(OrdemProdutos ordem) {
    // The check mark is set for the F-key path too, so the radios match the order.
    if (auto* b = m_ordenacao->button(int(ordem))) b->setChecked(true);
    auto r = m_busca.defineOrdem(ordem);
    if (!r) {
        mostraErro(r.error());
        return;
    }
    // The same product stays current in the new order when the text does not move elsewhere.
    std::optional<Row> ancora = r.value();
    if (!ancora && m_busca.texto().isEmpty()) {
        if (const auto a = atual()) {
            auto l = m_busca.localizaCodigo(a->integer(QStringLiteral("codigo")));
            if (l) ancora = l.value();
        }
    }
    posiciona(m_modelo->mostra(ancora));
    m_grade->setFocus();
}

void Tfrmbuscaprod::mudaBusca(const QString& texto) {
    // filtravaAntes is read before aplicaTexto because applying the text can change the filter
    // state.
    const QString t = texto.toUpper();
    m_edtbusca->setText(t);
    const bool filtravaAntes = m_busca.filtradoPorTexto();
    auto r = m_busca.aplicaTexto(t);
    if (!r) {
        mostraErro(r.error());
        return;
    }
    if (const auto& achado = r.value()) {
        // Typing on along the same rows only moves the cursor; the grid is read again only when the
        // row is not among those shown or a word filter was lifted.
        const int linha = m_modelo->linhaDoCodigo(achado->integer(QStringLiteral("codigo")));
        if (!filtravaAntes && linha >= 0)
            posiciona(linha);
        else
            posiciona(m_modelo->mostra(achado));
        return;
    }
    // Clearing the text keeps the current product where it was, if it can be found again.
    if (t.isEmpty()) {
        std::optional<Row> ancora;
        if (const auto a = atual()) {
            auto l = m_busca.localizaCodigo(a->integer(QStringLiteral("codigo")));
            if (l) ancora = l.value();
        }
        posiciona(m_modelo->mostra(ancora));
        return;
    }
    // A text that found nothing shows the list from its start.
    posiciona(m_modelo->mostra(std::nullopt));
}

// Loads the rows before the first one shown and keeps the same rows on screen.
void Tfrmbuscaprod::voltaAoTopo() {
    if (!m_modelo->temAntes()) return;
    QScrollBar* barra = m_grade->verticalScrollBar();
    // Blocks the bar's signals so moving its value here does not call voltaAoTopo again.
    const QSignalBlocker bloqueio(barra);
    const int valor = barra->value();
    auto n = m_modelo->carregaAntes();
    if (!n) {
        mostraErro(n.error());
        return;
    }
    if (n.value() == 0) return;
    // The rows came above: the grid keeps showing what it showed.
    // The current row moved down with its product (the selection follows inserted rows by itself).
    m_grade->doItemsLayout();
    // Moves the bar down by the rows loaded: at 0 with 50 new rows it goes to 50, which leaves the
    // same row at the top.
    barra->setValue(valor + n.value());
}

// On row 0 the earlier rows load first, which pushes the current row down. The index is then read
// again and stepped up: 50 rows loaded put the cursor on 50, and it moves to 49. With nothing
// loaded it stays on row 0.
void Tfrmbuscaprod::sobe() {
    const QModelIndex i = m_grade->currentIndex();
    if (i.isValid() && i.row() == 0) voltaAoTopo();
    const QModelIndex agora = m_grade->currentIndex();
    if (agora.isValid() && agora.row() > 0) {
        const QModelIndex acima = m_modelo->index(agora.row() - 1, agora.column());
        m_grade->setCurrentIndex(acima);
        m_grade->scrollTo(acima);
    }
}

// Stocks are cleared and similar products reset on every call, so with no product both panes are
// empty. An error in one pane is shown while the other still loads.
void Tfrmbuscaprod::atualizaDetalhes() {
    const auto p = atual();
    QList<Row> similares;
    m_modeloEstoques->removeRows(0, m_modeloEstoques->rowCount());
    if (p) {
        auto s = produtosSimilares(m_ctx.banco(), p->text(QStringLiteral("similar")), LimiteSimilares);
        if (s)
            similares = s.value();
        else
            mostraErro(s.error());
        auto e = estoquesPorFilial(m_ctx.banco(), p->integer(QStringLiteral("codigo")));
        if (e) {
            for (const EstoqueFilial& f : e.value()) {
                auto* estoque = new QStandardItem(formatPtBr(f.estoque, 3, RoundingMode::HalfUp));
                estoque->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_modeloEstoques->appendRow(
                    {new QStandardItem(QString::number(f.filial)), new QStandardItem(f.nome), estoque});
            }
        } else {
            mostraErro(e.error());
        }
    }
    m_modeloSimilar->carrega(similares);
    // When the dialog is hidden, showEvent loads the notes instead.
    if (m_infosProd && isVisible()) carregaInformacoes(p);
}

// The memo shows either the notes or the error text from reading them.
void Tfrmbuscaprod::carregaInformacoes(const std::optional<Row>& produto) {
    if (!produto) {
        m_memo->clear();
        return;
    }
    auto notas = lenotasproduto(m_ctx, produto->integer(QStringLiteral("codigo")));
    m_memo->setPlainText(notas ? notas.value() : notas.error());
}

// Enter picks from the similar grid only when that grid has the focus.
void Tfrmbuscaprod::confirma() {
    if (m_gradeSimilar->hasFocus())
        escolheSimilar();
    else
        escolhe();
}

void Tfrmbuscaprod::escolhe() {
    Row p;
    if (!produtoAtual(p)) {
        m_ctx.dialogs().recusa(semSelecao());
        return;
    }
    // The code is stored before accept(), so the caller reads it through escolhido() after exec()
    // returns.
    m_escolhido = p.integer(QStringLiteral("codigo"));
    accept();
}

void Tfrmbuscaprod::escolheSimilar() {
    const QModelIndex i = m_gradeSimilar->currentIndex();
    const Row* s = i.isValid() ? m_modeloSimilar->linha(i.row()) : nullptr;
    if (!s) {
        m_ctx.dialogs().recusa(semSelecao());
        return;
    }
    m_escolhido = s->integer(QStringLiteral("codigo"));
    accept();
}

void Tfrmbuscaprod::cancela() {
    reject();
}

// Clears the choice, so any close other than accept returns no product.
void Tfrmbuscaprod::reject() {
    m_escolhido.reset();
    QDialog::reject();
}

// Both accept and reject pass through here, so the column layouts are saved on every close.
void Tfrmbuscaprod::done(int r) {
    // Layouts that cannot be saved only cost the operator's column widths; the choice still goes back.
    saveGridLayout(m_grade, arquivoDaGrade("gridbuscaprodzv.cnf"));
    saveGridLayout(m_gradeSimilar, arquivoDaGrade("gridbuscaprodsimilarzv.cnf"));
    QDialog::done(r);
}

void Tfrmbuscaprod::editaInformacoes() {
    Row p;
    if (!produtoAtual(p)) {
        m_ctx.dialogs().recusa(semSelecao());
        return;
    }
    // Modal; once it closes, the notes are read again so the pane shows any edit.
    Tfrmobsprod editor(m_ctx, p, this);
    editor.exec();
    if (m_infosProd) carregaInformacoes(atual());
    m_grade->setFocus();
}

void Tfrmbuscaprod::etiquetas() {
    Row p;
    if (!produtoAtual(p)) {
        m_ctx.dialogs().recusa(QStringLiteral("Produto não selecionado para impressão da etiqueta !"));
        return;
    }
    // Without the action, a selected product does nothing here.
    if (!m_acoes.etiquetas) return;
    // A negative stock would preset a negative number of labels.
    const qint64 quantidade = qMax<qint64>(0, p.decimal(QStringLiteral("qtde")).toInt(RoundingMode::HalfUp));
    m_acoes.etiquetas(p.integer(QStringLiteral("codigo")), quantidade);
    m_grade->setFocus();
}

void Tfrmbuscaprod::historico() {
    Row p;
    // Does nothing, with no message, when there is no action or no product.
    if (!m_acoes.historico || !produtoAtual(p)) return;
    m_acoes.historico(p.integer(QStringLiteral("codigo")));
    m_grade->setFocus();
}

void Tfrmbuscaprod::imagem() {
    Row p;
    if (!produtoAtual(p)) {
        m_ctx.dialogs().avisa(mensagemSemImagem(), Aviso, QStringLiteral("* * *"));
        return;
    }
    mostraImagemProduto(m_ctx, p.integer(QStringLiteral("codigo")), this);
    m_grade->setFocus();
}

// A product already on the list was announced by adicionalistadecompras; only store errors are
// refused here.
void Tfrmbuscaprod::enviaParaLista() {
    Row p;
    if (!produtoAtual(p)) {
        m_ctx.dialogs().recusa(semSelecao());
        return;
    }
    auto r = adicionalistadecompras(m_ctx, p.integer(QStringLiteral("codigo")));
    if (!r) m_ctx.dialogs().recusa(r.error());
    m_grade->setFocus();
}

// The label stays visible until a later posiciona succeeds and hides it.
void Tfrmbuscaprod::mostraErro(const QString& erro) {
    m_erro->setText(erro);
    m_erro->show();
}

// --- ProductSearchWindow ---------------------------------------------------------------------------

ProductSearchWindow::ProductSearchWindow(QWidget* parent, AcoesBusca acoes)
    : m_parent(parent), m_acoes(std::move(acoes)) {}

// The filter becomes a store condition first; when that fails the refusal is shown and no window
// opens. The result is empty when the window was cancelled.
std::optional<qint64> ProductSearchWindow::escolheProduto(TerminalContext& ctx,
                                                          const FiltroProdutos& filtro) {
    auto condicao = condicaoDoFiltro(ctx.banco(), filtro);
    if (!condicao) {
        ctx.dialogs().recusa(condicao.error());
        return std::nullopt;
    }
    Tfrmbuscaprod janela(ctx, condicao.value(), m_acoes, m_parent);
    janela.exec();
    return janela.escolhido();
}

} // namespace quelvo::terminal
