// The customer search screen.
#include "customers/tfrmbuscacli.h"

#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "customers/alert.h"
#include "customers/history.h"
#include "customers/history_report.h"
#include "customers/register.h"
#include "customers/tfrmcadcli.h"
#include "customers/tfrmfiltro.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace quelvo {

namespace {

// One grid row: the first five fields are the grid's columns, the rest feed the details panel
// under it.
struct LinhaCliente {
    qint64 codigo = 0;
    QString nome, fantasia, fone, cnpj, endereco, numero, complemento, bairro, cidade, uf, cep, email, ie,
        pagina;
};

// The grid's column layout is kept in this file in the work folder, loaded on opening and saved on
// every close.
QString arquivoLayout(const TerminalContext& ctx) {
    return QDir(ctx.workDir()).filePath(QStringLiteral("gridbuscaclizv.cnf"));
}

} // namespace

// A read-only table over a vector; carrega replaces every row inside a model reset, so views drop
// their old indexes.
class ModeloClientes : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void carrega(std::vector<LinhaCliente> linhas) {
        beginResetModel();
        m_linhas = std::move(linhas);
        endResetModel();
    }
    // The index must lie in [0, rowCount); callers take it from a valid current index.
    const LinhaCliente& linha(int i) const { return m_linhas[size_t(i)]; }
    // Linear search by code; -1 when the code is not loaded.
    int linhaDo(qint64 codigo) const {
        for (int i = 0; i < int(m_linhas.size()); ++i)
            if (m_linhas[size_t(i)].codigo == codigo) return i;
        return -1;
    }
    // The first row in name order whose name begins with the text.
    int primeiroNomeQueComeca(const QString& texto) const {
        // Names are compared in upper case, so the alphabetically first match wins whatever order
        // the grid uses; with "SILVA" and "SANTOS" loaded, "S" picks SANTOS. On equal names the
        // earlier row stays.
        int melhor = -1;
        for (int i = 0; i < int(m_linhas.size()); ++i) {
            const QString nome = m_linhas[size_t(i)].nome.toUpper();
            if (!nome.startsWith(texto)) continue;
            if (melhor < 0 || nome < m_linhas[size_t(melhor)].nome.toUpper()) melhor = i;
        }
        return melhor;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_linhas.size());
    }
    // Five columns; data shows column 4 and anything beyond it as the CPF/CNPJ.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        const LinhaCliente& l = linha(index.row());
        switch (index.column()) {
        case 0:
            return l.codigo;
        case 1:
            return l.nome;
        case 2:
            return l.fantasia;
        case 3:
            return l.fone;
        default:
            return l.cnpj;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // The section is used as the index without a check; columnCount keeps it within 0..4.
        static const char* const titulos[] = {"Código", "Nome do Cliente", "Nome Fantasia", "Telefones",
                                              "CPF/CNPJ"};
        return QString::fromUtf8(titulos[section]);
    }

private:
    std::vector<LinhaCliente> m_linhas;
};

