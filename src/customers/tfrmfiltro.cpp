// The filter screen of the customer search.
#include "customers/tfrmfiltro.h"

#include "common/tfrmcomum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// The letter case a text field forces on what is typed into it.
enum class Caixa { Alta, Baixa };

// Typed text turns to the field's letter case as it is typed.
QLineEdit* campoTexto(QWidget* pai, const char* nome, Caixa caixa, int tamanho) {
    // The field is parented to pai, so the dialog owns it. Only user typing converts case, because
    // textEdited is not emitted by setText; text loaded later through setText keeps its stored
    // case.
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    // The handler returns early when the text already has the right case, so it does not loop.
    // Otherwise setText puts the cursor at the end, so the old position is restored. For example,
    // typing "a" between "A" and "B" gives "AaB", which becomes "AAB" with the cursor kept at 2.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, caixa](const QString& t) {
        const QString c = caixa == Caixa::Alta ? t.toUpper() : t.toLower();
        if (c == t) return;
        const int pos = e->cursorPosition();
        e->setText(c);
        e->setCursorPosition(pos);
    });
    return e;
}

} // namespace

// Builds the fields, lays them out, loads the current filter from atuais and binds the keys, then
// puts the focus on the name field.
Tfrmfiltro::Tfrmfiltro(const CamposFiltroCliente& atuais, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Filtragem de Cadastros"));
    molduraSemIcones(this);

    m_nome = campoTexto(this, "edtnome", Caixa::Alta, 40);
    m_fantasia = campoTexto(this, "edtfantasia", Caixa::Alta, 60);
    m_contato = campoTexto(this, "edtcontato", Caixa::Baixa, 40);
    m_profissao = campoTexto(this, "edtprofissao", Caixa::Baixa, 40);
    m_bairro = campoTexto(this, "edtbairro", Caixa::Alta, 30);
    m_cidade = campoTexto(this, "edtcidade", Caixa::Alta, 30);
    m_uf = campoTexto(this, "edtuf", Caixa::Alta, 2);
    m_email = campoTexto(this, "edtemail", Caixa::Baixa, 60);
    m_fone = campoTexto(this, "edtfone", Caixa::Alta, 50);
    m_obs = campoTexto(this, "edtobs", Caixa::Alta, 60);
    m_qualquer = campoTexto(this, "edtqualquer", Caixa::Alta, 60);

    auto* grade = new QGridLayout;
    int linha = 0;
    // Each call fills the next grid row, so the order of the calls below is the order of the rows.
    auto poe = [&](const QString& rotulo, QLineEdit* e) {
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(e, linha++, 1);
    };
    poe(QStringLiteral("Nome/Razão Social"), m_nome);
    poe(QStringLiteral("Nome Fantasia"), m_fantasia);
    poe(QStringLiteral("Contato"), m_contato);
    poe(QStringLiteral("Profissão / Atividade"), m_profissao);
    poe(QStringLiteral("Bairro"), m_bairro);
    poe(QStringLiteral("Cidade"), m_cidade);
    poe(QStringLiteral("UF"), m_uf);
    poe(QStringLiteral("E-mail"), m_email);
    poe(QStringLiteral("Telefone"), m_fone);
    poe(QStringLiteral("Observação"), m_obs);
    poe(QStringLiteral("Expressão contida em um ou mais campos do cadastro"), m_qualquer);

    // The three buttons come back through the reference parameters into the member pointers. They
    // take no focus, so focus stays in the text fields and they are picked with the mouse or the
    // function keys.
    auto grupo = [this](const QString& titulo, const QString& a, const QString& b, const QString& c,
                        QRadioButton*& sim, QRadioButton*& nao, QRadioButton*& todos) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QHBoxLayout(g);
        sim = new QRadioButton(a, g);
        nao = new QRadioButton(b, g);
        todos = new QRadioButton(c, g);
        for (QRadioButton* r : {sim, nao, todos}) {
            r->setFocusPolicy(Qt::NoFocus);
            l->addWidget(r);
        }
        return g;
    };
    auto* clientes = grupo(QStringLiteral("Cadastro de Clientes"), QStringLiteral("F2 - Clientes"),
                           QStringLiteral("F3 - Não clientes"), QStringLiteral("F5 - Todos"), m_cliSim,
                           m_cliNao, m_cliTodos);
    auto* fornecedores = grupo(QStringLiteral("Cadastro de Fornecedores"),
                               QStringLiteral("F6 - Fornecedores"), QStringLiteral("F7 - Não fornecedores"),
                               QStringLiteral("F8 - Todos"), m_forSim, m_forNao, m_forTodos);

    auto* aplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    aplicar->setObjectName(QStringLiteral("btnaplicar"));
    // Neither button is an auto-default one, so pressing Enter in a field is left to the key map
    // instead of clicking a button.
    aplicar->setAutoDefault(false);
    auto* limpar = new QPushButton(QStringLiteral("&Limpar"), this);
    limpar->setObjectName(QStringLiteral("btnlimpar"));
    limpar->setAutoDefault(false);
    connect(aplicar, &QPushButton::clicked, this, &Tfrmfiltro::aplica);
    connect(limpar, &QPushButton::clicked, this, &Tfrmfiltro::limpa);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(aplicar);
    botoes->addWidget(limpar);
    // Only the field column grows with the window, and it is never narrower than 320 pixels.
    grade->setColumnStretch(1, 1);
    grade->setColumnMinimumWidth(1, 320);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addWidget(clientes);
    layout->addWidget(fornecedores);
    layout->addLayout(botoes);

    // These setText calls do not emit textEdited, so the loaded values are not case-converted.
    m_nome->setText(atuais.nome);
    m_fantasia->setText(atuais.fantasia);
    m_contato->setText(atuais.contato);
    m_profissao->setText(atuais.profissao);
    m_bairro->setText(atuais.bairro);
    m_cidade->setText(atuais.cidade);
    m_uf->setText(atuais.uf);
    m_email->setText(atuais.email);
    m_fone->setText(atuais.fone);
    m_obs->setText(atuais.obs);
    m_qualquer->setText(atuais.qualquer);
    (atuais.clientes == CamposFiltroCliente::Sim   ? m_cliSim
     : atuais.clientes == CamposFiltroCliente::Nao ? m_cliNao
                                                   : m_cliTodos)
        ->setChecked(true);
    (atuais.fornecedores == CamposFiltroCliente::Sim   ? m_forSim
     : atuais.fornecedores == CamposFiltroCliente::Nao ? m_forNao
                                                       : m_forTodos)
        ->setChecked(true);

    // Enter goes down the fields; in the last one it applies the filter.
    const QList<QLineEdit*> ordem = {m_nome, m_fantasia, m_contato, m_profissao, m_bairro,  m_cidade,
                                     m_uf,   m_email,    m_fone,    m_obs,       m_qualquer};
    auto* keys = new KeyMap(this);
    // Enter in each field moves to the next one in the list. In the last field, m_qualquer,
    // proximo is null and Enter applies the filter. proximo is captured by value, so each lambda
    // keeps its own target.
    for (int i = 0; i < ordem.size(); ++i) {
        QLineEdit* proximo = i + 1 < ordem.size() ? ordem[i + 1] : nullptr;
        keys->onEnter(ordem[i], [this, proximo] {
            if (proximo)
                proximo->setFocus();
            else
                aplica();
        });
    }
    // Escape closes the screen as rejected. Each function key checks one radio button, matching
    // the key shown in that button's caption.
    keys->on(this, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_F2, [this] { m_cliSim->setChecked(true); })
        .on(this, Qt::Key_F3, [this] { m_cliNao->setChecked(true); })
        .on(this, Qt::Key_F5, [this] { m_cliTodos->setChecked(true); })
        .on(this, Qt::Key_F6, [this] { m_forSim->setChecked(true); })
        .on(this, Qt::Key_F7, [this] { m_forNao->setChecked(true); })
        .on(this, Qt::Key_F8, [this] { m_forTodos->setChecked(true); });
    keys->install();
    m_nome->setFocus();
}

