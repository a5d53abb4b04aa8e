// The customer edit screen: the record's fields and their rules, saving, contacts and pictures.
#include "customers/tfrmcadcli.h"

#include "common/access.h"
#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/text.h"
#include "common/tfrmbuscacidades.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "customers/details.h"
#include "customers/documents.h"
#include "store/cities.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo {

namespace {

const QString NaoEncontrado = QStringLiteral("O cadastro solicitado não foi encontrado !");

// Both montaContatos and done build the contacts grid's layout file path here, so the saved
// columns are read from and written to the same file in the terminal's working directory.
QString arquivoLayoutContatos(const TerminalContext& ctx) {
    return QDir(ctx.workDir()).filePath(QStringLiteral("gridcontatoscadcli.cnf"));
}

// An invalid or null date becomes an empty string, so a record with no birth date shows a blank
// field rather than an invalid date.
QString dataTexto(QDate d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Every money field on this screen uses this one format: two decimals with half-even rounding.
QString dinheiro(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

// Both the contacts page and the pictures page build their grid here: a read-only view of the
// given model, found later by its object name, with the last column stretched to fill the width.
QTableView* novaGrade(QWidget* pai, QStandardItemModel* modelo, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setModel(modelo);
    gradeSomenteLeitura(g);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The small window of one contact: Enter walks the fields and saves from the e-mail.
class Tfrmcontato : public QDialog {
public:
    // The contact is taken by value. Its id and customer code, which are not on this form, go back
    // unchanged in the save. The four fields start from the contact's values.
    Tfrmcontato(store::Database& banco, Dialogs& dialogs, ContatoCliente contato, QWidget* parent)
        : QDialog(parent), m_banco(banco), m_dialogs(dialogs), m_contato(std::move(contato)) {
        setWindowTitle(QStringLiteral("Edição de Contato"));
        molduraSemIcones(this);
        // Each field gets an object name, a typing limit (80, 40, 15 and 60 characters) and the
        // contact's current text.
        auto campo = [this](const char* nome, int tamanho, const QString& texto) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(nome));
            e->setMaxLength(tamanho);
            e->setText(texto);
            return e;
        };
        m_nome = campo("edtnome", 80, m_contato.nome);
        m_descricao = campo("edtdescricao", 40, m_contato.descricao);
        m_telefone = campo("edttelefone", 15, m_contato.telefone);
        m_email = campo("edtemail", 60, m_contato.email);
        auto* grade = new QGridLayout;
        // Labels and fields are placed row by row in this order. The counter moves down only after
        // each field is added.
        const std::pair<const char*, QLineEdit*> linhas[] = {
            {"Nome", m_nome}, {"Descrição", m_descricao}, {"Telefone", m_telefone}, {"E-mail", m_email}};
        int i = 0;
        for (const auto& [rotulo, e] : linhas) {
            grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), i, 0);
            grade->addWidget(e, i++, 1);
        }
        auto* salvar = new QPushButton(QStringLiteral("&Salvar"), this);
        // Not an auto-default button, so Enter in a field goes to the key map below and does not
        // press Save.
        salvar->setAutoDefault(false);
        connect(salvar, &QPushButton::clicked, this, &Tfrmcontato::salva);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grade);
        layout->addWidget(salvar, 0, Qt::AlignRight);
        // Enter walks name, description, phone and e-mail; Enter on the e-mail saves. Esc rejects,
        // so nothing is written and the caller does not reload.
        auto* keys = new KeyMap(this);
        keys->onEnter(m_nome, [this] { m_descricao->setFocus(); })
            .onEnter(m_descricao, [this] { m_telefone->setFocus(); })
            .onEnter(m_telefone, [this] { m_email->setFocus(); })
            .onEnter(m_email, [this] { salva(); })
            .on(this, Qt::Key_Escape, [this] { reject(); });
        keys->install();
        m_nome->setFocus();
    }

private:
    // The trimmed texts go into the kept contact, and salvacontato writes it. On failure the error
    // is shown and the window stays open with what was typed. On success accept() lets
    // editaContato reload the list.
    void salva() {
        m_contato.nome = m_nome->text().trimmed();
        m_contato.descricao = m_descricao->text().trimmed();
        m_contato.telefone = m_telefone->text().trimmed();
        m_contato.email = m_email->text().trimmed();
        if (auto s = salvacontato(m_banco, m_contato); !s) {
            m_dialogs.recusa(s.error());
            return;
        }
        accept();
    }

    // The database and dialogs are held by reference, so they must outlive this window.
    store::Database& m_banco;
    Dialogs& m_dialogs;
    ContatoCliente m_contato;
    QLineEdit *m_nome, *m_descricao, *m_telefone, *m_email;
};

} // namespace

// Opens the edit screen for `codigo`, where 0 means a new record. The consumer record is refused
// before anything else. The result is what the screen reports as saved, or nothing after a
// refusal.
std::optional<qint64> cadastracliente(TerminalContext& ctx, qint64 codigo, QWidget* parent) {
    if (codigo == CodigoConsumidor) {
        ctx.dialogs().recusa(QStringLiteral("O consumifor não pode ser alterado !"));
        return std::nullopt;
    }
    // The operator's permission is checked before the screen is built. For a new record and an
    // existing one, the refusal texts differ only in their suffix.
    if (!autoriza(ctx.banco(), ctx.dialogs(), ctx.operador(), 200)) {
        ctx.dialogs().recusa(codigo == 0
                                 ? QStringLiteral("Usuário não autorizado a realizar a a operação !")
                                 : QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"));
        return std::nullopt;
    }
    // Loading happens inside the constructor, so a failed load is found only once the screen
    // exists. It is then refused without being shown.
    Tfrmcadcli tela(ctx, codigo, parent);
    if (!tela.erroCarga().isEmpty()) {
        ctx.dialogs().recusa(tela.erroCarga());
        return std::nullopt;
    }
    // The result is read only after the modal run ends.
    tela.exec();
    return tela.codigoSalvo();
}

// monta must run first, because mostraFicha, instalaTeclas and everything after them find the
// widgets by object name. A failed load leaves the default record and sets the new-record state,
// while the error waits in m_erroCarga for cadastracliente.
Tfrmcadcli::Tfrmcadcli(TerminalContext& ctx, qint64 codigo, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Cadastro de Cliente / Fornecedor"));
    molduraSemIcones(this);
    monta();
    if (codigo != 0) {
        auto ficha = carregafichacliente(m_ctx, codigo);
        if (ficha)
            m_ficha = ficha.value();
        else
            m_erroCarga = ficha.error();
    }
    deixaNovo(codigo == 0 || !m_erroCarga.isEmpty());
    mostraFicha();
    instalaTeclas();
    // When focus leaves a widget inside this dialog, that widget's rule in saiDoCampo runs. The
    // widget receiving focus is ignored.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget*) {
        if (antes && isAncestorOf(antes)) saiDoCampo(antes);
    });
    // A new record starts on the document search. An existing one loads its contacts and pictures
    // and selects the whole name, so typing replaces it.
    if (m_novo) {
        campo("edtprocurar")->setFocus();
    } else {
        recarregaContatos();
        recarregaImagens();
        campo("edtnome")->setFocus();
        campo("edtnome")->selectAll();
    }
}

