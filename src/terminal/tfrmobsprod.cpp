// The product notes editor.
#include "terminal/tfrmobsprod.h"

#include "common/tfrmcomum.h"
#include "terminal/product_notes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::terminal {

Tfrmobsprod::Tfrmobsprod(TerminalContext& ctx, store::Row produto, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_produto(std::move(produto)) {
    setWindowTitle(QStringLiteral("Edição de informações"));
    molduraSemIcones(this);
    resize(640, 420);

    auto* titulo = new QLabel(QStringLiteral("Informações complementares - Produto"), this);
    QFont f = titulo->font();
    f.setPointSize(13);
    f.setBold(true);
    titulo->setFont(f);
    auto* produtoLabel = new QLabel(m_produto.text(QStringLiteral("ref")) + QStringLiteral(" - ") +
                                        m_produto.text(QStringLiteral("descricao")),
                                    this);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoobs"));
    m_btsalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    // Without auto-default, Enter in the window is not taken as a click on Save; saving needs the
    // button or its Alt+S shortcut.
    m_btsalvar->setAutoDefault(false);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);

    // The notes are read by the product's code; the label above uses its reference and
    // description.
    auto notas = lenotasproduto(m_ctx, m_produto.integer(QStringLiteral("codigo")));
    if (notas) {
        m_memo->setPlainText(notas.value());
    } else {
        // Saving what could not be read would replace the notes with nothing.
        m_memo->setPlainText(notas.error());
        m_memo->setReadOnly(true);
        m_btsalvar->setEnabled(false);
    }

    connect(m_btsalvar, &QPushButton::clicked, this, [this] { salva(); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_btsalvar);
    botoes->addWidget(btvoltar);
    botoes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(produtoLabel);
    layout->addWidget(m_memo, 1);
    layout->addLayout(botoes);

    auto* keys = new KeyMap(this);
    // Only Esc is mapped, so Enter stays free to break lines in the notes.
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    m_memo->setFocus();
}

// Does nothing and returns false when Save is disabled because the notes could not be read. A
// failed save leaves the window open with the typed text intact; only success closes it.
bool Tfrmobsprod::salva() {
    if (!m_btsalvar->isEnabled()) return false;
    if (auto s = salvaobsprod(m_ctx, m_produto, m_memo->toPlainText()); !s) {
        m_ctx.dialogs().recusa(s.error());
        return false;
    }
    accept();
    return true;
}

} // namespace quelvo::terminal
