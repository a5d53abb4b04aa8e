// The store's file service: status, folder test, reading and writing texts, uploads fetched from a
// terminal's built-in server and downloads, all inside the data folder.
#include "tools/fileservice.h"

#include "network/confined_files.h"
#include "network/protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

namespace quelvo::tools {

using namespace quelvo::network;

namespace {

// Wraps an envelope as a UTF-8 XML answer. The HTTP status is not set here, so only the callers
// that need another status, such as the 400 in trata, change it.
RespostaServidor xml(const QString& envelope) {
    RespostaServidor r;
    r.tipo = "text/xml; charset=utf-8";
    r.corpo = envelope.toUtf8();
    return r;
}

// Builds the success envelope: "status" OK comes first, then any extra elements in the order
// given. For example, RECTXT adds existe and texto after it.
RespostaServidor ok(const Elementos& mais = {}) {
    Elementos e{{QStringLiteral("status"), QStringLiteral("OK")}};
    e += mais;
    return xml(resposta(e));
}

// Builds the failure envelope, with status FALHA followed by the reason.
RespostaServidor falha(const QString& motivo) {
    return xml(
        resposta({{QStringLiteral("status"), QStringLiteral("FALHA")}, {QStringLiteral("motivo"), motivo}}));
}

const QString Recusado = QStringLiteral("Caminho recusado");


// The request text of a POST: its form body, or the bare envelope. (The server takes nothing else.)
QString textoDoPedido(const PedidoHttp& p) {
    // An envelope body starts with '<' and is taken as it is. Anything else is decoded as a form
    // body by lecorpoFormulario.
    if (p.corpo.startsWith('<')) return QString::fromUtf8(p.corpo);
    return lecorpoFormulario(p.corpo);
}

} // namespace

// m_pasta is made absolute and cleaned once, so every confinement check measures against the same
// root. The server hands each request to trata, and protege applies the credentials' TLS
// configuration and service key before any listening starts.
ServicoArquivos::ServicoArquivos(QString pasta, const CredenciaisServico& credenciais, QObject* parent)
    : QObject(parent), m_pasta(QDir::cleanPath(QFileInfo(pasta).absoluteFilePath())), m_chave(credenciais.chave),
      m_servidor([this](const PedidoHttp& p, ServidorHttp::Responde r) { trata(p, r); }) {
    m_servidor.protege(credenciais.configuracao(), credenciais.chave);
}

Status ServicoArquivos::escuta(const QHostAddress& endereco, quint16 porta) {
    // Refuses to listen when the data folder is not an existing directory.
    if (!QFileInfo(m_pasta).isDir())
        return fail(QStringLiteral("A pasta de dados %1 não existe.").arg(m_pasta));
    return m_servidor.escuta(endereco, porta);
}

// Dispatches on the tpreq tag. Text that ehrequisicao rejects gets HTTP 400 with a FALHA envelope.
// Every other outcome, including an unknown tpreq, is answered with an envelope, except DOWNLOAD,
// which answers raw bytes.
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
        // For PATH, a folder that pastaconfinada places outside m_pasta is refused. Otherwise the
        // answer is OK only when the folder exists as a directory.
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
        // leconfinado has two layers. The outer one is empty on a read error. The inner one is
        // empty when the file does not exist, which is answered as success with existe=N and an
        // empty texto.
        const auto dados = leconfinado(m_pasta, *c);
        if (!dados) {
            responde(falha(QStringLiteral("Erro de leitura")));
            return;
        }
        if (!dados->has_value()) {
            responde(
                ok({{QStringLiteral("existe"), QStringLiteral("N")}, {QStringLiteral("texto"), QString()}}));
            return;
        }
        responde(ok({{QStringLiteral("existe"), QStringLiteral("S")},
                     {QStringLiteral("texto"), QString::fromUtf8(**dados)}}));
    } else if (tipo == u"ENVIO") {
        // ENVIO writes the UTF-8 bytes of the texto tag through gravaconfinado. An empty texto
        // still writes a file.
        const auto c = arquivoconfinado(m_pasta, pasta, arquivo);
        if (!c)
            responde(falha(Recusado));
        else
            responde(gravaconfinado(m_pasta, *c, valortag(QStringLiteral("texto"), texto).toUtf8()).ok()
                         ? ok()
                         : falha(QStringLiteral("Erro de gravação")));
    } else if (tipo == u"UPLOAD") {
        // The request's source address goes along, so the fetch goes back only to that terminal.
        upload(texto, pedido.origem, responde);
    } else {
        responde(falha(QStringLiteral("Requisição desconhecida")));
    }
}

