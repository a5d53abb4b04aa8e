/*
 * Asks for the remark of a stock count in a one-line field of at most 100 characters, with Ok and
 * Cancel buttons. Enter accepts and Escape rejects from anywhere in the dialog. The caller reads
 * observacoes() once the dialog has closed.
 */
#include "products/tfrminventario.h"

#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::products {

Tfrminventario::Tfrminventario(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrminventario"));
    setWindowTitle(QStringLiteral("Inventário de estoque"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Inventário de estoque - Acerto"), this);
    auto* rotulo = new QLabel(QStringLiteral("Observações"), this);
    m_obs = new QLineEdit(this);
    m_obs->setObjectName(QStringLiteral("edtobs"));
    // The field is capped at 100 characters, so the remark never grows longer than that.
    m_obs->setMaxLength(100);
    rotulo->setBuddy(m_obs);

    auto* ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    ok->setObjectName(QStringLiteral("btok"));
    auto* cancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btcancelar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(rotulo);
    layout->addWidget(m_obs);
    layout->addLayout(botoes);

    auto* keys = new KeyMap(this);
    // Enter accepts even while the cursor is in the field, so the remark line needs no Tab to
    // reach Ok.
    keys->onEnter(this, [this] { accept(); });
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    // Focus is set last, after the layout is built, so typing goes straight into the remark.
    m_obs->setFocus();
}

QString Tfrminventario::observacoes() const {
    // The text comes back as typed, neither trimmed nor checked, and it may be empty.
    return m_obs->text();
}

} // namespace quelvo::products
