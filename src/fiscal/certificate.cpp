// Reading and checking the A1 certificate with OpenSSL 3.
#include "fiscal/certificate.h"

#include "common/text.h"
#include "customers/documents.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace quelvo::fiscal {

namespace {

struct Libera {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); }
};
template <typename T> using Ptr = std::unique_ptr<T, Libera>;

// Certificates of Brazilian authorities are usually "legacy" PKCS#12 (RC2 and 3DES): OpenSSL 3 reads them
// only with its legacy provider, next to the default one. Providers stay loaded for the process (taking
// the default one away again would leave the process without cryptography).
void carregaProvedores() {
    if (OSSL_PROVIDER_available(nullptr, "legacy")) return;
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
}

// The reasons OpenSSL left behind, for a message (they never carry the password).
QString motivosOpenSsl() {
    QStringList motivos;
    while (const unsigned long e = ERR_get_error()) {
        const char* r = ERR_reason_error_string(e);
        const QString m = r ? QString::fromLatin1(r) : QString::number(e);
        if (!motivos.contains(m)) motivos << m;
    }
    return motivos.join(QStringLiteral("; "));
}

QDateTime instante(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString nomeComum(X509* cert) {
    X509_NAME* nome = X509_get_subject_name(cert);
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0) return {};
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    if (n < 0) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return s;
}

// The holder's CNPJ: the common name of an ICP-Brasil e-CNPJ is "NAME:CNPJ"; the alternative name
// 2.16.76.1.3.3 carries it too.
QString cnpjDoTitular(X509* cert, const QString& cn) {
    const qsizetype doisPontos = cn.lastIndexOf(u':');
    if (doisPontos >= 0) {
        const QString d = bareDocument(cn.mid(doisPontos + 1));
        if (d.size() == 14) return d;
    }
    Ptr<GENERAL_NAMES> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
        if (g->type != GEN_OTHERNAME) continue;
        char oid[64] = {};
        OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
        if (std::strcmp(oid, "2.16.76.1.3.3") != 0) continue;
        const ASN1_TYPE* v = g->d.otherName->value;
        if (v->type == V_ASN1_OCTET_STRING || v->type == V_ASN1_PRINTABLESTRING ||
            v->type == V_ASN1_UTF8STRING) {
            const ASN1_STRING* s = v->value.asn1_string;
            const QString d = bareDocument(QString::fromLatin1(
                reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s)));
            if (d.size() == 14) return d;
        }
    }
    return {};
}

QByteArray der(X509* cert) {
    unsigned char* buf = nullptr;
    const int n = i2d_X509(cert, &buf);
    if (n <= 0) return {};
    QByteArray b(reinterpret_cast<const char*>(buf), n);
    OPENSSL_free(buf);
    return b;
}

// The private key as unencrypted PKCS#8 DER.
QByteArray derPkcs8(EVP_PKEY* chave) {
    Ptr<BIO> bio(BIO_new(BIO_s_secmem()));
    if (!bio || !i2d_PKCS8PrivateKey_bio(bio.get(), chave, nullptr, nullptr, 0, nullptr, nullptr)) return {};
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return n > 0 ? QByteArray(dados, int(n)) : QByteArray();
}

QString data(const QDateTime& d) {
    return d.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

Result<std::shared_ptr<const CertificadoA1>> CertificadoA1::carrega(const QString& arquivo,
                                                                    const QString& senha,
                                                                    const QString& cnpjEmitente,
                                                                    const QDateTime& agora) {
    if (arquivo.trimmed().isEmpty())
        return fail(QStringLiteral("O arquivo do certificado digital (PFX) não foi configurado."));
    QFile f(arquivo);
    if (!QFileInfo(arquivo).isFile())
        return fail(QStringLiteral("O arquivo do certificado digital não foi encontrado: %1").arg(arquivo));
    // The file holds the shop's private key: like a key of ssh, it is refused while other users of this
    // computer may read or change it.
    constexpr QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(arquivo) & outros)
        return fail(QStringLiteral("O arquivo do certificado digital %1 pode ser lido por outros usuários deste "
                                   "computador. Deixe-o só para o usuário do caixa (chmod 600 \"%1\") e tente "
                                   "novamente.")
                        .arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("O arquivo do certificado digital não pôde ser lido: %1").arg(arquivo));
    return deBytes(f.readAll(), senha, cnpjEmitente, agora);
}

