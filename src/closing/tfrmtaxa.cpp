// The charge-rate dialog.
#include "closing/tfrmtaxa.h"
#include "closing/value_fields_qt.h"

#include "common/clock.h"
#include "common/formats.h"
#include "common/qtdialogs.h"
#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

Tfrmtaxa::Tfrmtaxa(Dialogs& dialogs, Decimal taxa, Decimal valor, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_taxaInicial(taxa) {
    setWindowTitle(QStringLiteral("Taxa de encargos"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("TAXA DE ENCARGOS"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont ft = titulo->font();
    ft.setPointSize(14);
    ft.setBold(true);
    titulo->setFont(ft);

    m_edtvalor = novoCampoValor("edtvalor", this);
    m_edttaxa = novoCampoValor("edttaxa", this);
    m_edtencargos = novoCampoValor("edtencargos", this);
    m_edttotal = novoCampoValor("edttotal", this);

    auto* btconfirmar = botaoDeTecla(QStringLiteral("Confirmar"), this);
    auto* btcancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(btconfirmar, &QPushButton::clicked, this, [this] {
        if (auto* campo = qobject_cast<QLineEdit*>(focusWidget())) sai(campo);
        confirmar();
    });
    connect(btcancelar, &QPushButton::clicked, this, &Tfrmtaxa::reject);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Valor R$"), m_edtvalor);
    campos->addRow(QStringLiteral("Taxa de encargos %"), m_edttaxa);
    campos->addRow(QStringLiteral("Valor dos encargos R$"), m_edtencargos);
    campos->addRow(QStringLiteral("Total R$"), m_edttotal);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btconfirmar);
    botoes->addWidget(btcancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    mostra(chargeOnOpening(valor, taxa));

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    const QList<QLineEdit*> ordem{m_edtvalor, m_edttaxa, m_edtencargos, m_edttotal};
    for (QLineEdit* campo : ordem) {
        // Leaving a field by any way (keys, mouse) shows it again as money and works the others out.
        connect(campo, &QLineEdit::editingFinished, this, [this, campo] { sai(campo); });
        keys->on(campo, Qt::Key_Up, [this, campo] { move(campo, -1); })
            .onText(campo, [campo](const QString& t) { return textoDeValor(campo, t); });
        if (campo == m_edttotal) {
            keys->onEnter(campo, [this] {
                sai(m_edttotal);
                confirmar();
            });
        } else {
            keys->onEnter(campo, [this, campo] { move(campo, 1); }).on(campo, Qt::Key_Down, [this, campo] {
                move(campo, 1);
            });
        }
    }
    keys->install();
    m_edttaxa->setFocus();
    m_edttaxa->selectAll();
}

ChargeRate Tfrmtaxa::lidos() const {
    return {valordetexto(m_edtvalor->text()), valordetexto(m_edttaxa->text()),
            valordetexto(m_edtencargos->text()), valordetexto(m_edttotal->text())};
}

void Tfrmtaxa::mostra(const ChargeRate& t) {
    m_edtvalor->setText(textoCampoValor(t.valor));
    m_edttaxa->setText(textoCampoValor(t.taxa));
    m_edtencargos->setText(textoCampoValor(t.vl_encargos));
    m_edttotal->setText(textoCampoValor(t.total));
}

void Tfrmtaxa::sai(QLineEdit* campo) {
    const ChargeRate t = lidos();
    if (campo == m_edtvalor)
        mostra(chargeAfterValue(t));
    else if (campo == m_edttaxa)
        mostra(chargeAfterRate(t));
    else if (campo == m_edtencargos)
        mostra(chargeAfterCharges(t, m_taxaInicial));
    else if (campo == m_edttotal)
        mostra(chargeAfterTotal(t, m_taxaInicial));
}

void Tfrmtaxa::move(QLineEdit* de, int passo) {
    const QList<QLineEdit*> ordem{m_edtvalor, m_edttaxa, m_edtencargos, m_edttotal};
    const int para = qBound(0, int(ordem.indexOf(de)) + passo, int(ordem.size()) - 1);
    sai(de);
    ordem.at(para)->setFocus(Qt::TabFocusReason);
    ordem.at(para)->selectAll();
}

void Tfrmtaxa::confirmar() {
    const ChargeRate t = lidos();
    if (!chargeConfirmable(t)) {
        m_dialogs.recusa(QStringLiteral("O valor não é válido para efetuar o cálculo !"));
        return;
    }
    m_confirmado = t;
    accept();
}

void Tfrmtaxa::reject() {
    m_confirmado = {};
    QDialog::reject();
}

Decimal pedetaxa(Decimal taxa, Decimal valor, QWidget* parent) {
    const SystemClock relogio;
    QtDialogs dialogs(relogio, parent);
    Tfrmtaxa tela(dialogs, taxa, valor, parent);
    dialogs.setParent(&tela);
    tela.exec();
    return tela.taxa();
}

} // namespace quelvo::closing