Tfrmbuscacli::Tfrmbuscacli(TerminalContext& ctx, store::Statement filtro, qint64 codigo_cliente_selecionado,
                           QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_filtro(std::move(filtro)) {
    setWindowTitle(QStringLiteral("Pesquisa no Cadastro de Clientes"));
    molduraSemIcones(this);

    // The text grows from keys typed in the grid; the field only shows it.
    m_edtprocura = new QLineEdit(this);
    m_edtprocura->setObjectName(QStringLiteral("edtprocura"));
    // With no focus the field never takes keys; the grid keeps them for the search.
    m_edtprocura->setReadOnly(true);
    m_edtprocura->setFocusPolicy(Qt::NoFocus);

    m_modelo = new ModeloClientes(this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    // Row height follows the font, plus 6 pixels.
    m_grade->verticalHeader()->setDefaultSectionSize(m_grade->fontMetrics().height() + 6);
    m_grade->setColumnWidth(0, 70);
    m_grade->setColumnWidth(1, 280);
    m_grade->setColumnWidth(2, 200);
    m_grade->setColumnWidth(3, 150);
    m_grade->setColumnWidth(4, 150);
    m_grade->setMinimumSize(760, 320);
    // The saved layout is loaded after the default widths, so it overrides them.
    loadGridLayout(m_grade, arquivoLayout(m_ctx));

    auto somenteLeitura = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    m_endereco = somenteLeitura("edtendereco");
    m_email = somenteLeitura("edtemail");
    m_ie = somenteLeitura("edtie");
    m_pagina = somenteLeitura("edtpagina");
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("memoobs"));
    m_obs->setReadOnly(true);
    m_obs->setFocusPolicy(Qt::NoFocus);
    m_obs->setMaximumHeight(90);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    // The error label is drawn in red and stays hidden until a query or search fails.
    QPalette vermelho = m_erro->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    m_erro->setPalette(vermelho);
    m_erro->hide();

    auto* navegar = new QPushButton(QStringLiteral("Abrir página"), this);
    navegar->setObjectName(QStringLiteral("btnpagina"));
    navegar->setFocusPolicy(Qt::NoFocus);
    navegar->setAutoDefault(false);
    connect(navegar, &QPushButton::clicked, this, &Tfrmbuscacli::abrePagina);

    auto* detalhes = new QGridLayout;
    detalhes->addWidget(new QLabel(QStringLiteral("Endereço"), this), 0, 0);
    detalhes->addWidget(m_endereco, 0, 1, 1, 3);
    detalhes->addWidget(new QLabel(QStringLiteral("E-mail"), this), 1, 0);
    detalhes->addWidget(m_email, 1, 1);
    detalhes->addWidget(new QLabel(QStringLiteral("IE / RG"), this), 1, 2);
    detalhes->addWidget(m_ie, 1, 3);
    detalhes->addWidget(new QLabel(QStringLiteral("Página"), this), 2, 0);
    detalhes->addWidget(m_pagina, 2, 1, 1, 2);
    detalhes->addWidget(navegar, 2, 3);
    detalhes->addWidget(new QLabel(QStringLiteral("Observações"), this), 3, 0, Qt::AlignTop);
    detalhes->addWidget(m_obs, 3, 1, 1, 3);

    auto* ordem = new QGroupBox(QStringLiteral("Ordenação"), this);
    auto* ordemLayout = new QHBoxLayout(ordem);
    // Each radio button is named "ordem<n>" after its order, which is how ordena finds and checks
    // it.
    const std::pair<Ordem, const char*> ordens[] = {
        {Ordem::Codigo, "F7 - Código"}, {Ordem::Nome, "F8 - Nome"}, {Ordem::Documento, "F9 - CPF/CNPJ"}};
    for (const auto& [o, texto] : ordens) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), ordem);
        r->setObjectName(QStringLiteral("ordem%1").arg(int(o)));
        r->setFocusPolicy(Qt::NoFocus);
        r->setChecked(o == m_ordem);
        // The copy o = o is needed because a structured binding cannot be captured directly by a
        // C++17 lambda.
        connect(r, &QRadioButton::clicked, this, [this, o = o] { ordena(o); });
        ordemLayout->addWidget(r);
    }

    auto* teclas = new QHBoxLayout;
    // Makes a key button, connects it to the given member and adds it to the bottom row.
    auto botao = [&](const char* texto, void (Tfrmbuscacli::*acao)()) {
        auto* b = botaoDeTecla(QString::fromUtf8(texto), this);
        connect(b, &QPushButton::clicked, this, acao);
        teclas->addWidget(b);
    };
    botao("ENTER - Ok", &Tfrmbuscacli::escolhe);
    botao("INS - Novo", &Tfrmbuscacli::novo);
    botao("F2 - Alterar", &Tfrmbuscacli::altera);
    botao("F3 - Historico", &Tfrmbuscacli::historico);
    botao("F10 - Filtragem", &Tfrmbuscacli::filtragem);
    botao("F11 - Desfiltrar", &Tfrmbuscacli::desfiltra);
    botao("ESC - Voltar", &Tfrmbuscacli::reject);

    auto* procura = new QHBoxLayout;
    procura->addWidget(new QLabel(QStringLiteral("Procurar por:"), this));
    procura->addWidget(m_edtprocura, 1);
    procura->addWidget(ordem);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(procura);
    layout->addWidget(m_grade, 1);
    layout->addLayout(detalhes);
    layout->addWidget(m_erro);
    layout->addLayout(teclas);

    connect(m_grade, &QTableView::doubleClicked, this, &Tfrmbuscacli::escolhe);

    // Backspace drops the search text's last character; chopping at most its size keeps an empty
    // text empty.
    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_Insert, [this] { novo(); })
        .on(this, Qt::Key_F2, [this] { altera(); })
        .on(this, Qt::Key_F3, [this] { historico(); })
        .on(this, Qt::Key_F7, [this] { ordena(Ordem::Codigo); })
        .on(this, Qt::Key_F8, [this] { ordena(Ordem::Nome); })
        .on(this, Qt::Key_F9, [this] { ordena(Ordem::Documento); })
        .on(this, Qt::Key_F10, [this] { filtragem(); })
        .on(this, Qt::Key_F11, [this] { desfiltra(); })
        .on(m_grade, Qt::Key_Backspace,
            [this] { mudaProcura(m_procura.chopped(qMin<qsizetype>(1, m_procura.size()))); })
        .onText(m_grade, [this](const QString& texto) {
            // From the blank up to "z"; anything else is swallowed, or the grid's own type-ahead would
            // move the row behind the search's back.
            const QChar c = texto.at(0);
            // Typing "s" then "i" gives the search "SI"; upper case matches
            // primeiroNomeQueComeca's comparison.
            if (c >= u' ' && c <= u'z') mudaProcura(m_procura + texto.toUpper());
            return true;
        });
    keys->install();

    // The flag gates the row-change refresh: set before the connection, cleared by done and the
    // destructor.
    m_pesquisa_cli = true;
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_pesquisa_cli) mostraAtual();
    });
    // A code below 1 opens the grid on the consumer's row.
    recarrega(codigo_cliente_selecionado < 1 ? CodigoConsumidor : codigo_cliente_selecionado);
    m_grade->setFocus();
}

