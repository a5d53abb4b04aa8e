// The standard Pix API v2 over HTTPS: OAuth2 client credentials, a client certificate when the PSP
// requires one, TLS 1.2 or later with the peer verified, and the proxy of the terminal's settings.
// Requests are synchronous for the caller (a local event loop keeps the window painting) and never
// resent blindly: each is one HTTP/1.1 exchange on a socket of its own (the network access manager
// sends a request again by itself when a connection drops), and only a 401 is repeated, once, after a
// new token, because the PSP did nothing with it.
#pragma once

#include "pix/certificado_psp.h"
#include "pix/cliente_psp.h"

#include <QDateTime>
#include <QList>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

namespace quelvo::pix {

// How a PSP is reached.
struct PerfilPsp {
    QString nome;
    QUrl api;   // base of the endpoints, e.g. https://host/api/v2
    QUrl token; // the OAuth2 token endpoint
    // true: client id and secret in an HTTP Basic header; false: in the form body.
    bool basic = true;
    QString escopos; // empty: none asked
    // Query parameter that carries the developer application key, when the PSP has one.
    QString parametroChaveDesenvolvedor;
};

struct CredenciaisPsp {
    QString clientId;
    QString clientSecret; // never logged or shown
    QString chaveDesenvolvedor;
    std::optional<CertificadoPsp> certificado;
    QList<QSslCertificate> autoridades; // added to the system's (a PSP's own root)
    QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    int timeoutMs = 30000;
};

class ClientePixApi final : public ClientePsp {
public:
    ClientePixApi(PerfilPsp perfil, CredenciaisPsp credenciais);

    Result<Cobranca> criaCobranca(const QJsonObject& corpo) override;
    Result<Cobranca> consultaCobranca(const QString& txid) override;
    Result<Cobranca> removeCobranca(const QString& txid) override;
    Result<Devolucao> solicitaDevolucao(const QString& e2e, const QString& id, Decimal valor,
                                        const QString& descricao) override;
    Result<PixRecebido> consultaPix(const QString& e2e) override;

    int tokensPedidos() const { return m_tokensPedidos; }

private:
    struct Resposta {
        int http = 0;
        QString razao;
        QByteArray corpo;
        bool redeFalhou = false;
    };
    Resposta envia(const QByteArray& metodo, const QUrl& url, const QByteArray& corpo, const QByteArray& tipo,
                   const QList<std::pair<QByteArray, QByteArray>>& cabecalhos);
    Status obtemToken();
    Result<QJsonObject> chama(const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo);
    QUrl url(const QString& caminho) const;

    PerfilPsp m_perfil;
    CredenciaisPsp m_cred;
    QByteArray m_token; // in memory only
    QDateTime m_tokenVence;
    int m_tokensPedidos = 0;
};

} // namespace quelvo::pix