// Failures carry only an HTTP status and no body: 403 for a path outside the folder, 500 for a
// read error, and 404 for a missing file. Success carries the file's bytes.
void ServicoArquivos::download(const QString& pedido, const ServidorHttp::Responde& responde) {
    RespostaServidor r;
    const auto c = arquivoconfinado(m_pasta, valortag(QStringLiteral("pasta"), pedido),
                                    valortag(QStringLiteral("arquivo"), pedido));
    if (!c) {
        r.status = 403;
        responde(r);
        return;
    }
    const auto dados = leconfinado(m_pasta, *c);
    if (!dados) {
        r.status = 500;
    } else if (!dados->has_value()) {
        r.status = 404;
    } else {
        r.corpo = **dados;
        r.tipo = "application/octet-stream";
    }
    responde(r);
}

void ServicoArquivos::upload(const QString& pedido, const QHostAddress& terminal,
                             const ServidorHttp::Responde& responde) {
    const auto destino = arquivoconfinado(m_pasta, valortag(QStringLiteral("pasta"), pedido),
                                          valortag(QStringLiteral("arquivo"), pedido));
    // destino is where the fetched file is written inside the folder. origem names the file on the
    // terminal's side and must not be empty.
    const QString origem = valortag(QStringLiteral("origem"), pedido);
    if (!destino || origem.isEmpty()) {
        responde(falha(Recusado));
        return;
    }
    bool portaOk = false;
    const uint porta = valortag(QStringLiteral("porta"), pedido).toUInt(&portaOk);
    // The terminal's one-shot server is as protected as this one: TLS with the certificate it made for
    // this upload (its fingerprint came in this authenticated request), the shop's key, POST.
    const QByteArray impressao = valortag(QStringLiteral("impressao"), pedido).toLatin1().toLower();
    // The port must parse and lie in 1..65535. The lower-cased fingerprint must be exactly 64
    // characters long, the length of a hex SHA-256.
    if (!portaOk || porta == 0 || porta > 65535 || impressao.size() != 64) {
        responde(falha(Recusado));
        return;
    }
    // The terminal's built-in server is fetched on the address the request came from, never elsewhere.
    const QString busca = requisicao(
        {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), origem}});
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(terminal.toString());
    url.setPort(int(porta));
    url.setPath(QStringLiteral("/"));
    QNetworkRequest req(url);
    // tempolimite is read at each upload, so a change to the field applies to later uploads.
    req.setTransferTimeout(tempolimite);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    req.setRawHeader(CabecalhoChave, m_chave);
    QNetworkReply* resposta = m_rede.post(req, corpoFormulario(busca));
    fixacertificado(resposta, impressao);
    // Copied into locals so the finished handler owns its values after this function returns.
    const QString caminho = *destino;
    const QString pasta = m_pasta;
    // A terminal that sends more than any file of the folder may hold is cut off.
    connect(resposta, &QNetworkReply::downloadProgress, resposta, [resposta](qint64 recebido, qint64 total) {
        // Qt reports total as -1 when the size is unknown, so in that case only the running count
        // can trigger the abort. An aborted reply still reaches finished with an error.
        if (recebido > TamanhoMaximoArquivo || total > TamanhoMaximoArquivo) resposta->abort();
    });
    // The handler's context is this, so it does not run if the service is destroyed first.
    // deleteLater is deferred, so reading the reply below is still valid.
    connect(resposta, &QNetworkReply::finished, this, [resposta, caminho, pasta, responde] {
        resposta->deleteLater();
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray dados = resposta->readAll();
        // No body is the terminal's "no such file".
        if (resposta->error() != QNetworkReply::NoError || status != 200 || dados.isEmpty()) {
            responde(falha(QStringLiteral("Arquivo não recebido do terminal")));
            return;
        }
        // Nothing is written until the whole body has arrived with status 200 and no error.
        responde(gravaconfinado(pasta, caminho, dados).ok() ? ok() : falha(QStringLiteral("Erro de gravação")));
    });
}

} // namespace quelvo::tools
