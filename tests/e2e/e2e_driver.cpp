// Driving the real program by its keys: waiting for windows, typing, scripts through modal windows,
// and the loopback receipt printer.
#include "e2e_driver.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QHostAddress>
#include <QLabel>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace quelvo::e2e {

namespace {

QString nomeDe(const QWidget* w) {
    if (!w) return QStringLiteral("nenhuma");
    QString nome = QString::fromLatin1(w->metaObject()->className());
    if (const qsizetype i = nome.lastIndexOf(u"::"); i >= 0) nome = nome.mid(i + 2);
    if (!w->objectName().isEmpty() && w->objectName() != nome) nome += QStringLiteral(" \"%1\"").arg(w->objectName());
    return nome;
}

// Whether the window is ready for keys; when it is, `alvo` is where they go. The offscreen platform
// does not hand activation back to a window when a modal one above it closes: the window manager's part
// is done here.
bool pronta(QWidget* janela, const QString& foco, QWidget** alvo) {
    if (!janela || !janela->isVisible()) return false;
    if (!janela->isActiveWindow()) {
        janela->activateWindow();
        return false;
    }
    QWidget* f = janela->focusWidget();
    if (!foco.isEmpty() && (!f || f->objectName() != foco)) return false;
    *alvo = f && f->isVisible() ? f : janela;
    return true;
}

QWidget* procura(const QString& nome, const QString& foco, QWidget** alvo) {
    QWidget* w = janelaAtiva();
    if (!w && !QApplication::activeModalWidget()) {
        // Nothing active and nothing modal: the visible top-level window of that name gets the keys.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && ehJanela(t, nome)) w = t;
    }
    if (w && ehJanela(w, nome) && pronta(w, foco, alvo)) return w;
    return nullptr;
}

QString esperava(const QString& nome, const QString& foco, int ms) {
    return QStringLiteral("esperava a janela %1%2 em %3 ms; as teclas iam para %4")
        .arg(nome, foco.isEmpty() ? QString() : QStringLiteral(" (foco: %1)").arg(foco))
        .arg(ms)
        .arg(descreveOndeEstamos());
}

} // namespace

bool ehJanela(const QWidget* w, const QString& nome) {
    if (!w) return false;
    if (w->objectName() == nome) return true;
    const QString classe = QString::fromLatin1(w->metaObject()->className());
    return classe == nome || classe.endsWith(QStringLiteral("::") + nome) || w->inherits(nome.toLatin1().constData()) ||
           w->inherits(("quelvo::" + nome.toLatin1()).constData());
}

QWidget* janelaAtiva() {
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    return QApplication::activeWindow();
}

QString descreveOndeEstamos() {
    QWidget* w = janelaAtiva();
    QString texto = nomeDe(w);
    if (!w) return texto;
    texto += QStringLiteral(" (foco: %1)").arg(nomeDe(w->focusWidget()));
    // What a message window says is what the reader of a failure needs most.
    QStringList dizeres;
    if (QApplication::activeModalWidget() == w)
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().trimmed().isEmpty()) dizeres << l->text().trimmed();
    if (!dizeres.isEmpty()) texto += QStringLiteral(" dizendo \"%1\"").arg(dizeres.mid(0, 4).join(QStringLiteral(" | ")));
    return texto;
}

QWidget* esperaJanela(const QString& nome, int ms, const QString& foco, QString* erro) {
    QWidget* alvo = nullptr;
    QWidget* achada = nullptr;
    (void)QTest::qWaitFor([&] { return (achada = procura(nome, foco, &alvo)) != nullptr; }, ms);
    if (!achada && erro) *erro = esperava(nome, foco, ms);
    return achada;
}

bool digita(const QString& nome, const QString& texto, QString* erro, int ms) {
    if (!esperaJanela(nome, ms, {}, erro)) return false;
    QWidget* alvo = nullptr;
    procura(nome, {}, &alvo);
    QTest::keyClicks(alvo, texto);
    return true;
}

bool tecla(const QString& nome, QKeyCombination t, QString* erro, int ms) {
    if (!esperaJanela(nome, ms, {}, erro)) return false;
    QWidget* alvo = nullptr;
    procura(nome, {}, &alvo);
    QTest::keyClick(alvo, t.key(), t.keyboardModifiers());
    return true;
}

void fechaModais() {
    for (int i = 0; i < 20; ++i) {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        // The base class's done(): a window's own reject() may ask something first.
        if (auto* d = qobject_cast<QDialog*>(m))
            d->QDialog::done(QDialog::Rejected);
        else
            m->close();
        if (QApplication::activeModalWidget() == m) m->hide();
    }
}

// --- Roteiro ------------------------------------------------------------------------------------

Roteiro::Roteiro(int prazoPorPassoMs) : m_prazo(prazoPorPassoMs) {}

Roteiro& Roteiro::passo(const QString& janela, const QString& foco, QString descricao,
                        std::function<bool(QWidget*, QString*)> acao) {
    m_passos.append(Passo{janela, foco, std::move(acao), std::move(descricao), {}});
    return *this;
}

