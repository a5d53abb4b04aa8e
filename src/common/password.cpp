// PBKDF2 hashing of operator passwords through OpenSSL.
#include "common/password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quelvo {

namespace {
// Work factor written into every new hash; verification reads the count back from the stored text,
// so hashes made with another count still verify.
constexpr int Iterations = 120000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

// Runs PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the password and returns HashBytes bytes, or an
// empty array when OpenSSL reports failure.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray pw = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}
} // namespace

QString hashPassword(const QString& password) {
    QByteArray salt(SaltBytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes);
    const QByteArray hash = derive(password, salt, Iterations);
    // The four fields are joined by "$"; the base64 alphabet has no "$", so verifyPassword can
    // split on it.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(Scheme + u'$'); }

bool verifyPassword(const QString& password, const QString& storedHash) {
    const QStringList parts = storedHash.split(u'$');
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count comes from stored text, so it is bounded: below 1000 is refused, and the upper
    // limit caps the work a single check can cost.
    if (!ok || iterations < 1000 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QByteArray got = derive(password, salt, iterations);
    // Derivation always yields HashBytes bytes, so a stored hash of another length fails the size
    // test; CRYPTO_memcmp then takes the same time wherever the bytes differ.
    return !got.isEmpty() && got.size() == expected.size() &&
           CRYPTO_memcmp(got.constData(), expected.constData(), size_t(got.size())) == 0;
}

} // namespace quelvo
