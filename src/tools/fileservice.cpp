// The store's file service: status, folder test, reading and writing texts, uploads fetched from a
// terminal's built-in server and downloads, all inside the data folder.
#include "tools/fileservice.h"

#include "network/protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

namespace quelvo::tools {

using namespace quelvo::network;

namespace {

RespostaServidor xml(const QString& envelope) {
    RespostaServidor r;
    r.tipo = "text/xml; charset=utf-8";
    r.corpo = envelope.toUtf8();
    return r;
}

RespostaServidor ok(const Elementos& mais = {}) {
    Elementos e{{QStringLiteral("status"), QStringLiteral("OK")}};
    e += mais;
    return xml(resposta(e));
}

RespostaServidor falha(const QString& motivo) {
    return xml(
        resposta({{QStringLiteral("status"), QStringLiteral("FALHA")}, {QStringLiteral("motivo"), motivo}}));
}

const QString Recusado = QStringLiteral("Caminho recusado");

bool grava(const QString& caminho, const QByteArray& dados) {
    if (!QDir().mkpath(QFileInfo(caminho).path())) return false;
    QSaveFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size() && f.commit();
}

// The request text of a GET (its query) or a POST (its form body, or the bare envelope).
QString textoDoPedido(const PedidoHttp& p) {
    if (p.metodo == "GET") {
        const qsizetype q = p.alvo.indexOf('?');
        return q >= 0 ? lecorpoFormulario(p.alvo.mid(q + 1)) : QString();
    }
    if (p.corpo.startsWith('<')) return QString::fromUtf8(p.corpo);
    return lecorpoFormulario(p.corpo);
}

} // namespace

ServicoArquivos::ServicoArquivos(QString pasta, QObject* parent)
    : QObject(parent), m_pasta(QDir::cleanPath(QFileInfo(pasta).absoluteFilePath())),
      m_servidor([this](const PedidoHttp& p, ServidorHttp::Responde r) { trata(p, r); }) {}

Status ServicoArquivos::escuta(const QHostAddress& endereco, quint16 porta) {
    if (!QFileInfo(m_pasta).isDir())
        return fail(QStringLiteral("A pasta de dados %1 não existe.").arg(m_pasta));
    return m_servidor.escuta(endereco, porta);
}

void ServicoArquivos::trata(const PedidoHttp& pedido, const ServidorHttp::Responde& responde) {
    const QString texto = textoDoPedido(pedido);
    if (!ehrequisicao(texto)) {
        RespostaServidor r = falha(QStringLiteral("Requisição inválida"));
        r.status = 400;
        responde(r);
        return;
    }
    const QString tipo = valortag(QStringLiteral("tpreq"), texto);
    const QString pasta = valortag(QStringLiteral("pasta"), texto);
    const QString arquivo = valortag(QStringLiteral("arquivo"), texto);

    if (tipo == u"DOWNLOAD") {
        download(texto, responde);
    } else if (tipo == u"ATIVO") {
        responde(ok());
    } else if (tipo == u"PATH") {
        const auto p = pastaconfinada(m_pasta, pasta);
        if (!p)
            responde(falha(Recusado));
        else
            responde(QFileInfo(*p).isDir() ? ok() : falha(QStringLiteral("Pasta inexistente")));
    } else if (tipo == u"RECTXT") {
        const auto c = arquivoconfinado(m_pasta, pasta, arquivo);
        if (!c) {
            responde(falha(Recusado));
            return;
        }
        if (!QFileInfo::exists(*c)) {
            responde(
                ok({{QStringLiteral("existe"), QStringLiteral("N")}, {QStringLiteral("texto"), QString()}}));
            return;
        }
        QFile f(*c);
        QByteArray dados;
        if (f.open(QIODevice::ReadOnly)) dados = f.readAll();
        if (!f.isOpen() || f.error() != QFileDevice::NoError) {
            responde(falha(QStringLiteral("Erro de leitura")));
            return;
        }
        responde(ok({{QStringLiteral("existe"), QStringLiteral("S")},
                     {QStringLiteral("texto"), QString::fromUtf8(dados)}}));
    } else if (tipo == u"ENVIO") {
        const auto c = arquivoconfinado(m_pasta, pasta, arquivo);
        if (!c)
            responde(falha(Recusado));
        else
            responde(grava(*c, valortag(QStringLiteral("texto"), texto).toUtf8())
                         ? ok()
                         : falha(QStringLiteral("Erro de gravação")));
    } else if (tipo == u"UPLOAD") {
        upload(texto, pedido.origem, responde);
    } else {
        responde(falha(QStringLiteral("Requisição desconhecida")));
    }
}

void ServicoArquivos::download(const QString& pedido, const ServidorHttp::Responde& responde) {
    RespostaServidor r;
    const auto c = arquivoconfinado(m_pasta, valortag(QStringLiteral("pasta"), pedido),
                                    valortag(QStringLiteral("arquivo"), pedido));
    if (!c) {
        r.status = 403;
        responde(r);
        return;
    }
    QFile f(*c);
    if (!QFileInfo(*c).isFile()) {
        r.status = 404;
    } else if (!f.open(QIODevice::ReadOnly)) {
        r.status = 500;
    } else {
        r.corpo = f.readAll();
        r.tipo = "application/octet-stream";
        if (f.error() != QFileDevice::NoError) {
            r.corpo.clear();
            r.status = 500;
        }
    }
    responde(r);
}

void ServicoArquivos::upload(const QString& pedido, const QHostAddress& terminal,
                             const ServidorHttp::Responde& responde) {
    const auto destino = arquivoconfinado(m_pasta, valortag(QStringLiteral("pasta"), pedido),
                                          valortag(QStringLiteral("arquivo"), pedido));
    const QString origem = valortag(QStringLiteral("origem"), pedido);
    if (!destino || origem.isEmpty()) {
        responde(falha(Recusado));
        return;
    }
    bool portaOk = false;
    const uint porta = valortag(QStringLiteral("porta"), pedido).toUInt(&portaOk);
    // The terminal's built-in server is fetched on the address the request came from, never elsewhere.
    const QString busca = requisicao(
        {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), origem}});
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(terminal.toString());
    url.setPort(portaOk && porta > 0 && porta < 65536 ? int(porta) : 80);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QString::fromLatin1(corpoFormulario(busca)), QUrl::StrictMode);
    QNetworkRequest req(url);
    req.setTransferTimeout(tempolimite);
    QNetworkReply* resposta = m_rede.get(req);
    const QString caminho = *destino;
    connect(resposta, &QNetworkReply::finished, this, [resposta, caminho, responde] {
        resposta->deleteLater();
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray dados = resposta->readAll();
        // No body is the terminal's "no such file".
        if (resposta->error() != QNetworkReply::NoError || status != 200 || dados.isEmpty()) {
            responde(falha(QStringLiteral("Arquivo não recebido do terminal")));
            return;
        }
        responde(grava(caminho, dados) ? ok() : falha(QStringLiteral("Erro de gravação")));
    });
}

} // namespace quelvo::tools
