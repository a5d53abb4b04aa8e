// The general discount dialog.
#include "closing/tfrmdetalhes.h"
#include "closing/value_fields_qt.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

Tfrmdetalhes::Tfrmdetalhes(Decimal bruto, QWidget* parent)
    : QDialog(parent), m_bruto(bruto), m_atual(discountFromPercent(bruto, Decimal())) {
    setWindowTitle(QStringLiteral("Descontos"));
    molduraSemIcones(this);

    m_edtbruto = novoCampoValor("edtbruto", this);
    m_edtbruto->setReadOnly(true);
    m_edtbruto->setFocusPolicy(Qt::NoFocus);
    m_edtdesconto = novoCampoValor("edtdesconto", this);
    m_edtvldesconto = novoCampoValor("edtvldesconto", this);
    m_edtliquido = novoCampoValor("edtliquido", this);

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(btok, &QPushButton::clicked, this, &Tfrmdetalhes::ok);
    connect(btvoltar, &QPushButton::clicked, this, &Tfrmdetalhes::reject);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Valor bruto R$"), m_edtbruto);
    campos->addRow(QStringLiteral("Percentual de desconto %"), m_edtdesconto);
    campos->addRow(QStringLiteral("Valor do desconto R$"), m_edtvldesconto);
    campos->addRow(QStringLiteral("Valor líquido R$"), m_edtliquido);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    m_edtbruto->setText(textoCampoValor(m_bruto));
    mostra();

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { ok(); }).on(this, Qt::Key_Escape, [this] { reject(); });
    for (QLineEdit* campo : {m_edtdesconto, m_edtvldesconto, m_edtliquido}) {
        // Leaving a field by any way (keys, mouse) works the others out from it.
        connect(campo, &QLineEdit::editingFinished, this, [this, campo] { sai(campo); });
        keys->on(campo, Qt::Key_Down, [this, campo] { move(campo, 1); })
            .on(campo, Qt::Key_Up, [this, campo] { move(campo, -1); })
            .onText(campo, [campo](const QString& t) { return textoDeValor(campo, t); });
    }
    keys->install();
    m_edtdesconto->setFocus();
    m_edtdesconto->selectAll();
}

void Tfrmdetalhes::mostra() {
    m_edtdesconto->setText(textoCampoValor(m_atual.percentual));
    m_edtvldesconto->setText(textoCampoValor(m_atual.valor));
    m_edtliquido->setText(textoCampoValor(m_atual.liquido));
}

void Tfrmdetalhes::sai(QLineEdit* campo) {
    const Decimal v = valordetexto(campo->text());
    if (campo == m_edtdesconto)
        m_atual = discountFromPercent(m_bruto, v);
    else if (campo == m_edtvldesconto)
        m_atual = discountFromValue(m_bruto, v);
    else if (campo == m_edtliquido)
        m_atual = discountFromNet(m_bruto, v);
    mostra();
}

void Tfrmdetalhes::move(QLineEdit* de, int passo) {
    const QList<QLineEdit*> ordem{m_edtdesconto, m_edtvldesconto, m_edtliquido};
    const int i = int(ordem.indexOf(de));
    const int para = qBound(0, i + passo, int(ordem.size()) - 1);
    sai(de);
    ordem.at(para)->setFocus(Qt::TabFocusReason);
    ordem.at(para)->selectAll();
}

void Tfrmdetalhes::ok() {
    // What is typed in the field at hand counts as if the operator had left it.
    if (auto* campo = qobject_cast<QLineEdit*>(focusWidget()); campo && campo != m_edtbruto) sai(campo);
    m_confirmado = m_atual;
    accept();
}

void Tfrmdetalhes::reject() {
    m_confirmado.reset();
    QDialog::reject();
}

std::optional<DescontoGeral> descontogeral(Decimal bruto, QWidget* parent) {
    Tfrmdetalhes tela(bruto, parent);
    tela.exec();
    return tela.desconto();
}

} // namespace quelvo::closing
