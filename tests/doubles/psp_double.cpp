// The Pix API provider double.
#include "psp_double.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslKey>
#include <QSslSocket>
#include <QUrlQuery>

namespace quelvo::test {

namespace {

// Returns `n` characters drawn from the 62 letters and digits; the bound is the array size minus
// one so the terminating null is never picked.
QString aleatorio(int n) {
    static const char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(letras[QRandomGenerator::global()->bounded(int(sizeof letras) - 1)]);
    return s;
}

// The pattern of a schema (or of one of its properties) in the OpenAPI text, anchored.
QString padrao(const QStringList& linhas, const QString& esquema, const QString& propriedade) {
    // Finds the line that is exactly four spaces, the schema name and a colon; the schema's body
    // is every following line that is empty or indented by at least five spaces. With a property
    // given, only pattern lines after that property's line count, and the first one found is
    // returned.
    const QString cabeca = QStringLiteral("    ") + esquema + QLatin1Char(':');
    int i = int(linhas.indexOf(cabeca));
    if (i < 0) return {};
    bool naPropriedade = propriedade.isEmpty();
    for (++i; i < linhas.size(); ++i) {
        const QString& l = linhas.at(i);
        if (!l.isEmpty() && !l.startsWith(QStringLiteral("     "))) break; // the next schema
        const QString t = l.trimmed();
        if (!naPropriedade && t == propriedade + QLatin1Char(':')) naPropriedade = true;
        if (naPropriedade && t.startsWith(QStringLiteral("pattern:"))) {
            // Strips surrounding quotes and unescapes doubled backslashes, removes /.../
            // delimiters and any anchors, then re-anchors inside a non-capturing group so
            // alternatives match the whole value: "^[a-z]{3}$" becomes "^(?:[a-z]{3})$".
            QString p = t.mid(8).trimmed();
            if (p.startsWith(QLatin1Char('"')))
                p = p.mid(1, p.size() - 2).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            if (p.startsWith(QLatin1Char('/')) && p.endsWith(QLatin1Char('/'))) p = p.mid(1, p.size() - 2);
            if (p.startsWith(QLatin1Char('^'))) p.remove(0, 1);
            if (p.endsWith(QLatin1Char('$'))) p.chop(1);
            return QStringLiteral("^(?:") + p + QStringLiteral(")$");
        }
    }
    return {};
}

} // namespace

// Loads value patterns from the OpenAPI file when one is given and opens; without one, no patterns
// are loaded and `confere` checks nothing. Each of the five patterns must then be found. It then
// sets up TLS that requires a client certificate and listens on a loopback port.
bool PspDouble::inicia(const CertificadosServidor& certs, const QString& certClientePem,
                       const QString& openapi, QString* why) {
    QFile y(openapi);
    if (!openapi.isEmpty() && y.open(QIODevice::ReadOnly)) {
        const QStringList linhas = QString::fromUtf8(y.readAll()).split(QLatin1Char('\n'));
        // Check name, then schema and property; an empty property means the schema's own pattern.
        const std::pair<const char*, std::pair<const char*, const char*>> quais[] = {
            {"txid", {"TxId", ""}},
            {"devolucaoId", {"DevolucaoId", ""}},
            {"valor", {"CobValor", "original"}},
            {"cpf", {"PessoaFisica", "cpf"}},
            {"cnpj", {"PessoaJuridica", "cnpj"}},
        };
        for (const auto& [nome, onde] : quais) {
            const QString p =
                padrao(linhas, QString::fromLatin1(onde.first), QString::fromLatin1(onde.second));
            if (p.isEmpty()) {
                *why =
                    QStringLiteral("padrão %1 não encontrado em %2").arg(QString::fromLatin1(nome), openapi);
                return false;
            }
            m_padroes.insert(QString::fromLatin1(nome), QRegularExpression(p));
        }
    }
    QFile c(certs.certPem), k(certs.chavePem), cli(certClientePem);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly) || !cli.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("certificados do PSP de teste ausentes");
        return false;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
    conf.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem));
    // The client certificate is the only CA, so only a client presenting that certificate, or one
    // it signed, passes verification.
    conf.setCaCertificates(QSslCertificate::fromData(cli.readAll(), QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer); // no client certificate, no service
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    m_servidor.setSslConfiguration(conf);
    // Each emitted error or verification failure adds one to `clientesSemCertificado`.
    connect(&m_servidor, &QSslServer::errorOccurred, this,
            [this](QSslSocket*, QAbstractSocket::SocketError) { ++clientesSemCertificado; });
    connect(&m_servidor, &QSslServer::peerVerifyError, this,
            [this](QSslSocket*, const QSslError&) { ++clientesSemCertificado; });
    // Every accepted connection is served by `atende` as data arrives; its buffer is dropped and
    // the socket deleted when it disconnects.
    connect(&m_servidor, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* t = m_servidor.nextPendingConnection()) {
            auto* s = qobject_cast<QSslSocket*>(t);
            connect(s, &QSslSocket::readyRead, this, [this, s] { atende(s); });
            connect(s, &QSslSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    });
    // Port 0 lets the system choose the port; `api()` and `token()` build their URLs from it
    // through `porta()`.
    if (!m_servidor.listen(QHostAddress::LocalHost, 0)) {
        *why = m_servidor.errorString();
        return false;
    }
    return true;
}

