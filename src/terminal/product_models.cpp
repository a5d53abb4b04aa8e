// Grid models of the product windows: column formats, the paged register and plain row lists.
#include "terminal/product_models.h"

#include "common/formats.h"

#include <QHeaderView>
#include <QTableView>

namespace quelvo::terminal {

using store::Row;

namespace {

// Inteiro, Valor, Qtde and Custo count as numbers and are right-aligned; Texto and Data are
// left-aligned.
bool numerica(FormatoColuna f) {
    return f != FormatoColuna::Texto && f != FormatoColuna::Data;
}

// Cell values shared by both models. The colour comes from the callback only when one is given and
// it returns a colour. Every other role is empty, so the view's default style applies.
QVariant celula(const Row& linha, const ColunaGrade& coluna, int role,
                const std::function<std::optional<QColor>(const Row&)>& cor) {
    switch (role) {
    case Qt::DisplayRole:
        return textoDaColuna(linha, coluna);
    case Qt::TextAlignmentRole:
        return numerica(coluna.formato) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                        : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (cor)
            if (const auto c = cor(linha)) return *c;
        return {};
    default:
        return {};
    }
}

} // namespace

// A null field is empty in every format. Valor rounds to two places half to even, so 2.345 gives
// 2.34 and 2.355 gives 2.36. Qtde and Custo round to three places half up, so 1.0005 gives 1.001.
// An invalid date is empty.
QString textoDaColuna(const Row& linha, const ColunaGrade& coluna) {
    if (linha.isNull(coluna.campo)) return {};
    switch (coluna.formato) {
    case FormatoColuna::Inteiro:
        return QString::number(linha.integer(coluna.campo));
    case FormatoColuna::Valor:
        return formatPtBr(linha.decimal(coluna.campo), 2, RoundingMode::HalfEven);
    case FormatoColuna::Qtde:
    case FormatoColuna::Custo:
        return formatPtBr(linha.decimal(coluna.campo), 3, RoundingMode::HalfUp);
    case FormatoColuna::Data: {
        const QDate d = linha.date(coluna.campo);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case FormatoColuna::Texto:
        break;
    }
    return linha.text(coluna.campo);
}

std::optional<QColor> corDoProduto(const Row& p) {
    const Decimal minimo = p.decimal(QStringLiteral("minimo"));
    const Decimal estoque = p.decimal(QStringLiteral("qtde"));
    // Out of stock is drawn last, over the minimum's colour.
    if (estoque <= Decimal()) return QColor(0x80, 0x80, 0x80);
    if (minimo > Decimal() && minimo >= estoque) return QColor(0x80, 0x00, 0x00);
    return std::nullopt;
}

void preparaGrade(QTableView* grade) {
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grade->setTabKeyNavigation(false);
    grade->setWordWrap(false);
    grade->verticalHeader()->hide();
    // The row height is the font height plus 6 pixels. The highlight is set for the inactive group
    // too, so the selected row keeps its colour when the grid loses focus.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    QPalette p = grade->palette();
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Highlight, QColor(0x00, 0x54, 0xE3));
        p.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    grade->setPalette(p);
}

QList<ColunaGrade> colunasSimilares() {
    using F = FormatoColuna;
    // Titles are read as UTF-8 because some carry accents, while field names are Latin-1. A column
    // without a format is text.
    auto c = [](const char* campo, const char* titulo, F f = F::Texto) {
        return ColunaGrade{QString::fromLatin1(campo), QString::fromUtf8(titulo), f};
    };
    return {
        c("qtde", "Qtde", F::Qtde),
        c("codigo", "Código", F::Inteiro),
        c("ref", "Referência"),
        c("venda", "Preço R$", F::Valor),
        c("marca", "Fábrica/Marca"),
        c("descricao", "Descrição do Produto"),
        c("linha", "Linha / Grupo"),
        c("barra", "Cod.Barras"),
        c("prateleira", "Prateleira"),
        c("box", "Box"),
        c("similar", "Cd.Similar"),
        c("data_ultima_compra", "Ult.Compra", F::Data),
        c("data_ultima_venda", "Ult.Venda", F::Data),
    };
}

// --- ModeloLinhas ----------------------------------------------------------------------------------

ModeloLinhas::ModeloLinhas(QList<ColunaGrade> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_colunas(std::move(colunas)) {}

// A full reset: the view drops its selection and current index along with the old rows.
void ModeloLinhas::carrega(QList<Row> linhas) {
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

// Null outside the list; the pointer is valid only until the next carrega.
const Row* ModeloLinhas::linha(int i) const {
    return i >= 0 && i < m_linhas.size() ? &m_linhas.at(i) : nullptr;
}

int ModeloLinhas::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int ModeloLinhas::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloLinhas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_linhas.size()) return {};
    return celula(m_linhas.at(index.row()), m_colunas.at(index.column()), role, m_cor);
}

QVariant ModeloLinhas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_colunas.size())
        return m_colunas.at(section).titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- ModeloProdutos --------------------------------------------------------------------------------

