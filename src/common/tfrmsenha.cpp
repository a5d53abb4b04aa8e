// The password window: who authorises an operation, by user and password or by badge.
#include "common/tfrmsenha.h"

#include "common/text.h"
#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// Users and passwords are kept in upper case, so what is typed is turned to upper case as it is typed.
void emMaiusculas(QLineEdit* campo) {
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        const int cursor = campo->cursorPosition();
        campo->setText(maiusculo);
        campo->setCursorPosition(cursor);
    });
}

} // namespace

Tfrmsenha::Tfrmsenha(int acesso, VerificaSenha verifica, VerificaCracha cracha, Dialogs& dialogs,
                     QWidget* parent)
    : QDialog(parent), m_acesso(acesso), m_verifica(std::move(verifica)), m_cracha(std::move(cracha)),
      m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Segurança"));
    molduraSemIcones(this);

    QFont grande = font();
    grande.setPointSize(14);
    grande.setBold(true);

    m_edtuser = new QLineEdit(this);
    m_edtuser->setObjectName(QStringLiteral("edtuser"));
    m_edtuser->setMaxLength(20);
    m_edtsenha = new QLineEdit(this);
    m_edtsenha->setObjectName(QStringLiteral("edtsenha"));
    m_edtsenha->setEchoMode(QLineEdit::Password);
    m_edtsenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    for (QLineEdit* campo : {m_edtuser, m_edtsenha}) {
        campo->setFont(grande);
        campo->setMinimumWidth(220);
        emMaiusculas(campo);
    }

    m_ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    m_cancelar = botaoDeTecla(QStringLiteral("Cancelar"), this);

    auto* campos = new QFormLayout;
    campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campos->setHorizontalSpacing(12);
    campos->setVerticalSpacing(10);
    campos->addRow(QStringLiteral("Usuário"), m_edtuser);
    campos->addRow(QStringLiteral("Senha"), m_edtsenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(m_ok, &QPushButton::clicked, this, &Tfrmsenha::ok);
    connect(m_cancelar, &QPushButton::clicked, this, &Tfrmsenha::reject);

    // Enter, Esc and Page Down never reach the fields; a badge read into either field is taken on Enter.
    auto* keys = new KeyMap(this);
    keys->onEnter(m_edtuser,
                  [this] {
                      if (!leCracha()) m_edtsenha->setFocus();
                  })
        .onEnter(m_edtsenha,
                 [this] {
                     if (!leCracha()) ok();
                 })
        .onEnter(this, [this] { ok(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .consume(this, Qt::Key_PageDown)
        .on(this, Qt::Key_Up, [this] { m_edtuser->setFocus(); })
        .on(this, Qt::Key_Down, [this] { m_edtsenha->setFocus(); });
    keys->install();
    m_edtuser->setFocus();
}

void Tfrmsenha::ok() {
    const QString usuario = m_edtuser->text().toUpper();
    const QString senha = m_edtsenha->text().toUpper();
    if (!usuario.isEmpty() && !senha.isEmpty() && m_verifica) m_operador = m_verifica(usuario, senha);
    // Closes either way: a refusal is the caller's message, not this window's.
    done(m_operador ? Accepted : Rejected);
}

void Tfrmsenha::reject() {
    m_operador.reset();
    QDialog::reject();
}

bool Tfrmsenha::leCracha() {
    const QString codigo = m_edtuser->text().trimmed();
    // Badges are GTIN-13 beginning with 56; anything else is a user name, even if it starts with 56.
    if (!codigo.startsWith(QStringLiteral("56")) || !gtinvalido(codigo) || !m_cracha) return false;
    const ResultadoCracha lido = m_cracha(codigo);
    m_operador = lido.operador;
    if (m_operador) {
        accept();
        return true;
    }
    if (lido.encontrado) {
        // The badge is known but its owner lacks the right: refused, as a wrong password would be.
        reject();
        return true;
    }
    m_dialogs.recusa(QStringLiteral("Usuário não encontrado !"));
    m_edtuser->clear();
    m_edtsenha->clear();
    m_edtuser->setFocus();
    return true;
}

} // namespace quelvo
