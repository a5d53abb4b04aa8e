// The supply, withdrawal and expense window: fields, keys, and the three buttons.
#include "cash/tfrmsuprimento.h"

#include "cash/vouchers.h"
#include "closing/payment_methods.h"
#include "closing/tfrmbuscaforma.h"
#include "closing/value_fields_qt.h"
#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::cash {

namespace {

// Read-only fields also get NoFocus, so Tab and clicks never land on them.
QLineEdit* campo(const char* nome, QWidget* parent, bool leitura = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    if (leitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// carrega runs last, after every widget and key exists, because it fills and focuses those fields.
Tfrmsuprimento::Tfrmsuprimento(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Tfrmsuprimento"));
    setWindowTitle(QStringLiteral("Suprimento"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Operação com valores"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    m_edtvalor = closing::novoCampoValor("edtvalor", this);
    m_edtforma = campo("edtforma", this);
    m_edtforma->setMaxLength(30);
    auto* btforma = new QPushButton(QStringLiteral("..."), this);
    btforma->setObjectName(QStringLiteral("btforma"));
    btforma->setFocusPolicy(Qt::NoFocus);
    m_edtdescricao = campo("edtdescricao", this);
    // The field limits match LarguraDescricao and LarguraDocumento, the widths the cash book
    // stores.
    m_edtdescricao->setMaxLength(LarguraDescricao);
    m_edtdocumento = campo("edtdocumento", this);
    m_edtdocumento->setMaxLength(LarguraDocumento);
    m_edtoperador = campo("edtoperador", this, true);
    m_edtnomeoperador = campo("edtnomeoperador", this, true);
    m_edtautorizou = campo("edtautorizou", this, true);
    m_edtnomeautorizou = campo("edtnomeautorizou", this, true);

    m_btsuprimento = new QPushButton(QStringLiteral("&Suprimento"), this);
    m_btsuprimento->setObjectName(QStringLiteral("btsuprimento"));
    m_btsangria = new QPushButton(QStringLiteral("S&angria"), this);
    m_btsangria->setObjectName(QStringLiteral("btsangria"));
    m_btdespesa = new QPushButton(QStringLiteral("&Despesa"), this);
    m_btdespesa->setObjectName(QStringLiteral("btdespesa"));
    // With auto-default off, Enter in a field never presses a button; Enter is handled by the key
    // map below, which moves to the next field instead.
    for (QPushButton* b : {m_btsuprimento, m_btsangria, m_btdespesa}) b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Valor R$"), m_edtvalor);
    auto* linhaForma = new QHBoxLayout;
    linhaForma->addWidget(m_edtforma);
    linhaForma->addWidget(btforma);
    form->addRow(QStringLiteral("Forma"), linhaForma);
    form->addRow(QStringLiteral("Descrição"), m_edtdescricao);
    form->addRow(QStringLiteral("Documento"), m_edtdocumento);
    auto* linhaOperador = new QHBoxLayout;
    linhaOperador->addWidget(m_edtoperador, 1);
    linhaOperador->addWidget(m_edtnomeoperador, 3);
    form->addRow(QStringLiteral("Operador"), linhaOperador);
    auto* linhaAutorizou = new QHBoxLayout;
    linhaAutorizou->addWidget(m_edtautorizou, 1);
    linhaAutorizou->addWidget(m_edtnomeautorizou, 3);
    form->addRow(QStringLiteral("Autorizado por"), linhaAutorizou);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_btsuprimento);
    botoes->addWidget(m_btsangria);
    botoes->addWidget(m_btdespesa);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(form);
    layout->addLayout(botoes);

    connect(m_btsuprimento, &QPushButton::clicked, this, [this] { executa(OperacaoValores::Suprimento); });
    connect(m_btsangria, &QPushButton::clicked, this, [this] { executa(OperacaoValores::Sangria); });
    connect(m_btdespesa, &QPushButton::clicked, this, [this] { executa(OperacaoValores::Despesa); });
    connect(btforma, &QPushButton::clicked, this, [this] { procuraForma(); });
    // Leaving any of the four fields rewrites the value field, so its money text is kept in the
    // normalised form whichever field the operator leaves.
    for (QLineEdit* e : {m_edtvalor, m_edtforma, m_edtdescricao, m_edtdocumento})
        connect(e, &QLineEdit::editingFinished, this, [this] { reformataValor(); });
    // Order used by proximo: moving down past the document field lands on the Suprimento button.
    m_ordem = {m_edtvalor, m_edtforma, m_edtdescricao, m_edtdocumento, m_btsuprimento};

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->onEnter(m_edtvalor, [this] { proximo(m_edtvalor, 1); });
    keys->onText(m_edtvalor, [this](const QString& t) { return closing::textoDeValor(m_edtvalor, t); });
    // Enter on an empty method field opens the search; with text it just moves on.
    keys->onEnter(m_edtforma, [this] {
        if (m_edtforma->text().trimmed().isEmpty()) {
            procuraForma();
            return;
        }
        proximo(m_edtforma, 1);
    });
    keys->onText(m_edtforma, [this](const QString& t) { return atalhoForma(t); });
    for (QLineEdit* e : {m_edtforma, m_edtdescricao, m_edtdocumento}) {
        keys->on(e, Qt::Key_Down, [this, e] { proximo(e, 1); });
        keys->on(e, Qt::Key_Up, [this, e] { proximo(e, -1); });
    }
    for (QLineEdit* e : {m_edtdescricao, m_edtdocumento}) {
        keys->onEnter(e, [this, e] { proximo(e, 1); });
        // Returning true swallows any typed text containing a double quote, so the quote never
        // reaches the description or the document.
        keys->onText(e, [](const QString& t) { return t.contains(u'"'); });
    }
    keys->install();

    carrega();
}

// On a read error the refusal is shown and every field stays empty.
void Tfrmsuprimento::carrega() {
    auto c = cabecalhooperacao(m_ctx);
    if (!c) {
        m_ctx.dialogs().recusa(c.error());
        return;
    }
    // Without an open shift the fields stay empty; the buttons then say why nothing can be booked.
    if (!c->turnoAberto) return;
    m_edtoperador->setText(QString::number(c->operador));
    m_edtnomeoperador->setText(c->nomeOperador);
    m_edtautorizou->setText(QString::number(c->autorizou));
    m_edtnomeautorizou->setText(c->nomeAutorizou);
    // The value starts as a formatted zero and is selected, so the first digit typed replaces it.
    m_edtvalor->setText(formatavalor(Decimal()).trimmed());
    m_edtvalor->selectAll();
    m_edtforma->setText(c->forma);
    m_edtvalor->setFocus();
}

// Only text that valoroperacao accepts is rewritten. For example "12.5" reads as 12,50 and is
// shown in formatavalor's form, while "abc" or anything above ValorMaximo stays exactly as typed.
void Tfrmsuprimento::reformataValor() {
    if (auto v = valoroperacao(m_edtvalor->text())) m_edtvalor->setText(formatavalor(*v).trimmed());
}

// Steps through m_ordem and clamps at both ends. For example, Up on the method field (index 1)
// goes to the value (index 0), and Down on the document field (index 3) goes to the button (index
// 4). A widget not in the list gives index -1, which with step +1 goes to the value.
void Tfrmsuprimento::proximo(QWidget* de, int passo) {
    const int i = int(m_ordem.indexOf(de));
    const int j = std::clamp(i + passo, 0, int(m_ordem.size()) - 1);
    reformataValor();
    m_ordem.at(j)->setFocus();
}

// An empty answer means the search was cancelled, and the field keeps its text.
void Tfrmsuprimento::procuraForma() {
    const QString forma = closing::escolheforma(m_ctx, {}, this);
    if (forma.isEmpty()) return;
    m_edtforma->setText(forma);
    proximo(m_edtforma, 1);
}

// Always returns true, so the typed text is always swallowed; only a single ASCII letter,
// uppercased, is looked up as a shortcut. A store error is shown, and an unknown shortcut (empty
// result) changes nothing.
bool Tfrmsuprimento::atalhoForma(const QString& texto) {
    // The field takes methods, not typing: a letter chooses by shortcut, anything else is ignored.
    if (texto.size() != 1) return true;
    const QChar c = texto.front();
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return true;
    auto forma = closing::formaporatalho(m_ctx.banco(), c.toUpper());
    if (!forma) {
        m_ctx.dialogs().recusa(forma.error());
        return true;
    }
    if (forma->isEmpty()) return true;
    m_edtforma->setText(forma.value());
    proximo(m_edtforma, 1);
    return true;
}

void Tfrmsuprimento::habilita(bool sim) {
    for (QPushButton* b : {m_btsuprimento, m_btsangria, m_btdespesa}) b->setEnabled(sim);
}

// Sets m_lancamento on success, which keeps out every later press as well, and then closes the
// window. On failure the buttons come back on so the operator can correct the fields and try
// again. The value is normalised first, so the data passed on holds the formatted money text.
void Tfrmsuprimento::executa(OperacaoValores operacao) {
    // A held Enter or a second press while the first runs (or after it stored) must not book twice.
    if (m_ocupado || m_lancamento) return;
    QScopedValueRollback ocupado(m_ocupado, true);
    habilita(false);
    reformataValor();
    const DadosOperacao dados{m_edtvalor->text(), m_edtforma->text(), m_edtdescricao->text(),
                              m_edtdocumento->text()};
    switch (operacao) {
    case OperacaoValores::Suprimento:
        m_lancamento = suprimento(m_ctx, dados);
        break;
    case OperacaoValores::Sangria:
        m_lancamento = sangria(m_ctx, dados);
        break;
    case OperacaoValores::Despesa:
        m_lancamento = despesa(m_ctx, dados);
        break;
    }
    if (m_lancamento) {
        accept();
        return;
    }
    habilita(true);
}

} // namespace quelvo::cash
