// A TEF that charges nobody: it answers from a script (given in code or read from a file) so the
// terminal can be tried and tested without a card network. Everything it approves says "SIMULAÇÃO".
#pragma once

#include "payments/cliente_tef.h"

#include <QString>

#include <deque>

namespace quelvo::payments {

class TefSimulado : public ClienteTef {
public:
    // How the simulator answers one payment.
    struct Passo {
        bool aprova = true;
        QString motivo = QStringLiteral("TRANSACAO NEGADA (SIMULACAO)"); // rejection text
        QString bandeira = QStringLiteral("MASTERCARD");
        QString rede = QStringLiteral("SIMULAÇÃO");
        QString autorizacao;  // empty: one is made up
        QString qrcode;       // shown while waiting when not empty
        bool senhaGerente = false;     // asks the manager's password (validation 9)
        bool campoCartao = false;      // asks the card's last four digits
        bool ignoraCancelamento = false; // the approval still arrives after the operator cancels
        int esperas = 1;
    };

    // `pastaEstado` keeps the transactions not yet confirmed and the NSU counter, so a restart finds them.
    explicit TefSimulado(QString pastaEstado);
    // Reads the script file: one payment per line, "aprova" or "recusa <texto>", followed by options
    // bandeira=, rede=, autorizacao=, qrcode=, senha_gerente, campo_cartao, ignora_cancelamento.
    // When the script runs out every payment is approved.
    Status carregaRoteiro(const QString& arquivo);
    static Result<Passo> lepasso(const QString& linha);
    void programa(Passo p) { m_roteiro.push_back(std::move(p)); }

    // How many payments reached the simulator (tests count charges).
    int pagamentos() const { return m_pagamentos; }
    int cancelamentos() const { return m_cancelamentos; }

    QString nome() const override { return QStringLiteral("SIMULAÇÃO"); }
    Status inicializa(const Configuracao& c) override;
    void finaliza() override {}
    TTEF_PAYGO_Resp pagamento(const TTEF_PAYGO_Req& req, EventosTef& eventos) override;
    TTEF_PAYGO_Resp administrativo(EventosTef& eventos) override;
    TTEF_PAYGO_Resp cancela(const QString& nsu, const QString& cAut, const QString& rede, const QString& valor,
                            const QString& data, EventosTef& eventos) override;
    QList<TransacaoPendente> pendentes() override;
    Status resolve(const QString& nsu, bool confirma) override;

private:
    struct Estado {
        qint64 ultimoNsu = 0;
        QList<TransacaoPendente> pendentes;
        QStringList confirmadas;
    };
    Estado carrega() const;
    Status grava(const Estado& e) const;
    static QString comprovante(const TTEF_PAYGO_Resp& r, bool cliente, const QString& titulo);

    QString m_pasta;
    std::deque<Passo> m_roteiro;
    int m_pagamentos = 0;
    int m_cancelamentos = 0;
};

} // namespace quelvo::payments
