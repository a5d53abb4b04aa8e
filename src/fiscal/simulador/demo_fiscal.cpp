// The demo's fiscal set-up: certificates made with the openssl command, settings written to both stores.
#include "fiscal/simulador/demo_fiscal.h"

#include "common/text.h"
#include "fiscal/fiscal_config.h"
#include "fiscal/simulator_link.h"
#include "fiscal/simulador/sefaz_simulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSaveFile>

namespace quelvo::simulador {

namespace {

constexpr int Validade = 3650; // days: a demo folder keeps working for years

// Runs the openssl command and allows it a minute to finish. A non-empty password goes in the
// QUELVO_PFX_SENHA environment variable, which the caller names with "env:" in its arguments, so
// the password never appears among the process arguments. A timeout, a crash or a non-zero exit
// gives a failure that carries openssl's standard error.
Status openssl(const QStringList& args, const QString& senha = {}) {
    QProcess p;
    if (!senha.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELVO_PFX_SENHA"), senha);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QStringLiteral("O comando openssl falhou: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
    return {};
}

// Limits the file to reading and writing by its owner. It is used for the PFX and for the server's
// private key.
Status somenteDono(const QString& arquivo) {
    if (!QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("As permissões de %1 não puderam ser ajustadas.").arg(arquivo));
    return {};
}

// A password nobody types: the terminal keeps it with the certificate's path.
QString senhaAleatoria() {
    QString s;
    // The alphabet has 57 characters and leaves out look-alikes such as I, O, l, 0 and 1. Each of
    // the 24 draws comes from the system generator and is spread evenly over the alphabet through
    // bounded().
    const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    for (int i = 0; i < 24; ++i)
        s += letras.at(int(QRandomGenerator::system()->bounded(quint32(letras.size()))));
    return s;
}

// A self-signed e-CNPJ-like certificate ("NAME:CNPJ" in its subject), exported as PKCS#12. The key lives
// only inside the PFX.
Status certificadoA1(const QDir& d, const QString& razao, const QString& cnpj, const QString& senha) {
    // The key is written unencrypted (-nodes) beside the PEM and lasts only between the two
    // openssl runs. It is removed right after the export, whether the export worked or not.
    const QString chave = d.filePath(QStringLiteral("certificado-a1.key"));
    const QString pem = d.filePath(QStringLiteral("certificado-a1.pem"));
    QString titular = razao;
    // Slashes and equals signs would be read as field separators in the -subj string, so they are
    // dropped from the shop's name; for example, "A/B=C LTDA" becomes "ABC LTDA".
    titular.remove(u'/').remove(u'=');
    if (auto s = openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-utf8"),
                          QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                          QStringLiteral("-keyout"), chave, QStringLiteral("-out"), pem, QStringLiteral("-days"),
                          QString::number(Validade), QStringLiteral("-subj"),
                          QStringLiteral("/C=BR/O=ICP-Brasil/OU=SIMULACAO - SEM VALOR/CN=%1:%2").arg(titular, cnpj)});
        !s)
        return s;
    // The password reaches openssl through the environment variable that "env:QUELVO_PFX_SENHA"
    // names, through the helper above.
    const Status exportado =
        openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                 QStringLiteral("-in"), pem, QStringLiteral("-passout"), QStringLiteral("env:QUELVO_PFX_SENHA"),
                 QStringLiteral("-out"), d.filePath(QStringLiteral("certificado-a1.pfx"))},
                senha);
    QFile::remove(chave);
    if (!exportado) return exportado;
    // The PEM certificate stays in the folder with its usual permissions. Only the PFX, which
    // holds the key, is narrowed to its owner.
    return somenteDono(d.filePath(QStringLiteral("certificado-a1.pfx")));
}

} // namespace

QString pastasimulador(const QString& workDir) {
    return QDir(workDir).filePath(QStringLiteral("simulador-sefaz"));
}

