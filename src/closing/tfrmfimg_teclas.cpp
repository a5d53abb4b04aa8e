// The closing screen's keys, all in one map, and how an action's outcome is shown.
#include "closing/tfrmfimg.h"

#include "common/tfrmcomum.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>

namespace quelvo::closing {

void Tfrmfimg::instalaTeclas() {
    m_teclas = new KeyMap(this);
    KeyMap& k = *m_teclas;
    auto acao = [this](Campo (SessaoFechamento::*op)()) {
        return [this, op] { executa([this, op] { return (m_sessao.*op)(); }); };
    };

    // The same on every field.
    k.on(this, Qt::Key_Escape, acao(&SessaoFechamento::desiste));
    k.on(this, Qt::Key_F2, acao(&SessaoFechamento::dados));
    k.on(this, Qt::Key_F3, acao(&SessaoFechamento::orcamento));
    k.on(this, Qt::Key_F5, acao(&SessaoFechamento::descontos));
    k.on(this, Qt::Key_F8, [this] {
        executa([this] {
            m_sessao.alternaVale();
            return Campo::Mantem;
        });
    });
    k.on(this, Qt::Key_F11, acao(&SessaoFechamento::prevenda));
    k.on(this, Qt::Key_F12, [this] { f12(); });
    k.on(this, Qt::Key_Up, [this] { proximoCampo(false); });
    k.on(this, Qt::Key_Down, [this] { proximoCampo(true); });
    k.onEnter(this, [this] { proximoCampo(true); });

    // The amount: Enter enters the payment; a letter chooses the method by its shortcut.
    k.onEnter(m_edtpgto, acao(&SessaoFechamento::entrapagamento));
    k.onText(m_edtpgto, [this](const QString& texto) { return textoPgto(texto); });

    // The method field: any key opens the lookup; no quote from it.
    k.onEnter(m_edtformapgto, acao(&SessaoFechamento::escolheforma));
    k.consume(m_edtformapgto, Qt::Key_F3);
    k.onText(m_edtformapgto, [this](const QString&) {
        executa([this] { return m_sessao.escolheforma(); });
        return true;
    });

    // The total of a receipt.
    k.onEnter(m_edtvltotal, acao(&SessaoFechamento::saiTotal));
    k.onText(m_edtvltotal, [this](const QString& texto) { return textoValor(m_edtvltotal, texto); });

    // Customer and seller.
    k.onEnter(m_edtcodigocliente, acao(&SessaoFechamento::enterCliente));
    k.onText(m_edtcodigocliente,
             [this](const QString& texto) { return textoDigitos(m_edtcodigocliente, texto); });
    k.onEnter(m_edtvendedor, acao(&SessaoFechamento::enterVendedor));
    k.onText(m_edtvendedor, [this](const QString& texto) { return textoDigitos(m_edtvendedor, texto); });

    // The instalment panel.
    k.onEnter(m_edtdesdobra, acao(&SessaoFechamento::enterPlano));
    k.onText(m_edtdesdobra, [this](const QString& texto) { return textoDigitos(m_edtdesdobra, texto); });
    k.onEnter(m_edtpartida, acao(&SessaoFechamento::confirmaPainel));
    for (QLineEdit* e : {m_edtqtde, m_edtperiodo, m_edtpartida})
        k.onText(e, [this, e](const QString& texto) { return textoDigitos(e, texto); });
    k.onText(m_edtjuro, [this](const QString& texto) { return textoValor(m_edtjuro, texto); });
    k.on(m_painel, Qt::Key_Escape, acao(&SessaoFechamento::cancelaPainel));

    // The finishing buttons.
    k.onEnter(m_btfim, acao(&SessaoFechamento::confirma));
    k.onEnter(m_btprevenda, acao(&SessaoFechamento::prevenda));

    k.install();
}

// F12 finishes from anywhere, and from the amount only while the button can be pressed.
void Tfrmfimg::f12() {
    if (!m_btfim->isVisible() || !m_btfim->isEnabled()) return;
    executa([this] { return m_sessao.confirma(); });
}

void Tfrmfimg::executa(const std::function<Campo()>& acao) {
    // One action at a time: a key pressed while a dialog of the last one is open waits its turn.
    if (m_ocupado) return;
    Campo foco;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        leCampos();
        foco = acao();
        mostra();
    }
    if (m_sessao.saida() != Saida::Aberta) {
        accept();
        return;
    }
    foca(foco);
}

