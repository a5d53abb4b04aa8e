// The dispatch of electronic settlement lines to their services (`pagamentoseletronicos`): each charge is
// written down before it leaves, its approval is kept on its line in the same transaction that marks it
// approved, and only then is it confirmed to the service. A charge cut short is asked of its service at
// the next attempt and at start-up, never sent again blindly.
#pragma once

#include "app/pagamentos.h"
#include "payments/cobranca_em_curso.h"

#include <QMap>

namespace quelvo::payments {

// One outside service that charges the lines of one event (card TEF, checkout client, PIX).
class ServicoEletronico {
public:
    virtual ~ServicoEletronico() = default;
    virtual bool disponivel() const = 0;
    // Why it is not available (logged and told when a line of its event is refused).
    virtual QString motivo() const { return {}; }
    // What the request will carry to tell it apart (drawn before the charge is written down).
    virtual Result<QString> documento(TerminalContext& ctx, const LinhaEletronica& l) = 0;
    // Charges the line; on approval fills its approval fields and returns the service's control id.
    virtual Result<QString> cobra(TerminalContext& ctx, LinhaEletronica& l, const QString& documento) = 0;
    // A charge sent before an interruption: whether the service still holds its approval (then the line
    // gets the approval fields and the control id is returned), or nothing.
    virtual Result<std::optional<QString>> recupera(TerminalContext& ctx, const CobrancaEmCurso& c,
                                                    LinhaEletronica& l) = 0;
    // The approval is on its line: the service keeps it for good.
    virtual Status conclui(TerminalContext& ctx, const CobrancaEmCurso& c) = 0;
    // The approval could not be kept on its line: the service undoes it.
    virtual Status desfaz(TerminalContext& ctx, const CobrancaEmCurso& c) = 0;
    // After the confirmation: the service's own records and receipts. Failures are shown, the charge stands.
    virtual void depois(TerminalContext&, const LinhaEletronica&) {}
    virtual Status cancela(TerminalContext& ctx, const LinhaEletronica& l) = 0;
    // Start-up: settles what the service holds that no charge of this terminal claims.
    virtual Status resolveAvulsas(TerminalContext&, const QList<CobrancaEmCurso>&) { return {}; }
    // Starts the service with the terminal's settings.
    virtual Status inicia(TerminalContext&) { return {}; }
    // The service's administrative menu, when it has one.
    virtual Status administrativo(TerminalContext&) { return fail(QStringLiteral("Operação não disponível.")); }
};

class PagamentosEletronicos : public Pagamentos {
public:
    // The service for an event; the dispatch does not own it.
    void instala(int evento, ServicoEletronico* s) { m_servicos.insert(evento, s); }

    bool disponivel(int evento) const override;
    // `pagamentoseletronicos`: a line already approved is left alone (no call).
    Status finaliza(TerminalContext& ctx, LinhaEletronica& linha) override;
    Status cancela(TerminalContext& ctx, const LinhaEletronica& linha) override;
    Status resolvePendentes(TerminalContext& ctx) override;
    Status inicia(TerminalContext& ctx) override;
    Status SA_administrativopaygo(TerminalContext& ctx) override;

private:
    ServicoEletronico* servico(int evento) const;
    // Settles one charge left in flight; true when it ended on its line.
    Result<bool> resolve(TerminalContext& ctx, ServicoEletronico& s, const CobrancaEmCurso& c);
    QMap<int, ServicoEletronico*> m_servicos;
};

} // namespace quelvo::payments
