// Driving the real program by its keys in a test: waits for the window that should have the keys,
// types into its focus widget, walks through modal dialogs with a script of steps, and a receipt
// printer on loopback that keeps every byte of every job.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QWidget>

#include "doubles/receipt_printer.h"

#include <functional>

class QEventLoop;
class QTcpSocket;

namespace quelvo::e2e {

// Whether `w` is the window named `nome`: its object name, its class name (with or without the
// namespace), or a class it inherits.
bool ehJanela(const QWidget* w, const QString& nome);

// The window that gets the keys now: the top modal window, else the active window. The offscreen
// platform does not give activation back to a window when the modal one over it closes; the waits
// below activate the window that should have the keys, as a window manager would.
QWidget* janelaAtiva();
// "Tfrmalerta (foco: …) dizendo "…"": where the keys would go now, and what a message window there
// says, for failure messages.
QString descreveOndeEstamos();

// Waits until the window named `nome` gets the keys (and, when `foco` is given, its focus widget has
// that object name). Returns the window, or nullptr with `erro` naming what was expected and what was
// there instead.
QWidget* esperaJanela(const QString& nome, int ms = 5000, const QString& foco = {}, QString* erro = nullptr);

// Types `texto` (or one key) into the focus widget of the window named `nome`, once it gets the keys.
// Only for keys that open no modal window: a modal window's event loop keeps these calls from
// returning until it closes (use Roteiro for those).
bool digita(const QString& nome, const QString& texto, QString* erro = nullptr, int ms = 5000);
bool tecla(const QString& nome, QKeyCombination tecla, QString* erro = nullptr, int ms = 5000);

// Closes every modal window still open (from the top), so a failed script leaves the program as the
// next test expects it.
void fechaModais();

// A script of keys through modal windows. Each step waits for its window to get the keys and then
// sends them; the next step is armed before the keys go, so it runs inside the event loop of any modal
// window those keys open. While the window a step's keys went to is still working on them (no new
// window over it), the next step waits. roda() returns when the last step ran and every window it
// opened is closed again (end a script on the window it started from), or at the first step that
// failed, with every modal window closed.
class Roteiro : public QObject {
    Q_OBJECT
public:
    explicit Roteiro(int prazoPorPassoMs = 15000);

    // Types `texto` in the focus widget of `janela` (optionally only once the focus is on `foco`).
    Roteiro& digita(const QString& janela, const QString& texto, const QString& foco = {});
    // One key (with modifiers) to `janela`.
    Roteiro& tecla(const QString& janela, QKeyCombination tecla, const QString& foco = {});
    // Text then Enter.
    Roteiro& entra(const QString& janela, const QString& texto, const QString& foco = {});
    // Only waits for `janela` to get the keys.
    Roteiro& espera(const QString& janela, const QString& foco = {});
    // Waits, without holding the program up, until `janela` has the keys and `pronto` holds for it (the
    // window's own work, started without a key, has ended); `oque` names the wait in a failure.
    Roteiro& quando(const QString& janela, std::function<bool(QWidget* janela)> pronto, const QString& oque);
    // Runs `acao` once `janela` gets the keys; a false answer (with a message) stops the script.
    Roteiro& faz(const QString& janela, std::function<bool(QWidget* janela, QString* erro)> acao,
                 const QString& foco = {});

    // Runs the script; false with erro() at the first step that failed or when `ms` ran out.
    bool roda(int ms = 120000);
    const QString& erro() const { return m_erro; }

private:
    struct Passo {
        QString janela, foco;
        std::function<bool(QWidget*, QString*)> acao;
        QString descricao;
        std::function<bool(QWidget*)> pronto; // when set, the step waits for it as for its window
    };
    Roteiro& passo(const QString& janela, const QString& foco, QString descricao,
                   std::function<bool(QWidget*, QString*)> acao);
    void proximo();
    void tenta(int indice, qint64 limite);
    void falha(const QString& motivo);

    QEventLoop* m_loop = nullptr;
    int m_prazo;
    QList<Passo> m_passos;
    int m_feitos = 0;
    QList<QPointer<QWidget>> m_rodando; // the windows of the steps whose keys are still at work
    int m_vez = 0; // a run's pending steps do nothing in a later run
    bool m_fim = false;
    QString m_erro;
};

// The loopback receipt printer of every suite.
using test::ImpressoraDeRede;

} // namespace quelvo::e2e
