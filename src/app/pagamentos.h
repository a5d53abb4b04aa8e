// Electronic payments (integrated card, payment-service checkout, PIX) behind one interface, so the
// closing screen and the recording never need to know which service charged a line.
#pragma once

#include "common/decimal.h"
#include "common/result.h"

#include <QDateTime>
#include <QString>

namespace quelvo {

class TerminalContext;

// What a service needs to know of one settlement line, and what it hands back once it charged it.
struct LinhaEletronica {
    qint64 linha = 0; // the settlement line (venda1's rowid) the charge is for
    int evento = 0;   // 2 integrated card, 8 checkout, 9 PIX
    QString forma;    // the method, by its description
    Decimal valor;
    QString cliente;  // the sale's customer code, empty without one
    QDateTime dh;     // filled by the service: when the charge was approved
    // Filled by the service when it approves the charge.
    QString NSU;
    QString cAut;
    QString rede;
    QString cnpj_integradora;
    int bandeira_cartao = -1;
    QString tipo_financiamento;
    QString tipo_operacao;
    QString Nome_do_Produto;
    QString descricao; // "NFCe-" + the reserved invoice number when one was reserved
    QString cupomtef;  // the card receipt text
    QString e2e;       // PIX end-to-end identifier
    int tipo_integracao = 0;
};

class Pagamentos {
public:
    virtual ~Pagamentos() = default;
    // Whether this terminal can charge lines of the event at all.
    virtual bool disponivel(int evento) const = 0;
    // Charges the line; on success the line carries the approval data. A failure says why and nothing
    // was charged.
    virtual Status finaliza(TerminalContext& ctx, LinhaEletronica& linha) = 0;
    // Undoes an approved charge (by its NSU or e2e); a failure says why and the charge stands.
    virtual Status cancela(TerminalContext& ctx, const LinhaEletronica& linha) = 0;
    // Settles what an interrupted run left with the services (a charge sent but not kept on its line),
    // at start-up after the interrupted sale is resolved. Nothing to settle is no error.
    virtual Status resolvePendentes(TerminalContext&) { return {}; }
    // Starts the services the terminal's settings ask for, once its settings are read; a service that
    // cannot start stays unavailable and the failure says why.
    virtual Status inicia(TerminalContext&) { return {}; }
    // The card TEF's administrative menu (reports, tests, pending transactions).
    virtual Status SA_administrativopaygo(TerminalContext&) {
        return fail(QStringLiteral("Pagamento eletrônico (TEF) não disponível neste terminal !"));
    }
};

// A terminal without electronic payment services: every such method is refused before a line is written.
class PagamentosIndisponiveis : public Pagamentos {
public:
    // "Pagamento eletrônico não disponível neste terminal ! (…)"
    static QString mensagem(int evento);
    bool disponivel(int) const override { return false; }
    Status finaliza(TerminalContext&, LinhaEletronica& linha) override { return fail(mensagem(linha.evento)); }
    Status cancela(TerminalContext&, const LinhaEletronica& linha) override { return fail(mensagem(linha.evento)); }
};

} // namespace quelvo