Tfrmcadcli::~Tfrmcadcli() {
    // The fields lose their focus while the window goes; this object can no longer check them then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Searches the dialog's descendants for a line edit with this object name and returns null when
// there is none. Callers dereference the result directly, so every name used must be one given in
// monta.
QLineEdit* Tfrmcadcli::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

// Same lookup as campo, for check boxes.
QCheckBox* Tfrmcadcli::caixa(const char* nome) const {
    return findChild<QCheckBox*>(QString::fromLatin1(nome));
}

// Builds three tabs: the data page, Contacts and Images. On the data page, column 0 holds the
// labels and column 1 holds a row layout per field, with `linha` counting rows. It ends by filling
// m_ordem, which drives keyboard navigation.
void Tfrmcadcli::monta() {
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("paginas"));
    auto* dados = new QWidget;
    auto* grade = new QGridLayout(dados);
    int linha = 0;
    // A size of 0 leaves Qt's default maximum length. Read-only fields use that, since only code
    // writes them.
    auto novoCampo = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0) e->setMaxLength(tamanho);
        return e;
    };
    // These fields take no focus, so neither the navigation in proximo nor the focus-change rules
    // ever stop on them. Code fills them: code, id, service description and value, representative
    // name.
    auto somenteLeitura = [&](const char* nome) {
        QLineEdit* e = novoCampo(nome, 0);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    // A NoFocus button can be clicked without taking focus from the field being typed in. Without
    // auto-default, Enter stays with the key map.
    auto botaoPequeno = [this](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    // One row: label and field, with more widgets after them.
    auto poe = [&](const QString& rotulo, QWidget* w, std::initializer_list<QWidget*> extras = {}) {
        grade->addWidget(new QLabel(rotulo, dados), linha, 0);
        auto* l = new QHBoxLayout;
        // Short fields keep their width at the left; a row of them only is filled with blank space.
        auto limitado = [](QWidget* x) { return x->maximumWidth() < QWIDGETSIZE_MAX; };
        // Example: the CEP row has CEP limited to 120 and its button to 36, so nothing grows and a
        // stretch keeps both at the left. On the Serviço row, the unlimited description field
        // grows instead.
        bool algumCresce = !limitado(w);
        l->addWidget(w, limitado(w) ? 0 : 1);
        for (QWidget* x : extras) {
            l->addWidget(x);
            // Only line edits count as growing. Labels and buttons without a width limit do not
            // stop the stretch from being added.
            algumCresce = algumCresce || (qobject_cast<QLineEdit*>(x) && !limitado(x));
        }
        if (!algumCresce) l->addStretch(1);
        grade->addLayout(l, linha++, 1);
    };

    // The document search stays outside m_ordem. Only Enter (procuraDocumento) and Down leave it.
    // The code and identifier beside it are display only.
    QLineEdit* procurar = novoCampo("edtprocurar", 20);
    QLineEdit* codigo = somenteLeitura("edtcodigo");
    QLineEdit* id = somenteLeitura("edtid");
    codigo->setMaximumWidth(90);
    poe(QStringLiteral("Procurar CNPJ / CPF"), procurar,
        {new QLabel(QStringLiteral("Código"), dados), codigo,
         new QLabel(QStringLiteral("Identificador"), dados), id});
    QLineEdit* nome = novoCampo("edtnome", 40);
    poe(QStringLiteral("Nome / Razão Social"), nome);
    QLineEdit* fantasia = novoCampo("edtfantasia", 60);
    poe(QStringLiteral("Nome Fantasia / Apelido"), fantasia);
    QLineEdit* cep = novoCampo("edtcep", 9);
    auto* btncep = botaoPequeno(QStringLiteral("..."), "btncep");
    btncep->setToolTip(QStringLiteral("Pesquisar o CEP no site de CEP LIVRE"));
    // The CEP button only shows the message that this lookup is not configured.
    connect(btncep, &QPushButton::clicked, this, [this] { naoConfigurada(QStringLiteral("de CEP")); });
    cep->setMaximumWidth(120);
    btncep->setMaximumWidth(36);
    poe(QStringLiteral("CEP"), cep, {btncep});
    QLineEdit* endereco = novoCampo("edtendereco", 50);
    QLineEdit* numero = novoCampo("edtnumero", 10);
    numero->setMaximumWidth(100);
    poe(QStringLiteral("Endereço"), endereco, {new QLabel(QStringLiteral("Número"), dados), numero});
    QLineEdit* complemento = novoCampo("edtcomplemento", 10);
    QLineEdit* bairro = novoCampo("edtbairro", 30);
    poe(QStringLiteral("Complemento"), complemento, {new QLabel(QStringLiteral("Bairro"), dados), bairro});
    QLineEdit* referencia = novoCampo("edtreferencia", 60);
    poe(QStringLiteral("Referência"), referencia);
    QLineEdit* cidade = novoCampo("edtcidade", 30);
    auto* btncidade = botaoPequeno(QStringLiteral("..."), "btncidade");
    // The button opens the city search with no typed text, unlike Enter in the city field, which
    // passes what was typed when several cities match.
    connect(btncidade, &QPushButton::clicked, this, [this] { escolheCidade({}); });
    QLineEdit* uf = novoCampo("edtuf", 2);
    uf->setMaximumWidth(50);
    btncidade->setMaximumWidth(36);
    poe(QStringLiteral("Cidade"), cidade, {btncidade, new QLabel(QStringLiteral("UF"), dados), uf});
    QLineEdit* cnpj = novoCampo("edtcnpj", 20);
    // Both tax-id buttons, like the CEP one, only report that their lookup is not configured.
    auto* sefaz = botaoPequeno(QStringLiteral("Consultar CNPJ SEFAZ"), "btnsefaz");
    connect(sefaz, &QPushButton::clicked, this,
            [this] { naoConfigurada(QStringLiteral("de CNPJ na SEFAZ")); });
    auto* rfb = botaoPequeno(QStringLiteral("Consultar CNPJ RFB"), "btnrfb");
    connect(rfb, &QPushButton::clicked, this,
            [this] { naoConfigurada(QStringLiteral("de CNPJ na Receita Federal")); });
    poe(QStringLiteral("CPF / CNPJ"), cnpj, {sefaz, rfb});
    QLineEdit* ie = novoCampo("edtie", 20);
    poe(QStringLiteral("IE / RG"), ie);
    QLineEdit* fone = novoCampo("edtfone", 50);
    QLineEdit* contato = novoCampo("edtcontato", 40);
    poe(QStringLiteral("Telefones"), fone, {new QLabel(QStringLiteral("Contato"), dados), contato});
    QLineEdit* email = novoCampo("edtemail", 40);
    poe(QStringLiteral("E-mail"), email);
    QLineEdit* emailnfe = novoCampo("edtemailnfe", 60);
    poe(QStringLiteral("E-mail NF-e"), emailnfe);
    QLineEdit* emailfin = novoCampo("edtemailfinanceiro", 100);
    poe(QStringLiteral("E-mail financeiro"), emailfin);
    QLineEdit* pagina = novoCampo("edtpagina", 80);
    poe(QStringLiteral("Página"), pagina);
    // The limit is typed as text and reformatted on leaving; its keys are limited in
    // instalaTeclas.
    QLineEdit* limite = novoCampo("edtlimite", 18);
    limite->setAlignment(Qt::AlignRight);
    limite->setMaximumWidth(160);
    poe(QStringLiteral("Limite de crédito"), limite);
    // The service code is typed, and Enter looks it up to fill the two read-only fields beside it.
    QLineEdit* servico = novoCampo("edtservico", 9);
    QLineEdit* servicoDescricao = somenteLeitura("edtservicodescricao");
    QLineEdit* servicoValor = somenteLeitura("edtservicovalor");
    servicoValor->setAlignment(Qt::AlignRight);
    servicoValor->setMaximumWidth(120);
    servico->setMaximumWidth(90);
    poe(QStringLiteral("Serviço"), servico, {servicoDescricao, servicoValor});
    QLineEdit* representante = novoCampo("edtrepresentante", 9);
    QLineEdit* nomeRepresentante = somenteLeitura("edtnomerepresentante");
    representante->setMaximumWidth(90);
    poe(QStringLiteral("Representante"), representante, {nomeRepresentante});
    // Both dates are plain text, parsed and rewritten when the field is left. The placeholder
    // shows the expected form.
    QLineEdit* nascimento = novoCampo("edtdtnascim", 10);
    QLineEdit* cadastro = novoCampo("edtdatacadastro", 10);
    for (QLineEdit* d : {nascimento, cadastro}) {
        d->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
        d->setMaximumWidth(120);
    }
    poe(QStringLiteral("Data de nascimento"), nascimento,
        {new QLabel(QStringLiteral("Data de cadastro"), dados), cadastro});
    QLineEdit* naturalidade = novoCampo("edtnaturalidade", 40);
    poe(QStringLiteral("Naturalidade"), naturalidade);
    QLineEdit* pai = novoCampo("edtpai", 60);
    poe(QStringLiteral("Pai"), pai);
    QLineEdit* mae = novoCampo("edtmae", 60);
    poe(QStringLiteral("Mãe"), mae);
    QLineEdit* conjuge = novoCampo("edtconjuge", 40);
    poe(QStringLiteral("Cônjuge"), conjuge);

    auto novaCaixa = [this](const QString& texto, const char* nome) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    QCheckBox* limitar = novaCaixa(QStringLiteral("F2 - Limitar crédito"), "cklimitar");
    QCheckBox* bloqueio = novaCaixa(QStringLiteral("F3 - Bloquear crédito"), "ckbloqueio");
    QCheckBox* cliente = novaCaixa(QStringLiteral("F5 - Cliente"), "ckcliente");
    QCheckBox* fornecedor = novaCaixa(QStringLiteral("F6 - Fornecedor"), "ckfornecedor");
    QCheckBox* taxa = novaCaixa(QStringLiteral("F7 - Adicionar taxa na venda."), "cktaxa");
    QCheckBox* alerta = novaCaixa(QStringLiteral("CTRL+A - Lembrete"), "ckalerta");
    // These four boxes take no focus and are toggled only by their keys (F2, F3, F7, Ctrl+A) or
    // the mouse. Cliente and Fornecedor keep focus and are part of m_ordem.
    for (QCheckBox* c : {limitar, bloqueio, taxa, alerta})
        c->setFocusPolicy(Qt::NoFocus);
    auto* caixas = new QGridLayout;
    caixas->addWidget(limitar, 0, 0);
    caixas->addWidget(bloqueio, 0, 1);
    caixas->addWidget(alerta, 0, 2);
    caixas->addWidget(cliente, 1, 0);
    caixas->addWidget(fornecedor, 1, 1);
    caixas->addWidget(taxa, 1, 2);
    // The boxes span both grid columns, under the labels as well.
    grade->addLayout(caixas, linha++, 0, 1, 2);

    auto* notas = new QGroupBox(QStringLiteral("F2 - Observações e informações complementares"), dados);
    auto* notasLayout = new QVBoxLayout(notas);
    m_obs = new QPlainTextEdit(notas);
    m_obs->setObjectName(QStringLiteral("memoobs"));
    // Tab leaves the notes instead of inserting a tab character. Enter still makes new lines,
    // since the notes are not in m_ordem.
    m_obs->setTabChangesFocus(true);
    m_obs->setMinimumHeight(70);
    notasLayout->addWidget(m_obs);
    grade->addWidget(notas, linha++, 0, 1, 2);

    auto* rolagem = new QScrollArea;
    rolagem->setWidget(dados);
    // widgetResizable lets the data page follow the scroll area's width. The minimum size keeps
    // most rows visible.
    rolagem->setWidgetResizable(true);
    rolagem->setMinimumSize(760, 520);
    m_paginas->addTab(rolagem, QStringLiteral("Cadastro"));

    auto* contatos = new QWidget;
    contatos->setObjectName(QStringLiteral("pgcontatos"));
    montaContatos(contatos);
    m_paginas->addTab(contatos, QStringLiteral("Contatos"));
    auto* imagens = new QWidget;
    imagens->setObjectName(QStringLiteral("pgimagens"));
    montaImagens(imagens);
    m_paginas->addTab(imagens, QStringLiteral("Imagens"));

    auto* salvar = new QPushButton(QStringLiteral("&Salvar"), this);
    salvar->setObjectName(QStringLiteral("btnsalvar"));
    salvar->setAutoDefault(false);
    // Clicking Save does not move focus, so no exit rule fires for the current field. salva
    // therefore applies it itself.
    salvar->setFocusPolicy(Qt::NoFocus);
    connect(salvar, &QPushButton::clicked, this, &Tfrmcadcli::salva);
    auto* cancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(cancelar, &QPushButton::clicked, this, &Tfrmcadcli::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(salvar);
    botoes->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_paginas, 1);
    layout->addLayout(botoes);

    // The order that Enter, Down and Up walk through. The search field, the read-only fields and
    // the four focus-less boxes are absent, so Up from the name does nothing and Down from the
    // spouse field reaches the notes.
    m_ordem = {nome,     fantasia,     cep,    endereco, numero,  complemento, bairro,        referencia,
               cidade,   uf,           cnpj,   ie,       fone,    contato,     email,         emailnfe,
               emailfin, pagina,       limite, servico,  cliente, fornecedor,  representante, nascimento,
               cadastro, naturalidade, pai,    mae,      conjuge};
}

void Tfrmcadcli::montaContatos(QWidget* pagina) {
    // Rows of this model line up with m_idsContatos: row N of the grid is the contact whose id is
    // element N. Both are rebuilt together in recarregaContatos.
    m_contatos = new QStandardItemModel(0, 4, this);
    m_contatos->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Telefone"),
                                           QStringLiteral("E-mail"), QStringLiteral("Descrição")});
    m_gradeContatos = novaGrade(pagina, m_contatos, "gradecontatos");
    // These widths are only defaults. The layout loaded from the saved file right after replaces
    // them when it exists.
    m_gradeContatos->setColumnWidth(0, 240);
    m_gradeContatos->setColumnWidth(1, 120);
    m_gradeContatos->setColumnWidth(2, 200);
    loadGridLayout(m_gradeContatos, arquivoLayoutContatos(m_ctx));
    connect(m_gradeContatos, &QTableView::doubleClicked, this, [this] { editaContato(false); });
    auto* teclas = new QHBoxLayout;
    // Entries with no action open the contact window. The first letter of the text decides whether
    // it is new: "INS - Novo" opens an empty contact, "ENTER - Alterar" the current row.
    const std::pair<const char*, void (Tfrmcadcli::*)()> botoes[] = {
        {"INS - Novo", nullptr}, {"ENTER - Alterar", nullptr}, {"DEL - Apagar", &Tfrmcadcli::apagaContato}};
    for (const auto& [texto, acao] : botoes) {
        auto* b = botaoDeTecla(QString::fromUtf8(texto), pagina);
        teclas->addWidget(b);
        if (acao)
            connect(b, &QPushButton::clicked, this, acao);
        else
            connect(b, &QPushButton::clicked, this, [this, novo = texto[0] == 'I'] { editaContato(novo); });
    }
    teclas->addStretch();
    auto* layout = new QVBoxLayout(pagina);
    layout->addWidget(m_gradeContatos, 1);
    layout->addLayout(teclas);
}

