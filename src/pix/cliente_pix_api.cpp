// The standard Pix API client. Secrets and tokens stay in memory and go into no message.
#include "pix/cliente_pix_api.h"

#include "pix/corpo_cobranca.h"
#include "pix/leitura_psp.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

namespace quelvo::pix {

namespace {

// The body of a chunked answer put back together; what cannot be read is dropped.
QByteArray juntaPedacos(const QByteArray& dados) {
    // Each chunk is a hexadecimal size line (anything after ';' is ignored), CRLF, the data and
    // another CRLF, so "4\r\nWiki\r\n0\r\n\r\n" gives "Wiki". The zero-size last chunk, a size
    // that does not parse or a missing CRLF ends the loop.
    QByteArray saida;
    qsizetype pos = 0;
    while (pos < dados.size()) {
        const qsizetype fim = dados.indexOf("\r\n", pos);
        if (fim < 0) break;
        bool ok = false;
        const qsizetype n = dados.mid(pos, fim - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || n <= 0) break;
        saida += dados.mid(fim + 2, n);
        // This skips the size line's CRLF, the n data bytes and the CRLF after them.
        pos = fim + 2 + n + 2;
    }
    return saida;
}

// Returns the trimmed value of the first header whose name matches `nome`, which callers give in
// lower case, or empty when absent. Splitting on '\n' leaves a '\r' at each line's end, which
// trimmed() removes.
QByteArray cabecalho(const QByteArray& cabecalhos, const QByteArray& nome) {
    for (const QByteArray& linha : cabecalhos.split('\n')) {
        const qsizetype dp = linha.indexOf(':');
        if (dp > 0 && linha.left(dp).trimmed().toLower() == nome) return linha.mid(dp + 1).trimmed();
    }
    return {};
}

} // namespace

ClientePixApi::ClientePixApi(PerfilPsp perfil, CredenciaisPsp credenciais)
    : m_perfil(std::move(perfil)), m_cred(std::move(credenciais)) {}

QUrl ClientePixApi::url(const QString& caminho) const {
    QUrl u = m_perfil.api;
    QString base = u.path();
    // A trailing slash on the base is dropped before the endpoint is added, so ".../api/v2/" with
    // "/cob" gives ".../api/v2/cob".
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    u.setPath(base + caminho);
    // The developer key is added only when the profile names its parameter and the credentials
    // carry a key; setQuery replaces any query the base had.
    if (!m_perfil.parametroChaveDesenvolvedor.isEmpty() && !m_cred.chaveDesenvolvedor.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(m_perfil.parametroChaveDesenvolvedor, m_cred.chaveDesenvolvedor);
        u.setQuery(q);
    }
    return u;
}

ClientePixApi::Resposta ClientePixApi::envia(const QByteArray& metodo, const QUrl& url,
                                             const QByteArray& corpo, const QByteArray& tipo,
                                             const QList<std::pair<QByteArray, QByteArray>>& cabecalhos) {
    Resposta r;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The default configuration keeps the system's authorities, and the PSP's own are added to
    // them rather than replacing them.
    if (!m_cred.autoridades.isEmpty()) conf.setCaCertificates(conf.caCertificates() + m_cred.autoridades);
    if (m_cred.certificado) {
        conf.setLocalCertificate(m_cred.certificado->certificado);
        // The chain sent starts with the client certificate itself, followed by its intermediates.
        conf.setLocalCertificateChain(QList<QSslCertificate>{m_cred.certificado->certificado} +
                                      m_cred.certificado->cadeia);
        conf.setPrivateKey(m_cred.certificado->chave);
    }
    QSslSocket s;
    s.setSslConfiguration(conf);
    s.setProxy(m_cred.proxy);
    QByteArray caminho = url.path(QUrl::FullyEncoded).toLatin1();
    if (caminho.isEmpty()) caminho = "/";
    if (url.hasQuery()) caminho += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    // The request is written by hand: the fully encoded path and query, then a Host header that
    // carries the port only when the URL names one.
    QByteArray pedido = metodo + " " + caminho + " HTTP/1.1\r\nHost: " + url.host().toLatin1();
    if (url.port() > 0) pedido += ":" + QByteArray::number(url.port());
    // "Connection: close" lets the PSP mark the end of an answer by closing the socket when it
    // sends neither a length nor chunks.
    pedido += "\r\nAccept: application/json\r\nConnection: close\r\n";
    for (const auto& [nome, valor] : cabecalhos)
        pedido += nome + ": " + valor + "\r\n";
    // A body, or any method other than GET, gets a Content-Type and a Content-Length, so a POST
    // with no body still says "Content-Length: 0".
    if (!corpo.isEmpty() || metodo != "GET")
        pedido +=
            "Content-Type: " + tipo + "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    pedido += "\r\n" + corpo;

    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotou = false;
    QByteArray recebido;
    // The answer is complete once the headers have ended and either the Content-Length bytes after
    // the blank line have arrived or, for a chunked body, the last chunk has. With neither, it
    // waits for the close.
    auto completo = [&] {
        const qsizetype fim = recebido.indexOf("\r\n\r\n");
        if (fim < 0) return false;
        const QByteArray cab = recebido.left(fim);
        const QByteArray tamanho = cabecalho(cab, "content-length");
        if (!tamanho.isEmpty()) return recebido.size() >= fim + 4 + tamanho.toLongLong();
        if (cabecalho(cab, "transfer-encoding").toLower().contains("chunked"))
            return recebido.endsWith("0\r\n\r\n");
        return false; // until the PSP closes
    };
    QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
        esgotou = true;
        laco.quit();
    });
    // The request is written only after the TLS handshake has finished.
    QObject::connect(&s, &QSslSocket::encrypted, &laco, [&] { s.write(pedido); });
    QObject::connect(&s, &QSslSocket::readyRead, &laco, [&] {
        recebido += s.readAll();
        if (completo()) laco.quit();
    });
    QObject::connect(&s, &QSslSocket::disconnected, &laco, &QEventLoop::quit);
    QObject::connect(&s, &QSslSocket::errorOccurred, &laco, [&](QAbstractSocket::SocketError e) {
        // A close by the PSP after data has arrived is the normal end of a "Connection: close"
        // answer and is left to the disconnected signal; any other error ends the wait.
        if (e != QAbstractSocket::RemoteHostClosedError || recebido.isEmpty()) laco.quit();
    });
    limite.start(m_cred.timeoutMs);
    s.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    laco.exec();
    limite.stop();
    // Bytes still buffered when the loop stops are kept.
    recebido += s.readAll();
    const QString erro = s.errorString();
    s.abort();
    pedido.fill('\0'); // it carried the token or the client secret

    const qsizetype fim = recebido.indexOf("\r\n\r\n");
    // Without a complete header block there is no HTTP answer to read; the reason tells a timeout
    // apart from a socket error.
    if (fim < 0) {
        r.redeFalhou = true;
        r.razao = esgotou ? QStringLiteral("Tempo esgotado na comunicação com o PSP")
                          : QStringLiteral("Falha na comunicação com o PSP: %1").arg(erro);
        return r;
    }
    const QByteArray cab = recebido.left(fim);
    // The status line "HTTP/1.1 404 Not Found" gives http 404 and reason "Not Found"; a line
    // without a status code gives 0.
    const QList<QByteArray> status = cab.left(cab.indexOf("\r\n")).split(' ');
    r.http = status.size() > 1 ? status.at(1).toInt() : 0;
    r.razao = QString::fromLatin1(status.mid(2).join(' ')).trimmed();
    r.corpo = recebido.mid(fim + 4);
    if (cabecalho(cab, "transfer-encoding").toLower().contains("chunked")) r.corpo = juntaPedacos(r.corpo);
    return r;
}

