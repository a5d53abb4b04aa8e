// The short-lived HTTP client and the small HTTP server of the store-network services.
#include "network/http.h"

#include <QEventLoop>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace quelvo::network {

namespace {

const QByteArray AgenteUsuario = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

Result<RespostaHttp> executa(const ClienteHttp& cliente, const QString& url, const QByteArray* corpo) {
    const QUrl endereco(url, QUrl::TolerantMode);
    if (!endereco.isValid() || endereco.host().isEmpty())
        return fail(QStringLiteral("Endereço inválido: %1").arg(url));
    QNetworkAccessManager manager;
    QNetworkRequest pedido(endereco);
    pedido.setRawHeader("Accept", "text/html, */*");
    pedido.setHeader(QNetworkRequest::UserAgentHeader, AgenteUsuario);
    pedido.setRawHeader("Connection", "close");
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    pedido.setTransferTimeout(cliente.tempolimite);
    if (corpo) pedido.setHeader(QNetworkRequest::ContentTypeHeader, cliente.tipoConteudo);
    if (!cliente.chave.isEmpty()) pedido.setRawHeader(CabecalhoChave, cliente.chave);

    std::unique_ptr<QNetworkReply> resposta(corpo ? manager.post(pedido, *corpo) : manager.get(pedido));
    bool recusado = false;
    if (!cliente.impressao.isEmpty()) fixacertificado(resposta.get(), cliente.impressao, &recusado);
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotou = false;
    bool grande = false;
    // The time-out counts from the last sign of life: a slow but steady answer is not cut.
    QObject::connect(&limite, &QTimer::timeout, &espera, [&] {
        esgotou = true;
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::downloadProgress, &limite, [&](qint64 recebido, qint64 total) {
        limite.start();
        if (recebido > cliente.limiteResposta || total > cliente.limiteResposta) {
            grande = true;
            resposta->abort();
        }
    });
    QObject::connect(resposta.get(), &QNetworkReply::uploadProgress, &limite, [&] { limite.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    limite.start(cliente.tempolimite);
    if (!resposta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();

    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (esgotou) return fail(QStringLiteral("Tempo esgotado aguardando %1").arg(endereco.host()));
    if (recusado)
        return fail(QStringLiteral("O certificado de %1 não é o do servidor da loja").arg(endereco.host()));
    if (grande) return fail(QStringLiteral("Resposta grande demais de %1").arg(endereco.host()));
    // An HTTP error status is an answer; only a transport failure is an error here.
    if (status == 0)
        return fail(
            QStringLiteral("Falha de comunicação com %1: %2").arg(endereco.host(), resposta->errorString()));
    return RespostaHttp{status, resposta->readAll()};
}

} // namespace

Result<RespostaHttp> ClienteHttp::get(const QString& url) const {
    return executa(*this, url, nullptr);
}
Result<RespostaHttp> ClienteHttp::post(const QString& url, const QByteArray& corpo) const {
    return executa(*this, url, &corpo);
}

QByteArray corpoFormulario(const QString& texto) {
    return QUrl::toPercentEncoding(texto);
}

QString lecorpoFormulario(const QByteArray& corpo) {
    QByteArray b = corpo;
    b.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(b));
}

namespace {

void fecha(QTcpSocket* s) {
    s->abort();
    s->deleteLater();
}

} // namespace

// Takes each connection as it comes, before any TLS handshake, so the cap and the deadline hold for
// handshakes too.
class ServidorHttp::Escuta : public QTcpServer {
public:
    explicit Escuta(ServidorHttp* dono) : QTcpServer(dono), m_dono(dono) {}

protected:
    void incomingConnection(qintptr descritor) override { m_dono->novaConexao(descritor); }

private:
    ServidorHttp* m_dono;
};

ServidorHttp::ServidorHttp(Tratador tratador, QObject* parent)
    : QObject(parent), m_escuta(new Escuta(this)), m_tratador(std::move(tratador)) {}

ServidorHttp::~ServidorHttp() {
    para();
    const auto abertas = m_conexoes.keys();
    for (QTcpSocket* s : abertas) {
        disconnect(s, nullptr, this, nullptr);
        delete s;
    }
}

void ServidorHttp::protege(const QSslConfiguration& tls, const QByteArray& chave) {
    m_tls = tls;
    m_chave = chave;
}

bool ServidorHttp::escutando() const {
    return m_escuta->isListening();
}

quint16 ServidorHttp::porta() const {
    return m_escuta->serverPort();
}

Status ServidorHttp::escuta(const QHostAddress& endereco, quint16 porta) {
    if (!m_escuta->listen(endereco, porta))
        return fail(QStringLiteral("Não foi possível escutar a porta %1: %2")
                        .arg(porta)
                        .arg(m_escuta->errorString()));
    return {};
}

void ServidorHttp::para() {
    m_escuta->close();
    // A stopped server takes no further request: connections still sending one are dropped, while an
    // answer already being written is let through.
    const auto abertas = m_conexoes.keys();
    for (QTcpSocket* s : abertas)
        if (!s->property("quelvo_tratado").toBool()) fecha(s);
}

void ServidorHttp::novaConexao(qintptr descritor) {
    QTcpSocket* s = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!s->setSocketDescriptor(descritor)) {
        delete s;
        return;
    }
    if (m_conexoes.size() >= maximoConexoes) {
        // Full house: the newcomer learns it at once instead of waiting for a turn.
        fecha(s);
        return;
    }
    m_conexoes.insert(s, QByteArray());
    connect(s, &QObject::destroyed, this, [this, s] { m_conexoes.remove(s); });
    auto* silencio = new QTimer(s);
    silencio->setSingleShot(true);
    connect(silencio, &QTimer::timeout, s, [s] {
        if (!s->property("quelvo_tratado").toBool()) fecha(s);
    });
    silencio->start(tempolimite);
    // The whole request, however it trickles, within the deadline; an answer being written gets as
    // long again to be taken.
    const int p = prazo;
    QTimer::singleShot(prazo, s, [s, p] {
        if (!s->property("quelvo_tratado").toBool())
            fecha(s);
        else
            QTimer::singleShot(p, s, [s] { fecha(s); });
    });
    connect(s, &QTcpSocket::readyRead, this, [this, s, silencio] {
        silencio->start(tempolimite);
        le(s);
    });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::errorOccurred, s, &QObject::deleteLater);
    if (auto* tls = qobject_cast<QSslSocket*>(s)) {
        tls->setSslConfiguration(*m_tls);
        connect(tls, &QSslSocket::sslErrors, tls, [tls] { fecha(tls); });
        tls->startServerEncryption();
    }
}

namespace {

void respondeTexto(QTcpSocket* s, int status, const QByteArray& tipo, const QByteArray& corpo) {
    QByteArray texto = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Erro") + "\r\n";
    texto += "Content-Type: " + tipo + "\r\n";
    texto += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    texto += "Connection: close\r\n\r\n";
    s->write(texto);
    s->write(corpo);
    s->disconnectFromHost();
}

} // namespace

void ServidorHttp::le(QTcpSocket* s) {
    if (s->property("quelvo_tratado").toBool()) {
        s->readAll();
        return;
    }
    auto it = m_conexoes.find(s);
    if (it == m_conexoes.end()) {
        fecha(s);
        return;
    }
    QByteArray& dados = it.value();
    dados += s->read(limite + 1 - dados.size());
    if (dados.size() > limite) {
        fecha(s);
        return;
    }
    const qsizetype fimCabecalho = dados.indexOf("\r\n\r\n");
    if (fimCabecalho < 0) return;
    const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    if (primeira.size() < 2) {
        fecha(s);
        return;
    }
    qint64 tamanho = 0;
    QByteArray chave;
    for (const QByteArray& l : linhas.mid(1)) {
        const qsizetype dois = l.indexOf(':');
        if (dois <= 0) continue;
        const QByteArray nome = l.left(dois).trimmed().toLower();
        if (nome == "content-length") {
            bool ok = false;
            tamanho = l.mid(dois + 1).trimmed().toLongLong(&ok);
            if (!ok || tamanho < 0 || tamanho > limite - fimCabecalho - 4) {
                fecha(s);
                return;
            }
        } else if (nome == QByteArray(CabecalhoChave).toLower()) {
            chave = l.mid(dois + 1).trimmed();
        }
    }
    const qsizetype inicioCorpo = fimCabecalho + 4;
    if (dados.size() - inicioCorpo < tamanho) return;
    const QByteArray metodo = primeira.at(0);
    const QByteArray alvo = primeira.at(1);
    const QByteArray corpo = dados.mid(inicioCorpo, tamanho);
    dados.clear();
    s->setProperty("quelvo_tratado", true);

    if (m_tls || !m_chave.isEmpty()) {
        // A protected server answers nobody without the key, and reads and writes only by POST, so a
        // web page a shop computer opens cannot make it act by a link.
        if (!chavesiguais(chave, m_chave)) {
            respondeTexto(s, 401, "text/plain; charset=utf-8", QByteArray());
            return;
        }
        if (metodo != "POST") {
            respondeTexto(s, 405, "text/plain; charset=utf-8", QByteArray());
            return;
        }
    }

    PedidoHttp pedido;
    pedido.metodo = metodo;
    pedido.alvo = alvo;
    pedido.corpo = corpo;
    bool ok = false;
    const quint32 v4 = s->peerAddress().toIPv4Address(&ok);
    pedido.origem = ok ? QHostAddress(v4) : s->peerAddress();

    QPointer<QTcpSocket> conexao(s);
    m_tratador(pedido, [conexao](const RespostaServidor& r) {
        if (!conexao) return;
        if (r.responde)
            respondeTexto(conexao, r.status, r.tipo, r.corpo);
        else
            fecha(conexao);
    });
}

void fixacertificado(QNetworkReply* r, const QByteArray& impressao, bool* recusado) {
    const QByteArray esperada = impressao.toLower();
    const auto fixado = [r, esperada] {
        return !esperada.isEmpty() && impressaodigital(r->sslConfiguration().peerCertificate()) == esperada;
    };
    // The shop's certificate is its own, signed by nobody: its fingerprint is what is trusted.
    QObject::connect(r, &QNetworkReply::sslErrors, r, [r, fixado](const QList<QSslError>& erros) {
        if (fixado()) r->ignoreSslErrors(erros);
    });
    QObject::connect(r, &QNetworkReply::encrypted, r, [r, fixado, recusado] {
        if (!fixado()) {
            if (recusado) *recusado = true;
            r->abort();
        }
    });
}

QByteArray impressaodigital(const QSslCertificate& certificado) {
    return certificado.digest(QCryptographicHash::Sha256).toHex();
}

bool chavesiguais(const QByteArray& a, const QByteArray& b) {
    if (a.isEmpty() || a.size() != b.size()) return false;
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diferenca == 0;
}

} // namespace quelvo::network
