// The terminal context: one object with the terminal's stores, settings, services and state, created
// at start and passed by reference to every module and screen that needs it.
#pragma once

#include "app/modulo_fiscal.h"
#include "app/pagamentos.h"
#include "app/sale_state.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/operator_state.h"
#include "common/result.h"
#include "store/row.h"
#include "store/tdm.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <memory>

namespace quelvo {

// The open cash-register shift of this terminal.
struct ShiftState {
    bool turno_aberto = false;
    qint64 turno_numero = 0;
    qint64 turno_quemabriu = 0;
    QDate turno_data;
    QTime turno_hora;
};

// How this terminal names itself in shifts, movements, sales and the log.
struct TerminalIdentity {
    QString nome;      // the machine's host name, whole
    QString endereco;  // its first IPv4 address
};

// A receipt printer drawn on the screen: each raw job it is given is shown on a roll.
class ImpressoraNaTela {
public:
    virtual ~ImpressoraNaTela() = default;
    virtual void imprime(const QByteArray& bytes, const QString& trabalho) = 0;
};

class TerminalContext {
public:
    TerminalContext(std::unique_ptr<store::Tdm> tdm, const Clock& clock, Dialogs& dialogs, TerminalIdentity identity);
    ~TerminalContext();
    TerminalContext(const TerminalContext&) = delete;
    TerminalContext& operator=(const TerminalContext&) = delete;

    store::Tdm& tdm() { return *m_tdm; }
    store::Database& banco() { return m_tdm->banco(); }
    store::Database& dblocal() { return m_tdm->dblocal(); }
    QString workDir() const { return m_tdm->workDir(); }
    QString pastadados() const { return m_tdm->pastadados(); }

    const Clock& clock() const { return m_clock; }
    Dialogs& dialogs() { return m_dialogs; }
    const TerminalIdentity& terminal() const { return m_identity; }

    OperatorState& operador() { return m_operador; }
    ShiftState& turno() { return m_turno; }
    SaleState& venda() { return m_venda; }

    // The electronic payment services; none (every such method refused) until one is installed.
    Pagamentos& pagamentos() { return m_pagamentos ? *m_pagamentos : m_semPagamentos; }
    void instalaPagamentos(Pagamentos* p) { m_pagamentos = p; }

    // The fiscal documents; none (every operation says the module is not configured) until installed.
    ModuloFiscal& fiscal() { return m_fiscal ? *m_fiscal : m_semFiscal; }
    void instalaFiscal(ModuloFiscal* f) { m_fiscal = f; }

    // The printer on the screen (printer name "tela:"); none (such a printer is not found) until the
    // screens install it.
    ImpressoraNaTela* impressoraNaTela() { return m_impressoraNaTela; }
    void instalaImpressoraNaTela(ImpressoraNaTela* i) { m_impressoraNaTela = i; }

    // The settings rows, read again on request (other programs change them while the terminal runs).
    const store::Row& path() const { return m_path; }
    const store::Row& sistema() const { return m_sistema; }
    Status reabrePath();
    Status reabreSistema();

    // One line in the operation log, naming the operator responsible for the last authorised action.
    bool registralog(const QString& mensagem);

private:
    std::unique_ptr<store::Tdm> m_tdm;
    const Clock& m_clock;
    Dialogs& m_dialogs;
    TerminalIdentity m_identity;
    OperatorState m_operador;
    ShiftState m_turno;
    SaleState m_venda;
    Pagamentos* m_pagamentos = nullptr;
    PagamentosIndisponiveis m_semPagamentos;
    ModuloFiscal* m_fiscal = nullptr;
    ImpressoraNaTela* m_impressoraNaTela = nullptr;
    FiscalNaoConfigurado m_semFiscal;
    store::Row m_path;
    store::Row m_sistema;
};

} // namespace quelvo
