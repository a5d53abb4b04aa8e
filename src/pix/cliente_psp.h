// What the terminal asks of a payment service provider: immediate charges and refunds of the standard
// Pix API. One implementation speaks the API over HTTPS; providers with other protocols get their own.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "pix/tpix.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quelvo::pix {

struct Devolucao {
    QString id;
    QString status; // as the PSP wrote it
    SituacaoDevolucao situacao = SituacaoDevolucao::Nenhum;
    Decimal valor;
    QString motivo;
};

struct PixRecebido {
    QString endToEndId;
    QString txid;
    QString valor;
    QString horario;
    QList<Devolucao> devolucoes;
};

struct Cobranca {
    QString txid;
    QString status; // as the PSP wrote it
    SituacaoCobranca situacao = SituacaoCobranca::Nenhum;
    QString pixCopiaECola;
    QString location;
    QString valor;
    QList<PixRecebido> pix;
};

// A failure of the PSP: the RFC 7807 title and detail when it sent a problem body, otherwise the HTTP
// status (or the network error). The message of a failed Result carries `texto()`.
struct Problema {
    int http = 0;
    QString title;
    QString detail;
    QString texto() const { return detail.isEmpty() ? title : title + QLatin1Char('\n') + detail; }
};

class ClientePsp {
public:
    virtual ~ClientePsp() = default;
    // POST /cob: the PSP assigns the txid.
    virtual Result<Cobranca> criaCobranca(const QJsonObject& corpo) = 0;
    // GET /cob/{txid}
    virtual Result<Cobranca> consultaCobranca(const QString& txid) = 0;
    // PATCH /cob/{txid} with the status removed by the receiver.
    virtual Result<Cobranca> removeCobranca(const QString& txid) = 0;
    // PUT /pix/{e2eid}/devolucao/{id}
    virtual Result<Devolucao> solicitaDevolucao(const QString& e2e, const QString& id, Decimal valor,
                                                const QString& descricao) = 0;
    // GET /pix/{e2eid}
    virtual Result<PixRecebido> consultaPix(const QString& e2e) = 0;
};

} // namespace quelvo::pix
