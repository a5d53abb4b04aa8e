// The city search: the municipality table in a grid, found by typing the beginning of a name or a word of it.
#include "common/tfrmbuscacidades.h"

#include "common/tfrmcomum.h"
#include "store/cities.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace quelvo {

// The whole table read once (5,570 rows at most, a few milliseconds), so typing never waits on the store;
// a word search only asks the store which ids to show.
class ModeloCidades : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Linha {
        LinhaCidade cidade;
        QString chave; // the name as typed names are compared
    };

    void carrega(std::vector<Linha> linhas) {
        beginResetModel();
        m_linhas = std::move(linhas);
        m_visiveis.clear();
        m_filtro.reset();
        for (int i = 0; i < int(m_linhas.size()); ++i)
            m_visiveis.push_back(i);
        endResetModel();
    }

    // Only the rows whose id is in the set; nothing removes the filter.
    void filtra(std::optional<QSet<QString>> ids) {
        beginResetModel();
        m_filtro = std::move(ids);
        m_visiveis.clear();
        for (int i = 0; i < int(m_linhas.size()); ++i)
            if (!m_filtro || m_filtro->contains(m_linhas[size_t(i)].cidade.id)) m_visiveis.push_back(i);
        endResetModel();
    }
    bool filtrado() const { return m_filtro.has_value(); }

    // The first row (in the grid's order, over the whole table) whose name begins with the key.
    std::optional<int> primeiroQueComeca(const QString& chave) const {
        for (int i = 0; i < int(m_linhas.size()); ++i)
            if (m_linhas[size_t(i)].chave.startsWith(chave)) return i;
        return std::nullopt;
    }
    // Where a row of the table is in the grid now, when shown.
    int linhaVisivel(int linhaDaTabela) const {
        for (int i = 0; i < int(m_visiveis.size()); ++i)
            if (m_visiveis[size_t(i)] == linhaDaTabela) return i;
        return -1;
    }
    const LinhaCidade& cidade(int linhaVisivel) const {
        return m_linhas[size_t(m_visiveis[size_t(linhaVisivel)])].cidade;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_visiveis.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        const LinhaCidade& c = cidade(index.row());
        switch (index.column()) {
        case 0:
            return c.id;
        case 1:
            return c.cidade;
        default:
            return c.uf;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const titulos[] = {"Código", "Cidade", "UF"};
        return QString::fromUtf8(titulos[section]);
    }

private:
    std::vector<Linha> m_linhas;
    std::vector<int> m_visiveis;
    std::optional<QSet<QString>> m_filtro;
};

namespace {

// The ids a condition selects, for the grid's filter.
Result<QSet<QString>> idsDe(store::Database& banco, const QString& condicao, const QVariantList& valores) {
    auto r = banco.rows(QStringLiteral("SELECT id FROM cidades WHERE ") + condicao, valores);
    if (!r) return fail(r.error());
    QSet<QString> ids;
    for (const store::Row& linha : r.value())
        ids.insert(linha.text(QStringLiteral("id")));
    return ids;
}

} // namespace

