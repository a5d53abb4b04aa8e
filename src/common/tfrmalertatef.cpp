// The timed alert: a message of the payment terminal that closes itself after a wait, counting down.
#include "common/tfrmalertatef.h"

#include "common/dialogs.h"
#include "common/tfrmcomum.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quelvo {

Tfrmalertatef::Tfrmalertatef(const QString& texto, int tipo, int espera, QWidget* parent)
    : QDialog(parent), m_tipo(tipo), m_espera(espera) {
    setWindowTitle(QStringLiteral("Atenção"));
    molduraSemIcones(this);

    // Payment libraries end their lines with a carriage return, a line feed or both.
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    m_texto = new QLabel(linhas.join(u'\n'), this);
    m_texto->setObjectName(QStringLiteral("texto"));
    QFont f = font();
    f.setPointSize(14);
    f.setBold(true);
    m_texto->setFont(f);
    m_texto->setAlignment(Qt::AlignCenter);
    m_texto->setMinimumWidth(460);
    // One text line of height for every line the message brings.
    m_texto->setMinimumHeight(QFontMetrics(f).lineSpacing() * int(linhas.size()) + 16);

    m_ok = botaoDeTecla(QStringLiteral("OK"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addWidget(m_texto, 1);
    layout->addLayout(botoes);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmalertatef::confirma);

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

    m_segundos.setInterval(1000);
    connect(&m_segundos, &QTimer::timeout, this, &Tfrmalertatef::conta);
    // The caption counts whole seconds; the window still closes on the millisecond it was given.
    m_prazo.setSingleShot(true);
    connect(&m_prazo, &QTimer::timeout, this, &Tfrmalertatef::confirma);
}

void Tfrmalertatef::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_espera <= 0 || m_desde.isValid()) return;
    m_desde.start();
    m_prazo.start(m_espera);
    m_segundos.start();
    conta();
}

void Tfrmalertatef::conta() {
    const qint64 resta = m_espera - m_desde.elapsed();
    if (resta <= 0) {
        confirma();
        return;
    }
    m_ok->setText(QStringLiteral("OK (%1)").arg((resta + 999) / 1000));
}

void Tfrmalertatef::confirma() {
    m_confirmado = true;
    accept();
}

void Tfrmalertatef::done(int resultado) {
    // Closed by a key before its time: the countdown must not close it again later.
    m_segundos.stop();
    m_prazo.stop();
    QDialog::done(resultado);
}

} // namespace quelvo
