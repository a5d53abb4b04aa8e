// The network web service of the product family: company lookups by CNPJ, address lookups by CEP and
// file uploads (authorised NFC-e XML).
#pragma once

#include "app/cadastro_cliente.h"
#include "common/clock.h"
#include "common/result.h"

#include <QString>

namespace quelvo::network {

// An address as the lookups answer it.
struct TEndereco {
    bool definido = false;
    QString cep, logradouro, numero, complemento, bairro, cidade, uf, latitude, longitude;
};

// Where the service is (`host_qfx_ws`) and the keys shared with it.
struct ServicoRede {
    QString host;
    quint16 portaParticipante = 19007;
    quint16 portaCep = 19016;
    QString marcador = QStringLiteral("QFXWS");                    // inside the PART token
    QString chaveCep = QStringLiteral("190160001972038400000001"); // 24 digits, shared with the service
    int tempolimite = 5000;
    int tempolimiteCep = 40000;

    QString baseUpload() const { return QStringLiteral("http://%1:%2").arg(host).arg(portaCep); }
};

// The web service's address as the service list at `urllista` names it (the text of its `host`
// element, 5 s to connect and to read); `reserva` when there is no list or it cannot be read.
QString hostdoservico(const QString& urllista, const QString& reserva);

// The PART token: "zzzhhmmss" + marker + "yyyyddmm", in Base64; it changes with every request.
QString chaveparticipante(const QDateTime& agora, const QString& marcador);
QString chavecep(const QString& chave);

// Fills `registro` from the service's answer for the CNPJ (digits); leaves it as it was and returns
// false when the service fails or does not know the company.
bool consultaparticipante(const ServicoRede& s, const Clock& relogio, const QString& cnpj,
                          TCadastro_cliente& registro);

// The service's address for a CEP; `definido` false when it has none or does not answer.
TEndereco consultacepservico(const ServicoRede& s, const QString& cep, const QString& uf);

// Uploads `arquivo` under the name `remoto` to base + "/upload": true when the service answers 200;
// an error when the upload could not be sent.
Result<bool> enviaarquivoservico(const QString& base, const QString& remoto, const QString& arquivo);

} // namespace quelvo::network