void Tfrmcadcli::montaImagens(QWidget* pagina) {
    // Same parallel scheme as contacts: row N describes the picture whose id is m_idsImagens
    // element N. The file column is what verImagem and exportaImagem fetch.
    m_imagens = new QStandardItemModel(0, 2, this);
    m_imagens->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Arquivo")});
    m_gradeImagens = novaGrade(pagina, m_imagens, "gradeimagens");
    m_gradeImagens->setColumnWidth(0, 420);
    connect(m_gradeImagens, &QTableView::doubleClicked, this, &Tfrmcadcli::verImagem);
    auto* teclas = new QHBoxLayout;
    // Each button calls the same member as its key in instalaTeclas, so mouse and keyboard share
    // one path.
    const std::pair<const char*, void (Tfrmcadcli::*)()> botoes[] = {
        {"INS - Nova imagem", &Tfrmcadcli::novaImagem},
        {"ENTER - Ver imagem", &Tfrmcadcli::verImagem},
        {"Exportar imagem", &Tfrmcadcli::exportaImagem},
        {"DEL - Apagar imagem", &Tfrmcadcli::apagaImagem},
        {"F2 - Editar descrição", &Tfrmcadcli::editaDescricao}};
    for (const auto& [texto, acao] : botoes) {
        auto* b = botaoDeTecla(QString::fromUtf8(texto), pagina);
        connect(b, &QPushButton::clicked, this, acao);
        teclas->addWidget(b);
    }
    teclas->addStretch();
    auto* layout = new QVBoxLayout(pagina);
    layout->addWidget(m_gradeImagens, 1);
    layout->addLayout(teclas);
}