QUrl PspDouble::api() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/api/v2").arg(porta()));
}
QUrl PspDouble::token() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/oauth/token").arg(porta()));
}

// Only an ATIVA charge is paid: it becomes CONCLUIDA with a 32-character end-to-end id starting
// with "E", indexed back to its txid. Any other charge just returns its current end-to-end id.
QString PspDouble::paga(const QString& txid) {
    Cob& c = cobrancas[txid];
    if (c.status != u"ATIVA") return c.e2e;
    c.status = QStringLiteral("CONCLUIDA");
    c.e2e = QStringLiteral("E") + aleatorio(31);
    txidDoE2e.insert(c.e2e, txid);
    return c.e2e;
}

// A value is checked only when a pattern of that name was loaded; a mismatch is recorded in
// `problemas` and the request still goes on.
void PspDouble::confere(const char* nome, const QString& valor, const QString& onde) {
    const auto p = m_padroes.constFind(QString::fromLatin1(nome));
    if (p != m_padroes.constEnd() && !p->match(valor).hasMatch())
        problemas << QStringLiteral("%1: %2 \"%3\" fora do padrão %4")
                         .arg(onde, QString::fromLatin1(nome), valor, p->pattern());
}

// Writes one complete HTTP/1.1 response with Connection: close and then disconnects, so each
// connection carries exactly one request.
void PspDouble::responde(QSslSocket* s, int http, const QByteArray& razao, const QByteArray& corpo,
                         const QByteArray& tipo) {
    s->write("HTTP/1.1 " + QByteArray::number(http) + " " + razao + "\r\nContent-Type: " + tipo +
             "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" +
             corpo);
    s->disconnectFromHost();
}

// Answers with a problem+json body carrying the given status, title and detail.
void PspDouble::problema(QSslSocket* s, int http, const QString& title, const QString& detail) {
    const QJsonObject o{
        {QStringLiteral("type"), QStringLiteral("https://pix.bcb.gov.br/api/v2/error/CobOperacaoInvalida")},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), http},
        {QStringLiteral("detail"), detail}};
    responde(s, http, "Erro", QJsonDocument(o).toJson(QJsonDocument::Compact), "application/problem+json");
}

