// The HTTP pieces of the store-network services: a short-lived client that waits with a time-out in a
// local event loop, and a small one-connection-at-a-time server for the file services.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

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

// A minimal HTTP/1.1 server: one request per connection, answered then closed. The handler may
// answer later (after its own network work) through the callback it receives; a connection that
// closes first simply drops the late answer.
class ServidorHttp : public QObject {
    Q_OBJECT
public:
    using Responde = std::function<void(const RespostaServidor&)>;
    using Tratador = std::function<void(const PedidoHttp&, Responde)>;

    explicit ServidorHttp(Tratador tratador, QObject* parent = nullptr);
    ~ServidorHttp() override;

    // Port 0 picks a free one; see porta().
    Status escuta(const QHostAddress& endereco, quint16 porta);
    void para();
    bool escutando() const { return m_servidor.isListening(); }
    quint16 porta() const { return m_servidor.serverPort(); }

    // Largest request accepted (headers and body); bigger ones are closed unanswered.
    qint64 limite = 64LL * 1024 * 1024;
    // A connection that sends nothing for this long is closed.
    int tempolimite = TempoLimitePadrao;

private:
    void novaConexao();
    void le(QTcpSocket* s);

    QTcpServer m_servidor;
    Tratador m_tratador;
};

} // namespace quelvo::network
