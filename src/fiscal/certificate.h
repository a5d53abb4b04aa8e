// The emitter's A1 certificate read from a PKCS#12 (PFX) file, checked before it signs anything.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

namespace quelvo::fiscal {

class CertificadoA1 {
public:
    // Reads a PKCS#12 with its password (the "legacy" kind that Brazilian authorities issue included)
    // and checks that it is valid at `agora` and belongs to the emitter: the CNPJ base (its first eight
    // digits) of the holder must be that of `cnpjEmitente`. The password never reaches a message.
    static Result<std::shared_ptr<const CertificadoA1>> carrega(const QString& arquivo, const QString& senha,
                                                                const QString& cnpjEmitente,
                                                                const QDateTime& agora);
    static Result<std::shared_ptr<const CertificadoA1>>
    deBytes(const QByteArray& pfx, const QString& senha, const QString& cnpjEmitente, const QDateTime& agora);
    ~CertificadoA1();
    CertificadoA1(const CertificadoA1&) = delete;
    CertificadoA1& operator=(const CertificadoA1&) = delete;

    const QString& titular() const { return m_titular; } // the subject's common name
    const QString& cnpj() const { return m_cnpj; }
    const QDateTime& validoDesde() const { return m_desde; }
    const QDateTime& validoAte() const { return m_ate; }
    // The signer's certificate and its private key, DER-encoded, for the signature.
    const QByteArray& certificadoDer() const { return m_certificado; }
    const QByteArray& chavePrivadaDer() const { return m_chave; }

private:
    CertificadoA1() = default;
    QString m_titular;
    QString m_cnpj;
    QDateTime m_desde;
    QDateTime m_ate;
    QByteArray m_certificado;
    QByteArray m_chave; // secret: wiped when the object goes away
};

} // namespace quelvo::fiscal
