// The complementary document dialog.
#include "closing/tfrmobscf.h"

#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

Tfrmobscf::Tfrmobscf(const QString& caption, const QString& titulo, const QStringList& texto, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Documento complementar de venda") : caption);
    molduraSemIcones(this);

    m_titulo = new QLabel(titulo.isEmpty() ? QStringLiteral("Documento complementar") : titulo, this);
    m_titulo->setObjectName(QStringLiteral("titulo"));
    QFont ft = m_titulo->font();
    ft.setPointSize(14);
    ft.setBold(true);
    m_titulo->setFont(ft);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setPlainText(texto.join(u'\n'));
    m_memo->setMinimumSize(560, 300);

    auto* btok = botaoDeTecla(QStringLiteral("F2 - Ok"), this);
    auto* btcancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(btok, &QPushButton::clicked, this, &Tfrmobscf::ok);
    connect(btcancelar, &QPushButton::clicked, this, &Tfrmobscf::cancela);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btcancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titulo);
    layout->addWidget(m_memo, 1);
    layout->addLayout(botoes);

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_F2, [this] { ok(); }).on(this, Qt::Key_Escape, [this] { cancela(); });
    keys->install();
    m_memo->setFocus();
}

void Tfrmobscf::ok() {
    QStringList linhas = m_memo->toPlainText().split(u'\n');
    // A memo ending in a line break has no empty line after it; an empty memo has no lines.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    m_linhas = linhas;
    accept();
}

void Tfrmobscf::cancela() {
    m_linhas = QStringList();
    reject();
}

std::optional<QStringList> observacoes(const QString& caption, const QString& titulo,
                                       const QStringList& texto, QWidget* parent) {
    Tfrmobscf tela(caption, titulo, texto, parent);
    tela.exec();
    return tela.linhas();
}

} // namespace quelvo::closing