Result<std::shared_ptr<const CertificadoA1>> CertificadoA1::deBytes(const QByteArray& pfx,
                                                                    const QString& senha,
                                                                    const QString& cnpjEmitente,
                                                                    const QDateTime& agora) {
    carregaProvedores();
    ERR_clear_error();
    Ptr<BIO> bio(BIO_new_mem_buf(pfx.constData(), int(pfx.size())));
    Ptr<PKCS12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        ERR_clear_error();
        return fail(QStringLiteral("O arquivo do certificado digital não é um PFX (PKCS#12) válido."));
    }

    QByteArray s = senha.toUtf8();
    const auto esquece = qScopeGuard([&s] { OPENSSL_cleanse(s.data(), size_t(s.size())); });
    // An empty password may have been written either way; try both as OpenSSL's own tools do.
    const char* senhaC = s.constData();
    if (PKCS12_mac_present(p12.get())) {
        bool confere = PKCS12_verify_mac(p12.get(), senhaC, int(s.size())) == 1;
        if (!confere && s.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1) {
            confere = true;
            senhaC = nullptr;
        }
        if (!confere) {
            ERR_clear_error();
            return fail(QStringLiteral("A senha do certificado digital não confere."));
        }
    }

    EVP_PKEY* chaveBruta = nullptr;
    X509* certBruto = nullptr;
    STACK_OF(X509)* cadeiaBruta = nullptr;
    const int lido = PKCS12_parse(p12.get(), senhaC, &chaveBruta, &certBruto, &cadeiaBruta);
    Ptr<EVP_PKEY> chave(chaveBruta);
    Ptr<X509> cert(certBruto);
    Ptr<STACK_OF(X509)> cadeia(cadeiaBruta);
    if (!lido) {
        const QString motivo = motivosOpenSsl();
        if (motivo.contains(QStringLiteral("unsupported"), Qt::CaseInsensitive))
            return fail(QStringLiteral("O certificado digital usa uma cifra que este terminal não lê (%1).")
                            .arg(motivo));
        return fail(QStringLiteral("O certificado digital não pôde ser aberto (%1).").arg(motivo));
    }
    if (!chave) return fail(QStringLiteral("O arquivo do certificado digital não traz a chave privada."));
    if (!cert)
        return fail(QStringLiteral("O arquivo do certificado digital não traz o certificado do titular."));

    std::shared_ptr<CertificadoA1> c(new CertificadoA1);
    c->m_titular = nomeComum(cert.get());
    c->m_desde = instante(X509_get0_notBefore(cert.get()));
    c->m_ate = instante(X509_get0_notAfter(cert.get()));
    c->m_cnpj = cnpjDoTitular(cert.get(), c->m_titular);
    c->m_certificado = der(cert.get());
    c->m_chave = derPkcs8(chave.get());
    ERR_clear_error();
    if (c->m_certificado.isEmpty() || c->m_chave.isEmpty())
        return fail(QStringLiteral("O certificado digital não pôde ser preparado para a assinatura."));

    const QDateTime utc = agora.toUTC();
    if (c->m_ate.isValid() && utc > c->m_ate)
        return fail(QStringLiteral("O certificado digital venceu em %1.").arg(data(c->m_ate)));
    if (c->m_desde.isValid() && utc < c->m_desde)
        return fail(QStringLiteral("O certificado digital só vale a partir de %1.").arg(data(c->m_desde)));
    if (c->m_cnpj.isEmpty())
        return fail(
            QStringLiteral("O certificado digital não traz o CNPJ do titular (%1).").arg(c->m_titular));
    const QString emitente = bareDocument(cnpjEmitente);
    if (emitente.size() != 14 || c->m_cnpj.left(8) != emitente.left(8))
        return fail(
            QStringLiteral("O certificado digital é do CNPJ %1, de outra empresa (CNPJ do emitente: %2).")
                .arg(formatCnpj(c->m_cnpj), formatCnpj(emitente)));
    return std::shared_ptr<const CertificadoA1>(std::move(c));
}

CertificadoA1::~CertificadoA1() {
    if (!m_chave.isEmpty()) OPENSSL_cleanse(m_chave.data(), size_t(m_chave.size()));
}

} // namespace quelvo::fiscal
