// The long alert: two lines above a read-only list, as a notice or a yes/no question.
#include "common/tfrmalerta2.h"

#include "common/dialogs.h"
#include "common/tfrmcomum.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

Tfrmalerta2::Tfrmalerta2(const QString& linha1, const QString& linha2, const QStringList& lista,
                         bool monoespacado, int tipo, QWidget* parent)
    : QDialog(parent), m_tipo(tipo) {
    setWindowTitle(QStringLiteral("Atenção"));
    molduraSemIcones(this);

    // These are the same large centred lines as the short alert, but without a fixed minimum
    // width: the list below sets the window's width.
    auto linha = [this](const QString& texto, const char* nome) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setFont(fonteAlerta());
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    m_alerta1 = linha(linha1, "alerta1");
    m_alerta2 = linha(linha2, "alerta2");

    // Read-only, so the operator can scroll and select the list but never change what is shown.
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("obs"));
    m_obs->setReadOnly(true);
    m_obs->setFont(fonteLista(monoespacado));
    // Columns must not be broken across lines; a long line scrolls instead.
    m_obs->setLineWrapMode(monoespacado ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // Each entry of the list becomes one line of the box; an empty list leaves the box blank.
    m_obs->setPlainText(lista.join(u'\n'));
    // The minimum size is measured in the list's own font. With an "M" 10 pixels wide, the box is
    // at least 500 pixels wide for columns or 600 for prose, and always 14 text lines tall.
    const QFontMetrics fm(m_obs->font());
    m_obs->setMinimumSize(fm.horizontalAdvance(QLatin1Char('M')) * (monoespacado ? 50 : 60),
                          fm.lineSpacing() * 14);

    m_ok = botaoDeTecla(QStringLiteral("Enter - Ok"), this);
    m_voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    // As in the short alert, OK appears only for a question.
    m_ok->setVisible(m_tipo == Pergunta);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_voltar);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(m_alerta1);
    layout->addWidget(m_alerta2);
    // Stretch factor 1 gives any extra height to the list, while the two lines and the buttons
    // keep their size.
    layout->addWidget(m_obs, 1);
    layout->addLayout(botoes);

    connect(m_ok, &QPushButton::clicked, this, &Tfrmalerta2::confirma);
    connect(m_voltar, &QPushButton::clicked, this, &QDialog::reject);

    // The same keys as the short alert; the arrows and page keys still scroll the list.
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
    // Focus starts in the list rather than on a button, so the keys scroll it at once.
    m_obs->setFocus();
}

// The flag is set before accept(), as in the short alert.
void Tfrmalerta2::confirma() {
    m_confirmado = true;
    accept();
}

} // namespace quelvo
