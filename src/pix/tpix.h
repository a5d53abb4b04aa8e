// The PIX request and its outcome as the payment routines hand them around.
#pragma once

#include "common/decimal.h"

#include <QString>

namespace quelvo::pix {

// Charge status as the terminal shows it.
enum class SituacaoCobranca {
    Nenhum = 0,
    Ativa = 1,
    Concluida = 2,
    RemovidaPeloRecebedor = 3,
    RemovidaPeloPsp = 4
};
// Refund status.
enum class SituacaoDevolucao { Nenhum = 0, EmProcessamento = 1, Devolvido = 2, NaoRealizado = 3 };

struct TPIX_Resp {
    QString TxID;
    QString QRCode;
    int QTDEConsultas = 0;
    bool Emerro = false;
    QString E2E;
    SituacaoCobranca StatusCobranca = SituacaoCobranca::Nenhum;
    SituacaoDevolucao StatusDevolucao = SituacaoDevolucao::Nenhum;
    QString transactionDateTime, value, rejectionInfo;
    QString statusTransaction; // "APPROVED" once the charge is concluded
    // The status text the PSP gave when it is none of the known ones (shown as communicating).
    QString statusDesconhecido;
};

struct TPIX_Req {
    QString Forma_Pagamento;
    Decimal Requisicao_valor;
    bool executado = false;
    QString Resposta;
    qint64 cod_cliente = 0;
    // What identifies the settlement line across attempts and restarts: the charge in flight for it is
    // looked up by this before a new one is made.
    QString linha;
    TPIX_Resp Retorno_PIX;
};

inline QString statusAprovado() {
    return QStringLiteral("APPROVED");
}

} // namespace quelvo::pix