void Tfrmcadcli::instalaTeclas() {
    auto* keys = new KeyMap(this);
    // The fields' own Enter first: an entry found first wins for its control.
    keys->onEnter(campo("edtprocurar"), [this] { procuraDocumento(); })
        .onEnter(campo("edtcep"), [this] { consultaCep(); })
        .onEnter(campo("edtcidade"), [this] { procuraCidade(); })
        .onEnter(campo("edtservico"), [this] { procuraServico(); })
        .onEnter(campo("edtrepresentante"), [this] { procuraRepresentante(); })
        .on(campo("edtprocurar"), Qt::Key_Down, [this] { campo("edtnome")->setFocus(); });
    // Every field in the order moves forward on Enter or Down and back on Up. For the four fields
    // registered above, their own Enter wins, so only Down and Up come from here.
    for (QWidget* w : std::as_const(m_ordem)) {
        keys->onEnter(w, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Down, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Up, [this, w] { proximo(w, -1); });
    }

    // Typing rules of the fields that hold numbers.
    auto somenteDigitos = [](const QString& t) { return !(t.size() == 1 && t.at(0).isDigit()); };
    for (const char* nome : {"edtnumero", "edtservico", "edtrepresentante"})
        keys->onText(campo(nome), somenteDigitos);
    QLineEdit* limite = campo("edtlimite");
    // Both '.' and ',' become a comma at the cursor, and other non-digits are swallowed. Typing
    // "1.5" therefore shows "1,5".
    keys->onText(limite, [limite](const QString& t) {
        if (t == u"." || t == u",") {
            limite->insert(QStringLiteral(","));
            return true;
        }
        return !(t.size() == 1 && t.at(0).isDigit());
    });

    // The double quote never goes into a text; Enter and Esc never reach the fields.
    keys->onText(this, [](const QString& t) { return t.contains(u'"'); });
    // Builds the action for one key: flipping the named box. This way F2, F3, F7 and Ctrl+A work
    // although those boxes never hold focus.
    auto alterna = [this](const char* nome) {
        return [this, nome] {
            QCheckBox* c = caixa(nome);
            c->setChecked(!c->isChecked());
        };
    };
    keys->on(this, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_F2, alterna("cklimitar"))
        .on(this, Qt::Key_F3, alterna("ckbloqueio"))
        .on(this, Qt::Key_F5, alterna("ckcliente"))
        .on(this, Qt::Key_F6, alterna("ckfornecedor"))
        .on(this, Qt::Key_F7, alterna("cktaxa"))
        .on(this, Qt::Key_A, alterna("ckalerta"), Qt::ControlModifier);

    // Insert, Enter and Delete act on the grid that holds focus. The pictures grid also has F2 for
    // the description.
    keys->on(m_gradeContatos, Qt::Key_Insert, [this] { editaContato(true); })
        .onEnter(m_gradeContatos, [this] { editaContato(false); })
        .on(m_gradeContatos, Qt::Key_Delete, [this] { apagaContato(); });
    keys->on(m_gradeImagens, Qt::Key_Insert, [this] { novaImagem(); })
        .onEnter(m_gradeImagens, [this] { verImagem(); })
        .on(m_gradeImagens, Qt::Key_Delete, [this] { apagaImagem(); })
        .on(m_gradeImagens, Qt::Key_F2, [this] { editaDescricao(); });
    // Installed once, after every entry, so the order of the entries above is the order in which
    // they are matched.
    keys->install();
}

// m_novo also decides where focus starts in the constructor, and whether a saved record stays open
// in salva. The tab indexes 1 and 2 are Contacts and Images, in the order monta added them.
void Tfrmcadcli::deixaNovo(bool novo) {
    m_novo = novo;
    // A new record has no contacts or pictures to keep until it is saved.
    m_paginas->setTabVisible(1, !novo);
    m_paginas->setTabVisible(2, !novo);
}