Tfrmbuscacidades::Tfrmbuscacidades(store::Database& banco, const QString& cidadeExata, QWidget* parent)
    : QDialog(parent), m_banco(banco) {
    setWindowTitle(QStringLiteral("Pesquisa na tabela de cidades"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Pesquisa em cidades"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    // The text grows from keys typed in the grid; the field only shows it.
    m_edtprocura = new QLineEdit(this);
    m_edtprocura->setObjectName(QStringLiteral("edtprocura"));
    m_edtprocura->setReadOnly(true);
    m_edtprocura->setFocusPolicy(Qt::NoFocus);

    m_modelo = new ModeloCidades(this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    m_grade->verticalHeader()->setDefaultSectionSize(m_grade->fontMetrics().height() + 6);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(0, 90);
    m_grade->setColumnWidth(2, 50);
    m_grade->setMinimumSize(520, 380);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    QPalette vermelho = m_erro->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    m_erro->setPalette(vermelho);
    m_erro->hide();

    auto* procura = new QHBoxLayout;
    procura->addWidget(new QLabel(QStringLiteral("Procurar por:"), this));
    procura->addWidget(m_edtprocura, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(procura);
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_erro);

    std::vector<ModeloCidades::Linha> linhas;
    auto todas =
        m_banco.rows(QStringLiteral("SELECT id, codigo, cidade, uf FROM cidades ORDER BY cidade, uf"));
    if (todas) {
        linhas.reserve(size_t(todas.value().size()));
        for (const store::Row& r : todas.value()) {
            LinhaCidade c{r.text(QStringLiteral("id")), r.integer(QStringLiteral("codigo")),
                          r.text(QStringLiteral("cidade")), r.text(QStringLiteral("uf"))};
            const QString chave = store::cityKey(c.cidade);
            linhas.push_back({std::move(c), chave});
        }
    } else {
        mostraErro(todas.error());
    }
    m_modelo->carrega(std::move(linhas));

    if (!cidadeExata.trimmed().isEmpty()) {
        // Compared in the store the same way as the look-up that found the name ambiguous.
        auto ids = idsDe(m_banco, store::cityKeyColumn(m_banco.dialect()) + QStringLiteral("=?"),
                         {store::cityKey(cidadeExata)});
        if (ids)
            m_modelo->filtra(ids.value());
        else
            mostraErro(ids.error());
    }
    posiciona(0);

    connect(m_grade, &QTableView::doubleClicked, this, &Tfrmbuscacidades::escolhe);

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .on(m_grade, Qt::Key_Backspace,
            [this] { mudaProcura(m_procura.chopped(qMin<qsizetype>(1, m_procura.size()))); })
        .onText(m_grade, [this](const QString& texto) {
            // Letters and blanks make up names, apostrophes and hyphens too (PINGO-D'AGUA); anything else
            // is swallowed, or the grid's own type-ahead would move the row behind the search's back.
            const QChar c = texto.at(0);
            if (c.isLetter() || c == u' ' || c == u'\'' || c == u'-')
                mudaProcura(m_procura + texto.toUpper());
            return true;
        });
    keys->install();
    m_grade->setFocus();
}

std::optional<QString> Tfrmbuscacidades::idEscolhido() const {
    if (!m_escolhida) return std::nullopt;
    return m_escolhida->id;
}

std::optional<LinhaCidade> Tfrmbuscacidades::atual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    return m_modelo->cidade(i.row());
}

bool Tfrmbuscacidades::filtrado() const {
    return m_modelo->filtrado();
}

void Tfrmbuscacidades::escolhe() {
    m_escolhida = atual();
    accept();
}

void Tfrmbuscacidades::reject() {
    m_escolhida.reset();
    QDialog::reject();
}

void Tfrmbuscacidades::mudaProcura(const QString& texto) {
    m_procura = texto;
    m_edtprocura->setText(m_procura);
    QString chave = store::cityKey(m_procura);
    if (chave.isEmpty()) {
        m_modelo->filtra(std::nullopt);
        posiciona(0);
        return;
    }
    // A blank typed last separates words: "SANTA " must not find SANTANA. An apostrophe reads as a blank.
    if (m_procura.back() == u' ' || m_procura.back() == u'\'') chave += u' ';
    if (const auto linha = m_modelo->primeiroQueComeca(chave)) {
        if (m_modelo->filtrado()) m_modelo->filtra(std::nullopt);
        posiciona(m_modelo->linhaVisivel(*linha));
        return;
    }
    // No name begins so: the cities that have these words anywhere in the name.
    auto condicao = m_banco.textSearch("cidades", "cidade", m_procura);
    if (!condicao) {
        mostraErro(condicao.error());
        return;
    }
    auto ids = idsDe(m_banco, condicao->sql, condicao->values);
    if (!ids) {
        mostraErro(ids.error());
        return;
    }
    m_modelo->filtra(ids.value());
    posiciona(0);
}

void Tfrmbuscacidades::posiciona(int linha) {
    if (linha < 0 || linha >= m_modelo->rowCount()) {
        m_grade->setCurrentIndex({});
        return;
    }
    const QModelIndex i = m_modelo->index(linha, 1);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void Tfrmbuscacidades::mostraErro(const QString& erro) {
    m_erro->setText(erro);
    m_erro->show();
}

} // namespace quelvo
