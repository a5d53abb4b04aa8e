// The file service's certificate, keys and the terminal's pinned copy of them.
#include "network/service_credentials.h"

#include "network/http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::network {

namespace {

const QString Certificado = QStringLiteral("servico.pem");
const QString ChavePrivada = QStringLiteral("servico.key");
const QString ChaveServico = QStringLiteral("servico.chave");
const QString ImpressaoTerminal = QStringLiteral("arquivos.impressao");
const QString ChaveTerminal = QStringLiteral("arquivos.chave");

struct Par {
    QByteArray certificado;
    QByteArray chave;
};

QByteArray bioTexto(BIO* b) {
    char* dados = nullptr;
    const long n = BIO_get_mem_data(b, &dados);
    return QByteArray(dados, qsizetype(n));
}

// A self-signed P-256 certificate valid for `dias` days.
Result<Par> geraPar(const QByteArray& nome, int dias) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
    if (!chave || !x) return fail(QStringLiteral("Não foi possível gerar a chave do certificado."));
    X509_set_version(x.get(), 2);
    unsigned char serie[16];
    RAND_bytes(serie, sizeof serie);
    serie[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(serie, sizeof serie, nullptr), BN_free);
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(x.get()));
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), long(dias) * 24 * 3600);
    X509_set_pubkey(x.get(), chave.get());
    X509_NAME* n = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nome.constData()),
                               -1, -1, 0);
    X509_set_issuer_name(x.get(), n);
    if (X509_sign(x.get(), chave.get(), EVP_sha256()) <= 0)
        return fail(QStringLiteral("Não foi possível assinar o certificado."));
    std::unique_ptr<BIO, decltype(&BIO_free)> bc(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bk(BIO_new(BIO_s_mem()), BIO_free);
    if (!PEM_write_bio_X509(bc.get(), x.get()) ||
        !PEM_write_bio_PrivateKey(bk.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return fail(QStringLiteral("Não foi possível escrever o certificado."));
    return Par{bioTexto(bc.get()), bioTexto(bk.get())};
}

Result<QByteArray> leArquivo(const QString& caminho, bool secreto) {
    if (secreto && QFileInfo::exists(caminho) && !somentedono(caminho))
        return fail(QStringLiteral("O arquivo %1 pode ser lido por outros usuários: "
                                   "deixe-o só para o dono (chmod 600).")
                        .arg(caminho));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("Não foi possível ler %1").arg(caminho));
    return f.readAll().trimmed();
}

QSslKey chaveDe(const QByteArray& pem) {
    QSslKey k(pem, QSsl::Ec, QSsl::Pem);
    return k.isNull() ? QSslKey(pem, QSsl::Rsa, QSsl::Pem) : k;
}

} // namespace

bool somentedono(const QString& arquivo) {
    struct stat st {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 && (st.st_mode & 077) == 0;
}

Status gravasecreto(const QString& arquivo, const QByteArray& dados) {
    const QByteArray nome = QFile::encodeName(arquivo);
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(QStringLiteral("Não foi possível gravar %1").arg(arquivo));
    const bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, dados.constData(), size_t(dados.size())) == dados.size();
    ::close(fd);
    if (!ok) return fail(QStringLiteral("Não foi possível gravar %1").arg(arquivo));
    return {};
}

QSslConfiguration CredenciaisServico::configuracao() const {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(certificado);
    c.setPrivateKey(chavePrivada);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // peers prove themselves by the key, not a certificate
    c.setProtocol(QSsl::TlsV1_2OrLater);
    return c;
}