void Tfrmcadcli::mostraFicha() {
    const FichaCliente& f = m_ficha;
    // A code of 0 or below, as on a new record, shows as blank rather than "0".
    campo("edtcodigo")->setText(f.codigo > 0 ? QString::number(f.codigo) : QString());
    campo("edtid")->setText(f.id);
    const std::pair<const char*, const QString*> textos[] = {{"edtnome", &f.nome},
                                                             {"edtfantasia", &f.fantasia},
                                                             {"edtendereco", &f.endereco},
                                                             {"edtnumero", &f.numero},
                                                             {"edtcomplemento", &f.complemento},
                                                             {"edtbairro", &f.bairro},
                                                             {"edtreferencia", &f.referencia},
                                                             {"edtcep", &f.cep},
                                                             {"edtcidade", &f.cidade},
                                                             {"edtuf", &f.uf},
                                                             {"edtcnpj", &f.cnpj},
                                                             {"edtie", &f.ie},
                                                             {"edtfone", &f.fone},
                                                             {"edtemail", &f.email},
                                                             {"edtemailnfe", &f.email_nfe},
                                                             {"edtemailfinanceiro", &f.email_financeiro},
                                                             {"edtcontato", &f.contato},
                                                             {"edtpagina", &f.pagina},
                                                             {"edtpai", &f.pai},
                                                             {"edtmae", &f.mae},
                                                             {"edtconjuge", &f.conjuge},
                                                             {"edtnaturalidade", &f.naturalidade},
                                                             {"edtservicodescricao", &f.servico_descricao},
                                                             {"edtnomerepresentante", &f.nome_representante}};
    // Each text field is filled from the record member paired with its object name. A name missing
    // from monta would fail in campo.
    for (const auto& [nome, texto] : textos)
        campo(nome)->setText(*texto);
    campo("edtdtnascim")->setText(dataTexto(f.dtnascim));
    campo("edtdatacadastro")
        ->setText(dataTexto(f.datacadastro.isValid() ? f.datacadastro : m_ctx.clock().today()));
    campo("edtlimite")->setText(dinheiro(f.limite));
    // An absent service or representative code shows as blank, not 0.
    campo("edtservico")->setText(f.servico_codigo ? QString::number(*f.servico_codigo) : QString());
    campo("edtservicovalor")->setText(dinheiro(f.servico_valor));
    campo("edtrepresentante")
        ->setText(f.codigo_representante ? QString::number(*f.codigo_representante) : QString());
    caixa("cklimitar")->setChecked(f.limitar);
    caixa("ckbloqueio")->setChecked(f.bloqueio);
    caixa("ckcliente")->setChecked(f.cliente);
    caixa("ckfornecedor")->setChecked(f.fornecedor);
    caixa("cktaxa")->setChecked(f.servico_cobrar_taxa);
    caixa("ckalerta")->setChecked(f.alerta);
    // Readable notes are editable and shown as stored.
    if (f.observacoes) {
        m_obs->setReadOnly(false);
        m_obs->setPlainText(*f.observacoes);
    } else {
        // What could not be read is not shown as empty notes that a save would write over the real ones.
        m_obs->setReadOnly(true);
        m_obs->setPlainText(f.erroObservacoes);
    }
}

// Starts from the loaded record, so members not read back here (code, id, the notes' read state
// and the looked-up descriptions) pass through unchanged. Each text is trimmed. A UF typed "sp"
// becomes "SP". An unparseable date becomes a null date.
FichaCliente Tfrmcadcli::lerFicha() const {
    FichaCliente f = m_ficha;
    auto t = [this](const char* nome) { return campo(nome)->text().trimmed(); };
    f.nome = t("edtnome");
    f.fantasia = t("edtfantasia");
    f.endereco = t("edtendereco");
    f.numero = t("edtnumero");
    f.complemento = t("edtcomplemento");
    f.bairro = t("edtbairro");
    f.referencia = t("edtreferencia");
    f.cep = t("edtcep");
    f.cidade = t("edtcidade");
    f.uf = t("edtuf").toUpper();
    f.cnpj = t("edtcnpj");
    f.ie = t("edtie");
    f.fone = t("edtfone");
    f.email = t("edtemail");
    f.email_nfe = t("edtemailnfe");
    f.email_financeiro = t("edtemailfinanceiro");
    f.contato = t("edtcontato");
    f.pagina = t("edtpagina");
    f.pai = t("edtpai");
    f.mae = t("edtmae");
    f.conjuge = t("edtconjuge");
    f.naturalidade = t("edtnaturalidade");
    f.dtnascim = parseDate(t("edtdtnascim")).value_or(QDate());
    f.datacadastro = parseDate(t("edtdatacadastro")).value_or(QDate());
    f.limite = valordetexto(t("edtlimite"));
    const QString servico = t("edtservico");
    // A blank code field becomes no code. Digits become the number, so "007" gives 7.
    f.servico_codigo = servico.isEmpty() ? std::nullopt : std::optional<qint64>(servico.toLongLong());
    const QString representante = t("edtrepresentante");
    f.codigo_representante =
        representante.isEmpty() ? std::nullopt : std::optional<qint64>(representante.toLongLong());
    f.limitar = caixa("cklimitar")->isChecked();
    f.bloqueio = caixa("ckbloqueio")->isChecked();
    f.cliente = caixa("ckcliente")->isChecked();
    f.fornecedor = caixa("ckfornecedor")->isChecked();
    f.servico_cobrar_taxa = caixa("cktaxa")->isChecked();
    f.alerta = caixa("ckalerta")->isChecked();
    // Notes are taken from the editor only when they were read. The error text shown in their
    // place is never saved as notes.
    if (f.observacoes) f.observacoes = m_obs->toPlainText();
    return f;
}

// Finds the widget in m_ordem and steps in `passo`'s direction past disabled or hidden widgets. It
// focuses the first one left, with its text selected. Going forward past the last field lands on
// the notes; going back past the first does nothing.
void Tfrmcadcli::proximo(QWidget* de, int passo) {
    const int i = int(m_ordem.indexOf(de));
    if (i < 0) return;
    for (int j = i + passo; j >= 0 && j < m_ordem.size(); j += passo) {
        if (m_ordem[j]->isEnabled() && m_ordem[j]->isVisibleTo(this)) {
            m_ordem[j]->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(m_ordem[j])) e->selectAll();
            return;
        }
    }
    if (passo > 0) m_obs->setFocus();
}

