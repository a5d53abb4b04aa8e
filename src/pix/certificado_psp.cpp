// Loads PSP client certificates. Messages name the file, never the password.
#include "pix/certificado_psp.h"

#include <QFile>

namespace quelvo::pix {

Result<CertificadoPsp> carregaPfx(const QString& arquivo, const QString& senha) {
    // The PFX holds the key, the certificate and the chain together; the password reaches
    // importPkcs12 as UTF-8 bytes.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Certificado do PSP não encontrado: %1").arg(arquivo));
    CertificadoPsp c;
    // An import that reports success can still leave the certificate or the key null, so both are
    // checked before the result is accepted.
    if (!QSslCertificate::importPkcs12(&f, &c.chave, &c.certificado, &c.cadeia, senha.toUtf8()) ||
        c.certificado.isNull() || c.chave.isNull())
        return fail(QStringLiteral("Certificado do PSP ilegível ou senha incorreta: %1").arg(arquivo));
    return c;
}

Result<CertificadoPsp> carregaPem(const QString& arquivoCert, const QString& arquivoChave) {
    QFile fc(arquivoCert);
    if (!fc.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Certificado do PSP não encontrado: %1").arg(arquivoCert));
    const QByteArray pemCert = fc.readAll();
    // With no key file, the key is looked for in the same PEM text as the certificate.
    QByteArray pemChave = pemCert;
    if (!arquivoChave.isEmpty()) {
        QFile fk(arquivoChave);
        if (!fk.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Chave privada do PSP não encontrada: %1").arg(arquivoChave));
        pemChave = fk.readAll();
    }
    const auto certs = QSslCertificate::fromData(pemCert, QSsl::Pem);
    if (certs.isEmpty()) return fail(QStringLiteral("Certificado do PSP ilegível: %1").arg(arquivoCert));
    CertificadoPsp c;
    // The file's first certificate is the client's own, and any that follow become its chain.
    c.certificado = certs.first();
    c.cadeia = certs.mid(1);
    // The key's algorithm is not known in advance, so RSA is tried and then EC; the first one that
    // reads stops the loop.
    for (auto alg : {QSsl::Rsa, QSsl::Ec})
        if (c.chave = QSslKey(pemChave, alg, QSsl::Pem); !c.chave.isNull()) break;
    if (c.chave.isNull())
        return fail(QStringLiteral("Chave privada do PSP ilegível: %1")
                        .arg(arquivoChave.isEmpty() ? arquivoCert : arquivoChave));
    return c;
}

} // namespace quelvo::pix
