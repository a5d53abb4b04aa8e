// The birthday alert window.
#include "customers/tfrmaniversario.h"

#include "common/tfrmcomum.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

// The date shows as dd/MM/yyyy, or blank when invalid; the message text comes from
// textoAniversario for the alert's type.
Tfrmaniversario::Tfrmaniversario(const AvisoAniversario& aviso, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Atenção Aniversário Próximo"));
    molduraSemIcones(this);
    auto* cliente = new QLabel(QStringLiteral("%1 - %2").arg(aviso.codigo).arg(aviso.nome), this);
    cliente->setObjectName(QStringLiteral("cliente"));
    auto* nascimento =
        new QLabel(QStringLiteral("Data de nascimento é: ") +
                       (aviso.nascimento.isValid() ? aviso.nascimento.toString(QStringLiteral("dd/MM/yyyy"))
                                                   : QString()),
                   this);
    nascimento->setObjectName(QStringLiteral("nascimento"));
    m_mensagem = new QLabel(textoAniversario(aviso.tipo), this);
    m_mensagem->setObjectName(QStringLiteral("mensagem"));
    m_mensagem->setFont(fonteAlerta());
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cliente);
    layout->addWidget(nascimento);
    layout->addWidget(m_mensagem);
    layout->addWidget(voltar, 0, Qt::AlignRight);
    // Esc rejects like the button does, so both close the window the same way.
    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
}

// The terminal's rule and today's date go to aniversariocliente; a query error or no alert returns
// false without a beep or window.
bool avisaaniversario(TerminalContext& ctx, qint64 codigo, QWidget* parent) {
    const int regra = int(ctx.path().integer(QStringLiteral("alerta_aniver")));
    auto aviso = aniversariocliente(ctx.banco(), regra, ctx.clock().today(), codigo);
    if (!aviso || !aviso.value()) return false;
    ctx.dialogs().beep();
    // The window is modal: the function returns true only once the operator has closed it.
    Tfrmaniversario janela(*aviso.value(), parent);
    janela.exec();
    return true;
}

} // namespace quelvo
