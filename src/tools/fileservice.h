// The store's file service: answers the terminals' file requests over HTTP, confined to one data folder.
#pragma once

#include "common/result.h"
#include "network/http.h"
#include "network/service_credentials.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

namespace quelvo::tools {

class ServicoArquivos : public QObject {
    Q_OBJECT
public:
    // `pasta` is the data folder: every folder and file named in a request lies inside it. Requests
    // come over TLS with the certificate of `credenciais` and must carry its service key.
    ServicoArquivos(QString pasta, const network::CredenciaisServico& credenciais, QObject* parent = nullptr);
    Status escuta(const QHostAddress& endereco, quint16 porta);
    quint16 porta() const { return m_servidor.porta(); }
    network::ServidorHttp& servidor() { return m_servidor; }
    // How long the fetch of an uploaded file from a terminal may stay silent.
    int tempolimite = network::TempoLimitePadrao;

private:
    void trata(const network::PedidoHttp& pedido, const network::ServidorHttp::Responde& responde);
    void download(const QString& pedido, const network::ServidorHttp::Responde& responde);
    void upload(const QString& pedido, const QHostAddress& terminal,
                const network::ServidorHttp::Responde& responde);

    QString m_pasta;
    QByteArray m_chave;
    network::ServidorHttp m_servidor;
    QNetworkAccessManager m_rede;
};

} // namespace quelvo::tools