CamposFiltroCliente Tfrmfiltro::campos() const {
    CamposFiltroCliente c;
    c.nome = m_nome->text().trimmed();
    c.fantasia = m_fantasia->text().trimmed();
    c.contato = m_contato->text().trimmed();
    c.profissao = m_profissao->text().trimmed();
    c.bairro = m_bairro->text().trimmed();
    c.cidade = m_cidade->text().trimmed();
    c.uf = m_uf->text().trimmed();
    c.email = m_email->text().trimmed();
    c.fone = m_fone->text().trimmed();
    c.obs = m_obs->text().trimmed();
    c.qualquer = m_qualquer->text().trimmed();
    c.clientes = m_cliSim->isChecked()   ? CamposFiltroCliente::Sim
                 : m_cliNao->isChecked() ? CamposFiltroCliente::Nao
                                         : CamposFiltroCliente::Todos;
    c.fornecedores = m_forSim->isChecked()   ? CamposFiltroCliente::Sim
                     : m_forNao->isChecked() ? CamposFiltroCliente::Nao
                                             : CamposFiltroCliente::Todos;
    return c;
}

// Looks up a child line edit by object name, such as "edtnome". It returns null when no field has
// that name.
QLineEdit* Tfrmfiltro::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

// Both buttons accept the dialog, and only m_resultado tells them apart. limpa does not clear the
// fields, so campos still returns what was typed and the caller decides what Limpo means.
void Tfrmfiltro::aplica() {
    m_resultado = Aplicado;
    accept();
}

void Tfrmfiltro::limpa() {
    m_resultado = Limpo;
    accept();
}

} // namespace quelvo