void Tfrmfimg::foca(Campo campo) {
    QLineEdit* alvo = nullptr;
    switch (campo) {
    case Campo::Mantem:
        return;
    case Campo::Pgto:
    case Campo::FormaPgto:
        alvo = m_edtpgto;
        break;
    case Campo::Cliente:
        alvo = m_edtcodigocliente;
        break;
    case Campo::Vendedor:
        alvo = m_edtvendedor;
        break;
    case Campo::Id:
        alvo = m_edtid;
        break;
    case Campo::Total:
        alvo = m_edtvltotal;
        break;
    case Campo::Desdobra:
        alvo = m_edtdesdobra;
        break;
    case Campo::Qtde:
        alvo = m_edtqtde;
        break;
    case Campo::Partida:
        alvo = m_edtpartida;
        break;
    case Campo::Periodo:
        alvo = m_edtperiodo;
        break;
    case Campo::Juro:
        alvo = m_edtjuro;
        break;
    case Campo::Fim:
        (m_sessao.lancar_pre_venda() ? m_btprevenda : m_btfim)->setFocus();
        return;
    }
    if (!alvo || !alvo->isEnabled() || !alvo->isVisible()) return;
    alvo->setFocus();
    alvo->selectAll();
}

void Tfrmfimg::proximoCampo(bool proximo) {
    focusNextPrevChild(proximo);
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget())) e->selectAll();
}

// Amounts take digits, the comma and backspace; a point typed becomes a comma.
bool Tfrmfimg::textoValor(QLineEdit* campo, const QString& texto) {
    for (QChar c : texto) {
        if (c == u'.') c = u',';
        if ((c.isDigit() || c == u',') && !campo->isReadOnly()) campo->insert(QString(c));
    }
    return true;
}

// Codes take digits and backspace only.
bool Tfrmfimg::textoDigitos(QLineEdit* campo, const QString& texto) {
    for (QChar c : texto)
        if (c.isDigit() && !campo->isReadOnly()) campo->insert(QString(c));
    return true;
}

bool Tfrmfimg::textoPgto(const QString& texto) {
    const QChar c = texto.isEmpty() ? QChar() : texto.at(0).toUpper();
    if (c >= u'A' && c <= u'Z') {
        executa([this, c] { return m_sessao.atalho(c); });
        return true;
    }
    return textoValor(m_edtpgto, texto);
}

bool Tfrmfimg::noPainel(const QWidget* w) const {
    return w && (w == m_painel || m_painel->isAncestorOf(w));
}

// Entering a field outside the panel closes the panel; leaving the total of a receipt takes it.
void Tfrmfimg::focoMudou(QWidget* antes, QWidget* agora) {
    if (m_ocupado || !agora || !isAncestorOf(agora)) return;
    if (m_sessao.tela().painelVisivel && !noPainel(agora) && qobject_cast<QLineEdit*>(agora)) {
        m_sessao.escondePainel();
        m_painel->hide();
    }
    if (antes == m_edtvltotal && m_sessao.tela().totalEditavel) {
        QScopedValueRollback ocupado(m_ocupado, true);
        leCampos();
        m_sessao.saiTotal();
        mostra();
    }
}

void Tfrmfimg::duploClique(int linha) {
    if (linha < 0 || linha >= m_linhas->rowCount()) return;
    const qint64 rowid = m_linhas->item(linha, 0)->data(Qt::UserRole).toLongLong();
    executa([this, rowid] {
        m_sessao.alteraVencimento(rowid);
        return Campo::Mantem;
    });
}

} // namespace quelvo::closing
