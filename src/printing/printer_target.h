// Where raw bytes for a receipt printer go: a CUPS queue, a network printer, a device file or the screen.
#pragma once

#include "common/result.h"

namespace quelvo {
class TerminalContext;
}

#include <QByteArray>
#include <QString>

namespace quelvo::printing {

// What every failure to reach a printer tells the operator.
inline QString impressoraNaoEncontrada() {
    return QStringLiteral("Impressora não encontrada");
}

// A printer as the settings name it:
//   "socket://host:port"  a network receipt printer (port 9100 when none is given);
//   "/dev/usb/lp0"        a device file (any absolute path);
//   "cups:QUEUE" or "QUEUE"  a CUPS queue, printed as a raw job (named "Quelvo" unless told);
//   "tela:"               the printer drawn on the screen (a terminal without a printer, the demo).
struct DestinoImpressora {
    enum class Tipo { Nenhum, Cups, Rede, Dispositivo, Tela };
    Tipo tipo = Tipo::Nenhum;
    QString nome; // queue name, host, or device path
    quint16 porta = 0;

    static DestinoImpressora interpreta(const QString& texto);
};

// How long a network printer may take to answer and to take the bytes.
inline constexpr int EsperaRedeMs = 5000;

// Sends the bytes as they are to the printer. Nothing is sent in part on purpose: a printer that cannot
// be reached, refuses the job or takes part of it is a failure whose message is impressoraNaoEncontrada().
// A network printer is waited for in a local event loop that leaves keys and clicks for afterwards, so
// the window stays painted and is not re-entered meanwhile.
// `trabalho` names the job where the spooler keeps names (a CUPS queue).
Status enviabytes(const QString& impressora, const QByteArray& bytes, int esperaMs = EsperaRedeMs,
                  const QString& trabalho = QStringLiteral("Quelvo"));
// The same for the terminal of `ctx`, whose screen may hold a printer ("tela:").
Status enviabytes(TerminalContext& ctx, const QString& impressora, const QByteArray& bytes,
                  int esperaMs = EsperaRedeMs, const QString& trabalho = QStringLiteral("Quelvo"));

} // namespace quelvo::printing
