// Timing the start: phases marked by main, windows seen being mapped by an application event filter.
#include "app/startup_timing.h"

#include <QApplication>
#include <QByteArrayView>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quelvo {

// Every phase is timed from the moment this object is built, so the clock starts here and never
// restarts.
MedidaDeInicio::MedidaDeInicio() {
    m_relogio.start();
}

// An environment variable set to an empty value counts as not set.
bool MedidaDeInicio::pedida() {
    return !qEnvironmentVariableIsEmpty("QUELVO_MEDE_INICIO");
}

void MedidaDeInicio::marca(const QString& fase) {
    // Nanoseconds are cut to whole microseconds by integer division, so 1,234,567 ns is stored as
    // 1234.
    m_fases.append({fase, m_relogio.nsecsElapsed() / 1000});
}

bool MedidaDeInicio::eventFilter(QObject* objeto, QEvent* evento) {
    // Only expose events of window objects that are really exposed count. The filter always
    // returns false, so every event still reaches its target.
    if (evento->type() != QEvent::Expose || !objeto->isWindowType()) return false;
    auto* janela = static_cast<QWindow*>(objeto);
    if (!janela->isExposed()) return false;
    // The first exposed window is recorded only once, under its object name.
    if (!m_primeira) {
        m_primeira = true;
        marca(QStringLiteral("primeira janela mapeada (%1)").arg(janela->objectName()));
    }
    // The exposed QWindow is matched to its top-level widget. The class name is tested by its
    // ending, so a namespaced name still matches. Reaching the log-in prompt ends the process at
    // once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == janela && QByteArrayView(w->metaObject()->className()).endsWith("Tfrmsenha")) {
            marca(QStringLiteral("pedido de senha mapeado"));
            termina();
        }
    return false;
}

void MedidaDeInicio::termina() {
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // Microseconds are printed as milliseconds with one decimal, e.g. 1234 us as "     1.2 ms".
    for (const auto& [fase, us] : m_fases)
        std::fprintf(stderr, "fase %8.1f ms  %s\n", double(us) / 1000.0, fase.toUtf8().constData());
    // The script subtracts the moment it started the process from this one.
    std::fprintf(stderr, "relogio %lld\n", static_cast<long long>(agora));
    // _Exit runs no destructors or exit handlers, so standard error is flushed by hand first.
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace quelvo