// Applies the exit rule of the widget that lost focus, chosen by its object name; other widgets
// are left as they are. It is called from the focus-change connection and from salva.
void Tfrmcadcli::saiDoCampo(QWidget* w) {
    // A refusal shown from here moves the focus again; that move is not another exit to check.
    if (m_validando || !isVisible()) return;
    // Raised before any refusal can open a dialog. No branch returns early, so it is always
    // lowered at the end.
    m_validando = true;
    const QString nome = w->objectName();
    auto* e = qobject_cast<QLineEdit*>(w);
    if (nome == u"edtdtnascim") {
        // A readable birth date is rewritten as dd/MM/yyyy. Anything unreadable is cleared.
        const auto d = parseDate(e->text());
        e->setText(d ? dataTexto(*d) : QString());
    } else if (nome == u"edtdatacadastro") {
        // An empty or unreadable registration date becomes today.
        e->setText(dataTexto(parseDate(e->text()).value_or(m_ctx.clock().today())));
    } else if (nome == u"edtlimite") {
        // The limit is rewritten with two decimals, and "limit credit" follows it. Any value above
        // zero checks the box, while 0 or blank unchecks it.
        const Decimal v = valordetexto(e->text());
        e->setText(dinheiro(v));
        caixa("cklimitar")->setChecked(v > Decimal());
    } else if (nome == u"edtcnpj") {
        // A valid CPF or CNPJ is rewritten in its formatted form. An invalid one is cleared before
        // the refusal.
        const TaxId doc = parseTaxId(e->text());
        if (doc.kind == TaxId::Invalid) {
            e->clear();
            m_ctx.dialogs().recusa(QStringLiteral("CNPJ / CPF inválido !!"));
        } else {
            e->setText(doc.formatted);
        }
    } else if (nome == u"edtie") {
        // A company's state registration; a person's field holds the identity card, which has no rule.
        const QString ie = e->text().trimmed();
        // Checked only when the document has 14 digits and the field is not blank. The check reads
        // the UF field, which comes before CNPJ and IE in m_ordem and so is normally filled first.
        // A valid value is rewritten in the form returned.
        if (!ie.isEmpty() && bareDocument(campo("edtcnpj")->text()).size() == 14) {
            const auto formatada = checkStateRegistration(ie, campo("edtuf")->text());
            if (formatada) {
                e->setText(*formatada);
            } else {
                e->clear();
                m_ctx.dialogs().recusa(QStringLiteral("Inscrição estadual inválida para a UF !"));
            }
        }
    } else if (nome == u"edtemail") {
        const QString email = e->text().trimmed();
        if (!email.isEmpty()) {
            // The main e-mail is copied only into NF-e and financial e-mail fields that are blank.
            // Filled ones keep their text.
            for (const char* outro : {"edtemailnfe", "edtemailfinanceiro"})
                if (campo(outro)->text().trimmed().isEmpty()) campo(outro)->setText(email);
        }
    }
    m_validando = false;
}

// Enter in the search field. Blank text just moves to the name. A 14-digit document is looked for
// as a formatted CNPJ and then as bare digits, and an 11-digit one as a formatted CPF and then
// bare digits. Any other length skips the database and goes to the checks below.
void Tfrmcadcli::procuraDocumento() {
    QLineEdit* procurar = campo("edtprocurar");
    if (procurar->text().trimmed().isEmpty()) {
        campo("edtnome")->setFocus();
        return;
    }
    const TaxId doc = parseTaxId(procurar->text());
    QStringList formas;
    if (doc.bare.size() == 14)
        formas = {formatCnpj(doc.bare), doc.bare};
    else if (doc.bare.size() == 11)
        formas = {formatCpf(doc.bare), doc.bare};
    for (const QString& f : formas) {
        // Each form is queried on its own, because the column may hold either. The lowest matching
        // code is taken.
        auto codigo = m_ctx.banco().scalar(
            QStringLiteral("SELECT codigo FROM cliente WHERE cnpj=? ORDER BY codigo"), {f});
        // A failed query, a missing row or a null code moves on to the next form. So does a record
        // that fails to load.
        if (!codigo || !codigo.value().isValid() || codigo.value().isNull()) continue;
        auto ficha = carregafichacliente(m_ctx, codigo.value().toLongLong());
        if (!ficha) continue;
        // The customer is already registered: the form becomes the edit of that record, so saving it
        // changes the customer instead of adding the same document twice.
        m_ficha = ficha.value();
        deixaNovo(false);
        mostraFicha();
        recarregaContatos();
        recarregaImagens();
        // The search text is cleared because the document now sits in the loaded record's CPF /
        // CNPJ field.
        procurar->clear();
        campo("edtnome")->setFocus();
        campo("edtnome")->selectAll();
        return;
    }
    // The company lookup of the network service comes with the outside lookups; without it nothing is
    // filled, as when it answers without data.
    if (doc.kind == TaxId::Invalid) {
        // The form stays a new record in both outcomes. An invalid document leaves focus in the
        // cleared search field.
        procurar->clear();
        m_ctx.dialogs().recusa(QStringLiteral("O conteúdo digitado não é um CNPJ ou CPF válido !"));
        procurar->setFocus();
        return;
    }
    // A valid document not yet registered is written, formatted, into the search field and the CPF
    // / CNPJ field, ready for a new record.
    procurar->setText(doc.formatted);
    campo("edtcnpj")->setText(doc.formatted);
    campo("edtnome")->setFocus();
}

void Tfrmcadcli::consultaCep() {
    QLineEdit* cep = campo("edtcep");
    // The address lookup comes with the outside lookups; a valid CEP is only written in its own form.
    if (isValidCep(cep->text())) cep->setText(formatCep(cep->text()));
    // Focus moves on either way, so an invalid CEP stays as typed.
    campo("edtendereco")->setFocus();
}

void Tfrmcadcli::naoConfigurada(const QString& consulta) {
    m_ctx.dialogs().recusa(
        QStringLiteral("A consulta %1 não está configurada neste terminal.").arg(consulta));
}

void Tfrmcadcli::procuraCidade() {
    QLineEdit* cidade = campo("edtcidade");
    const QString digitada = cidade->text().trimmed();
    if (digitada.isEmpty()) {
        proximo(cidade, 1);
        return;
    }
    // Matching uses a city key column whose name depends on the database dialect, compared with
    // cityKey of the typed text. Matches come ordered by UF.
    auto achadas = m_ctx.banco().rows(QStringLiteral("SELECT cidade,uf FROM cidades WHERE %1=? ORDER BY uf")
                                          .arg(store::cityKeyColumn(m_ctx.banco().dialect())),
                                      {store::cityKey(digitada)});
    // A failed query is treated like no match: the typed city is kept as it is and focus moves on.
    if (!achadas || achadas.value().isEmpty()) {
        proximo(cidade, 1);
        return;
    }
    // Several matches, such as one name in more than one UF, open the search with the typed text
    // so the user can pick one.
    if (achadas.value().size() > 1) {
        escolheCidade(digitada);
        return;
    }
    // A single match fills both city and UF and goes straight to CPF / CNPJ, skipping UF.
    cidade->setText(achadas.value().first().text(QStringLiteral("cidade")));
    campo("edtuf")->setText(achadas.value().first().text(QStringLiteral("uf")));
    campo("edtcnpj")->setFocus();
}

// Modal city search. A choice fills city and UF and moves to CPF / CNPJ. Cancelling returns to the
// city field with its text untouched.
void Tfrmcadcli::escolheCidade(const QString& exata) {
    Tfrmbuscacidades busca(m_ctx.banco(), exata, this);
    busca.exec();
    if (const auto c = busca.escolhida()) {
        campo("edtcidade")->setText(c->cidade);
        campo("edtuf")->setText(c->uf);
        campo("edtcnpj")->setFocus();
    } else {
        campo("edtcidade")->setFocus();
    }
}

