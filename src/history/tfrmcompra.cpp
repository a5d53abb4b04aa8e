// The purchase picker screen.
#include "history/tfrmcompra.h"

#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/text.h"
#include "common/tfrmcomum.h"
#include "customers/tfrmbuscacli.h"
#include "history/browser.h"
#include "history/grade_qt.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::history {

namespace {

// Laranja paints purchases that went back in full and items already returned; AzulClaro paints the
// items marked in this dialog, and pintaItens gives Laranja precedence over AzulClaro.
const QColor Laranja(0xFF, 0x8C, 0x00);
const QColor AzulClaro(0xA6, 0xCA, 0xF0);

// Builds the path of a grid layout file inside the terminal's work directory; the same two names
// are used to load the layouts in the constructor and to save them in done.
QString arquivo(TerminalContext& ctx, const char* nome) {
    return QDir(ctx.workDir()).filePath(QString::fromLatin1(nome));
}

} // namespace

// The dialog lives on the stack and its effect is read after exec returns; it stays Nenhum unless
// devolve succeeded and accepted.
Efeito abrecompras(TerminalContext& ctx, QWidget* parent) {
    Tfrmcompra tela(ctx, parent);
    tela.exec();
    return tela.efeito();
}

// Builds both panels and the two grids, installs the keys, then fills the period and runs busca,
// so the purchase list is already loaded when exec shows the dialog.
Tfrmcompra::Tfrmcompra(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("frmcompra"));
    setWindowTitle(QStringLiteral("Compras Lançadas"));
    molduraSemIcones(this);

    // An empty pattern leaves the field without a validator; the validator is parented to its
    // field, so it goes away with it.
    auto campo = [this](QWidget* pai, const char* nome, const QString& aceita) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (!aceita.isEmpty()) e->setValidator(new QRegularExpressionValidator(QRegularExpression(aceita), e));
        return e;
    };

    // The search controls.
    m_busca = new QWidget(this);
    m_edtdata1 = campo(m_busca, "edtdata1", {});
    // The mask keeps the typed date in the day/month/year shape that parseDate reads in busca.
    m_edtdata1->setInputMask(QStringLiteral("99/99/9999"));
    m_edtdata2 = campo(m_busca, "edtdata2", {});
    m_edtdata2->setInputMask(QStringLiteral("99/99/9999"));
    m_edtdocumento = campo(m_busca, "edtdocumento", {});
    m_edtdocumento->setMaxLength(10);
    // Only digits, up to eighteen, and an empty field is accepted; busca tells empty from a code.
    m_edtfornecedor = campo(m_busca, "edtfornecedor", QStringLiteral("\\d{0,18}"));
    auto* btfornecedor = new QPushButton(QStringLiteral("..."), m_busca);
    btfornecedor->setObjectName(QStringLiteral("btfornecedor"));
    btfornecedor->setAutoDefault(false);
    connect(btfornecedor, &QPushButton::clicked, this, [this] { buscaFornecedor(); });
    auto* btbuscar = new QPushButton(QStringLiteral("Buscar"), m_busca);
    btbuscar->setObjectName(QStringLiteral("btbuscar"));
    btbuscar->setAutoDefault(false);
    connect(btbuscar, &QPushButton::clicked, this, [this] { busca(); });
    auto* gb = new QGridLayout(m_busca);
    gb->setContentsMargins(0, 0, 0, 0);
    gb->addWidget(new QLabel(QStringLiteral("Data de inicio"), m_busca), 0, 0);
    gb->addWidget(m_edtdata1, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Data fim"), m_busca), 0, 2);
    gb->addWidget(m_edtdata2, 0, 3);
    gb->addWidget(new QLabel(QStringLiteral("Busca por número"), m_busca), 1, 0);
    gb->addWidget(m_edtdocumento, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Busca por Fornecedor"), m_busca), 1, 2);
    gb->addWidget(m_edtfornecedor, 1, 3);
    gb->addWidget(btfornecedor, 1, 4);
    gb->addWidget(btbuscar, 0, 4);

    // The partial quantity of the one marked item.
    m_parcial = new QWidget(this);
    m_lbref = new QLabel(m_parcial);
    m_lbdesc = new QLabel(m_parcial);
    // Digits and commas only; whether the number is valid and within the item's quantity is
    // decided later by qtdeparcial in okParcial.
    m_edtqtde = campo(m_parcial, "edtqtde", QStringLiteral("[0-9,]{0,13}"));
    auto* btokparcial = new QPushButton(QStringLiteral("OK"), m_parcial);
    btokparcial->setObjectName(QStringLiteral("btokparcial"));
    btokparcial->setAutoDefault(false);
    connect(btokparcial, &QPushButton::clicked, this, [this] { okParcial(); });
    auto* gp = new QHBoxLayout(m_parcial);
    gp->setContentsMargins(0, 0, 0, 0);
    gp->addWidget(m_lbref);
    gp->addWidget(m_lbdesc, 1);
    gp->addWidget(new QLabel(QStringLiteral("Quantidade:"), m_parcial));
    gp->addWidget(m_edtqtde);
    gp->addWidget(btokparcial);

    // Each row's key is the purchase's sequential number, and compraAtual reads the same number
    // back from m_listaCompras by row.
    m_compras = novaGrade({QStringLiteral("Nro sequencial"), QStringLiteral("Nro Doc."), QStringLiteral("Emissão"),
                           QStringLiteral("Data"), QStringLiteral("Valor NF"), QStringLiteral("Valor Desconto"),
                           QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Chave")},
                          "dbgridcompra", this, &m_modeloCompras);
    // Right-aligns the numeric columns: sequential number, NF value, discount and supplier code.
    m_modeloCompras->alinhaDireita({0, 4, 5, 6});
    m_itens = novaGrade({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Ref"),
                         QStringLiteral("Descrição"), QStringLiteral("UN"), QStringLiteral("QTDE"),
                         QStringLiteral("Custo"), QStringLiteral("Margem"), QStringLiteral("Venda")},
                        "dbgridprodcompra", this, &m_modeloItens);
    m_modeloItens->alinhaDireita({0, 1, 5, 6, 7, 8});
    m_compras->setMinimumSize(860, 200);
    m_itens->setMinimumHeight(200);
    // Restores saved column layouts; done writes them back to the same files.
    loadGridLayout(m_compras, arquivo(m_ctx, "gridcomprano_zv.cnf"));
    loadGridLayout(m_itens, arquivo(m_ctx, "gridprodcomprano_zv.cnf"));
    // Any change of the current purchase reloads its items, which also drops the marks made on the
    // previous purchase.
    connect(m_compras->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraItens(); });

    m_cbfinanceiro = new QCheckBox(QStringLiteral("Extornar Financeiro"), this);
    m_cbfinanceiro->setObjectName(QStringLiteral("cbfinanceiro"));
    // Makes a key button that calls a member action of this dialog through a pointer to member.
    auto botao = [this](const QString& texto, const char* nome, void (Tfrmcompra::*acao)()) {
        auto* b = botaoDeTecla(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
        return b;
    };
    auto* teclas = new QHBoxLayout;
    teclas->addWidget(botao(QStringLiteral("Espaçador - (Des)Marcar produto"), "btmarca", &Tfrmcompra::marca));
    teclas->addWidget(botao(QStringLiteral("Marcar TODOS produtos"), "btmarcatodos", &Tfrmcompra::marcaTodos));
    teclas->addWidget(botao(QStringLiteral("Alterar qtde a devolver"), "btalteraqtde", &Tfrmcompra::alteraQtde));
    teclas->addWidget(m_cbfinanceiro);
    teclas->addStretch(1);
    teclas->addWidget(botao(QStringLiteral("OK"), "btok", &Tfrmcompra::ok));
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(voltar, &QPushButton::clicked, this, [this] { reject(); });
    teclas->addWidget(voltar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_busca);
    layout->addWidget(m_parcial);
    layout->addWidget(m_compras, 1);
    layout->addWidget(m_itens, 1);
    layout->addLayout(teclas);

    // Space toggles the current item's mark, Enter on a purchase moves focus to its items, Enter
    // on the quantity confirms the partial return, and Esc there leaves partial mode without
    // returning anything.
    auto* keys = new KeyMap(this);
    keys->on(m_itens, Qt::Key_Space, [this] { marca(); })
        .on(m_compras, Qt::Key_Escape, [this] { reject(); })
        .on(m_itens, Qt::Key_Escape, [this] { reject(); })
        .onEnter(m_compras, [this] { m_itens->setFocus(); })
        .onEnter(m_edtqtde, [this] { okParcial(); })
        .on(m_edtqtde, Qt::Key_Escape, [this] { modoParcial(false); })
        .onEnter(m_edtfornecedor, [this] { busca(); })
        .onEnter(m_edtdocumento, [this] { busca(); });
    keys->install();

    // Activation: the last thirty days.
    const QDate hoje = m_ctx.clock().today();
    // Opens on the thirty days before today up to today; busca falls back to the same bounds when
    // a date field cannot be parsed.
    m_edtdata1->setText(celulaData(hoje.addDays(-30)));
    m_edtdata2->setText(celulaData(hoje));
    // Starts in search mode, with the partial quantity panel hidden.
    modoParcial(false);
    busca();
}

// Gives 0 when no row is current or the row lies beyond the loaded list; mostraItens treats 0 as
// no purchase and shows no items.
qint64 Tfrmcompra::compraAtual() const {
    const QModelIndex i = m_compras->currentIndex();
    if (!i.isValid() || i.row() >= m_listaCompras.size()) return 0;
    return m_listaCompras.at(i.row()).numero;
}

// Only one of the two top panels is visible at a time; entering partial mode clears the quantity
// and puts focus on it, leaving it focuses the items.
void Tfrmcompra::modoParcial(bool parcial) {
    m_busca->setVisible(!parcial);
    m_parcial->setVisible(parcial);
    if (parcial) {
        m_edtqtde->clear();
        m_edtqtde->setFocus();
    } else {
        m_itens->setFocus();
    }
}

void Tfrmcompra::buscaFornecedor() {
    // The supplier search starts on the typed code, or 0 when the field holds no number; the field
    // changes only when something was chosen.
    Tfrmbuscacli busca(m_ctx, {}, numeroDigitado(m_edtfornecedor->text()).value_or(0), this);
    busca.exec();
    if (busca.escolhido()) m_edtfornecedor->setText(QString::number(*busca.escolhido()));
}

void Tfrmcompra::busca() {
    const QDate hoje = m_ctx.clock().today();
    FiltroCompras f;
    // An unparsable start or end date falls back to thirty days ago or to today.
    f.inicio = parseDate(m_edtdata1->text()).value_or(hoje.addDays(-30));
    f.fim = parseDate(m_edtdata2->text()).value_or(hoje);
    f.documento = m_edtdocumento->text();
    // A supplier field that holds no code matches no purchase.
    if (!m_edtfornecedor->text().trimmed().isEmpty()) f.fornecedor = numeroDigitado(m_edtfornecedor->text()).value_or(-1);
    // A non-numeric supplier entry became -1 above, so the list is emptied without asking the
    // database.
    if (f.fornecedor < 0) {
        m_listaCompras.clear();
        m_modeloCompras->carrega({}, {});
        mostraItens();
        return;
    }
    // On failure the refusal is shown and the previous list and grid are left as they were.
    auto r = compraslancadas(m_ctx.banco(), f);
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    m_listaCompras = r.value();
    std::vector<QStringList> linhas;
    std::vector<qint64> chaves;
    std::vector<EstiloLinha> estilos;
    // Purchases returned in full keep their row but are painted Laranja.
    for (const CompraLancada& c : std::as_const(m_listaCompras)) {
        linhas.push_back({QString::number(c.numero), c.documento, celulaData(c.emissao), celulaData(c.data),
                          celulaValor(c.valorNF), celulaValor(c.desconto), QString::number(c.fornecedor),
                          c.nomeFornecedor, c.chave});
        chaves.push_back(c.numero);
        EstiloLinha e;
        if (c.devolvidaCompleta) e.fundo = Laranja;
        estilos.push_back(e);
    }
    m_modeloCompras->carrega(std::move(linhas), std::move(chaves), std::move(estilos));
    // Selecting the first row may already trigger mostraItens through currentRowChanged; the
    // explicit call also covers results where the current row does not change.
    if (m_modeloCompras->rowCount() > 0) m_compras->setCurrentIndex(m_modeloCompras->index(0, 0));
    mostraItens();
    m_compras->setFocus();
}

// Marks survive only while the same purchase stays shown; the items are reloaded from the database
// each time, so a failed load leaves the grid empty.
void Tfrmcompra::mostraItens() {
    const qint64 compra = compraAtual();
    if (compra != m_compraDosItens) m_marcas.clear();
    m_compraDosItens = compra;
    m_listaItens.clear();
    if (compra > 0) {
        auto r = itensdacompra(m_ctx.banco(), compra);
        if (!r) {
            m_ctx.dialogs().recusa(r.error());
        } else {
            m_listaItens = r.value();
        }
    }
    // Items already returned, possibly by another terminal since they were marked, lose their mark
    // so they can never be sent back twice.
    for (const ItemCompra& i : std::as_const(m_listaItens)) {
        if (i.devolvido) m_marcas.remove(i.item);
    }
    pintaItens();
}

// Repaints the grid from m_listaItens and m_marcas while keeping the cursor row, clamped to the
// new size: row 7 with five items becomes row 4.
void Tfrmcompra::pintaItens() {
    const int atual = m_itens->currentIndex().isValid() ? m_itens->currentIndex().row() : 0;
    std::vector<QStringList> linhas;
    std::vector<qint64> chaves;
    std::vector<EstiloLinha> estilos;
    for (const ItemCompra& i : std::as_const(m_listaItens)) {
        linhas.push_back({QString::number(i.item), QString::number(i.codigo), i.ref, i.descricao, i.un,
                          celulaQtde(i.qtde), celulaValor(i.custo), celulaValor(i.margem), celulaValor(i.venda)});
        chaves.push_back(i.item);
        EstiloLinha e;
        if (i.devolvido)
            e.fundo = Laranja;
        else if (m_marcas.contains(i.item))
            e.fundo = AzulClaro;
        estilos.push_back(e);
    }
    m_modeloItens->carrega(std::move(linhas), std::move(chaves), std::move(estilos));
    if (m_modeloItens->rowCount() > 0)
        m_itens->setCurrentIndex(m_modeloItens->index(std::min(atual, m_modeloItens->rowCount() - 1), 0));
}

// Toggles the mark: QSet::remove returns true when the item was marked, otherwise the item gets
// inserted.
void Tfrmcompra::marca() {
    const QModelIndex i = m_itens->currentIndex();
    if (!i.isValid() || i.row() >= m_listaItens.size()) return;
    const ItemCompra& item = m_listaItens.at(i.row());
    // What went back already cannot go back again.
    if (item.devolvido) {
        m_ctx.dialogs().recusa(mensagemItemJaDevolvido());
        return;
    }
    if (!m_marcas.remove(item.item)) m_marcas.insert(item.item);
    pintaItens();
}

// Adds every item not yet returned; marks already present stay, and nothing is unmarked.
void Tfrmcompra::marcaTodos() {
    for (const ItemCompra& i : std::as_const(m_listaItens))
        if (!i.devolvido) m_marcas.insert(i.item);
    pintaItens();
}

// A partial quantity needs exactly one marked item; on refusal the items are reloaded so the grid
// shows the current state.
void Tfrmcompra::alteraQtde() {
    if (m_marcas.size() != 1) {
        m_ctx.dialogs().recusa(mensagemSoUmParcial());
        mostraItens();
        return;
    }
    // The set holds exactly one key here, so its first element is the item to return partially.
    const qint64 chave = *m_marcas.cbegin();
    for (const ItemCompra& i : std::as_const(m_listaItens))
        if (i.item == chave) {
            m_lbref->setText(QStringLiteral("Ref. ") + i.ref);
            m_lbdesc->setText(QStringLiteral("Desc. ") + i.descricao);
        }
    modoParcial(true);
}

// The marked item's quantity is the upper bound handed to qtdeparcial; on error the field keeps
// focus with its text selected for retyping.
void Tfrmcompra::okParcial() {
    if (m_marcas.size() != 1) {
        modoParcial(false);
        return;
    }
    const qint64 chave = *m_marcas.cbegin();
    Decimal maximo;
    for (const ItemCompra& i : std::as_const(m_listaItens))
        if (i.item == chave) maximo = i.qtde;
    auto q = qtdeparcial(m_edtqtde->text(), maximo);
    if (!q) {
        m_ctx.dialogs().recusa(q.error());
        m_edtqtde->setFocus();
        m_edtqtde->selectAll();
        return;
    }
    devolve({ItemADevolver{chave, q.value()}});
}

// Each marked item goes back whole, which the empty quantity in ItemADevolver stands for.
void Tfrmcompra::ok() {
    if (m_marcas.isEmpty()) {
        m_ctx.dialogs().avisa(mensagemNenhumMarcado(), Aviso, QStringLiteral("* * *"));
        return;
    }
    QList<ItemADevolver> itens;
    // In the purchase's order, as the items are listed.
    for (const ItemCompra& i : std::as_const(m_listaItens))
        if (m_marcas.contains(i.item)) itens << ItemADevolver{i.item, std::nullopt};
    devolve(itens);
}

// Returns items of m_compraDosItens, the purchase whose items were loaded, together with the
// chosen financial option; success flags the sale as changed and closes, failure reloads the
// items.
void Tfrmcompra::devolve(const QList<ItemADevolver>& itens) {
    if (Status s = devolvecompra(m_ctx, m_compraDosItens, itens, m_cbfinanceiro->isChecked()); !s) {
        m_ctx.dialogs().recusa(s.error());
        // An item returned meanwhile by another terminal shows as such now.
        mostraItens();
        return;
    }
    m_efeito = Efeito::VendaAlterada;
    accept();
}

// accept and reject both end here, so the column layouts are saved however the dialog closes, Esc
// included.
void Tfrmcompra::done(int r) {
    saveGridLayout(m_compras, arquivo(m_ctx, "gridcomprano_zv.cnf"));
    saveGridLayout(m_itens, arquivo(m_ctx, "gridprodcomprano_zv.cnf"));
    QDialog::done(r);
}

} // namespace quelvo::history
