// A sale recorded on a terminal of the small shop, ready to be reversed, and what the reversal changes.
#pragma once

#include "closing/once_fixture.h"
#include "closing/recording.h"

namespace quelvo::test::estorno {

// Records a sale of three lines of products 1 and 2: one third cash, one third card, the rest on an
// instalment, or all in cash. The sale's number, or 0.
inline qint64 gravaVenda(TerminalContext& ctx, bool soDinheiro, QString* why) {
    if (auto s = once::poeVenda(ctx, {1, 2}, 3); !s) {
        *why = s.error();
        return 0;
    }
    if (soDinheiro) {
        auto& l = ctx.dblocal();
        const auto total = l.scalar(QStringLiteral("SELECT SUM(valor) FROM venda1")).value();
        l.execute(QStringLiteral("DELETE FROM venda1"));
        l.execute(QStringLiteral("INSERT INTO venda1 (venc,valor,pgto,forma,evento,saldo,vlnominal,imprimeadicional,"
                                 "imprimecarne) VALUES (?,?,?,?,?,?,?,?,?)"),
                  {ctx.clock().today(), total, true, QStringLiteral("DINHEIRO"), 0, total, total, false, false});
    }
    auto v = closing::fechacupom(ctx, once::dadosDaVenda(ctx));
    if (!v) {
        *why = v.error();
        return 0;
    }
    return v->numero;
}

// Records the same sale paid by two integrated-card lines, approved with NSU-A and NSU-B.
inline qint64 gravaVendaDoisCartoes(TerminalContext& ctx, QString* why) {
    if (auto s = once::poeVenda(ctx, {1, 2}, 3); !s) {
        *why = s.error();
        return 0;
    }
    auto& l = ctx.dblocal();
    const Decimal total = Decimal::fromVariant(l.scalar(QStringLiteral("SELECT SUM(valor) FROM venda1")).value());
    const Decimal metade = (total / Decimal(2)).rounded(2, RoundingMode::Truncate);
    l.execute(QStringLiteral("DELETE FROM venda1"));
    for (const auto& [nsu, valor] : {std::pair{QStringLiteral("NSU-A"), metade}, {QStringLiteral("NSU-B"), total - metade}})
        l.execute(QStringLiteral("INSERT INTO venda1 (venc,valor,pgto,forma,evento,saldo,vlnominal,imprimeadicional,"
                                 "imprimecarne,NSU,cAut,tipo_integracao) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {ctx.clock().today(), QVariant::fromValue(valor), true, QStringLiteral("CARTAO TEF"), 2,
                   QVariant::fromValue(valor), QVariant::fromValue(valor), false, false, nsu, QStringLiteral("AUT"), 1});
    auto v = closing::fechacupom(ctx, once::dadosDaVenda(ctx));
    if (!v) {
        *why = v.error();
        return 0;
    }
    return v->numero;
}

inline Decimal estoque(store::Database& b) {
    return Decimal::fromVariant(b.scalar(QStringLiteral("SELECT SUM(qtde) FROM produtos WHERE codigo IN (1,2)")).value());
}

} // namespace quelvo::test::estorno
