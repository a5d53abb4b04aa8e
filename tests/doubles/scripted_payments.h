// Electronic payments for tests: every charge approved with a made-up transaction number, except the
// ones told to fail; cancellations refused for the numbers listed. Shared by every suite that closes a
// sale with a card, checkout or PIX line.
#pragma once

#include "app/pagamentos.h"

#include <QList>
#include <QStringList>

namespace quelvo::test {

class PagamentosDeTeste : public Pagamentos {
public:
    QList<int> disponiveis{2, 8, 9};
    QStringList recusarFormas; // finaliza fails for these methods
    QStringList naoCancelar;   // cancela fails for these NSU / e2e
    QStringList cancelados;    // NSU / e2e cancelled, in order
    int cobrancas = 0;

    bool disponivel(int evento) const override { return disponiveis.contains(evento); }
    Status finaliza(TerminalContext&, LinhaEletronica& linha) override {
        if (recusarFormas.contains(linha.forma)) return fail(QStringLiteral("Transação negada"));
        ++cobrancas;
        if (linha.evento == 9)
            linha.e2e = QStringLiteral("E2E%1").arg(cobrancas);
        else
            linha.NSU = QStringLiteral("NSU%1").arg(cobrancas);
        linha.cAut = QStringLiteral("AUT%1").arg(cobrancas);
        return {};
    }
    Status cancela(TerminalContext&, const LinhaEletronica& linha) override {
        const QString id = linha.evento == 9 ? linha.e2e : linha.NSU;
        if (naoCancelar.contains(id)) return fail(QStringLiteral("Cancelamento negado pela rede"));
        cancelados << id;
        return {};
    }
};

} // namespace quelvo::test
