// How a terminal is pointed at the tax authority simulator (the demo, a training terminal): a small file
// in the working folder with the simulator's address and the certificate of its own authority, the only
// one the terminal then trusts. Production never goes there: the fiscal module refuses it.
#pragma once

#include "common/result.h"

#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

namespace quelvo::fiscal {

// The port the demo's simulator listens on.
inline constexpr quint16 PortaSimulador = 18443;

struct LigacaoSimulador {
    QUrl endereco;                       // https://127.0.0.1:port
    QString ac;                          // the simulator's CA certificate (PEM), relative to the working folder
    QList<QSslCertificate> autoridades;  // read from `ac`
};

// "simulador-sefaz.ini" in the working folder.
QString arquivoligacaosimulador(const QString& workDir);

// The link of the working folder; none when the file is not there. An address that is not HTTPS on this
// machine, or a CA file without a certificate, is an error: the terminal must then send nothing.
Result<std::optional<LigacaoSimulador>> leligacaosimulador(const QString& workDir);
Status gravaligacaosimulador(const QString& workDir, const QUrl& endereco, const QString& ac);

} // namespace quelvo::fiscal
