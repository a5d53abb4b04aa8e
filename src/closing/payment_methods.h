// Payment methods, their event codes, and the settlement lines of the sale being closed (venda1).
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::closing {

// Event codes of a payment method (formas.evento): what entering, recording and printing a payment do.
enum EventoForma {
    EventoSemForma = -1,  // the method's description is not in formas
    EventoCaixa = 0,      // money or any tender that enters the drawer at once
    EventoReceber = 1,    // instalments owed by a customer
    EventoTef = 2,        // card through the integrated TEF
    EventoPosEncargo = 3, // card on a stand-alone POS, with the method's charge added
    EventoDigitavel = 4,  // card whose transaction data the operator types
    EventoVale = 5,       // store voucher redeemed
    EventoNenhuma = 6,    // no effect beyond the cash movement
    EventoConvenio = 7,   // charge to the customer's account
    EventoPayer = 8,      // card through the payment-service checkout
    EventoPix = 9,        // PIX through the payment-service checkout
    EventoDevolucao = 99, // credit of goods returned inside the sale (closing screen only)
};

// One settlement line (a venda1 row). Fields that the store may hold empty and whose emptiness means
// something are optional; the rest read an empty column as 0, false or empty text.
struct LinhaPagamento {
    qint64 rowid = 0; // set when read back; lines keep their order by it
    QDate venc;
    Decimal valor;
    std::optional<bool> pgto; // empty for instalments of a monthly plan until the sale is confirmed
    QString forma;            // formas.descricao, whole
    int evento = EventoCaixa;
    QString numero;    // voucher document number
    QString descricao; // returned by the electronic payment ("NFCe-" + number when reserved)
    Decimal vlnominal;
    bool abatertroco = false;
    Decimal valortroco;
    std::optional<Decimal> saldo; // empty until the confirmation sets it (instalments, vouchers)
    QString cupomtef;
    bool imprimeadicional = false;
    bool imprimecarne = false;
    int convenio = 0; // 0: no agreement (stored empty)
    QString descricao_convenio;
    std::optional<int> bandeira_cartao; // position in bandeirascartao()
    QString tipo_financiamento;
    QString rede;
    QString tipo_operacao;
    QString NSU;
    QString Nome_do_Produto;
    QString cAut;
    QString cnpj_integradora;
    std::optional<int> tipo_integracao; // 0 integrated TEF, 1 POS; empty for other lines
    QString e2e;
};

// Appends the line to venda1 (its rowid is ignored).
Status lancapagamento(store::Database& dblocal, const LinhaPagamento& linha);
// Every settlement line, in the order it was entered.
Result<QList<LinhaPagamento>> linhaspagamento(store::Database& dblocal);
// Rewrites, by rowid, what can change on a line after it was entered: the due date, the balance, the
// change charged to it and the electronic approval data.
Status atualizalinha(store::Database& dblocal, const LinhaPagamento& linha);

// The event of the method with that description; empty reads 0; -1 when no method has it.
Result<int> eventodaforma(store::Database& banco, const QString& forma);
// The description of the method whose shortcut is that letter (upper-cased); empty when none.
Result<QString> formaporatalho(store::Database& banco, QChar letra);
// The customer charged for receivables of the method (a card company or partner); 0 when none.
Result<qint64> clientedaforma(store::Database& banco, const QString& forma);
// Whether the plan asks for a down payment; false when the plan is not found.
Result<bool> planocomentrada(store::Database& banco, qint64 plano);
// Sum of the settlement lines' values (0 without lines).
Result<Decimal> totalpagamentos(store::Database& dblocal);
// The whole formas row of the method with that description, or nothing.
Result<std::optional<store::Row>> formapordescricao(store::Database& banco, const QString& forma);

// Names of an event: as the method list shows it, and as a settlement line shows it (99 included).
QString descevento(int evento);
QString desceventolinha(int evento);
// Status column of a settlement line: "Lcto. Caixa" when paid now, "Ct. Receber" otherwise.
QString statuslinha(bool pgto);
// Card brands, by the position stored in bandeira_cartao: "Visa" … "Outros".
QStringList bandeirascartao();

} // namespace quelvo::closing