Roteiro& Roteiro::digita(const QString& janela, const QString& texto, const QString& foco) {
    return passo(janela, foco, QStringLiteral("digitar \"%1\"").arg(texto), [texto](QWidget* alvo, QString*) {
        QTest::keyClicks(alvo, texto);
        return true;
    });
}

Roteiro& Roteiro::tecla(const QString& janela, QKeyCombination t, const QString& foco) {
    return passo(janela, foco, QStringLiteral("tecla %1").arg(QKeySequence(t).toString()),
                 [t](QWidget* alvo, QString*) {
                     QTest::keyClick(alvo, t.key(), t.keyboardModifiers());
                     return true;
                 });
}

Roteiro& Roteiro::entra(const QString& janela, const QString& texto, const QString& foco) {
    digita(janela, texto, foco);
    return tecla(janela, Qt::Key_Return);
}

Roteiro& Roteiro::espera(const QString& janela, const QString& foco) {
    return passo(janela, foco, QStringLiteral("esperar"), [](QWidget*, QString*) { return true; });
}

Roteiro& Roteiro::quando(const QString& janela, std::function<bool(QWidget*)> pronto, const QString& oque) {
    passo(janela, {}, QStringLiteral("esperar: %1").arg(oque), [](QWidget*, QString*) { return true; });
    m_passos.last().pronto = std::move(pronto);
    return *this;
}

Roteiro& Roteiro::faz(const QString& janela, std::function<bool(QWidget*, QString*)> acao, const QString& foco) {
    return passo(janela, foco, QStringLiteral("conferir"),
                 [acao = std::move(acao)](QWidget* alvo, QString* erro) { return acao(alvo->window(), erro); });
}

void Roteiro::tenta(int indice, qint64 limite) {
    if (m_fim) return;
    if (indice >= m_passos.size()) {
        m_fim = true;
        if (m_loop) m_loop->quit();
        return;
    }
    const Passo& p = m_passos.at(indice);
    QWidget* alvo = nullptr;
    // While the keys of a step are still being worked on by the window they went to (no new window
    // came up over it), the next keys wait: a cashier sees the window busy too.
    const bool ocupada = !m_rodando.isEmpty() && m_rodando.last() && janelaAtiva() == m_rodando.last();
    const bool achou = !ocupada && procura(p.janela, p.foco, &alvo);
    if (!achou || (p.pronto && !p.pronto(alvo->window()))) {
        if (QDateTime::currentMSecsSinceEpoch() > limite) {
            falha(QStringLiteral("passo %1 (%2): %3")
                      .arg(indice + 1)
                      .arg(p.descricao, achou ? QStringLiteral("não aconteceu em %1 ms").arg(m_prazo)
                                              : esperava(p.janela, p.foco, m_prazo)));
            return;
        }
        QTimer::singleShot(10, this, [this, indice, limite, vez = m_vez] {
            if (vez == m_vez) tenta(indice, limite);
        });
        return;
    }
    m_feitos = indice + 1;
    // Armed first: when these keys open a modal window, the next step runs inside its event loop.
    QTimer::singleShot(0, this, [this, indice, vez = m_vez] {
        if (vez == m_vez) tenta(indice + 1, QDateTime::currentMSecsSinceEpoch() + m_prazo);
    });
    QString motivo;
    m_rodando.append(alvo->window());
    const bool feito = p.acao(alvo, &motivo);
    m_rodando.removeLast();
    if (!feito)
        falha(QStringLiteral("passo %1 (%2) em %3: %4").arg(indice + 1).arg(p.descricao, p.janela, motivo));
}

void Roteiro::falha(const QString& motivo) {
    if (!m_erro.isEmpty()) return;
    m_fim = true;
    m_erro = motivo;
    // Whatever the program does when its windows are refused may open another one: keep closing them
    // until the script's own loop is reached again.
    auto* fecha = new QTimer(this);
    connect(fecha, &QTimer::timeout, this, [] { fechaModais(); });
    fecha->start(50);
    fechaModais();
    if (m_loop) m_loop->quit();
}

bool Roteiro::roda(int ms) {
    m_fim = false;
    m_erro.clear();
    m_feitos = 0;
    m_rodando.clear();
    ++m_vez;
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(0, this, [this] { tenta(0, QDateTime::currentMSecsSinceEpoch() + m_prazo); });
    QTimer esgota;
    esgota.setSingleShot(true);
    connect(&esgota, &QTimer::timeout, this, [this, ms] {
        // Every step ran but a window that the last keys opened is still there, or a step never got
        // its window.
        falha(QStringLiteral("o roteiro não terminou em %1 ms: %2 de %3 passos feitos; as teclas iam para %4")
                  .arg(ms)
                  .arg(m_feitos)
                  .arg(m_passos.size())
                  .arg(descreveOndeEstamos()));
    });
    esgota.start(ms);
    loop.exec();
    m_loop = nullptr;
    // Stops the closing of windows that a failure started.
    for (QTimer* t : findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) t->deleteLater();
    return m_erro.isEmpty();
}

} // namespace quelvo::e2e
