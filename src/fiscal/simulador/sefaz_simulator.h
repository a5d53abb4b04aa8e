// A tax authority simulator on loopback, for the demo, for training and for the tests: HTTPS that
// requires the client's certificate, the NFC-e services in SOAP 1.2, checks of what it receives (schema,
// signature, QR code hash), a memory of what it authorised, and scripted answers and misbehaviours.
// It serves the homologation environment only: a request of the production environment is refused (252).
#pragma once

#include "fiscal/endpoints.h"
#include "fiscal/simulador/sefaz_regras.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslServer>
#include <QStringList>

#include <functional>
#include <memory>

namespace quelvo::simulador {

// Certificates for the simulator's TLS made with the openssl command: a CA of its own and a server
// certificate for 127.0.0.1 signed by it, valid for `dias` days. `caPem` is what the client must trust.
struct CertificadosServidor {
    QString caPem, certPem, chavePem;
};
bool geraCertificadosServidor(const QString& pasta, CertificadosServidor* out, QString* why, int dias = 2);

// What every line the simulator shows starts with: nothing it answers has any fiscal value.
inline QString marcaSimulacao() {
    return QStringLiteral("SIMULAÇÃO");
}
inline constexpr const char* VersaoAplicativo = "SIMULADOR-QUELVO";

class SimuladorSefaz : public QObject {
    Q_OBJECT
public:
    enum class Modo {
        Normal,
        Falha,         // a SOAP fault (HTTP 500)
        Lento,         // does the work and answers after `atrasoMs`
        Trava,         // never answers and does nothing
        Reinicia,      // drops the connection without doing anything
        PerdeResposta, // does the work, then drops the connection
    };
    struct Plano {
        // 0: what the simulator's memory says. On the authorization, 103 takes the batch for later and its
        // outcome comes with the receipt's query, whose own plan may give 105 (still processing) or the
        // protocol's status.
        int cStat = 0;
        Modo modo = Modo::Normal;
        int atrasoMs = 0;
    };

    // `certClientePem`: the client certificate that is trusted (and verifies signatures); `pastaEsquemas`
    // and `csc`: for the document checks.
    // `porta` 0: a free one. It listens on 127.0.0.1 only.
    bool inicia(const CertificadosServidor& certs, const QString& certClientePem, const QString& pastaEsquemas,
                const QString& csc, QString* why, quint16 porta = 0);
    quint16 porta() const { return m_servidor.serverPort(); }

    // The next answers of a service, in order; once they are used the memory answers.
    void planeja(fiscal::ServicoSefaz servico, Plano plano) { m_planos[int(servico)].append(plano); }

    QStringList recebidos;             // the root element of each request
    QMap<QString, QString> autorizadas; // key -> protocol
    QMap<QString, QString> denegadas;   // key -> protocol of the denial
    QSet<QString> canceladas;
    QMap<QString, QString> substituidas; // key cancelled by substitution -> the replacing key
    QSet<qint64> inutilizados;
    QStringList problemas; // what the checks found wrong
    int clientesSemCertificado = 0;
    // Whether a 539 names the key that holds the number ("[chNFe:...]" in xMotivo), as the authorities do.
    bool nomeiaChave539 = true;
    // The moment of reception the rules of emission time are judged by; the system's clock when unset.
    std::function<QDateTime()> relogio;
    // Told of each request answered: the service and what was answered (for the simulator's console).
    std::function<void(const QString&)> registro;

private:
    void atende(QSslSocket* s);
    QByteArray processa(const QByteArray& corpo, Plano* plano);
    QByteArray envelope(const char* servico, const QByteArray& corpo);
    // What is wrong with a signed NFe: its signature, then the authority's rules ({} when nothing).
    Recusa confere(const QByteArray& nfe);
    // Checks an answer of ours against its schema: what the simulator says must itself be valid.
    QByteArray conferida(const QByteArray& corpo, const char* raiz);
    QByteArray evento(const QByteArray& corpo, int planejado);
    // What the memory says of a document sent: 100, or a duplicate (204, 205, 539 with `outra` set).
    int memoria(const QString& chave, qint64 nNF, QString* outra) const;
    // The protNFe of an outcome; an authorisation or a denial is remembered with its protocol.
    QByteArray protocolo(const QString& chave, int cStat, const QByteArray& xMotivo);

    QSslServer m_servidor;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QMap<int, QList<Plano>> m_planos;
    struct Recibo {
        QString chave;
        int cStat = 0; // the outcome decided when the batch came in
        QByteArray xMotivo;
    };
    QMap<QString, Recibo> m_recibos;
    QString m_esquemas, m_csc, m_certCliente, m_cnpjCertificado;
    std::unique_ptr<EsquemasSimulador> m_validador;
    qint64 m_protocolo = 135260000000001;
};

} // namespace quelvo::simulador
