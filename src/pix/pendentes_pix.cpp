// Settles the charges in flight at start-up.
#include "pix/pendentes_pix.h"

#include "pix/leitura_psp.h"
#include "pix/registro_pix.h"

namespace quelvo::pix {

// The result counts each pending charge in exactly one bucket. If the registry cannot be read, one
// failure is counted and the function returns before any PSP call.
ResultadoPendentes resolvePendentes(ClientePsp& psp, RegistroCobranca& registro, store::Database& banco,
                                    const Clock& clock, int expiracao,
                                    const std::function<void(const QString&)>& log) {
    ResultadoPendentes r;
    auto pendentes = registro.pendentes();
    if (!pendentes) {
        log(QStringLiteral("PIX: cobranças pendentes ilegíveis: %1").arg(pendentes.error()));
        ++r.falhas;
        return r;
    }
    for (const CobrancaEmCurso& c : pendentes.value()) {
        // An approved charge is skipped because it is already paid. Asking again would approve it
        // and write the `pix` table a second time.
        if (c.aprovada) continue; // waiting for its line
        auto cob = psp.consultaCobranca(c.txid);
        if (!cob) {
            ++r.falhas;
            log(QStringLiteral("PIX: cobrança %1 não consultada: %2").arg(c.txid, cob.error()));
            continue;
        }
        // `pago` is set only when the PSP's charge has the txid that was asked for. With a
        // different txid, a Concluida charge has no payer and counts as a failure, so it stays in
        // flight for the next start-up.
        const PixRecebido* pago = cob.value().txid == c.txid ? pixDaCobranca(cob.value()) : nullptr;
        switch (cob.value().situacao) {
        case SituacaoCobranca::Concluida:
            if (!pago) {
                ++r.falhas;
                continue;
            }
            // The approval goes into the registry before the `pix` table. A failed table write is
            // only logged, and the charge still counts as approved.
            registro.aprova(c.txid, pago->endToEndId);
            if (auto s = gravaPix(banco, clock.now(), c.txid, c.valor, pago->endToEndId); !s)
                log(QStringLiteral("PIX %1 pago, mas a tabela pix não foi gravada: %2")
                        .arg(c.txid, s.error()));
            log(QStringLiteral("PIX: cobrança %1 paga (E2E %2) encontrada pendente")
                    .arg(c.txid, pago->endToEndId));
            ++r.aprovadas;
            break;
        case SituacaoCobranca::RemovidaPeloRecebedor:
        case SituacaoCobranca::RemovidaPeloPsp:
            registro.encerra(c.txid);
            ++r.encerradas;
            break;
        case SituacaoCobranca::Ativa:
            // Example: a charge created at 10:00 with `expiracao` 600 is removed once now is past
            // 10:10. A charge with an invalid creation time is never expired here and stays
            // active.
            if (c.criada.isValid() && c.criada.addSecs(expiracao) < clock.now()) {
                // The charge is closed locally only after the PSP confirms the removal. Otherwise
                // it counts as a failure and is asked about again next time.
                if (psp.removeCobranca(c.txid)) {
                    registro.encerra(c.txid);
                    ++r.encerradas;
                } else {
                    ++r.falhas;
                }
            } else {
                ++r.ativas;
            }
            break;
        // Nenhum leaves the charge untouched in the registry, counted as a failure.
        case SituacaoCobranca::Nenhum:
            ++r.falhas;
            break;
        }
    }
    return r;
}

} // namespace quelvo::pix
