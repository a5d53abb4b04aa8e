// The HTTP pieces of the store-network services: a short-lived client that waits with a time-out in a
// local event loop, and a small one-connection-at-a-time server for the file services.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;
class QNetworkReply;
class QSslCertificate;

namespace quelvo::network {

// Connect and read time-outs of the store-network requests.
inline constexpr int TempoLimitePadrao = 5000;

// What a request answered: the HTTP status (0 when no answer came) and the body.
struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
};

// The client of every request (`clientehttp`): one per request, closed and freed after it. Waits in a
// local event loop, so the window keeps painting; a silent peer ends the wait after `tempolimite` ms
// without progress. A failure to connect, a time-out or a transport error is an error; any HTTP answer
// (200, 404, ...) is a value.
struct ClienteHttp {
    int tempolimite = TempoLimitePadrao;
    QByteArray tipoConteudo = "application/x-www-form-urlencoded";
    // When set, an https peer must present exactly the certificate of this SHA-256 (hexadecimal), the
    // shop's own, whoever signed it; any other is dropped before a byte of the request is sent.
    QByteArray impressao;
    // The shop's service key, sent in the CabecalhoChave header.
    QByteArray chave;
    // An answer longer than this is cut and the request fails.
    qint64 limiteResposta = 64LL * 1024 * 1024;

    Result<RespostaHttp> get(const QString& url) const;
    Result<RespostaHttp> post(const QString& url, const QByteArray& corpo) const;
};

// The text of one request line as a form body: every byte outside the unreserved set percent-encoded,
// so "<", "&", "+" and UTF-8 arrive as they were sent.
QByteArray corpoFormulario(const QString& texto);
// The other way: "+" is a blank and %XX a byte; the bytes read as UTF-8.
QString lecorpoFormulario(const QByteArray& corpo);

// A request received by ServidorHttp.
struct PedidoHttp {
    QByteArray metodo; // "GET", "POST"
    QByteArray alvo;   // path and query as sent ("/?%3Cqfx%3E...")
    QByteArray corpo;
    QHostAddress origem; // the peer, IPv4-mapped addresses converted to IPv4
};

// How a request is answered. `responde` false closes the connection without a word.
struct RespostaServidor {
    bool responde = true;
    int status = 200;
    QByteArray tipo = "text/plain; charset=utf-8";
    QByteArray corpo;

    static RespostaServidor nenhuma() { return RespostaServidor{false, 0, {}, {}}; }
};

// The largest request the services take, headers and body. The biggest thing that travels in a body
// is a text file of the data folder (a signed NFC-e XML, which the tax authority caps at 500 KB) in
// form encoding, which can triple it; pictures do not travel in requests (UPLOAD has the service fetch
// them). 4 MiB holds that with room, and keeps a full house of connections within a few hundred MiB.
inline constexpr qint64 TamanhoMaximoPedido = 4LL * 1024 * 1024;
// How long one request may take to arrive whole, however steadily it trickles in.
inline constexpr int PrazoPedido = 30000;
// Connections served at once; more are closed as they arrive.
inline constexpr int MaximoConexoes = 32;

// The header that carries the shop's service key.
inline constexpr char CabecalhoChave[] = "X-Quelvo-Chave";

// A minimal HTTP/1.1 server: one request per connection, answered then closed. The handler may
// answer later (after its own network work) through the callback it receives; a connection that
// closes first simply drops the late answer. Its work is bounded: a request larger than `limite`, one
// silent for `tempolimite` ms or not whole after `prazo` ms is dropped, and beyond `maximoConexoes`
// open connections a new one is closed at once, so a slow or hostile peer never holds up the others.
class ServidorHttp : public QObject {
    Q_OBJECT
public:
    using Responde = std::function<void(const RespostaServidor&)>;
    using Tratador = std::function<void(const PedidoHttp&, Responde)>;

    explicit ServidorHttp(Tratador tratador, QObject* parent = nullptr);
    ~ServidorHttp() override;

    // TLS with this configuration (certificate and key), and a key every request must carry in the
    // CabecalhoChave header, by POST only: what is set before escuta() holds for every connection.
    void protege(const QSslConfiguration& tls, const QByteArray& chave);

    // Port 0 picks a free one; see porta().
    Status escuta(const QHostAddress& endereco, quint16 porta);
    void para();
    bool escutando() const;
    quint16 porta() const;
    int conexoesAbertas() const { return int(m_conexoes.size()); }

    qint64 limite = TamanhoMaximoPedido;
    int tempolimite = TempoLimitePadrao;
    int prazo = PrazoPedido;
    int maximoConexoes = MaximoConexoes;

private:
    class Escuta;
    void novaConexao(qintptr descritor);
    void le(QTcpSocket* s);

    Escuta* m_escuta;
    Tratador m_tratador;
    std::optional<QSslConfiguration> m_tls;
    QByteArray m_chave;
    QHash<QTcpSocket*, QByteArray> m_conexoes; // open connections and what each has sent so far
};

// Lets `resposta` go on only with a peer whose certificate has the SHA-256 `impressao`; any other is
// aborted before the request is sent. Sets `*recusado` then, when given (it must outlive the reply).
void fixacertificado(QNetworkReply* resposta, const QByteArray& impressao, bool* recusado = nullptr);

// The SHA-256 of a certificate in hexadecimal, as terminals pin the service's certificate.
QByteArray impressaodigital(const QSslCertificate& certificado);
// Whether two keys are equal, in a time that does not tell how much of them matched.
bool chavesiguais(const QByteArray& a, const QByteArray& b);

} // namespace quelvo::network
