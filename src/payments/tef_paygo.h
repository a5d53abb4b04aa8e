// Card payments through the integrated TEF (event 2): `pagamentotef` with its screen, the receipts and
// their files, the `tef` log, the administrative menu and the cancellation of a payment.
#pragma once

#include "app/context.h"
#include "payments/cliente_tef.h"
#include "payments/pagamentos_eletronicos.h"

#include <functional>
#include <memory>

namespace quelvo::payments {

enum class ModoTef { Pagamento, Administrativo, Cancelamento };

// The screen one TEF operation runs in (`Tfrmtefpaygo` in the terminal, a script in tests): shown when
// made, gone when released. `titulo` names the TEF ("SIMULAÇÃO" included for the simulator).
using FabricaTelaTef = std::function<std::unique_ptr<EventosTef>(TerminalContext& ctx, ModoTef modo,
                                                                  const TTEF_PAYGO_Req& req, const QString& titulo)>;

// Makes the terminal's TEF client from its settings, or says why there is none.
using FabricaClienteTef = std::function<Result<std::unique_ptr<ClienteTef>>(TerminalContext& ctx)>;

// The client the settings name: path.paygo_biblioteca "simulador" is the simulator (its script, when
// present, in the working folder's "TEF/simulador.txt"); a file path is the vendor's library.
Result<std::unique_ptr<ClienteTef>> clientedoterminal(TerminalContext& ctx);

class ServicoTef : public ServicoEletronico {
public:
    // The client is made when the service starts (path.paygotef on); without one every card line is
    // refused at entry and `motivo` says why.
    ServicoTef(FabricaClienteTef cliente, FabricaTelaTef tela);
    ~ServicoTef() override;

    // Initializes the client with the terminal's settings; a failure leaves the service unavailable.
    Status inicia(TerminalContext& ctx) override;
    Status administrativo(TerminalContext& ctx) override { return SA_administrativopaygo(ctx); }
    ClienteTef* cliente() { return m_cliente.get(); }
    // Another service (PIX) used the pin pad: the next payment finalises and initialises the client again.
    void reiniciaNaProxima() { m_reiniciar = m_inicializado; }

    bool disponivel() const override { return m_cliente && m_inicializado; }
    QString motivo() const override { return m_motivo; }
    Result<QString> documento(TerminalContext& ctx, const LinhaEletronica& l) override;
    Result<QString> cobra(TerminalContext& ctx, LinhaEletronica& l, const QString& documento) override;
    Result<std::optional<QString>> recupera(TerminalContext& ctx, const CobrancaEmCurso& c, LinhaEletronica& l) override;
    Status conclui(TerminalContext& ctx, const CobrancaEmCurso& c) override;
    Status desfaz(TerminalContext& ctx, const CobrancaEmCurso& c) override;
    void depois(TerminalContext& ctx, const LinhaEletronica& l) override;
    Status cancela(TerminalContext& ctx, const LinhaEletronica& l) override;
    Status resolveAvulsas(TerminalContext& ctx, const QList<CobrancaEmCurso>& emcurso) override;

    // `pagamentotef`: one payment with the screen, tried again while the operator asks.
    TTEF_PAYGO_Req pagamentotef(TerminalContext& ctx, TTEF_PAYGO_Req req);
    // The TEF's administrative menu; prints both copies of what it answered.
    Status SA_administrativopaygo(TerminalContext& ctx);
    // Cancels an approved payment; `data` is the sale's date, used when the log has no row for it.
    Result<bool> SA_Cancelar_tef_paygo(TerminalContext& ctx, const QString& nsu, const QString& cAut,
                                       const QString& rede, const QString& valor, const QDate& data);

private:
    FabricaClienteTef m_fabrica;
    std::unique_ptr<ClienteTef> m_cliente;
    FabricaTelaTef m_tela;
    QString m_motivo;
    bool m_inicializado = false;
    bool m_reiniciar = false;
    // The approved reply whose line is being settled: its log row and receipts come after the line.
    std::optional<TTEF_PAYGO_Resp> m_ultima;
};

// The receipts: the establishment copy, then the customer copy (asked first when so set), once each.
Status ImprimirComprovantes(TerminalContext& ctx, const TTEF_PAYGO_Resp& r, const QString& pergunta);
// One receipt as the printer gets it: framed by rows of "=", the model's feed lines and its cut; no drawer.
Result<QByteArray> comprovantetef(TerminalContext& ctx, const QString& texto);
// Both copies as files in the data folder's "comprovantes_tef", named after the NSU; nothing when the
// NSU is empty or not a plain name.
Status gravacomprovantes(TerminalContext& ctx, const TTEF_PAYGO_Resp& r);
// "</zera>" + text + "</lf></corte_total>" on the receipt printer.
Status ImprimirRelatorio(TerminalContext& ctx, const QString& texto);

// The events of an operation as the terminal handles them before the screen: manager and shop-keeper
// password requests answered with the operator's name, QR codes printed when so set, the TEF's log in
// the operation log without what was typed.
class EventosTerminal : public EventosTef {
public:
    EventosTerminal(TerminalContext& ctx, EventosTef& tela) : m_ctx(ctx), m_tela(tela) {}
    bool esperando(const QString& operacao) override;
    void mensagem(const QString& operador, const QString& cliente, int tempoMs) override {
        m_tela.mensagem(operador, cliente, tempoMs);
    }
    int menu(const QString& titulo, const QStringList& opcoes) override;
    std::optional<QString> campo(const CampoTef& c) override;
    void qrcode(const QString& dados) override;
    void log(const QString& linha) override;
    bool repete(const QString& motivo) override { return m_tela.repete(motivo); }
    bool confirmapendente(const QString& texto) override { return m_tela.confirmapendente(texto); }

private:
    TerminalContext& m_ctx;
    EventosTef& m_tela;
    QStringList m_digitados;
};

} // namespace quelvo::payments
