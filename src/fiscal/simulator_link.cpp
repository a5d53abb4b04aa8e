// The working folder's link to the tax authority simulator.
#include "fiscal/simulator_link.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>

namespace quelvo::fiscal {

namespace {

bool local(const QUrl& u) {
    if (u.host() == u"localhost") return true;
    const QHostAddress a(u.host());
    return !a.isNull() && a.isLoopback();
}

} // namespace

QString arquivoligacaosimulador(const QString& workDir) {
    return QDir(workDir).filePath(QStringLiteral("simulador-sefaz.ini"));
}

Result<std::optional<LigacaoSimulador>> leligacaosimulador(const QString& workDir) {
    const QString arquivo = arquivoligacaosimulador(workDir);
    if (!QFileInfo::exists(arquivo)) return std::optional<LigacaoSimulador>();
    QSettings s(arquivo, QSettings::IniFormat);
    LigacaoSimulador l;
    l.endereco = QUrl(s.value(QStringLiteral("simulador/endereco")).toString());
    l.ac = s.value(QStringLiteral("simulador/ac")).toString();
    if (s.status() != QSettings::NoError || !l.endereco.isValid() || l.endereco.scheme() != u"https" ||
        !local(l.endereco) || l.endereco.port() <= 0)
        return fail(QStringLiteral("O arquivo %1 não indica um simulador da SEFAZ nesta máquina (https://127.0.0.1:porta).")
                        .arg(arquivo));
    l.autoridades = QSslCertificate::fromPath(QDir(workDir).absoluteFilePath(l.ac), QSsl::Pem);
    if (l.autoridades.isEmpty())
        return fail(QStringLiteral("O certificado da autoridade do simulador da SEFAZ (%1) não pôde ser lido.")
                        .arg(QDir(workDir).absoluteFilePath(l.ac)));
    return std::optional<LigacaoSimulador>(l);
}

Status gravaligacaosimulador(const QString& workDir, const QUrl& endereco, const QString& ac) {
    QSettings s(arquivoligacaosimulador(workDir), QSettings::IniFormat);
    s.setValue(QStringLiteral("simulador/endereco"), endereco.toString());
    s.setValue(QStringLiteral("simulador/ac"), ac);
    s.sync();
    if (s.status() != QSettings::NoError)
        return fail(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(arquivoligacaosimulador(workDir)));
    return {};
}

} // namespace quelvo::fiscal