void Tfrmcadcli::procuraServico() {
    QLineEdit* servico = campo("edtservico");
    // A blank code moves on without a lookup and keeps the current description and value.
    const QString codigo = servico->text().trimmed();
    if (codigo.isEmpty()) {
        proximo(servico, 1);
        return;
    }
    std::optional<ServicoCliente> achado;
    // "0" asks for the service search, which comes with the service catalogue: until then it finds nothing.
    if (codigo != u"0") {
        auto r = buscaservicocliente(m_ctx.banco(), codigo.toLongLong());
        // A failed lookup shows its error and leaves every service field as it was, with focus
        // staying in the code field.
        if (!r) {
            m_ctx.dialogs().recusa(r.error());
            return;
        }
        achado = r.value();
    }
    // A found service rewrites the code in plain form ("007" shows as "7"), fills description and
    // value, and turns on the tax box. Not found clears all three fields, shows a zero value and
    // turns the box off. Either way, focus goes to the Cliente box.
    if (achado) {
        servico->setText(QString::number(achado->codigo));
        campo("edtservicodescricao")->setText(achado->descricao);
        campo("edtservicovalor")->setText(dinheiro(achado->valor));
        caixa("cktaxa")->setChecked(true);
    } else {
        servico->clear();
        campo("edtservicodescricao")->clear();
        campo("edtservicovalor")->setText(dinheiro(Decimal()));
        caixa("cktaxa")->setChecked(false);
        m_ctx.dialogs().recusa(NaoEncontrado);
    }
    caixa("ckcliente")->setFocus();
}

void Tfrmcadcli::procuraRepresentante() {
    QLineEdit* representante = campo("edtrepresentante");
    const QString codigo = representante->text().trimmed();
    if (codigo.isEmpty()) {
        proximo(representante, 1);
        return;
    }
    std::optional<std::pair<qint64, QString>> achado;
    // "0" opens the employee search modally. The callback given to it makes the terminal beep.
    // Closing without a choice counts as not found.
    if (codigo == u"0") {
        Tfrmbuscafunc busca(
            m_ctx.banco(), 0, [this] { m_ctx.dialogs().beep(); }, this);
        busca.exec();
        if (busca.codigoEscolhido()) achado = std::pair{*busca.codigoEscolhido(), busca.nomeEscolhido()};
    } else {
        // Any other code is looked up directly. The answer holds the name when the code exists. A
        // failed query shows its error and leaves the fields as typed.
        auto r = buscarepresentante(m_ctx.banco(), codigo.toLongLong());
        if (!r) {
            m_ctx.dialogs().recusa(r.error());
            return;
        }
        if (r.value()) achado = std::pair{codigo.toLongLong(), *r.value()};
    }
    // Found fills code and name and moves to the birth date, the next field in order. Not found
    // clears both, refuses, and moves to the Cliente box.
    if (achado) {
        representante->setText(QString::number(achado->first));
        campo("edtnomerepresentante")->setText(achado->second);
        campo("edtdtnascim")->setFocus();
        return;
    }
    representante->clear();
    campo("edtnomerepresentante")->clear();
    m_ctx.dialogs().recusa(NaoEncontrado);
    caixa("ckcliente")->setFocus();
}

void Tfrmcadcli::salva() {
    // The field being typed in is left first, so its rules apply to what is saved.
    if (QWidget* atual = QApplication::focusWidget(); atual && isAncestorOf(atual)) saiDoCampo(atual);
    FichaCliente ficha = lerFicha();
    bool novo = m_novo;
    // Only a document with digits is checked for duplicates. When editing, the record's own code
    // is excluded; when new, 0 is passed.
    if (!bareDocument(ficha.cnpj).isEmpty()) {
        auto outro = clienteComDocumento(m_ctx.banco(), ficha.cnpj, novo ? 0 : ficha.codigo);
        if (!outro) {
            m_ctx.dialogs().recusa(outro.error());
            return;
        }
        // Another customer already has this document. Declining returns to the name unsaved.
        // Accepting saves the form over that customer as an update: it takes that customer's code
        // and stored id (empty if the id query fails).
        if (outro.value()) {
            m_ctx.dialogs().beep();
            if (!m_ctx.dialogs().avisa(QStringLiteral("Cliente já cadastrado. Atualizar dados ?!"), Pergunta,
                                       QStringLiteral("* * *"))) {
                campo("edtnome")->setFocus();
                return;
            }
            // The existing record takes the form's data, keeping its own card number.
            auto id = m_ctx.banco().scalar(QStringLiteral("SELECT id FROM cliente WHERE codigo=?"),
                                           {*outro.value()});
            ficha.codigo = *outro.value();
            ficha.id = id ? id.value().toString() : QString();
            novo = false;
        }
    }
    // `novo` may now differ from m_novo: it is false when a new form was redirected onto an
    // existing customer.
    auto codigo = salvacli(m_ctx, ficha, novo);
    if (!codigo) {
        m_ctx.dialogs().recusa(codigo.error());
        return;
    }
    m_ficha = ficha;
    m_salvo = codigo.value();
    // Editing an existing record closes the screen. So does a new form that was redirected onto an
    // existing customer. Only a record truly inserted now stays open.
    if (!m_novo || !novo) {
        accept();
        return;
    }
    // A new record stays open as the edit of itself, on its contacts.
    campo("edtcodigo")->setText(QString::number(ficha.codigo));
    campo("edtid")->setText(ficha.id);
    deixaNovo(false);
    recarregaContatos();
    recarregaImagens();
    m_paginas->setCurrentIndex(1);
    m_gradeContatos->setFocus();
}

// Every close through accept or reject passes here. The focus connection goes first, so widgets
// losing focus while the window closes run no exit rule. Then the contacts grid's column layout is
// stored for the next opening.
void Tfrmcadcli::done(int r) {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    saveGridLayout(m_gradeContatos, arquivoLayoutContatos(m_ctx));
    QDialog::done(r);
}

// No current cell, as on an empty grid, gives no row. Callers then do nothing or refuse.
std::optional<int> Tfrmcadcli::linhaAtual(QTableView* grade) const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? std::optional<int>(i.row()) : std::nullopt;
}

// The model and the id list are cleared together to stay parallel. A record with a code below 1
// shows an empty list. A failed read shows its error and leaves the list empty.
void Tfrmcadcli::recarregaContatos() {
    m_contatos->removeRows(0, m_contatos->rowCount());
    m_idsContatos.clear();
    if (m_ficha.codigo < 1) return;
    auto lista = contatoscliente(m_ctx.banco(), m_ficha.codigo);
    if (!lista) {
        m_ctx.dialogs().recusa(lista.error());
        return;
    }
    for (const ContatoCliente& c : lista.value()) {
        m_contatos->appendRow({new QStandardItem(c.nome), new QStandardItem(c.telefone),
                               new QStandardItem(c.email), new QStandardItem(c.descricao)});
        m_idsContatos << c.id;
    }
    // The first row becomes current, so Enter and Delete have a target right away.
    if (!m_idsContatos.isEmpty()) m_gradeContatos->setCurrentIndex(m_contatos->index(0, 0));
}

