// The XML work of the fiscal documents that needs libxml2 and xmlsec: the enveloped signature, the
// supplementary group after it, and the check against the official schemas.
#pragma once

#include "common/result.h"
#include "fiscal/certificate.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace quelvo::fiscal {

// A signed document and the DigestValue of its signature (the offline QR code carries it).
struct XmlAssinado {
    QByteArray xml;
    QString digestValue;
};

// Starts libxml2 and xmlsec (with OpenSSL) when made and shuts xmlsec down when it goes; the compiled
// schemas are kept for the next documents. The libraries' state is the process's: the fiscal module owns
// one for the whole run, and one made while another lives (a single call's own) uses the libraries as
// the first one started them and leaves them running.
class ServicosXml {
public:
    ServicosXml();
    ~ServicosXml();
    ServicosXml(const ServicosXml&) = delete;
    ServicosXml& operator=(const ServicosXml&) = delete;

    // Whether the libraries started.
    const Status& status() const;

    // Signs the infNFe of a document (XML-DSig enveloped, RSA-SHA1, canonical XML 1.0, referenced by the
    // Id of infNFe) with the certificate's key; the Signature closes the NFe element.
    Result<XmlAssinado> assina(const QByteArray& xml, const CertificadoA1& certificado);
    // Puts infNFeSupl (QR code and key consultation address) between infNFe and the signature, which does
    // not cover it.
    Result<QByteArray> incluisupl(const QByteArray& xmlAssinado, const QString& qrCode,
                                  const QString& urlChave);
    // Checks a whole document against nfe_v4.00.xsd of `pastaSchemas`; the message names the field
    // (its path under infNFe) of the first fault.
    Status valida(const QByteArray& xml, const QString& pastaSchemas);
    // Checks a signed cancellation request (envEvento of event 110111) against envEventoCancNFe_v1.00.xsd
    // and a signed inutilization request (inutNFe) against inutNFe_v4.00.xsd, the same way. Their
    // packages are kept in `pastaSchemas` itself, in a folder inside it, or in their own folder beside it.
    Status validacancelamento(const QByteArray& xml, const QString& pastaSchemas);
    Status validainutilizacao(const QByteArray& xml, const QString& pastaSchemas);
    // A signed cancellation by substitution (envEvento of event 110112) against envEventoCancSubst_v1.00.xsd.
    Status validasubstituicao(const QByteArray& xml, const QString& pastaSchemas);

    struct Estado;

private:
    std::unique_ptr<Estado> d;
};

} // namespace quelvo::fiscal
