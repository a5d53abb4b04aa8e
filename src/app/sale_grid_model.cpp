// Columns, texts and colours of the sale grid.
#include "app/sale_grid_model.h"

#include "common/formats.h"
#include "common/text.h"

#include <QBrush>
#include <QColor>

namespace quelvo {

namespace {

// The format chooses both the text in texto and the alignment in data.
enum class Formato { Texto, Qtde, Valor, Data, Hora };

// campo is the row's field name, and texto also compares it to pick the computed columns
// (item_nro, desc_tipo, showliquido). titulo is the header text.
struct Coluna {
    const char* campo;
    const char16_t* titulo;
    Formato formato;
};

// Quantities and totals show three decimals and money two, as the totals read them.
constexpr Coluna Colunas[] = {
    {"item_nro", u"Ítem", Formato::Texto},
    {"qtde", u"Qtde", Formato::Qtde},
    {"ref", u"Referência", Formato::Texto},
    {"descricao", u"Descrição", Formato::Texto},
    {"un", u"UN", Formato::Texto},
    {"liquidou", u"Líquido R$", Formato::Qtde},
    {"showliquido", u"Total. Liq.", Formato::Texto},
    {"descontop", u"Desconto %", Formato::Valor},
    {"preco", u"Preço", Formato::Qtde},
    {"desconto", u"Desconto R$", Formato::Valor},
    {"bruto", u"Total Bruto", Formato::Qtde},
    {"numero", u"Similar", Formato::Texto},
    {"estoque", u"Estoque", Formato::Qtde},
    {"marca", u"Marca / Fábrica", Formato::Texto},
    {"prateleira", u"Prateleira", Formato::Texto},
    {"box", u"Box", Formato::Texto},
    {"desc_tipo", u"Tipo de ítem", Formato::Texto},
    {"data_ultima_compra", u"Ult.Compra", Formato::Data},
    {"data_ultima_venda", u"Ult.Venda", Formato::Data},
    {"data_entrega", u"Data da Entrega", Formato::Data},
    {"hora_entrega", u"Hora da Entrega", Formato::Hora},
    {"valor", u"Valor", Formato::Qtde},
};
// The bound used by every column check in this model.
constexpr int NumColunas = int(std::size(Colunas));

// A type without a label here, such as 10, gives an empty cell.
QString descTipo(qint64 tipo) {
    switch (tipo) {
    case 0:
        return QStringLiteral("Venda");
    case 1:
        return QStringLiteral("Rcto.Título");
    case 2:
        return QStringLiteral("Devolução");
    case 8:
        return QStringLiteral("Despesas");
    case 9:
        return QStringLiteral("Serviços");
    default:
        return {};
    }
}

// An invalid QColor (type 0 and types not listed) makes data return no foreground, so the view's
// default colour shows.
QColor corDoTipo(qint64 tipo) {
    switch (tipo) {
    case 1:
        return QColor(0x00, 0x00, 0x80); // navy
    case 2:
        return QColor(0xFF, 0x00, 0x00); // red
    case 8:
        return QColor(0x80, 0x00, 0x00); // maroon
    case 9:
        return QColor(0x00, 0x80, 0x00); // green
    case 10:
        return QColor(0xFF, 0xFF, 0x00); // yellow
    default:
        return {};
    }
}

// A line counts as returned by either return flag or by being of type 2. Only the showliquido text
// uses it.
bool devolvido(const store::Row& r) {
    return r.boolean(QStringLiteral("devolucao")) || r.boolean(QStringLiteral("devolucao_fornecedor")) ||
           r.integer(QStringLiteral("tipo")) == 2;
}

} // namespace

SaleGridModel::SaleGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The whole list is replaced inside a model reset, so views drop their selection and re-read every
// row.
void SaleGridModel::carrega(const QList<store::Row>& linhas) {
    beginResetModel();
    m_linhas = linhas;
    endResetModel();
}

qint64 SaleGridModel::registro(int row) const {
    // An out-of-range row gives 0, which looks the same as a row whose registro is 0.
    if (row < 0 || row >= m_linhas.size()) return 0;
    return m_linhas.at(row).integer(QStringLiteral("registro"));
}

// A linear search that gives the first row holding that registro, or -1 when none does.
int SaleGridModel::linhaDoRegistro(qint64 registro) const {
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).integer(QStringLiteral("registro")) == registro) return i;
    return -1;
}