// A new contact carries only the customer code. An edit copies the current row's id and its four
// texts. No current row means nothing opens.
void Tfrmcadcli::editaContato(bool novo) {
    m_novocontato = novo;
    ContatoCliente c;
    c.codigo = m_ficha.codigo;
    if (!novo) {
        const auto linha = linhaAtual(m_gradeContatos);
        if (!linha) return;
        c.id = m_idsContatos.value(*linha);
        c.nome = m_contatos->item(*linha, 0)->text();
        c.telefone = m_contatos->item(*linha, 1)->text();
        c.email = m_contatos->item(*linha, 2)->text();
        c.descricao = m_contatos->item(*linha, 3)->text();
    }
    Tfrmcontato tela(m_ctx.banco(), m_ctx.dialogs(), c, this);
    // The list is read again only when the contact window saved.
    if (tela.exec() == QDialog::Accepted) recarregaContatos();
    m_novocontato = false;
    m_gradeContatos->setFocus();
}

// The order is: confirmation first, then the operator's permission, then deletion of the contact
// whose id lines up with the current row.
void Tfrmcadcli::apagaContato() {
    const auto linha = linhaAtual(m_gradeContatos);
    if (!linha) return;
    m_ctx.dialogs().beep();
    if (!m_ctx.dialogs().avisa(QStringLiteral("O cadastro selecionado será excluído ?!"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), 100)) {
        m_ctx.dialogs().recusa(QStringLiteral("Usuário não autorizado a realizar a operação !!"));
        return;
    }
    if (auto s = apagacontato(m_ctx.banco(), m_idsContatos.value(*linha)); !s)
        m_ctx.dialogs().recusa(s.error());
    // Reloaded even after a failed delete, so the grid shows what the database holds.
    recarregaContatos();
}

// Same scheme as recarregaContatos: model and ids cleared together, and a record with a code below
// 1 shows an empty list.
void Tfrmcadcli::recarregaImagens() {
    m_imagens->removeRows(0, m_imagens->rowCount());
    m_idsImagens.clear();
    if (m_ficha.codigo < 1) return;
    auto lista = imagenscliente(m_ctx.banco(), m_ficha.codigo);
    if (!lista) {
        m_ctx.dialogs().recusa(lista.error());
        return;
    }
    for (const ImagemCliente& i : lista.value()) {
        m_imagens->appendRow({new QStandardItem(i.descricao), new QStandardItem(i.arquivo)});
        m_idsImagens << i.id;
    }
    if (!m_idsImagens.isEmpty()) m_gradeImagens->setCurrentIndex(m_imagens->index(0, 0));
}

void Tfrmcadcli::novaImagem() {
    // The camera window comes later; a photo it (or anything else) left as "foto.jpg" is taken in.
    if (!QFileInfo::exists(QDir(m_ctx.workDir()).filePath(QStringLiteral("foto.jpg")))) {
        m_ctx.dialogs().recusa(
            QStringLiteral("A captura de fotos pela câmera ainda não está disponível neste terminal."));
        return;
    }
    // Attaches the photo to the current customer's code. A failure shows its error and leaves the
    // list unchanged.
    auto img = anexafotocliente(m_ctx, m_ficha.codigo);
    if (!img) {
        m_ctx.dialogs().recusa(img.error());
        return;
    }
    recarregaImagens();
    // After the reload, the new picture's row is made current when its id is found. Then the
    // description editor opens, so the new picture gets a name at once.
    const int linha = int(m_idsImagens.indexOf(img->id));
    if (linha >= 0) m_gradeImagens->setCurrentIndex(m_imagens->index(linha, 0));
    editaDescricao();
}

void Tfrmcadcli::verImagem() {
    const auto linha = linhaAtual(m_gradeImagens);
    // A missing current row or a blank file column ends with the same refusal.
    const QString arquivo = linha ? m_imagens->item(*linha, 1)->text().trimmed() : QString();
    if (arquivo.isEmpty()) {
        m_ctx.dialogs().recusa(QStringLiteral("Não existe imagem para visualizar !"));
        return;
    }
    // buscaimagemcliente gives the path of a local copy of the stored picture. A failure shows its
    // error before any window opens.
    auto local = buscaimagemcliente(m_ctx, arquivo);
    if (!local) {
        m_ctx.dialogs().recusa(local.error());
        return;
    }
    QDialog janela(this);
    janela.setWindowTitle(m_imagens->item(*linha, 0)->text() + u' ' + arquivo);
    auto* figura = new QLabel(&janela);
    const QPixmap pixmap(local.value());
    // Pictures larger than 1000x700 are scaled down to fit while keeping their shape: 2000x1000
    // shows as 1000x500. Smaller ones are shown at their own size.
    figura->setPixmap(pixmap.width() > 1000 || pixmap.height() > 700
                          ? pixmap.scaled(1000, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : pixmap);
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(figura);
    // The copy in temp only served the viewing.
    QFile::remove(local.value());
    janela.exec();
}

void Tfrmcadcli::exportaImagem() {
    const auto linha = linhaAtual(m_gradeImagens);
    const QString arquivo = linha ? m_imagens->item(*linha, 1)->text().trimmed() : QString();
    if (arquivo.isEmpty()) {
        m_ctx.dialogs().recusa(QStringLiteral("Não existe imagem para visualizar !"));
        return;
    }
    auto local = buscaimagemcliente(m_ctx, arquivo);
    if (!local) {
        m_ctx.dialogs().recusa(local.error());
        return;
    }
    // The dialog offers the stored file name. Cancelling gives an empty path and writes nothing.
    const QString destino = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar imagem"), arquivo,
                                                         QStringLiteral("Arquivos JPG (*.jpg)"));
    if (!destino.isEmpty()) {
        // Any file already at the destination is removed first, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(destino);
        if (!QFile::copy(local.value(), destino))
            m_ctx.dialogs().recusa(QStringLiteral("Não foi possível gravar a imagem em %1").arg(destino));
    }
    // The local copy is removed whether the export was made, cancelled or failed.
    QFile::remove(local.value());
}

void Tfrmcadcli::apagaImagem() {
    const auto linha = linhaAtual(m_gradeImagens);
    // No current row, as on an empty list, is refused instead of asking.
    if (!linha) {
        m_ctx.dialogs().recusa(QStringLiteral("Não existe imagem para excluir !"));
        return;
    }
    m_ctx.dialogs().beep();
    if (!m_ctx.dialogs().avisa(QStringLiteral("A imagem selecionada será excluída ?!"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    // Deletes by the id that lines up with the current row. The reload then shows the database's
    // state even after a failure.
    if (auto s = apagaimagemcliente(m_ctx.banco(), m_idsImagens.value(*linha)); !s)
        m_ctx.dialogs().recusa(s.error());
    recarregaImagens();
}

void Tfrmcadcli::editaDescricao() {
    const auto linha = linhaAtual(m_gradeImagens);
    if (!linha) return;
    bool ok = false;
    // The editor starts from the current description. Cancelling changes nothing, and the saved
    // text is trimmed.
    const QString descricao =
        QInputDialog::getText(this, QStringLiteral("Editar descrição"), QStringLiteral("Descrição"),
                              QLineEdit::Normal, m_imagens->item(*linha, 0)->text(), &ok);
    if (!ok) return;
    if (auto s = descreveimagemcliente(m_ctx.banco(), m_idsImagens.value(*linha), descricao.trimmed()); !s)
        m_ctx.dialogs().recusa(s.error());
    // The reload makes the first row current again, whichever picture was edited.
    recarregaImagens();
}

} // namespace quelvo
