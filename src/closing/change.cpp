// The change of a confirmed sale.
#include "closing/change.h"

#include "closing/payment_methods.h"

#include <optional>

namespace quelvo::closing {

using store::Database;

namespace {

Decimal centavos(Decimal d) {
    return d.rounded(2, RoundingMode::HalfEven);
}

// The line that gives the change back. The drawer pays the change out, so the line of the change
// method, or else a cash line, bears it; a line whose value covers it is preferred, so its balance
// stays positive. A sale with neither still has the change taken off some line: left unassigned,
// the recorded balances would add up to more than the sale.
qsizetype linhadotroco(const QList<LinhaPagamento>& linhas, const QString& formaTroco, Decimal troco) {
    const auto ultima = [&](auto&& aceita) -> qsizetype {
        for (qsizetype i = linhas.size() - 1; i >= 0; --i)
            if (aceita(linhas[i])) return i;
        return -1;
    };
    const auto daForma = [&](const LinhaPagamento& l) {
        return !formaTroco.isEmpty() && l.forma == formaTroco;
    };
    const auto caixa = [](const LinhaPagamento& l) { return l.evento == EventoCaixa; };
    const auto cobre = [&](const LinhaPagamento& l) { return l.valor >= troco; };

    if (const qsizetype i = ultima(daForma); i >= 0) {
        const qsizetype cobrindo = ultima([&](const LinhaPagamento& l) { return daForma(l) && cobre(l); });
        return cobrindo >= 0 ? cobrindo : i;
    }
    if (const qsizetype i = ultima([&](const LinhaPagamento& l) { return caixa(l) && cobre(l); }); i >= 0)
        return i;
    if (const qsizetype i = ultima(cobre); i >= 0) return i;
    if (const qsizetype i = ultima(caixa); i >= 0) return i;
    return linhas.size() - 1;
}

} // namespace

Result<Decimal> ajustatroco(Database& dblocal, const QString& formaTroco, Decimal totalVenda) {
    // Inside the caller's transaction when there is one, else in one of its own.
    std::optional<store::Transaction> t;
    if (!dblocal.inTransaction()) {
        t.emplace(dblocal);
        if (!t->status()) return fail(t->status().error());
    }
    // A confirmation that stopped after this ran (payment short, a card refused) runs it again with
    // other lines: marks of the earlier run must not stay behind.
    if (auto s = dblocal.execute(QStringLiteral("UPDATE venda1 SET saldo=valor,abatertroco=?,valortroco=?"),
                                 {false, QVariant::fromValue(Decimal())});
        !s)
        return fail(s.error());
    auto pagos = totalpagamentos(dblocal);
    if (!pagos) return fail(pagos.error());
    const Decimal troco = centavos(*pagos) - centavos(totalVenda);
    if (troco > Decimal()) {
        auto linhas = linhaspagamento(dblocal);
        if (!linhas) return fail(linhas.error());
        if (const qsizetype i = linhadotroco(*linhas, formaTroco, troco); i >= 0) {
            LinhaPagamento l = linhas->at(i);
            l.abatertroco = true;
            l.valortroco = troco;
            l.saldo = l.valor - troco;
            if (auto s = atualizalinha(dblocal, l); !s) return fail(s.error());
        }
    }
    if (t)
        if (auto s = t->commit(); !s) return fail(s.error());
    return troco > Decimal() ? troco : Decimal();
}

} // namespace quelvo::closing
