// Test certificates: keys and certificates with the OpenSSL API, PKCS#12 export with the openssl command.
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace quelvo::test {

namespace {

struct Libera {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

// A self-signed certificate of `nome` valid between the two moments ("YYYYMMDDHHMMSSZ").
std::unique_ptr<X509, Libera> certificado(EVP_PKEY* chave, const QString& nome, const char* de,
                                          const char* ate, long serie) {
    std::unique_ptr<X509, Libera> c(X509_new());
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serie);
    ASN1_TIME_set_string(X509_getm_notBefore(c.get()), de);
    ASN1_TIME_set_string(X509_getm_notAfter(c.get()), ate);
    X509_set_pubkey(c.get(), chave);
    X509_NAME* n = X509_get_subject_name(c.get());
    X509_NAME_add_entry_by_txt(n, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(n, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ICP-Brasil"), -1,
                               -1, 0);
    const QByteArray cn = nome.toUtf8();
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               -1, -1, 0);
    X509_set_issuer_name(c.get(), n);
    if (X509_sign(c.get(), chave, EVP_sha256()) <= 0) return nullptr;
    return c;
}

bool gravaPem(const QString& arquivo, X509* cert, EVP_PKEY* chave) {
    std::unique_ptr<BIO, Libera> b(BIO_new_file(QFile::encodeName(arquivo).constData(), "w"));
    if (!b) return false;
    if (cert) return PEM_write_bio_X509(b.get(), cert) == 1;
    return PEM_write_bio_PrivateKey(b.get(), chave, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

// `openssl pkcs12 -export`, the password through the environment.
bool exporta(const QString& chave, const QString& cert, const QString& saida, const QString& senha,
             bool legado, QString* why) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVO_PFX_SENHA"), senha);
    p.setProcessEnvironment(env);
    QStringList args = {QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                        QStringLiteral("-inkey"),   chave,
                        QStringLiteral("-in"),      cert,
                        QStringLiteral("-passout"), QStringLiteral("env:QUELVO_PFX_SENHA"),
                        QStringLiteral("-out"),     saida};
    if (legado) args << QStringLiteral("-legacy");
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("openssl pkcs12 falhou: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    // The certificate is refused while others may read it.
    return QFile::setPermissions(saida, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

bool geraCertificados(const QString& pasta, const QString& cnpj, CertificadosDeTeste* out, QString* why) {
    std::unique_ptr<EVP_PKEY, Libera> chave(EVP_RSA_gen(2048));
    if (!chave) {
        *why = QStringLiteral("a chave RSA não pôde ser gerada");
        return false;
    }
    const QDir d(pasta);
    const QString chavePem = d.filePath(QStringLiteral("chave.pem"));
    if (!gravaPem(chavePem, nullptr, chave.get())) {
        *why = QStringLiteral("a chave não pôde ser gravada");
        return false;
    }
    out->senha = QStringLiteral("s3nh@-de-teste");
    struct Feito {
        const char* nome;
        QString titular;
        const char* de;
        const char* ate;
        QString* pfx;
    };
    const Feito feitos[] = {
        {"valido", QStringLiteral("VILA AURORA COMERCIO DE ALIMENTOS LTDA:") + cnpj, "20200101000000Z",
         "20400101000000Z", &out->pfx},
        {"vencido", QStringLiteral("VILA AURORA COMERCIO DE ALIMENTOS LTDA:") + cnpj, "20190101000000Z",
         "20210630120000Z", &out->pfxVencido},
        {"outro", QStringLiteral("OUTRA EMPRESA QUALQUER LTDA:27490513000184"), "20200101000000Z",
         "20400101000000Z", &out->pfxOutroCnpj},
    };
    long serie = 1;
    for (const Feito& f : feitos) {
        auto c = certificado(chave.get(), f.titular, f.de, f.ate, serie++);
        const QString pem = d.filePath(QString::fromLatin1(f.nome) + QStringLiteral(".pem"));
        if (!c || !gravaPem(pem, c.get(), nullptr)) {
            *why = QStringLiteral("o certificado não pôde ser gerado");
            return false;
        }
        *f.pfx = d.filePath(QString::fromLatin1(f.nome) + QStringLiteral(".pfx"));
        if (!exporta(chavePem, pem, *f.pfx, out->senha, false, why)) return false;
        if (QLatin1StringView(f.nome) == QLatin1StringView("valido")) {
            out->certPem = pem;
            // Offered as a certificate file in the tests, so kept private as one.
            QFile::setPermissions(pem, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            out->pfxLegado = d.filePath(QStringLiteral("valido-legado.pfx"));
            if (!exporta(chavePem, pem, out->pfxLegado, out->senha, true, why)) return false;
        }
    }
    // The key was needed only to make the files; the valid certificate is exported a second time, legacy.
    QFile::remove(chavePem);
    return true;
}

} // namespace quelvo::test
