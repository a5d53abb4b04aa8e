// The short-lived HTTP client and the small HTTP server of the store-network services.
#include "network/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

    std::unique_ptr<QNetworkReply> resposta(corpo ? manager.post(pedido, *corpo) : manager.get(pedido));
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotou = false;
    // The time-out counts from the last sign of life: a slow but steady answer is not cut.
    QObject::connect(&limite, &QTimer::timeout, &espera, [&] {
        esgotou = true;
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::downloadProgress, &limite, [&] { limite.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::uploadProgress, &limite, [&] { limite.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    limite.start(cliente.tempolimite);
    if (!resposta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();

    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (esgotou) return fail(QStringLiteral("Tempo esgotado aguardando %1").arg(endereco.host()));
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

ServidorHttp::ServidorHttp(Tratador tratador, QObject* parent)
    : QObject(parent), m_tratador(std::move(tratador)) {
    connect(&m_servidor, &QTcpServer::newConnection, this, &ServidorHttp::novaConexao);
}

ServidorHttp::~ServidorHttp() {
    para();
}

Status ServidorHttp::escuta(const QHostAddress& endereco, quint16 porta) {
    if (!m_servidor.listen(endereco, porta))
        return fail(QStringLiteral("Não foi possível escutar a porta %1: %2")
                        .arg(porta)
                        .arg(m_servidor.errorString()));
    return {};
}

void ServidorHttp::para() {
    m_servidor.close();
    // A stopped server takes no further request: connections still sending one are dropped, while an
    // answer already being written is let through.
    for (QTcpSocket* s : findChildren<QTcpSocket*>())
        if (!s->property("quelvo_tratado").toBool()) s->abort();
}

void ServidorHttp::novaConexao() {
    while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
        s->setParent(this);
        auto* silencio = new QTimer(s);
        silencio->setSingleShot(true);
        connect(silencio, &QTimer::timeout, s, [s] { s->abort(); });
        silencio->start(tempolimite);
        connect(s, &QTcpSocket::readyRead, this, [this, s, silencio] {
            silencio->start(tempolimite);
            le(s);
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::errorOccurred, s, &QObject::deleteLater);
    }
}

void ServidorHttp::le(QTcpSocket* s) {
    if (s->property("quelvo_tratado").toBool()) {
        s->readAll();
        return;
    }
    QByteArray dados = s->property("quelvo_dados").toByteArray() + s->readAll();
    if (dados.size() > limite) {
        s->abort();
        return;
    }
    const qsizetype fimCabecalho = dados.indexOf("\r\n\r\n");
    if (fimCabecalho < 0) {
        s->setProperty("quelvo_dados", dados);
        return;
    }
    const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    if (primeira.size() < 2) {
        s->abort();
        return;
    }
    qint64 tamanho = 0;
    for (const QByteArray& l : linhas.mid(1)) {
        const qsizetype dois = l.indexOf(':');
        if (dois > 0 && l.left(dois).trimmed().toLower() == "content-length") {
            bool ok = false;
            tamanho = l.mid(dois + 1).trimmed().toLongLong(&ok);
            if (!ok || tamanho < 0 || tamanho > limite) {
                s->abort();
                return;
            }
        }
    }
    const qsizetype inicioCorpo = fimCabecalho + 4;
    if (dados.size() - inicioCorpo < tamanho) {
        s->setProperty("quelvo_dados", dados);
        return;
    }
    s->setProperty("quelvo_dados", QVariant());
    s->setProperty("quelvo_tratado", true);

    PedidoHttp pedido;
    pedido.metodo = primeira.at(0);
    pedido.alvo = primeira.at(1);
    pedido.corpo = dados.mid(inicioCorpo, tamanho);
    bool ok = false;
    const quint32 v4 = s->peerAddress().toIPv4Address(&ok);
    pedido.origem = ok ? QHostAddress(v4) : s->peerAddress();

    QPointer<QTcpSocket> conexao(s);
    m_tratador(pedido, [conexao](const RespostaServidor& r) {
        if (!conexao) return;
        if (r.responde) {
            QByteArray texto =
                "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Erro") + "\r\n";
            texto += "Content-Type: " + r.tipo + "\r\n";
            texto += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
            texto += "Connection: close\r\n\r\n";
            conexao->write(texto);
            conexao->write(r.corpo);
            conexao->disconnectFromHost();
        } else {
            conexao->abort();
        }
    });
}

} // namespace quelvo::network