// The field names in column order, the same order that headerData and texto index.
QStringList SaleGridModel::campos() {
    QStringList c;
    for (const Coluna& col : Colunas)
        c << QString::fromLatin1(col.campo);
    return c;
}

int SaleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int SaleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumColunas;
}

QString SaleGridModel::texto(int row, int column) const {
    if (row < 0 || row >= m_linhas.size() || column < 0 || column >= NumColunas) return {};
    const store::Row& r = m_linhas.at(row);
    const Coluna& c = Colunas[column];
    const QString campo = QString::fromLatin1(c.campo);
    // The computed columns come before the null check, so they show even when the row lacks their
    // field. item_nro is the position plus one, through zeros with width 3.
    if (campo == u"item_nro") return zeros(row + 1, 3);
    if (campo == u"desc_tipo") return descTipo(r.integer(QStringLiteral("tipo")));
    if (campo == u"showliquido") {
        const QString v = formatPtBr(r.decimal(QStringLiteral("liquido")), 2, RoundingMode::HalfEven);
        // For a formatted value of n characters, both forms are n+3 long: "(-" plus ")", or two
        // spaces plus one. Returned and normal lines therefore line up in the right-aligned
        // column.
        return devolvido(r) ? QStringLiteral("(-") + v + u')' : QStringLiteral("  ") + v + u' ';
    }
    // A missing or null field gives an empty cell, whatever the column's format.
    if (!r.has(campo) || r.isNull(campo)) return {};
    switch (c.formato) {
    case Formato::Texto:
        return r.text(campo);
    case Formato::Qtde:
        // Qtde shows three decimals rounded half-up, and Valor two rounded half-even. The column
        // list decides which one a field gets.
        return formatPtBr(r.decimal(campo), 3, RoundingMode::HalfUp);
    case Formato::Valor:
        return formatPtBr(r.decimal(campo), 2, RoundingMode::HalfEven);
    case Formato::Data: {
        const QDate d = r.date(campo);
        // An invalid date or time gives an empty cell instead of Qt's empty formatting.
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case Formato::Hora: {
        const QTime t = r.time(campo);
        return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
    }
    }
    return {};
}

QVariant SaleGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_linhas.size()) return {};
    const store::Row& r = m_linhas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return texto(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Formato f = Colunas[index.column()].formato;
        // showliquido has the Texto format but holds money, so it is right-aligned like the
        // numeric formats.
        const bool numero = f == Formato::Qtde || f == Formato::Valor ||
                            QLatin1String(Colunas[index.column()].campo) == QLatin1String("showliquido");
        return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole: {
        // The text colour comes from the line's tipo, through corDoTipo.
        const QColor cor = corDoTipo(r.integer(QStringLiteral("tipo")));
        return cor.isValid() ? QVariant(QBrush(cor)) : QVariant();
    }
    case Qt::BackgroundRole:
        // Lines with an undelivered product get a yellow background, whatever their type.
        return r.boolean(QStringLiteral("produto_nao_entregue")) ? QVariant(QBrush(QColor(0xFF, 0xFF, 0x00)))
                                                                 : QVariant();
    default:
        return {};
    }
}

// Only the horizontal display role has headers. Rows show no vertical header text.
QVariant SaleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= NumColunas) return {};
    return QString::fromUtf16(Colunas[section].titulo);
}

Qt::ItemFlags SaleGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are selectable but never editable.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace quelvo