Status ClientePixApi::obtemToken() {
    ++m_tokensPedidos;
    // The token is cleared first, so a failed request leaves none and the next call asks again.
    m_token.clear();
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    if (!m_perfil.escopos.isEmpty()) form.addQueryItem(QStringLiteral("scope"), m_perfil.escopos);
    QList<std::pair<QByteArray, QByteArray>> cab;
    if (m_perfil.basic) {
        // Basic credentials are the Base64 of "id:secret"; the plain pair is zeroed once it is
        // encoded.
        QByteArray par = (m_cred.clientId + QLatin1Char(':') + m_cred.clientSecret).toUtf8();
        cab.append({"Authorization", "Basic " + par.toBase64()});
        par.fill('\0');
    } else {
        form.addQueryItem(QStringLiteral("client_id"), m_cred.clientId);
        form.addQueryItem(QStringLiteral("client_secret"), m_cred.clientSecret);
    }
    QByteArray corpo = form.toString(QUrl::FullyEncoded).toUtf8();
    const Resposta r = envia("POST", m_perfil.token, corpo, "application/x-www-form-urlencoded", cab);
    corpo.fill('\0');
    if (r.redeFalhou) return fail(r.razao);
    // Only 200 is accepted from the token endpoint; any other status reports the PSP's problem
    // text.
    if (r.http != 200)
        return fail(QStringLiteral("Autenticação no PSP %1 recusada\n%2")
                        .arg(m_perfil.nome, leProblema(r.http, r.razao, r.corpo).texto()));
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    m_token = o.value(QStringLiteral("access_token")).toString().toUtf8();
    if (m_token.isEmpty())
        return fail(QStringLiteral("O PSP %1 não enviou o token de acesso").arg(m_perfil.nome));
    // Without expires_in, the token is taken to last 300 seconds.
    const int dura = o.value(QStringLiteral("expires_in")).toInt(300);
    // Renewed a little before the PSP would refuse it.
    m_tokenVence = QDateTime::currentDateTimeUtc().addSecs(qMax(1, dura - 10));
    return {};
}