ModeloProdutos::ModeloProdutos(BuscaProdutos& busca, QList<ColunaGrade> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_busca(busca), m_colunas(std::move(colunas)) {}

// Reads up to 25 rows before the anchor and a page of 100 starting at it. Both reads happen before
// the reset, so a failure leaves the rows shown and both flags as they were. With only 10 rows
// before the anchor, m_maisAntes is false and the anchor is row 10.
Result<int> ModeloProdutos::mostra(const std::optional<Row>& ancora) {
    QList<Row> antes;
    QList<Row> depois;
    if (ancora) {
        // A few rows above the anchor, so the grid shows where it is among its neighbours.
        auto a = m_busca.antes(*ancora, TamanhoPagina / 4);
        if (!a) return fail(a.error());
        auto d = m_busca.depois(*ancora, TamanhoPagina, true);
        if (!d) return fail(d.error());
        antes = a.value();
        depois = d.value();
    } else {
        auto d = m_busca.primeiros(TamanhoPagina);
        if (!d) return fail(d.error());
        depois = d.value();
    }
    beginResetModel();
    m_maisAntes = ancora && antes.size() == TamanhoPagina / 4;
    m_maisDepois = depois.size() == TamanhoPagina;
    m_linhas = antes + depois;
    endResetModel();
    if (m_linhas.isEmpty()) return -1;
    return ancora ? int(antes.size()) : 0;
}

// A full page of 100 means there may be more before it. An empty register returns -1, the same as
// mostra.
Result<int> ModeloProdutos::mostraFim() {
    auto u = m_busca.ultimos(TamanhoPagina);
    if (!u) return fail(u.error());
    beginResetModel();
    m_linhas = u.value();
    m_maisAntes = m_linhas.size() == TamanhoPagina;
    m_maisDepois = false;
    endResetModel();
    return int(m_linhas.size()) - 1;
}

// Returns 0 without reading when there is nothing more before or nothing shown. Rows are inserted
// rather than reset, so the view keeps its place. The caller uses the count to shift: with 100 new
// rows, the old row 0 becomes row 100.
Result<int> ModeloProdutos::carregaAntes() {
    if (!m_maisAntes || m_linhas.isEmpty()) return 0;
    auto a = m_busca.antes(m_linhas.first(), TamanhoPagina);
    if (!a) return fail(a.error());
    const QList<Row>& novas = a.value();
    m_maisAntes = novas.size() == TamanhoPagina;
    if (novas.isEmpty()) return 0;
    beginInsertRows({}, 0, int(novas.size()) - 1);
    m_linhas = novas + m_linhas;
    endInsertRows();
    return int(novas.size());
}

const Row* ModeloProdutos::linha(int i) const {
    return i >= 0 && i < m_linhas.size() ? &m_linhas.at(i) : nullptr;
}

// A linear scan over the rows read so far that returns the first match; a code outside the rows
// read gives -1 even if it is in the register.
int ModeloProdutos::linhaDoCodigo(qint64 codigo) const {
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).integer(QStringLiteral("codigo")) == codigo) return i;
    return -1;
}

// An out-of-range column is ignored; the signal makes the view repaint that header section.
void ModeloProdutos::defineTitulo(int coluna, const QString& titulo) {
    if (coluna < 0 || coluna >= m_colunas.size()) return;
    m_colunas[coluna].titulo = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

int ModeloProdutos::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int ModeloProdutos::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloProdutos::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_linhas.size()) return {};
    return celula(m_linhas.at(index.row()), m_colunas.at(index.column()), role, corDoProduto);
}

QVariant ModeloProdutos::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_colunas.size())
        return m_colunas.at(section).titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only the top level, and only after the last read brought a full page.
bool ModeloProdutos::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_maisDepois && !m_linhas.isEmpty();
}

void ModeloProdutos::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    auto d = m_busca.depois(m_linhas.last(), TamanhoPagina);
    if (!d) {
        // Stop asking: a failing store would otherwise be asked again on every scroll.
        m_maisDepois = false;
        if (m_falha) m_falha(d.error());
        return;
    }
    const QList<Row>& novas = d.value();
    // A short page ends the paging: 37 rows read sets m_maisDepois to false and appends them.
    m_maisDepois = novas.size() == TamanhoPagina;
    if (novas.isEmpty()) return;
    // With 100 rows shown and 100 new ones, rows 100 to 199 are inserted.
    beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + novas.size()) - 1);
    m_linhas += novas;
    endInsertRows();
}

} // namespace quelvo::terminal