Result<CredenciaisServico> lecredenciais(const QString& pasta) {
    const QDir d(pasta);
    auto cert = leArquivo(d.filePath(Certificado), false);
    if (!cert) return fail(cert.error());
    auto chavePrivada = leArquivo(d.filePath(ChavePrivada), true);
    if (!chavePrivada) return fail(chavePrivada.error());
    auto chave = leArquivo(d.filePath(ChaveServico), true);
    if (!chave) return fail(chave.error());
    CredenciaisServico c;
    c.certificado = QSslCertificate(*cert, QSsl::Pem);
    c.chavePrivada = chaveDe(*chavePrivada);
    c.chave = *chave;
    if (c.certificado.isNull() || c.chavePrivada.isNull() || c.chave.size() < 32)
        return fail(QStringLiteral("As credenciais do serviço de arquivos em %1 estão incompletas.").arg(pasta));
    return c;
}

Result<CredenciaisServico> preparacredenciais(const QString& pasta) {
    const QDir d(pasta);
    const bool algum = QFileInfo::exists(d.filePath(Certificado)) || QFileInfo::exists(d.filePath(ChavePrivada)) ||
                       QFileInfo::exists(d.filePath(ChaveServico));
    if (algum) return lecredenciais(pasta);
    if (!QDir().mkpath(pasta) || ::chmod(QFile::encodeName(pasta).constData(), 0700) != 0)
        return fail(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    auto par = geraPar("Servico de arquivos da loja", 3650);
    if (!par) return fail(par.error());
    unsigned char aleatorio[32];
    if (RAND_bytes(aleatorio, sizeof aleatorio) != 1)
        return fail(QStringLiteral("Não foi possível gerar a chave do serviço."));
    const QByteArray chave = QByteArray(reinterpret_cast<const char*>(aleatorio), sizeof aleatorio).toHex();
    if (auto s = gravasecreto(d.filePath(ChavePrivada), par->chave); !s) return fail(s.error());
    if (auto s = gravasecreto(d.filePath(ChaveServico), chave + '\n'); !s) return fail(s.error());
    QFile c(d.filePath(Certificado));
    if (!c.open(QIODevice::WriteOnly) || c.write(par->certificado) != par->certificado.size())
        return fail(QStringLiteral("Não foi possível gravar %1").arg(c.fileName()));
    c.close();
    return lecredenciais(pasta);
}

Status gravaprotecao(const QString& workDir, const QString& pastaCredenciais) {
    const QDir d(pastaCredenciais);
    auto cert = leArquivo(d.filePath(Certificado), false);
    if (!cert) return fail(cert.error());
    auto chave = leArquivo(d.filePath(ChaveServico), true);
    if (!chave) return fail(chave.error());
    const QSslCertificate c(*cert, QSsl::Pem);
    if (c.isNull() || chave->size() < 32)
        return fail(QStringLiteral("Certificado ou chave do serviço de arquivos inválidos em %1").arg(pastaCredenciais));
    const QDir w(workDir);
    if (auto s = gravasecreto(w.filePath(ChaveTerminal), *chave + '\n'); !s) return s;
    QFile f(w.filePath(ImpressaoTerminal));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(QStringLiteral("Não foi possível gravar %1").arg(f.fileName()));
    f.write(impressaodigital(c) + '\n');
    return {};
}

Result<ProtecaoTerminal> leprotecao(const QString& workDir) {
    const QDir w(workDir);
    ProtecaoTerminal p;
    if (!QFileInfo::exists(w.filePath(ImpressaoTerminal)) && !QFileInfo::exists(w.filePath(ChaveTerminal)))
        return p;
    auto impressao = leArquivo(w.filePath(ImpressaoTerminal), false);
    if (!impressao) return fail(impressao.error());
    auto chave = leArquivo(w.filePath(ChaveTerminal), true);
    if (!chave) return fail(chave.error());
    p.impressao = impressao->toLower();
    p.chave = *chave;
    return p;
}

Result<QSslConfiguration> configuracaoefemera() {
    auto par = geraPar("Terminal", 1);
    if (!par) return fail(par.error());
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(QSslCertificate(par->certificado, QSsl::Pem));
    c.setPrivateKey(chaveDe(par->chave));
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    c.setProtocol(QSsl::TlsV1_2OrLater);
    return c;
}

} // namespace quelvo::network
