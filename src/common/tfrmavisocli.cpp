// The customer alert: the register's warning about a customer, with the customer's data and notes.
#include "common/tfrmavisocli.h"

#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

// Only the code, name, dados lines and observacoes of the customer are shown; nothing here is
// written back.
Tfrmavisocli::Tfrmavisocli(const AvisoCliente& cliente, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Alerta"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("A T E N Ç Ã O"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setFont(fonteAlerta());
    titulo->setAlignment(Qt::AlignCenter);
    // The heading is drawn in red so the warning stands apart from the sale screen.
    QPalette vermelho = titulo->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    titulo->setPalette(vermelho);

    // The first line is "<code> - <name>", for example "128 - <name>", and each entry of dados
    // follows on a line of its own.
    QStringList linhas{QStringLiteral("%1 - %2").arg(cliente.codigo).arg(cliente.nome)};
    linhas += cliente.dados;
    m_dados = new QLabel(linhas.join(u'\n'), this);
    m_dados->setObjectName(QStringLiteral("dados"));
    QFont negrito = font();
    negrito.setPointSize(12);
    negrito.setBold(true);
    m_dados->setFont(negrito);
    // The data is for reading only: it cannot be selected or take focus.
    m_dados->setTextInteractionFlags(Qt::NoTextInteraction);

    // The notes sit in a read-only box of at least 560 by 220 pixels; longer notes scroll inside
    // it.
    m_obs = new QPlainTextEdit(cliente.observacoes, this);
    m_obs->setObjectName(QStringLiteral("obs"));
    m_obs->setReadOnly(true);
    m_obs->setFont(fonteLista(false));
    m_obs->setMinimumSize(560, 220);

    // There is no OK button, so the dialog always ends rejected and asks nothing of the operator.
    m_voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_voltar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(titulo);
    layout->addWidget(m_dados);
    layout->addWidget(m_obs, 1);
    layout->addLayout(botoes);
    connect(m_voltar, &QPushButton::clicked, this, &QDialog::reject);

    // Only Esc closes: an Enter meant for the sale must not dismiss the warning unread.
    auto* keys = new KeyMap(this);
    // Return and Enter (the main and keypad keys) are both consumed, so neither one slips through.
    keys->on(this, Qt::Key_Escape, [this] { reject(); })
        .consume(this, Qt::Key_Return)
        .consume(this, Qt::Key_Enter);
    keys->install();
    // Focus starts in the notes so the operator can scroll them with the keys right away.
    m_obs->setFocus();
}

} // namespace quelvo
