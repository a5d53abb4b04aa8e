// The wait notice: on screen while long work runs, closed by whoever opened it when the work ends.
#include "common/tfrmaviso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvo {

Tfrmaviso::Tfrmaviso(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("A  T  E  N  Ç  Ã  O"));
    // Input elsewhere waits while the work runs, so nothing is started twice.
    setWindowModality(Qt::ApplicationModal);

    auto* faixa = new QLabel(QStringLiteral("A T E N Ç Ã O"), this);
    faixa->setObjectName(QStringLiteral("memo"));
    faixa->setAlignment(Qt::AlignCenter);
    faixa->setAutoFillBackground(true);
    QPalette amarelo = faixa->palette();
    amarelo.setColor(QPalette::Window, QColor(255, 255, 0));
    amarelo.setColor(QPalette::WindowText, Qt::black);
    faixa->setPalette(amarelo);
    faixa->setFrameShape(QFrame::Box);
    QFont grande = font();
    grande.setPointSize(20);
    grande.setBold(true);
    faixa->setFont(grande);
    faixa->setMinimumHeight(56);

    auto linha = [this](const char* nome, int pontos, const QColor& cor) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QFont f = font();
        f.setPointSize(pontos);
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, cor);
        l->setPalette(p);
        return l;
    };
    m_aviso = linha("Aviso", 14, palette().color(QPalette::WindowText));
    m_avisar = linha("avisar", 13, Qt::red);
    m_avisar1 = linha("avisar1", 13, Qt::red);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 18);
    layout->setSpacing(10);
    layout->addWidget(faixa);
    layout->addWidget(m_aviso);
    layout->addWidget(m_avisar);
    layout->addWidget(m_avisar1);
    setMinimumWidth(480);
}

void Tfrmaviso::setAviso(const QString& texto) {
    m_aviso->setText(texto);
}
void Tfrmaviso::setAvisar(const QString& texto) {
    m_avisar->setText(texto);
}
void Tfrmaviso::setAvisar1(const QString& texto) {
    m_avisar1->setText(texto);
}

void Tfrmaviso::mostra() {
    show();
    raise();
    activateWindow();
    atualiza();
}

void Tfrmaviso::atualiza() {
    repaint();
    // Only painting and the like: a key typed now must not start anything while the work runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfrmaviso::closeEvent(QCloseEvent* event) {
    // Only the work that opened the notice may take it away.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace quelvo
