// The sale-finished screen: its controls, its activation and how a key runs.
#include "printing/tfrmfimvenda.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvo::printing {

void fimdevenda(TerminalContext& ctx, const FimDeVenda& dados, QWidget* parent, VerReceita verreceita) {
    // The dialog lives on the stack; exec blocks until it is accepted or rejected.
    Tfrmfimvenda tela(ctx, dados, parent, std::move(verreceita));
    tela.exec();
}

Tfrmfimvenda::Tfrmfimvenda(TerminalContext& ctx, const FimDeVenda& dados, QWidget* parent, VerReceita verreceita)
    : QDialog(parent), m_ctx(ctx), m_sessao(ctx, dados), m_verreceita(std::move(verreceita)) {
    setObjectName(QStringLiteral("frmfimvenda"));
    setWindowTitle(QStringLiteral("Venda finalizada"));
    molduraSemIcones(this);
    // mostraTitulo writes to m_lbtitulo, which constroi creates on the next line, so the callback
    // must not fire before that.
    m_sessao.aoMudarTitulo = [this](const QString& t, bool processando) { mostraTitulo(t, processando); };
    constroi();
    instalaTeclas();
}

void Tfrmfimvenda::constroi() {
    m_lbtitulo = new QLabel(SessaoFimVenda::titulo(), this);
    m_lbtitulo->setObjectName(QStringLiteral("lbtitulo"));
    m_lbtitulo->setAlignment(Qt::AlignCenter);
    QFont ft = m_lbtitulo->font();
    ft.setPointSize(18);
    ft.setBold(true);
    m_lbtitulo->setFont(ft);

    // What the recording handed over.
    auto* pagamento = new QGroupBox(this);
    pagamento->setObjectName(QStringLiteral("pn_pagamento"));
    auto* lp = new QGridLayout(pagamento);
    const FimDeVenda& d = m_sessao.dados();
    // Each of the three amounts gets a row, formatted in pt-BR with two decimals rounded
    // half-even.
    const std::pair<const char16_t*, Decimal> valores[] = {
        {u"Valor total da venda R$", d.total}, {u"Pagamentos R$", d.pagamentos}, {u"Troco R$", d.troco}};
    int linha = 0;
    for (const auto& [rotulo, valor] : valores) {
        lp->addWidget(new QLabel(QString::fromUtf16(rotulo), pagamento), linha, 0);
        auto* v = new QLabel(formatPtBr(valor, 2, RoundingMode::HalfEven), pagamento);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont fv = v->font();
        fv.setPointSize(14);
        fv.setBold(true);
        v->setFont(fv);
        lp->addWidget(v, linha, 1);
        ++linha;
    }

    m_pnbotoes = new QWidget(this);
    m_pnbotoes->setObjectName(QStringLiteral("pnbotoes"));
    // The layout is created empty here; adiciona later fetches it through layout() and casts it
    // back.
    new QGridLayout(m_pnbotoes);

    m_btfim = new QPushButton(QStringLiteral("ENTER / ESC - FIM"), this);
    m_btfim->setObjectName(QStringLiteral("btfim"));
    m_btfim->setFocusPolicy(Qt::StrongFocus);
    m_btfim->setMinimumHeight(44);
    connect(m_btfim, &QPushButton::clicked, this, &QDialog::accept);
    m_botoes.insert(QStringLiteral("fim"), m_btfim);

    auto* l = new QVBoxLayout(this);
    l->addWidget(m_lbtitulo);
    l->addWidget(pagamento);
    l->addWidget(m_pnbotoes);
    l->addWidget(m_btfim);
}

void Tfrmfimvenda::adiciona(QChar tecla, const QString& dica, Acao acao) {
    auto* grade = static_cast<QGridLayout*>(m_pnbotoes->layout());
    // The existing button count places the new one three to a row; the fourth button goes to row
    // 1, column 0.
    const int n = grade->count();
    auto* b = botaoDeTecla(dica, m_pnbotoes);
    b->setObjectName(QStringLiteral("bt") + tecla);
    b->setMinimumWidth(260);
    grade->addWidget(b, n / 3, n % 3);
    connect(b, &QPushButton::clicked, this, [this, tecla] { pressiona(tecla); });
    m_botoes.insert(QString(tecla), b);
    // Keys are looked up upper-case by pressiona and eventFilter, so a key registered in lower
    // case is never reached.
    m_teclas.insert(tecla, std::move(acao));
}

QPushButton* Tfrmfimvenda::botao(const QString& nome) const {
    return m_botoes.value(nome);
}

void Tfrmfimvenda::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_btfim->setFocus();
    // showEvent can come again after a hide; m_ativada limits ativa and the automatic documents to
    // the first showing.
    if (m_ativada) return;
    m_ativada = true;
    const QList<QChar> automaticas = m_sessao.ativa();
    atualizaBotoes();
    // The documents the settings print by themselves run once the window is on screen.
    if (!automaticas.isEmpty())
        QTimer::singleShot(0, this, [this, automaticas] {
            bool fechar = false;
            for (QChar t : automaticas) {
                const Acao acao = m_teclas.value(t);
                executa([&]() -> Desfecho {
                    const Desfecho d = acao();
                    fechar = fechar || d.fechar;
                    return {};
                });
            }
            if (fechar) accept();
        });
}

bool Tfrmfimvenda::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // While an action runs, every key press is swallowed with this warning, Enter and Esc
    // included.
    if (m_ocupado) {
        m_ctx.dialogs().avisa(QStringLiteral("Tenha paciência. Sua solicitação está sendo processada !"),
                              Aviso, QStringLiteral("* * *"));
        return true;
    }
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        return true;
    default:
        break;
    }
    const QString texto = k->text().toUpper();
    // Upper-casing lets lower-case letters hit the same action. Shift is allowed, but Ctrl, Alt
    // and Meta combinations fall through to the default handling.
    if (texto.size() == 1 && m_teclas.contains(texto.at(0)) &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        pressiona(texto.at(0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmfimvenda::pressiona(QChar tecla) {
    const QChar t = tecla.toUpper();
    if (m_ocupado) {
        m_ctx.dialogs().avisa(QStringLiteral("Tenha paciência. Sua solicitação está sendo processada !"),
                              Aviso, QStringLiteral("* * *"));
        return;
    }
    // A key with no registered action does nothing.
    if (const auto acao = m_teclas.value(t)) executa(acao);
}

void Tfrmfimvenda::executa(const Acao& acao) {
    // The flag is raised before the action so that keys delivered before it returns are refused by
    // pressiona and eventFilter.
    m_ocupado = true;
    m_btfim->setEnabled(false);
    const Desfecho d = acao();
    m_ocupado = false;
    m_btfim->setEnabled(true);
    // The buttons are refreshed after every action, since an action may change whether e-mailing
    // the NFC-e is enabled.
    atualizaBotoes();
    if (d.fechar)
        accept();
    else if (isVisible())
        m_btfim->setFocus();
}

void Tfrmfimvenda::atualizaBotoes() {
    // Only the U button is affected, and only when it exists.
    if (QPushButton* u = botao(QStringLiteral("U"))) u->setEnabled(m_sessao.emailNfceHabilitado());
}

void Tfrmfimvenda::mostraTitulo(const QString& titulo, bool processando) {
    m_lbtitulo->setText(titulo);
    m_lbtitulo->setStyleSheet(processando ? QStringLiteral("color: red;") : QString());
    // repaint paints at once, so the new title appears even while the action that set it keeps the
    // event loop busy.
    m_lbtitulo->repaint();
}

} // namespace quelvo::printing
