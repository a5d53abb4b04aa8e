// PIX as one of the payment dispatch's services (event 9): each attempt charges through the PIX window,
// the charge in flight and its approval kept by a `RegistroCobranca`, so that a retry or a restart
// consults the charge already made before making another.
#pragma once

#include "payments/pagamentos_eletronicos.h"
#include "pix/perfis_psp.h"
#include "pix/registro_cobranca.h"
#include "pix/sessao_pix.h"

#include <functional>
#include <memory>
#include <optional>

namespace quelvo::pix {

class ServicoEletronicoPix final : public payments::ServicoEletronico {
public:
    struct Opcoes {
        // A provider profile chosen by the caller (the tests' provider double); without one only the
        // verified profile of `pix_psp_atual` is used.
        std::optional<PerfilPsp> perfil;
        // Roots trusted besides the system's and the row's own (the tests' provider double).
        QList<QSslCertificate> autoridades;
        OpcoesPix telas;
        // Called after a PIX that used the pin pad, so the card TEF initialises it again.
        std::function<void()> pinPadLiberado;
    };

    // `registro`: where the charges in flight are kept; without one, the terminal's local store.
    explicit ServicoEletronicoPix(Opcoes opcoes = {}, std::unique_ptr<RegistroCobranca> registro = {});
    ~ServicoEletronicoPix() override;

    bool disponivel() const override;
    QString motivo() const override { return m_motivo; }
    Status inicia(TerminalContext& ctx) override;
    Result<QString> documento(TerminalContext& ctx, const LinhaEletronica& l) override;
    Result<QString> cobra(TerminalContext& ctx, LinhaEletronica& l, const QString& documento) override;
    Result<std::optional<QString>> recupera(TerminalContext& ctx, const payments::CobrancaEmCurso& c,
                                            LinhaEletronica& l) override;
    Status conclui(TerminalContext& ctx, const payments::CobrancaEmCurso& c) override;
    Status desfaz(TerminalContext& ctx, const payments::CobrancaEmCurso& c) override;
    Status cancela(TerminalContext& ctx, const LinhaEletronica& l) override;
    Status resolveAvulsas(TerminalContext& ctx, const QList<payments::CobrancaEmCurso>& emcurso) override;

private:
    Result<ConfigPsp> configuracao(TerminalContext& ctx) const;
    RegistroCobranca& registro(TerminalContext& ctx);
    // The provider's client for the settings read now.
    Result<std::unique_ptr<ClientePsp>> cliente(const ConfigPsp& cfg) const;

    Opcoes m_opcoes;
    std::unique_ptr<RegistroCobranca> m_registro;
    bool m_configurado = false;
    QString m_motivo;
};

} // namespace quelvo::pix
