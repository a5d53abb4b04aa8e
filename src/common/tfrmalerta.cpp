// The alert window: a notice or a yes/no question in two large lines.
#include "common/tfrmalerta.h"

#include "common/dialogs.h"
#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// Word wrap lets a long message grow the line downward rather than wider. The 520-pixel minimum
// keeps short messages from wrapping into a narrow column. The object name ("alerta1" or
// "alerta2") lets each line be found by name.
QLabel* linhaDeAlerta(const QString& texto, const char* nome, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFont(fonteAlerta());
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setMinimumWidth(520);
    return l;
}

} // namespace

// m_tipo is set in the initializer list because the OK button's visibility and the Enter handler
// below both read it; any tipo other than Pergunta behaves as a notice.
Tfrmalerta::Tfrmalerta(const QString& linha1, int tipo, const QString& linha2, QWidget* parent)
    : QDialog(parent), m_tipo(tipo) {
    setWindowTitle(QStringLiteral("Atenção"));
    molduraSemIcones(this);

    m_alerta1 = linhaDeAlerta(linha1, "alerta1", this);
    m_alerta2 = linhaDeAlerta(linha2, "alerta2", this);
    m_ok = botaoDeTecla(QStringLiteral("ENTER - OK"), this);
    m_voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    // For a notice only "ESC - Voltar" shows, so a mouse click can only dismiss it.
    m_ok->setVisible(m_tipo == Pergunta);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_voltar);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(m_alerta1);
    layout->addWidget(m_alerta2);
    layout->addSpacing(6);
    layout->addLayout(botoes);

    // Clicking OK goes through confirma, so confirmado() turns true; Voltar rejects and leaves it
    // false.
    connect(m_ok, &QPushButton::clicked, this, &Tfrmalerta::confirma);
    connect(m_voltar, &QPushButton::clicked, this, &QDialog::reject);

    // A notice answers "no" to Enter as well: only a question can be confirmed.
    auto* keys = new KeyMap(this);
    keys->onEnter(this,
                  [this] {
                      if (m_tipo == Pergunta)
                          confirma();
                      else
                          reject();
                  })
        .on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
}

// The flag is set before accept(), so whatever reacts to the dialog finishing already sees
// confirmado() true.
void Tfrmalerta::confirma() {
    m_confirmado = true;
    accept();
}

} // namespace quelvo