Status preparasimulacao(store::Tdm& tdm, quint16 porta) {
    const QString trabalho = tdm.workDir();
    const QDir d(pastasimulador(trabalho));
    // The simulator's keys and the terminal's certificate: for the folder's owner alone.
    if (!QDir().mkpath(d.path()) ||
        !QFile::setPermissions(d.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(QStringLiteral("A pasta %1 não pôde ser criada.").arg(d.path()));

    // Both the shop's CNPJ and its CSC must be present before any file is made. The CNPJ is cut
    // down to its digits, so a formatted "12.345.678/0001-90" counts as 14 digits.
    auto loja = tdm.banco().firstRow(QStringLiteral("SELECT razao,cnpj FROM sistema"));
    if (!loja) return fail(loja.error());
    const QString cnpj = extraidigitos(loja->text(QStringLiteral("cnpj")));
    auto csc = tdm.banco().scalar(QStringLiteral("SELECT NFCE_token FROM confignf"));
    if (!csc) return fail(csc.error());
    if (cnpj.size() != 14 || csc.value().toString().isEmpty())
        return fail(QStringLiteral("A loja não tem CNPJ ou CSC para a simulação da NFC-e."));

    // Server certificates are made only when servidor.pem is missing. A folder that already has
    // them keeps its authority and server key, so the CA path written into the link below still
    // fits on later runs.
    if (!QFileInfo::exists(d.filePath(QStringLiteral("servidor.pem")))) {
        CertificadosServidor certs;
        QString why;
        if (!geraCertificadosServidor(d.path(), &certs, &why, Validade))
            return fail(QStringLiteral("Os certificados do simulador não puderam ser gerados: %1").arg(why));
        // Only the server's files are kept under fixed names; the CA's key is not needed any more.
        for (const QString& f : {QStringLiteral("sefaz-ca.key"), QStringLiteral("sefaz-servidor.csr"),
                                 QStringLiteral("sefaz-servidor.ext"), QStringLiteral("sefaz-ca.srl")})
            QFile::remove(d.filePath(f));
        // QFile::rename does not overwrite an existing file, so any old ca.pem is removed first.
        // The generator's sefaz-* files then take the fixed names used by the rest of the folder.
        QFile::remove(d.filePath(QStringLiteral("ca.pem")));
        QFile::rename(certs.caPem, d.filePath(QStringLiteral("ca.pem")));
        QFile::rename(certs.certPem, d.filePath(QStringLiteral("servidor.pem")));
        QFile::rename(certs.chavePem, d.filePath(QStringLiteral("servidor.key")));
        if (auto s = somenteDono(d.filePath(QStringLiteral("servidor.key"))); !s) return s;
    }
    // The PFX and its stored password are made together. The path table is updated only when a new
    // PFX was just exported, so an existing PFX keeps the password already stored. The stored path
    // is relative to the working folder.
    if (!QFileInfo::exists(d.filePath(QStringLiteral("certificado-a1.pfx")))) {
        const QString senha = senhaAleatoria();
        if (auto s = certificadoA1(d, loja->text(QStringLiteral("razao")).trimmed(), cnpj, senha); !s) return s;
        if (auto s = tdm.dblocal().execute(QStringLiteral("UPDATE path SET tipo_certificado=1,Pasta_arquivo_PFX=?,"
                                                          "Senha_Certificado_PFX=?"),
                                           {QStringLiteral("simulador-sefaz/certificado-a1.pfx"), senha});
            !s)
            return s;
    }
    // The simulator checks each QR code's hash with the shop's CSC.
    {
        // The csc file is rewritten on every call, so a change in the shop's CSC reaches the
        // simulator. QSaveFile writes to a temporary file and replaces csc only on commit, and the
        // permissions are narrowed before the secret is written.
        QSaveFile f(d.filePath(QStringLiteral("csc")));
        if (!f.open(QIODevice::WriteOnly)) return fail(QStringLiteral("O CSC do simulador não pôde ser gravado."));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(csc.value().toString().toUtf8());
        if (!f.commit()) return fail(QStringLiteral("O CSC do simulador não pôde ser gravado."));
    }
    // Operation 0 is the homologation environment, the only one the simulator serves.
    if (auto s = tdm.banco().execute(QStringLiteral("UPDATE confignf SET operacao=0")); !s) return s;
    // A stopped simulator is found at once (connection refused); a slow answer is not waited for long.
    fiscal::ConfNF conf;
    // Only these two fields are set here; every other field of the written configuration keeps
    // ConfNF's defaults.
    conf.TimeOut = 5000;
    conf.IntervaloTentativas = 300;
    if (auto s = fiscal::gravaconfnf(trabalho, conf); !s) return s;
    return fiscal::gravaligacaosimulador(trabalho, QUrl(QStringLiteral("https://127.0.0.1:%1").arg(porta)),
                                         QStringLiteral("simulador-sefaz/ca.pem"));
}

} // namespace quelvo::simulador
