// The PIX second screen.
#include "pix/tfrmpix_tela2.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvo::pix {

Tfrmpix_tela2::Tfrmpix_tela2(const QString& forma, const QString& valor, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("PIX"));
    QFont grande = font();
    grande.setPointSize(22);
    grande.setBold(true);
    auto* titulo = new QLabel(QStringLiteral("PIX - Comunicando"), this);
    auto* lblforma = new QLabel(forma, this);
    auto* lblvalor = new QLabel(valor, this);
    m_mensagem = new QLabel(this);
    m_mensagem->setObjectName(QStringLiteral("lblmensagem"));
    m_segundos = new QLabel(QStringLiteral("0"), this);
    m_qr = new QLabel(this);
    for (QLabel* l : {titulo, lblforma, lblvalor, m_mensagem, m_segundos, m_qr}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(grande);
        l->setWordWrap(true);
    }
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {titulo, lblforma, lblvalor, m_qr, m_mensagem, m_segundos})
        layout->addWidget(l);
}

bool Tfrmpix_tela2::abreNoSegundoMonitor() {
    const auto telas = QGuiApplication::screens();
    if (telas.size() < 2) return false;
    const QRect g = telas.at(1)->geometry();
    setGeometry(g.left() + 20, g.top(), g.width(), g.height());
    showMaximized();
    return true;
}

void Tfrmpix_tela2::mensagem(const QString& texto) {
    m_mensagem->setText(texto);
}
void Tfrmpix_tela2::segundos(int n) {
    m_segundos->setText(QString::number(n));
}
void Tfrmpix_tela2::qrcode(const QImage& img) {
    m_qr->setPixmap(QPixmap::fromImage(img));
}

} // namespace quelvo::pix
