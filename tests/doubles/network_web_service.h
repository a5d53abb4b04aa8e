// A stand-in for the network web service on loopback: answers PART on one port, "/cep", "/upload"
// and the service list on another, and records what it received. Stops with the object.
#pragma once

#include "network/http.h"
#include "network/protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>

namespace quelvo::test {

class ServicoRedeDuble {
public:
    QList<QString> pedidosPart;      // request envelopes, decoded
    QList<QString> consultasCep;     // JSON texts of the queries
    QList<QByteArray> uploads;       // bodies of the uploads
    network::Elementos participante; // answer elements of PART (after status OK); empty: FALHA
    QJsonObject endereco;            // answer of "/cep"
    int statusUpload = 200;
    QByteArray listaServicos; // what "/servicos.xml" answers
    int statusLista = 200;

    bool inicia() {
        return m_part.escuta(QHostAddress::LocalHost, 0).ok() &&
               m_web.escuta(QHostAddress::LocalHost, 0).ok();
    }
    // Only the web service's port, on `endereco`: how the terminal finds it (its fixed port on the
    // service's host).
    bool iniciaWeb(const QHostAddress& endereco, quint16 porta) { return m_web.escuta(endereco, porta).ok(); }
    quint16 portaPart() const { return m_part.porta(); }
    quint16 portaWeb() const { return m_web.porta(); }

private:
    network::ServidorHttp m_part{[this](const network::PedidoHttp& p, network::ServidorHttp::Responde r) {
        const QString texto = network::lecorpoFormulario(p.corpo);
        pedidosPart << texto;
        network::RespostaServidor resposta;
        network::Elementos e{{QStringLiteral("status"),
                              participante.isEmpty() ? QStringLiteral("FALHA") : QStringLiteral("OK")}};
        resposta.corpo = network::resposta(e + participante).toUtf8();
        r(resposta);
    }};
    network::ServidorHttp m_web{[this](const network::PedidoHttp& p, network::ServidorHttp::Responde r) {
        network::RespostaServidor resposta;
        if (p.alvo.startsWith("/cep?")) {
            consultasCep << QUrl::fromPercentEncoding(p.alvo.mid(5));
            resposta.corpo = QJsonDocument(endereco).toJson(QJsonDocument::Compact);
        } else if (p.alvo == "/servicos.xml") {
            resposta.status = statusLista;
            resposta.corpo = listaServicos;
        } else if (p.alvo == "/upload") {
            uploads << p.corpo;
            resposta.status = statusUpload;
        } else {
            resposta.status = 404;
        }
        r(resposta);
    }};
};

} // namespace quelvo::test
