// A payment service provider of the standard Pix API on loopback HTTPS, for the tests: it requires a
// client certificate, issues OAuth2 tokens that expire, keeps the charges it made and the refunds asked,
// and plays scripts (paid after N polls, paid or removed at a given moment, server errors, problem and
// HTML bodies, a hang). It checks what it receives against the patterns of the Central Bank's OpenAPI
// file when that file is beside the project; what breaks them is listed in `problemas`.
#pragma once

#include "sefaz_double.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QSslServer>
#include <QStringList>
#include <QUrl>

namespace quelvo::test {

class PspDouble : public QObject {
    Q_OBJECT
public:
    enum class Falha { Http500, Http503, Problema, Html, Trava };

    struct Devolucao {
        QString id;
        QString valor;
        QString status = QStringLiteral("EM_PROCESSAMENTO");
        int consultas = 0;
    };
    struct Cob {
        QString txid;
        QString status = QStringLiteral("ATIVA");
        QJsonObject corpo; // as received
        int consultas = 0;
        QString e2e;
        QMap<QString, Devolucao> devolucoes;
    };

    // Reads the patterns from the OpenAPI file at `openapi` (empty or missing: no checks).
    bool inicia(const CertificadosServidor& certs, const QString& certClientePem, const QString& openapi,
                QString* why);
    quint16 porta() const { return m_servidor.serverPort(); }
    QUrl api() const;
    QUrl token() const;
    bool verificaPadroes() const { return !m_padroes.isEmpty(); }

    // Makes the charge concluded now, paid by a new PIX; the e2e.
    QString paga(const QString& txid);
    // Every token issued so far stops being accepted.
    void revogaTokens() { m_tokens.clear(); }

    QString clientId = QStringLiteral("cliente-pdv");
    QString clientSecret = QStringLiteral("segredo-do-cliente");
    int tokenDuraSegundos = 300;
    int pagaNaConsulta = 0; // a new charge is paid at its Nth poll (0: never by itself)
    QString
        statusNaConsulta; // with pagaNaConsulta: another status at that poll instead (REMOVIDA_PELO_PSP, ...)
    bool semCopiaECola = false;
    bool semLocation = false;
    int devolvidaNaConsulta = 1; // a refund is returned at its Nth consultation of the PIX
    QString devolucaoFinal = QStringLiteral("DEVOLVIDO");
    bool recusaDevolucao = false; // refunds answered with a problem body
    bool recusaRemocao = false;   // PATCH answered with a problem body
    QList<Falha> falhas;          // the next answers of the API (not of the token), in order
    QString problemaTitulo = QStringLiteral("Cobrança não encontrada.");
    QString problemaDetalhe = QStringLiteral("Não existe cobrança para o txid informado.");

    QMap<QString, Cob> cobrancas; // by txid
    QHash<QString, QString> txidDoE2e;
    QStringList pedidos;   // "METHOD path" of every API request
    QStringList problemas; // what broke the API's patterns or the protocol
    int tokensEmitidos = 0;
    int clientesSemCertificado = 0;

private:
    void atende(QSslSocket* s);
    void responde(QSslSocket* s, int http, const QByteArray& razao, const QByteArray& corpo,
                  const QByteArray& tipo = "application/json");
    void problema(QSslSocket* s, int http, const QString& title, const QString& detail);
    void api(QSslSocket* s, const QByteArray& metodo, const QString& caminho, const QByteArray& corpo);
    QJsonObject cobJson(const Cob& c) const;
    QJsonObject pixJson(const Cob& c) const;
    void confere(const char* padrao, const QString& valor, const QString& onde);

    QSslServer m_servidor;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QSet<QByteArray> m_tokens;
    QHash<QByteArray, qint64> m_venceEm;
    QMap<QString, QRegularExpression> m_padroes;
};

} // namespace quelvo::test