Tfrmbuscacli::~Tfrmbuscacli() {
    // The grid may still move its row while it goes; the memo is not to be refreshed then.
    m_pesquisa_cli = false;
    // Disconnecting stops any late row change from reaching a half-destroyed window.
    m_grade->selectionModel()->disconnect(this);
}

// Nothing when the grid has no current row.
std::optional<qint64> Tfrmbuscacli::codigoAtual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    return m_modelo->linha(i.row()).codigo;
}

int Tfrmbuscacli::linhas() const {
    return m_modelo->rowCount();
}

// A cancel leaves no chosen customer behind.
void Tfrmbuscacli::reject() {
    m_escolhido.reset();
    QDialog::reject();
}

// Every close, whether accepted or cancelled, goes through here, so the layout is always saved.
void Tfrmbuscacli::done(int r) {
    m_pesquisa_cli = false;
    saveGridLayout(m_grade, arquivoLayout(m_ctx));
    QDialog::done(r);
}

// The customer's alert runs before the window closes with the choice; with no current row nothing
// happens.
void Tfrmbuscacli::escolhe() {
    const auto codigo = codigoAtual();
    if (!codigo) return;
    avisocliente(m_ctx, *codigo);
    m_escolhido = codigo;
    accept();
}

// Search text is matched against the loaded rows first; only when no loaded name begins with it is
// a store filter built and the grid reloaded.
void Tfrmbuscacli::mudaProcura(const QString& texto) {
    m_procura = texto;
    m_edtprocura->setText(m_procura);
    if (m_procura.isEmpty()) {
        // An emptied search drops its condition and reloads, staying on the current customer.
        const auto atual = codigoAtual();
        m_busca = {};
        recarrega(atual);
        return;
    }
    const int linha = m_modelo->primeiroNomeQueComeca(m_procura);
    if (linha >= 0) {
        posiciona(linha);
        return;
    }
    // On failure the error is shown and the grid is left as it was.
    auto busca = filtroDePesquisa(m_ctx.banco(), m_procura);
    if (!busca) {
        m_erro->setText(busca.error());
        m_erro->show();
        return;
    }
    m_busca = busca.value();
    // No code is asked for, so the reload lands on the first row.
    recarrega(std::nullopt);
}

void Tfrmbuscacli::ordena(Ordem o) {
    m_ordem = o;
    if (auto* r = findChild<QRadioButton*>(QStringLiteral("ordem%1").arg(int(o)))) r->setChecked(true);
    // The reload keeps the current customer selected under the new order.
    recarrega(codigoAtual());
}

void Tfrmbuscacli::filtragem() {
    Tfrmfiltro filtro(m_campos, this);
    filtro.exec();
    // Cancel changes nothing; apply takes the fields and condition; clear drops both. Either of
    // the last two reloads on the current customer.
    switch (filtro.resultado()) {
    case Tfrmfiltro::Cancelado:
        return;
    case Tfrmfiltro::Aplicado:
        m_campos = filtro.campos();
        m_filtro = filtro.filtro();
        break;
    case Tfrmfiltro::Limpo:
        m_campos = {};
        m_filtro = {};
        break;
    }
    recarrega(codigoAtual());
    m_grade->setFocus();
}

// The search text and both conditions go, but the filter dialog's fields stay for its next
// opening.
void Tfrmbuscacli::desfiltra() {
    m_filtro = {};
    m_busca = {};
    m_procura.clear();
    m_edtprocura->clear();
    recarrega(codigoAtual());
}

void Tfrmbuscacli::novo() {
    // The grid reloads only when the form returns a code, and lands on that code.
    if (const auto codigo = cadastracliente(m_ctx, 0, this)) recarrega(*codigo);
    m_grade->setFocus();
}

void Tfrmbuscacli::altera() {
    const auto atual = codigoAtual();
    if (!atual) return;
    // After an edit the grid reloads so changed names or order show, staying on the code returned.
    if (const auto codigo = cadastracliente(m_ctx, *atual, this)) recarrega(*codigo);
    m_grade->setFocus();
}

