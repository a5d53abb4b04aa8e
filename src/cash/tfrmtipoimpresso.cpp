// The print-kind window: keys 1 and 3 (either keyboard) choose, Esc goes back.
#include "cash/tfrmtipoimpresso.h"

#include "common/tfrmcomum.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::cash {

Tfrmtipoimpresso::Tfrmtipoimpresso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrmtipoimpresso"));
    setWindowTitle(QStringLiteral("Seleção do tipo de impressão"));
    molduraSemIcones(this);
    auto* titulo = new QLabel(QStringLiteral("IMPRESSÃO"), this);
    titulo->setAlignment(Qt::AlignCenter);
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);
    auto* mini = botaoDeTecla(QStringLiteral("1 - Mini impressora 80mm"), this);
    auto* grafica = botaoDeTecla(QStringLiteral("3 - Impressora do windows"), this);
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(mini, &QPushButton::clicked, this, [this] { escolhe(ImpressaoMiniImpressora); });
    connect(grafica, &QPushButton::clicked, this, [this] { escolhe(ImpressaoGrafica); });
    connect(voltar, &QPushButton::clicked, this, [this] { escolhe(ImpressaoVoltar); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(mini);
    layout->addWidget(grafica);
    layout->addWidget(voltar);

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { escolhe(ImpressaoVoltar); });
    keys->on(this, Qt::Key_1, [this] { escolhe(ImpressaoMiniImpressora); }, Qt::KeypadModifier);
    keys->on(this, Qt::Key_3, [this] { escolhe(ImpressaoGrafica); }, Qt::KeypadModifier);
    // The keypad's 1 and 3 are bound here through KeypadModifier, and the text handler below takes
    // the same digits by their typed text. Returning false there leaves any other text unhandled.
    keys->onText(this, [this](const QString& t) {
        if (t == u"1") escolhe(ImpressaoMiniImpressora);
        else if (t == u"3") escolhe(ImpressaoGrafica);
        else return false;
        return true;
    });
    keys->install();
}

// The choice is stored before the dialog closes, so tipo() can be read after exec returns. Voltar
// rejects the dialog and the two printers accept it.
void Tfrmtipoimpresso::escolhe(int tipo) {
    m_tipo = tipo;
    if (tipo == ImpressaoVoltar)
        reject();
    else
        accept();
}

// If the window is closed without going through escolhe, m_tipo keeps its initial ImpressaoVoltar,
// so the caller gets 99 and prints nothing.
int escolhetipoimpressao(QWidget* parent) {
    Tfrmtipoimpresso janela(parent);
    janela.exec();
    return janela.tipo();
}

} // namespace quelvo::cash
