// The history screens' grid model.
#include "history/grade_qt.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

namespace quelvo::history {

// m_direita gets one flag per column title, all false, so every column starts left-aligned and
// alinhaDireita can only turn on columns that have a title.
ModeloGrade::ModeloGrade(QStringList titulos, QObject* parent)
    : QAbstractTableModel(parent), m_titulos(std::move(titulos)), m_direita(size_t(m_titulos.size()), false) {
}

// The reset pair makes attached views drop their selection and re-read every row and count, so
// callers may swap the whole content at once.
void ModeloGrade::carrega(std::vector<QStringList> linhas, std::vector<qint64> chaves,
                          std::vector<EstiloLinha> estilos) {
    beginResetModel();
    m_linhas = std::move(linhas);
    m_chaves = std::move(chaves);
    m_estilos = std::move(estilos);
    // Keys and styles are padded or cut to the row count (missing keys become 0, missing styles
    // the default look), which lets data() index m_estilos by row with no bounds check.
    m_chaves.resize(m_linhas.size(), 0);
    m_estilos.resize(m_linhas.size());
    endResetModel();
}

// An out-of-range row gives 0, the same value a padded row gets, so 0 cannot tell a missing row
// from a row loaded without a key.
qint64 ModeloGrade::chave(int linha) const {
    return linha >= 0 && linha < int(m_chaves.size()) ? m_chaves[size_t(linha)] : 0;
}

// Linear search that returns the first match, so with duplicate keys the earlier row wins.
int ModeloGrade::linhaDa(qint64 chave) const {
    for (size_t i = 0; i < m_chaves.size(); ++i)
        if (m_chaves[i] == chave) return int(i);
    return -1;
}

QString ModeloGrade::celula(int linha, int coluna) const {
    if (linha < 0 || linha >= int(m_linhas.size())) return {};
    // QStringList::value gives an empty string for a column past the row's texts, so short rows
    // show blank cells.
    return m_linhas[size_t(linha)].value(coluna);
}

void ModeloGrade::alinhaDireita(std::initializer_list<int> colunas) {
    for (int c : colunas)
        if (c >= 0 && c < int(m_direita.size())) m_direita[size_t(c)] = true;
}

int ModeloGrade::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int ModeloGrade::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titulos.size());
}

QVariant ModeloGrade::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Safe to index only because carrega keeps m_estilos exactly as long as m_linhas.
    const EstiloLinha& e = m_estilos[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return m_linhas[size_t(index.row())].value(index.column());
    case Qt::TextAlignmentRole:
        // m_direita has one entry per title, the same count columnCount reports, so a valid
        // index's column is in range.
        return m_direita[size_t(index.column())] ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                 : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return e.fundo.isValid() ? QVariant(e.fundo) : QVariant();
    case Qt::ForegroundRole:
        return e.texto.isValid() ? QVariant(e.texto) : QVariant();
    case Qt::FontRole:
        if (e.negrito) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant ModeloGrade::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal titles come from m_titulos; the vertical header keeps the base class's row
    // numbers.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_titulos.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Model and view are both parented to `parent`, which owns and deletes them; `modelo` must point
// to writable storage because the new model is handed back through it.
QTableView* novaGrade(const QStringList& titulos, const char* nome, QWidget* parent, ModeloGrade** modelo) {
    *modelo = new ModeloGrade(titulos, parent);
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(nome));
    g->setModel(*modelo);
    gradeSomenteLeitura(g);
    // Rows are the font height plus 6 pixels, e.g. a 16-pixel font gives 22-pixel rows.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    return g;
}

// trimmed() removes the padding formatavalor adds for fixed-width printing, which a grid cell does
// not need.
QString celulaValor(Decimal d) {
    return formatavalor(d).trimmed();
}

QString celulaQtde(Decimal d) {
    return formataqtde(d).trimmed();
}

QString celulaData(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace quelvo::history
