// The card TEF as the terminal drives it: the request and result records, the calls a TEF client
// answers and the events it raises while an operation runs (menus, fields, messages, QR codes).
#pragma once

#include "common/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::payments {

// What the TEF answered for one operation, as text.
struct TTEF_PAYGO_Resp {
    QString idPaygo; // NSU
    QString operationType;
    QString companyId;
    QString storeId;
    QString terminalId;
    QString transactionDateTime; // "dd/MM/yyyy hh:mm:ss"
    QString value;
    QString paymentType;
    QString paymentMethod;
    QString paymentMethodSubType;
    QString statusTransaction; // "APPROVED" or "REJECTED"
    QString rejectionInfo;
    QString acquirer;
    QString flag;
    QString authorizerId;
    QString documentNumber;
    QString reducedShopPaymentReceipt;
    QString reducedCustomerPaymentReceipt;
};

// One payment asked of the TEF.
struct TTEF_PAYGO_Req {
    QString nro_controle;
    QString Forma_Pagamento;
    QString Requisicao_valor; // the amount as text, 2 decimals, "." separator
    int Requisicao_modalidade = 0;
    int Requisicao_Tipocartao = 0;
    int Requisicao_ModFinanciamento = 0;
    QString Requisicao_documentNumber;
    QString Requisicao_autorizador;
    bool executado = false;
    QString Resposta;
    TTEF_PAYGO_Resp Retorno_TEF;
};

// Card kinds and financing as the TEF names them; 0 is "not defined" (the TEF asks).
enum class Modalidade { NaoDefinida = 0, Cartao, Dinheiro, Cheque, CarteiraDigital };
enum class TipoCartao { NaoDefinido = 0, Credito, Debito, Voucher, Frota, PrivateLabel, Outro };
enum class Financiamento { NaoDefinido = 0, AVista, ParceladoEmissor, ParceladoEstabelecimento, PreDatado, CreditoEmissor };
Modalidade modalidade(int codigo);
TipoCartao tipocartao(int codigo);
Financiamento financiamento(int codigo);

// One field the TEF asks for.
struct CampoTef {
    QString titulo;
    int minimo = 0;
    int maximo = 0;
    QString inicial;
    bool oculto = false;
    QString mascara;
    int tipoEntrada = 0; // 0 read-only, 2 numeric or decimal, 3 upper-case letters, 4 letters and digits
    int validacao = 0;   // 9 manager password, 10 shop-keeper password
};

enum class TipoCampo { Moeda, SomenteLeitura, Numerico, Decimal, Maiusculas, Alfanumerico, Texto };
// How a field is typed in: money by its mask, otherwise by its input type.
TipoCampo tipocampo(const CampoTef& c);

// What a screen does for the TEF while an operation runs. Every call comes on the user-interface thread.
class EventosTef {
public:
    virtual ~EventosTef() = default;
    // Called while the TEF waits; true asks it to cancel the operation (it may still end approved).
    virtual bool esperando(const QString& operacao) = 0;
    // A message for the operator and the customer; with `tempoMs` > 0 a timed notice.
    virtual void mensagem(const QString& operador, const QString& cliente, int tempoMs) = 0;
    // The option chosen (0-based), or -1 when the operator gave up.
    virtual int menu(const QString& titulo, const QStringList& opcoes) = 0;
    // The value typed, or nothing when the operator gave up.
    virtual std::optional<QString> campo(const CampoTef& campo) = 0;
    // A QR code to show (empty hides it).
    virtual void qrcode(const QString& dados) = 0;
    // A line of the TEF's own log.
    virtual void log(const QString& linha) = 0;
    // The payment was not approved: shows why and whether the operator tries again (Enter) or gives up (Esc).
    virtual bool repete(const QString& motivo) = 0;
    // A pending transaction not tied to any charge of this terminal: confirm (true) or undo it.
    virtual bool confirmapendente(const QString& texto) = 0;
};

// A transaction the TEF approved and nobody confirmed or undid yet.
struct TransacaoPendente {
    QString nsu;
    QString rede;
    QString valor;
    QString documento; // the fiscal reference the payment carried
    QString finalizacao;
    TTEF_PAYGO_Resp resposta;
};

// The card TEF of this terminal.
class ClienteTef {
public:
    struct Configuracao {
        QString pastaLog;      // "TEF" under the working folder
        QString razao, cnpj;   // the establishment
        QString codEmpresa, codFilial, codTerminal, enderecoServidor, operador, portaPinPad;
        int qrcode = 1;        // 1 automatic, 2 pin pad, 3 application, 4 printed
        bool comprovanteReduzido = false;
    };

    virtual ~ClienteTef() = default;
    // Shown where the TEF names itself (the window title); "SIMULAÇÃO" for the simulator.
    virtual QString nome() const = 0;
    virtual Status inicializa(const Configuracao& c) = 0;
    virtual void finaliza() = 0;
    // One payment. The approval stays pending until `resolve`: the terminal confirms it only once the
    // approval is kept on its line.
    virtual TTEF_PAYGO_Resp pagamento(const TTEF_PAYGO_Req& req, EventosTef& eventos) = 0;
    virtual TTEF_PAYGO_Resp administrativo(EventosTef& eventos) = 0;
    // Cancels an approved payment; APPROVED when it was cancelled.
    virtual TTEF_PAYGO_Resp cancela(const QString& nsu, const QString& cAut, const QString& rede,
                                    const QString& valor, const QString& data, EventosTef& eventos) = 0;
    virtual QList<TransacaoPendente> pendentes() = 0;
    // Confirms (true) or undoes (false) a pending transaction.
    virtual Status resolve(const QString& nsu, bool confirma) = 0;
};

} // namespace quelvo::payments