Result<QJsonObject> ClientePixApi::chama(const QByteArray& metodo, const QString& caminho,
                                         const QJsonObject* corpo) {
    // The body is serialized once, so a retry after a 401 sends the same bytes.
    const QByteArray json = corpo ? QJsonDocument(*corpo).toJson(QJsonDocument::Compact) : QByteArray();
    for (int tentativa = 0;; ++tentativa) {
        // A token is fetched when none is held or the one held is due; if that fetch fails, the
        // call fails.
        if (m_token.isEmpty() || QDateTime::currentDateTimeUtc() >= m_tokenVence)
            if (auto t = obtemToken(); !t) return fail(t.error());
        const Resposta r =
            envia(metodo, url(caminho), json, "application/json", {{"Authorization", "Bearer " + m_token}});
        if (r.redeFalhou) return fail(r.razao);
        // A second 401 is not retried and is reported like any other status outside 2xx.
        if (r.http == 401 && tentativa == 0) {
            m_token.clear(); // refused before anything was done: a new token and the same request
            continue;
        }
        if (r.http < 200 || r.http > 299) return fail(leProblema(r.http, r.razao, r.corpo).texto());
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo, &erro);
        // Every success must carry a JSON object, so an empty body is reported as unreadable.
        if (erro.error != QJsonParseError::NoError || !doc.isObject())
            return fail(QStringLiteral("HTTP %1: resposta ilegível do PSP").arg(r.http));
        return doc.object();
    }
}

Result<Cobranca> ClientePixApi::criaCobranca(const QJsonObject& corpo) {
    auto r = chama("POST", QStringLiteral("/cob"), &corpo);
    if (!r) return fail(r.error());
    return leCobranca(r.value());
}

Result<Cobranca> ClientePixApi::consultaCobranca(const QString& txid) {
    auto r =
        chama("GET", QStringLiteral("/cob/") + QString::fromLatin1(QUrl::toPercentEncoding(txid)), nullptr);
    if (!r) return fail(r.error());
    return leCobranca(r.value());
}

Result<Cobranca> ClientePixApi::removeCobranca(const QString& txid) {
    // Removal is a PATCH of the status alone, and the answer is read as the whole charge.
    const QJsonObject corpo{{QStringLiteral("status"), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR")}};
    auto r =
        chama("PATCH", QStringLiteral("/cob/") + QString::fromLatin1(QUrl::toPercentEncoding(txid)), &corpo);
    if (!r) return fail(r.error());
    return leCobranca(r.value());
}

Result<Devolucao> ClientePixApi::solicitaDevolucao(const QString& e2e, const QString& id, Decimal valor,
                                                   const QString& descricao) {
    // The refund asks for `valor` in the API's money format, with nature ORIGINAL and the caller's
    // description.
    const QJsonObject corpo{{QStringLiteral("valor"), valorApi(valor)},
                            {QStringLiteral("natureza"), QStringLiteral("ORIGINAL")},
                            {QStringLiteral("descricao"), descricao}};
    auto r = chama("PUT",
                   QStringLiteral("/pix/%1/devolucao/%2")
                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(e2e)),
                            QString::fromLatin1(QUrl::toPercentEncoding(id))),
                   &corpo);
    if (!r) return fail(r.error());
    return leDevolucao(r.value());
}

Result<PixRecebido> ClientePixApi::consultaPix(const QString& e2e) {
    auto r =
        chama("GET", QStringLiteral("/pix/") + QString::fromLatin1(QUrl::toPercentEncoding(e2e)), nullptr);
    if (!r) return fail(r.error());
    return lePix(r.value());
}

} // namespace quelvo::pix