void Tfrmbuscacli::historico() {
    // The history report uses the current row's code; with no row nothing happens.
    if (const auto atual = codigoAtual()) imprimehistoricocliente(m_ctx, *atual, this);
}

void Tfrmbuscacli::abrePagina() {
    const auto atual = codigoAtual();
    const QString pagina =
        atual ? m_modelo->linha(m_grade->currentIndex().row()).pagina.trimmed() : QString();
    if (pagina.isEmpty()) {
        m_ctx.dialogs().recusa(QStringLiteral("O cliente selecionado não possui página para navegar !"));
        return;
    }
    const bool temEsquema = pagina.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                            pagina.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    QDesktopServices::openUrl(QUrl(temEsquema ? pagina : QStringLiteral("http://") + pagina));
}

void Tfrmbuscacli::recarrega(std::optional<qint64> codigo) {
    // The filter and the search are combined; with neither, "1=1" keeps the WHERE valid.
    store::Statement condicao = ambos(m_filtro, m_busca);
    if (condicao.sql.isEmpty()) condicao.sql = QStringLiteral("1=1");
    // Name and document orders end with the code, so equal names or documents keep a fixed order.
    const char* ordem = m_ordem == Ordem::Codigo ? "codigo"
                        : m_ordem == Ordem::Nome ? "nome,codigo"
                                                 : "cnpj,codigo";
    auto rows = m_ctx.banco().rows(
        QStringLiteral("SELECT codigo,nome,fantasia,fone,cnpj,endereco,numero,complemento,"
                       "bairro,cidade,uf,cep,email,ie,pagina FROM cliente WHERE %1 ORDER BY %2")
            .arg(condicao.sql, QString::fromLatin1(ordem)),
        condicao.values);
    std::vector<LinhaCliente> linhas;
    if (rows) {
        m_erro->hide();
        linhas.reserve(size_t(rows.value().size()));
        for (const store::Row& r : rows.value()) {
            auto t = [&r](const char* c) { return r.text(QString::fromLatin1(c)); };
            linhas.push_back(LinhaCliente{r.integer(QStringLiteral("codigo")), t("nome"), t("fantasia"),
                                          t("fone"), t("cnpj"), t("endereco"), t("numero"), t("complemento"),
                                          t("bairro"), t("cidade"), t("uf"), t("cep"), t("email"), t("ie"),
                                          t("pagina")});
        }
    } else {
        // On a failed query the grid is emptied and the reason shown.
        m_erro->setText(rows.error());
        m_erro->show();
    }
    m_modelo->carrega(std::move(linhas));
    const int linha = codigo ? m_modelo->linhaDo(*codigo) : -1;
    // Row 0 is asked for even on an empty grid; posiciona clears the selection when it is out of
    // range.
    posiciona(linha >= 0 ? linha : 0);
}

void Tfrmbuscacli::posiciona(int linha) {
    if (linha < 0 || linha >= m_modelo->rowCount()) {
        m_grade->setCurrentIndex({});
        mostraAtual();
        return;
    }
    // The name column is made current, and the row is scrolled to the middle of the view.
    const QModelIndex i = m_modelo->index(linha, 1);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i, QAbstractItemView::PositionAtCenter);
    mostraAtual();
}

// Parts left empty are skipped: "Rua A", "10", no complement, "Centro", "Lins", "SP", CEP
// "16400-000" show as "Rua A, 10 - Centro - Lins/SP - CEP 16400-000".
void Tfrmbuscacli::mostraAtual() {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) {
        for (QLineEdit* e : {m_endereco, m_email, m_ie, m_pagina})
            e->clear();
        m_obs->clear();
        return;
    }
    const LinhaCliente& l = m_modelo->linha(i.row());
    QString rua = l.endereco.trimmed();
    if (!l.numero.trimmed().isEmpty()) rua += QStringLiteral(", ") + l.numero.trimmed();
    if (!l.complemento.trimmed().isEmpty()) rua += u' ' + l.complemento.trimmed();
    QString cidade = l.cidade.trimmed();
    if (!l.uf.trimmed().isEmpty()) cidade += u'/' + l.uf.trimmed();
    QStringList partes;
    for (const QString& p :
         {rua, l.bairro.trimmed(), cidade,
          l.cep.trimmed().isEmpty() ? QString() : QStringLiteral("CEP ") + l.cep.trimmed()})
        if (!p.isEmpty()) partes << p;
    const QString endereco = partes.join(QStringLiteral(" - "));
    m_endereco->setText(endereco);
    m_email->setText(l.email);
    m_ie->setText(l.ie);
    m_pagina->setText(l.pagina);
    // The notes file is read again on every row change; when the read fails, its reason is shown
    // in the memo instead.
    auto notas = lenotascliente(m_ctx, l.codigo);
    m_obs->setPlainText(notas ? notas.value() : notas.error());
}

} // namespace quelvo
