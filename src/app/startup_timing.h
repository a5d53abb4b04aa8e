// The start-up measurement (scripts/startup-time.sh): with QUELVO_MEDE_INICIO set, the phases of the
// start are timed from the first line of main, and when the log-in prompt is on the screen the times
// (and the wall clock, for the time before main) go to standard error and the program ends.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

namespace quelvo {

class MedidaDeInicio : public QObject {
public:
    MedidaDeInicio();
    // Whether the measurement was asked for.
    static bool pedida();
    void marca(const QString& fase);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    [[noreturn]] void termina();

    QElapsedTimer m_relogio;
    QList<std::pair<QString, qint64>> m_fases; // phase, microseconds since main
    bool m_primeira = false;
};

} // namespace quelvo
