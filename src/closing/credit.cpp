// Credit exposure of the sale's customer and the stock check of the sale's lines.
#include "closing/credit.h"

#include "closing/payment_methods.h"
#include "common/formats.h"
#include "common/text.h"
#include "store/row.h"

namespace quelvo::closing {

using store::Database;
using store::Row;

namespace {
Decimal centavos(Decimal d) {
    return d.rounded(2, RoundingMode::HalfEven);
}
} // namespace

Result<Decimal> debitoaberto(Database& banco, qint64 cliente) {
    auto titulos =
        banco.scalar(QStringLiteral("SELECT SUM(valor) FROM cr WHERE codigo=? AND baixado IS NOT TRUE "
                                    "AND anulado IS NOT TRUE"),
                     {cliente});
    if (!titulos) return fail(titulos.error());
    // The discount is a percentage of each debit; it is divided here rather than in SQL, where a
    // whole-number column would divide as an integer on SQLite.
    auto ficha =
        banco.firstRow(QStringLiteral("SELECT SUM(credito) AS credito,SUM(debito) AS debito,"
                                      "SUM(debito*desconto) AS desconto FROM ficha WHERE codigo=? AND "
                                      "baixado IS NOT TRUE"),
                       {cliente});
    if (!ficha) return fail(ficha.error());
    const Decimal saldoFicha = ficha->decimal(QStringLiteral("debito")) -
                               ficha->decimal(QStringLiteral("credito")) -
                               ficha->decimal(QStringLiteral("desconto")) / 100;
    return centavos(Decimal::fromVariant(*titulos) + saldoFicha);
}

Result<std::optional<Decimal>> limitecredito(Database& banco, qint64 cliente) {
    auto r = banco.firstRow(QStringLiteral("SELECT limite,limitar,bloqueio FROM cliente WHERE codigo=?"),
                            {cliente});
    if (!r) return fail(r.error());
    if (r->isEmpty() || r->boolean(QStringLiteral("bloqueio"))) return std::optional<Decimal>(Decimal());
    if (r->boolean(QStringLiteral("limitar")))
        return std::optional<Decimal>(centavos(r->decimal(QStringLiteral("limite"))));
    return std::optional<Decimal>();
}

Result<Decimal> valorafaturar(Database& dblocal) {
    auto v = dblocal.scalar(QStringLiteral("SELECT SUM(valor) FROM venda1 WHERE evento=? OR evento=?"),
                            {int(EventoReceber), int(EventoConvenio)});
    if (!v) return fail(v.error());
    return centavos(Decimal::fromVariant(*v));
}

Result<std::optional<Decimal>> excessocredito(Database& banco, Database& dblocal, qint64 cliente) {
    auto fatura = valorafaturar(dblocal);
    if (!fatura) return fail(fatura.error());
    if (*fatura <= Decimal()) return std::optional<Decimal>();
    auto limite = limitecredito(banco, cliente);
    if (!limite) return fail(limite.error());
    if (!limite->has_value()) return std::optional<Decimal>();
    auto debito = debitoaberto(banco, cliente);
    if (!debito) return fail(debito.error());
    const Decimal exposicao = *debito + *fatura;
    if (exposicao <= **limite) return std::optional<Decimal>();
    return std::optional<Decimal>(exposicao - **limite);
}

Result<QStringList> faltaestoque(Database& dblocal) {
    // Only product lines have stock: received titles, expenses, services and returned items are left out.
    auto rows =
        dblocal.rows(QStringLiteral("SELECT ref,descricao,qtde,estoque FROM venda WHERE (tipo IS NULL OR "
                                    "tipo=0) AND devolucao IS NOT TRUE ORDER BY rowid"));
    if (!rows) return fail(rows.error());
    QStringList linhas;
    for (const Row& r : *rows) {
        const Decimal qtde = r.decimal(QStringLiteral("qtde"));
        const Decimal estoque = r.decimal(QStringLiteral("estoque"));
        if (qtde <= estoque) continue;
        linhas.append(alinhaesquerda(r.text(QStringLiteral("ref")), 15) + u' ' +
                      alinhaesquerda(r.text(QStringLiteral("descricao")), 35) + u' ' +
                      formatavalor(qtde - estoque));
    }
    if (linhas.isEmpty()) return linhas;
    linhas.prepend(QString());
    linhas.prepend(
        QStringLiteral("Os produtos abaixo não possuem estoque disponível para finalizar a operação."));
    linhas.prepend(QString());
    return linhas;
}

} // namespace quelvo::closing