// Accumulates bytes per socket until the blank line after the headers and the full Content-Length
// body have arrived; with headers ending at byte 120 and Content-Length 30 it waits for 154 bytes.
// Header names are compared case-insensitively.
void PspDouble::atende(QSslSocket* s) {
    QByteArray& b = m_buffers[s];
    b += s->readAll();
    const qsizetype fim = b.indexOf("\r\n\r\n");
    if (fim < 0) return;
    const QByteArray cab = b.left(fim);
    qsizetype tamanho = 0;
    QByteArray autorizacao;
    for (const QByteArray& l : cab.split('\n')) {
        const QByteArray t = l.trimmed();
        if (t.toLower().startsWith("content-length:")) tamanho = t.mid(15).trimmed().toLongLong();
        if (t.toLower().startsWith("authorization:")) autorizacao = t.mid(14).trimmed();
    }
    if (b.size() < fim + 4 + tamanho) return;
    const QByteArray corpo = b.mid(fim + 4, tamanho);
    const QList<QByteArray> primeira = cab.left(cab.indexOf("\r\n")).split(' ');
    b.clear();
    // A request line with fewer than two space-separated parts gets 400.
    if (primeira.size() < 2) return responde(s, 400, "Bad Request", {});
    const QByteArray metodo = primeira.at(0);
    const QUrl url(QString::fromLatin1(primeira.at(1)));
    const QString caminho = url.path();

    // The token request must be a POST with Basic credentials built from `clientId` and
    // `clientSecret` and grant_type client_credentials; it issues a 40-character token that
    // expires `tokenDuraSegundos` after issue.
    if (caminho == u"/oauth/token") {
        const QByteArray esperado =
            "Basic " + (clientId + QLatin1Char(':') + clientSecret).toUtf8().toBase64();
        const QUrlQuery form(QString::fromUtf8(corpo));
        if (metodo != "POST" || autorizacao != esperado ||
            form.queryItemValue(QStringLiteral("grant_type")) != u"client_credentials")
            return responde(s, 401, "Unauthorized", R"({"error":"invalid_client"})");
        const QByteArray tok = aleatorio(40).toLatin1();
        m_tokens.insert(tok);
        m_venceEm.insert(tok, QDateTime::currentSecsSinceEpoch() + tokenDuraSegundos);
        ++tokensEmitidos;
        const QJsonObject o{{QStringLiteral("access_token"), QString::fromLatin1(tok)},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("expires_in"), tokenDuraSegundos}};
        return responde(s, 200, "OK", QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    if (!caminho.startsWith(u"/api/v2/")) return responde(s, 404, "Not Found", {});
    const QByteArray tok = autorizacao.startsWith("Bearer ") ? autorizacao.mid(7) : QByteArray();
    // A missing or malformed Authorization header gives an empty token, which is never in
    // `m_tokens`; a token stops working at its expiry second.
    if (!m_tokens.contains(tok) || QDateTime::currentSecsSinceEpoch() >= m_venceEm.value(tok))
        return responde(s, 401, "Unauthorized",
                        R"({"title":"Não autorizado","detail":"token inválido ou expirado"})");
    // Recorded after authorization but before injected failures, so failed requests are logged
    // too; the path drops its "/api/v2" prefix, leaving e.g. "/cob".
    pedidos << QString::fromLatin1(metodo) + QLatin1Char(' ') + caminho.mid(7);
    // Injected failures are used up one per request, in the order they were queued.
    if (!falhas.isEmpty()) {
        switch (falhas.takeFirst()) {
        case Falha::Http500:
            return responde(s, 500, "Internal Server Error", {}, "text/plain");
        case Falha::Http503:
            return responde(s, 503, "Service Unavailable", "indisponivel", "text/plain");
        case Falha::Problema:
            return problema(s, 404, problemaTitulo, problemaDetalhe);
        case Falha::Html:
            return responde(s, 502, "Bad Gateway", "<html><body><h1>502 Bad Gateway</h1></body></html>",
                            "text/html");
        case Falha::Trava:
            return; // never answers
        }
    }
    api(s, metodo, caminho.mid(7), corpo);
}

// The refund `rtrId` is the end-to-end id with its first character replaced by "D"; the value
// comes from the charge request's valor.original, and `horario` is the current UTC time at each
// call.
QJsonObject PspDouble::pixJson(const Cob& c) const {
    QJsonArray devs;
    for (const auto& d : c.devolucoes)
        devs.append(QJsonObject{{QStringLiteral("id"), d.id},
                                {QStringLiteral("rtrId"), QStringLiteral("D") + c.e2e.mid(1)},
                                {QStringLiteral("valor"), d.valor},
                                {QStringLiteral("status"), d.status}});
    QJsonObject p{{QStringLiteral("endToEndId"), c.e2e},
                  {QStringLiteral("txid"), c.txid},
                  {QStringLiteral("valor"),
                   c.corpo.value(QStringLiteral("valor")).toObject().value(QStringLiteral("original"))},
                  {QStringLiteral("horario"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    if (!devs.isEmpty()) p.insert(QStringLiteral("devolucoes"), devs);
    return p;
}

// Echoes the original request body with txid, status and revision 0; `semLocation` and
// `semCopiaECola` omit those fields, and the pix array appears only once the charge has an
// end-to-end id.
QJsonObject PspDouble::cobJson(const Cob& c) const {
    QJsonObject o = c.corpo;
    o.insert(QStringLiteral("txid"), c.txid);
    o.insert(QStringLiteral("status"), c.status);
    o.insert(QStringLiteral("revisao"), 0);
    if (!semLocation)
        o.insert(QStringLiteral("location"), QStringLiteral("pix.exemplo.com.br/qr/v2/") + c.txid.toLower());
    if (!semCopiaECola)
        o.insert(
            QStringLiteral("pixCopiaECola"),
            QStringLiteral("00020101021226830014br.gov.bcb.pix2561pix.exemplo.com.br/qr/v2/") +
                c.txid.toLower() +
                QStringLiteral("5204000053039865802BR5913LOJA DE TESTE6009SAO PAULO62070503***63041D3D "));
    if (!c.e2e.isEmpty()) o.insert(QStringLiteral("pix"), QJsonArray{pixJson(c)});
    return o;
}

void PspDouble::api(QSslSocket* s, const QByteArray& metodo, const QString& caminho,
                    const QByteArray& corpo) {
    const QJsonObject pedido = QJsonDocument::fromJson(corpo).object();
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Field problems are only recorded; the charge is always created with a random 32-character
    // txid and answered with 201.
    if (metodo == "POST" && caminho == u"/cob") {
        confere("valor",
                pedido.value(QStringLiteral("valor")).toObject().value(QStringLiteral("original")).toString(),
                caminho);
        const QJsonObject dev = pedido.value(QStringLiteral("devedor")).toObject();
        if (dev.contains(QStringLiteral("cpf")))
            confere("cpf", dev.value(QStringLiteral("cpf")).toString(), caminho);
        if (dev.contains(QStringLiteral("cnpj")))
            confere("cnpj", dev.value(QStringLiteral("cnpj")).toString(), caminho);
        if (!dev.isEmpty() && dev.value(QStringLiteral("nome")).toString().isEmpty())
            problemas << QStringLiteral("/cob: devedor sem nome");
        if (pedido.value(QStringLiteral("chave")).toString().isEmpty())
            problemas << QStringLiteral("/cob: sem chave");
        if (pedido.value(QStringLiteral("calendario"))
                .toObject()
                .value(QStringLiteral("expiracao"))
                .toInt() <= 0)
            problemas << QStringLiteral("/cob: sem expiração");
        Cob c;
        c.txid = aleatorio(32);
        c.corpo = pedido;
        cobrancas.insert(c.txid, c);
        return responde(s, 201, "Created", QJsonDocument(cobJson(c)).toJson(QJsonDocument::Compact));
    }
    if (partes.size() == 2 && partes.at(0) == u"cob") {
        const QString txid = partes.at(1);
        confere("txid", txid, caminho);
        if (!cobrancas.contains(txid)) return problema(s, 404, problemaTitulo, problemaDetalhe);
        Cob& c = cobrancas[txid];
        if (metodo == "GET") {
            ++c.consultas;
            // With `pagaNaConsulta` at 2, the first GET returns the charge ATIVA and the second
            // pays it, or sets `statusNaConsulta` instead when that is not empty.
            if (pagaNaConsulta > 0 && c.consultas == pagaNaConsulta && c.status == u"ATIVA") {
                if (statusNaConsulta.isEmpty())
                    paga(txid);
                else
                    c.status = statusNaConsulta;
            }
            return responde(s, 200, "OK", QJsonDocument(cobJson(c)).toJson(QJsonDocument::Compact));
        }
        if (metodo == "PATCH") {
            if (pedido.value(QStringLiteral("status")).toString() != u"REMOVIDA_PELO_USUARIO_RECEBEDOR")
                problemas << QStringLiteral("PATCH %1: status %2")
                                 .arg(txid, pedido.value(QStringLiteral("status")).toString());
            // Removal is refused when `recusaRemocao` is set or the charge is no longer ATIVA.
            if (recusaRemocao || c.status != u"ATIVA")
                return problema(s, 400, QStringLiteral("Cobrança em estado incompatível."),
                                QStringLiteral("A cobrança não está ATIVA e não pode ser alterada."));
            c.status = QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR");
            return responde(s, 200, "OK", QJsonDocument(cobJson(c)).toJson(QJsonDocument::Compact));
        }
    }
    if (partes.size() >= 2 && partes.at(0) == u"pix") {
        const QString e2e = partes.at(1);
        // Only end-to-end ids created by `paga` resolve; any other gets a 404 problem.
        const QString txid = txidDoE2e.value(e2e);
        if (txid.isEmpty())
            return problema(s, 404, QStringLiteral("Pix não encontrado."),
                            QStringLiteral("Não existe Pix com o e2eid informado."));
        Cob& c = cobrancas[txid];
        if (metodo == "GET" && partes.size() == 2) {
            // Each GET of the Pix advances every refund still EM_PROCESSAMENTO, and moves it to
            // `devolucaoFinal` once its count reaches `devolvidaNaConsulta`.
            for (auto& d : c.devolucoes)
                if (d.status == u"EM_PROCESSAMENTO" && ++d.consultas >= devolvidaNaConsulta)
                    d.status = devolucaoFinal;
            return responde(s, 200, "OK", QJsonDocument(pixJson(c)).toJson(QJsonDocument::Compact));
        }
        if (metodo == "PUT" && partes.size() == 4 && partes.at(2) == u"devolucao") {
            const QString id = partes.at(3);
            confere("devolucaoId", id, caminho);
            confere("valor", pedido.value(QStringLiteral("valor")).toString(), caminho);
            if (recusaDevolucao)
                return problema(s, 400, QStringLiteral("Devolução inválida."),
                                QStringLiteral("O valor da devolução excede o valor do Pix."));
            if (!c.devolucoes.contains(id)) // the same id again is the same refund
                c.devolucoes.insert(id, Devolucao{id, pedido.value(QStringLiteral("valor")).toString()});
            // A repeated PUT returns the stored refund, keeping its first value and current status
            // whatever the new body says.
            const Devolucao& d = c.devolucoes.value(id);
            return responde(
                s, 201, "Created",
                QJsonDocument(QJsonObject{{QStringLiteral("id"), d.id},
                                          {QStringLiteral("rtrId"), QStringLiteral("D") + c.e2e.mid(1)},
                                          {QStringLiteral("valor"), d.valor},
                                          {QStringLiteral("status"), d.status}})
                    .toJson(QJsonDocument::Compact));
        }
    }
    // Any other method or path gets a 404 problem whose detail is the path.
    return problema(s, 404, QStringLiteral("Recurso inexistente."), caminho);
}

} // namespace quelvo::test
