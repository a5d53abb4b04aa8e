// Talking to the tax authority: the SOAP 1.2 messages of the NFC-e services, their answers, and the HTTPS
// transport that carries them with the emitter's A1 certificate as the client certificate.
#pragma once

#include "common/result.h"
#include "fiscal/certificate.h"
#include "fiscal/endpoints.h"
#include "fiscal/xml_services.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <memory>

namespace quelvo::fiscal {

// How an exchange ended before any answer could be read.
enum class FalhaTransporte {
    Nenhuma,
    SemConexao,  // nothing reached the authority (refused, no route, TLS handshake failed)
    SemResposta, // the request may have reached it and the answer was lost (time-out, reset connection)
    FaltaSoap,   // the service answered with a SOAP fault or an HTTP error
};

struct RespostaSefaz {
    FalhaTransporte falha = FalhaTransporte::Nenhuma;
    QString erro;       // the transport's message when falha is set
    QByteArray corpo;   // the SOAP envelope as received
};

// The carrier of the SOAP messages; the real one is HTTPS, tests may give their own.
class TransporteSefaz {
public:
    virtual ~TransporteSefaz() = default;
    virtual RespostaSefaz envia(const QUrl& endereco, ServicoSefaz servico, const QByteArray& envelope) = 0;
    // Whether the authority's host answers at all (a TCP connection within the time-out).
    virtual bool alcanca(const QUrl& endereco) = 0;
};

struct OpcoesHttps {
    int timeoutMs = 10000;
    int conexaoMs = 500; // the reachability check's connect time-out
    // The authorities whose certificates the server's chain must end in; empty: the system's.
    QList<QSslCertificate> autoridades;
};

// HTTPS with the A1 certificate and its key as the client's identity, TLS 1.2 or later, the server's
// certificate verified. Synchronous: an event loop runs while it waits.
std::unique_ptr<TransporteSefaz> transportehttps(std::shared_ptr<const CertificadoA1> certificado,
                                                 const OpcoesHttps& opcoes);

// The SOAP 1.2 envelope of a message for a service (its XML without declaration inside nfeDadosMsg).
QByteArray envelopesoap(ServicoSefaz servico, const QByteArray& dados);

// The text of the first element `nome` (any namespace prefix) under the first element `dentro` of a
// document; `dentro` empty: anywhere.
QString textoxml(const QByteArray& xml, QStringView nome, QStringView dentro = {});
// The raw bytes of the first element `nome` (from "<nome" to its end tag), as received.
QByteArray elementoxml(const QByteArray& xml, QStringView nome);
// The XML without its declaration.
QByteArray semdeclaracao(const QByteArray& xml);

// What an answer says: the batch's (or request's) status and the protocol's own, which is what counts
// for a document.
struct RetornoSefaz {
    int cStatLote = 0; // retEnviNFe / retConsReciNFe / retEnvEvento status
    QString xMotivoLote;
    QString nRec;
    int cStat = 0; // the protocol's (infProt, retEvento's infEvento, infInut, retConsSitNFe)
    QString xMotivo;
    QString nProt;
    QString chave;
    QByteArray protocolo; // protNFe / retEvento / retInutNFe as received
};
RetornoSefaz leretorno(const QByteArray& envelope);

// The request bodies.
QByteArray envinfe(qint64 idLote, const QByteArray& nfeAssinada);
QByteArray consrecinfe(Ambiente ambiente, const QString& nRec);
QByteArray conssitnfe(Ambiente ambiente, const QString& chave);
// The procNFe of an authorised document: the signed NFe as it was sent and the protocol as received.
QByteArray nfeproc(const QByteArray& nfeAssinada, const QByteArray& protNFe);

// Signs the element `elemento` (infEvento, infInut) of `xml` the way the NFe is signed (enveloped, RSA-SHA1,
// C14N 1.0); the Signature closes the root element.
Result<QByteArray> assinaelemento(ServicosXml& servicos, const QByteArray& xml, const char* elemento,
                                  const CertificadoA1& certificado);

} // namespace quelvo::fiscal
