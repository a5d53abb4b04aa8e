// The price-check window of quick mode.
#include "app/tfrmconsultapreco.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"
#include "terminal/entry_row.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

// The dialog is modal, and linha adds its rows in call order, one grid row each.
Tfrmconsultapreco::Tfrmconsultapreco(const terminal::ConsultaPreco& item, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrmconsultapreco"));
    setWindowTitle(QStringLiteral("Consulta de preço"));
    molduraSemIcones(this);
    setModal(true);

    auto* titulo = new QLabel(terminal::rotuloConsultaPreco(), this);
    titulo->setObjectName(QStringLiteral("lbtitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFont(fonteAlerta());

    m_grade = new QGridLayout;
    m_grade->setHorizontalSpacing(14);
    m_grade->setVerticalSpacing(8);
    // Each first argument becomes the object name of the value label, which is how valor finds it.
    linha(QStringLiteral("ref"), QStringLiteral("Referência"), item.ref);
    linha(QStringLiteral("barra"), QStringLiteral("Cod.Barras"), item.barra);
    linha(QStringLiteral("descricao"), QStringLiteral("Descrição"), item.descricao);
    linha(QStringLiteral("marca"), QStringLiteral("Marca"), item.marca);
    linha(QStringLiteral("un"), QStringLiteral("UN"), item.un);
    // The list price shows two decimals rounded half-even; the sale price below shows three
    // decimals rounded half-up.
    linha(QStringLiteral("preco"), QStringLiteral("Preço R$"),
          formatPtBr(item.preco, 2, RoundingMode::HalfEven), true);
    // An offer or a typed price is what the line will charge: showing only the list price would quote the
    // customer a price the sale does not use.
    if (item.precoVenda != item.preco)
        linha(QStringLiteral("precovenda"), QStringLiteral("Preço de venda R$"),
              formatPtBr(item.precoVenda, 3, RoundingMode::HalfUp), true);

    auto* vender = botaoDeTecla(QStringLiteral("ENTER - Vender"), this);
    vender->setObjectName(QStringLiteral("btvender"));
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    voltar->setObjectName(QStringLiteral("btvoltar"));
    connect(vender, &QPushButton::clicked, this, &QDialog::accept);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(vender);
    botoes->addWidget(voltar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(titulo);
    layout->addLayout(m_grade);
    layout->addLayout(botoes);
    setMinimumWidth(560);

    // Enter and Esc do what the two buttons do: accept sells, reject returns.
    auto* teclas = new KeyMap(this);
    teclas->onEnter(this, [this] { accept(); });
    teclas->on(this, Qt::Key_Escape, [this] { reject(); });
    teclas->install();
}

void Tfrmconsultapreco::linha(const QString& nome, const QString& rotulo, const QString& texto,
                              bool destaque) {
    // The caption goes right-aligned in column 0 and the value in column 1, at row m_linhas, which
    // then moves on.
    auto* r = new QLabel(rotulo, this);
    auto* v = new QLabel(texto, this);
    v->setObjectName(nome);
    // Value labels cannot be selected or copied.
    v->setTextInteractionFlags(Qt::NoTextInteraction);
    if (destaque) {
        QFont f = v->font();
        // A highlighted value is bold and 8 points larger than the label's own font.
        f.setPointSize(f.pointSize() + 8);
        f.setBold(true);
        v->setFont(f);
    }
    m_grade->addWidget(r, m_linhas, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_grade->addWidget(v, m_linhas, 1);
    ++m_linhas;
}

QLabel* Tfrmconsultapreco::valor(const QString& nome) const {
    // Returns null when no row has that name, e.g. "precovenda" when the offer price equals the
    // list price.
    return findChild<QLabel*>(nome);
}

bool JanelaConsultaPreco::confirmaVenda(TerminalContext&, const terminal::ConsultaPreco& item) {
    // The dialog is built on the stack over m_parent. The QPointer turns null if that widget is
    // destroyed, and the dialog then has no parent.
    Tfrmconsultapreco janela(item, m_parent);
    // True only when the dialog is accepted (Enter or the sell button); Esc or closing the window
    // answers false. The context is not used.
    return janela.exec() == QDialog::Accepted;
}

} // namespace quelvo
