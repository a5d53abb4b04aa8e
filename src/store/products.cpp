// Offer prices and stock movements of products.
#include "store/products.h"

#include <QDateTime>

namespace quelvo::store {

// Both dates must be valid, and the offer runs from dti at hi to dtf at hf. Example: dti Monday
// 18:00, dtf Wednesday with no end time: Tuesday at any hour applies, Monday 17:59 does not,
// Wednesday 23:59:59 does. A day outside the range, or dti after dtf, falls through to false.
bool offerApplies(const Offer& o, const QDate& d, const QTime& t) {
    if (!o.dti.isValid() || !o.dtf.isValid())
        return false;
    // An empty start time means the start of the day; an empty end time, its end.
    const QTime hi = o.hi.isValid() ? o.hi : QTime(0, 0, 0);
    const QTime hf = o.hf.isValid() ? o.hf : QTime(23, 59, 59);
    // Milliseconds are dropped so that 23:59:59.500 still counts as within an end time of
    // 23:59:59.
    const QTime now = QTime(t.hour(), t.minute(), t.second());
    if (o.dti < d && d < o.dtf)
        return true;
    if (o.dti < d && d == o.dtf)
        return now <= hf;
    if (o.dti == d && d < o.dtf)
        return now >= hi;
    if (o.dti == d && d == o.dtf)
        return hi <= now && now <= hf;
    return false;
}

Result<std::optional<Offer>> currentOffer(Database& banco, qint64 codigo, const QDateTime& now) {
    // Every offer row of the product is considered, not only the first one stored.
    auto rows = banco.rows(QStringLiteral("SELECT venda,dti,hi,dtf,hf FROM ofertas WHERE codigo=?"), {codigo});
    if (!rows)
        return fail(rows.error());
    // Among the offers that apply, the one with the latest start (date, then start time) wins; on
    // a tie the first row read is kept. No offer gives an empty optional, not an error.
    std::optional<Offer> best;
    for (const Row& r : rows.value()) {
        const Offer o{r.decimal(QStringLiteral("venda")), r.date(QStringLiteral("dti")), r.time(QStringLiteral("hi")),
                      r.date(QStringLiteral("dtf")), r.time(QStringLiteral("hf"))};
        if (!offerApplies(o, now.date(), now.time()))
            continue;
        if (!best || std::pair(o.dti, o.hi) > std::pair(best->dti, best->hi))
            best = o;
    }
    return best;
}

Result<Decimal> precooferta(Database& banco, qint64 codigo, Decimal preco, const QDateTime& now) {
    auto o = currentOffer(banco, codigo, now);
    if (!o)
        return fail(o.error());
    // With no offer in force the given price is returned unchanged.
    return o.value() ? o.value()->venda : preco;
}

Result<bool> emoferta(Database& banco, qint64 codigo, const QDateTime& now) {
    auto o = currentOffer(banco, codigo, now);
    if (!o)
        return fail(o.error());
    return o.value().has_value();
}

Decimal estoqueproduto(const Row& produto) {
    // Rounded half-even to three places: 1.2345 gives 1.234 and 1.2355 gives 1.236.
    return produto.decimal(QStringLiteral("qtde")).rounded(3, RoundingMode::HalfEven);
}

// Each case yields one statement. A sale (Out) records the last-sale date only when opcao is 0, a
// purchase (In) the last-purchase date only when opcao is 1; Count and Recount set the quantity
// outright and always stamp the update date.
QList<Statement> stockStatements(qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde, int opcao) {
    const QVariant q = QVariant::fromValue(qtde);
    switch (tipo) {
    case StockMove::Out:
        // An empty stock counts as 0, so the movement is never lost to NULL arithmetic.
        if (opcao == 0)
            return {{QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)-?,data_ultima_venda=? WHERE codigo=?"),
                     {q, data, codigo}}};
        return {{QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)-? WHERE codigo=?"), {q, codigo}}};
    case StockMove::In:
        if (opcao == 1)
            return {{QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)+?,data_ultima_compra=? WHERE codigo=?"),
                     {q, data, codigo}}};
        return {{QStringLiteral("UPDATE produtos SET qtde=COALESCE(qtde,0)+? WHERE codigo=?"), {q, codigo}}};
    case StockMove::Count:
    case StockMove::Recount:
        return {{QStringLiteral("UPDATE produtos SET qtde=?,data_ultima_atualizacao=? WHERE codigo=?"),
                 {q, data, codigo}}};
    }
    return {};
}

Result<QList<Statement>> productStockStatements(Database& banco, const QString& codigo, StockMove tipo,
                                                const QDate& data, Decimal qtde, int opcao) {
    // A code that is not a number, or a product missing or deleted, gives an empty list rather
    // than an error, so callers then change nothing.
    bool ok = false;
    const qint64 code = codigo.trimmed().toLongLong(&ok);
    if (!ok)
        return QList<Statement>{};
    auto found = banco.scalar(QStringLiteral("SELECT codigo FROM produtos WHERE codigo=? AND apagado IS NOT TRUE"),
                              {code});
    if (!found)
        return fail(found.error());
    if (!found.value().isValid())
        return QList<Statement>{};
    auto parts = banco.rows(QStringLiteral("SELECT codigo,qtde FROM prod1 WHERE produto=?"), {code});
    if (!parts)
        return fail(parts.error());
    // A product with rows in prod1 moves its components instead of itself, each by qtde times its
    // share. Example: a kit of 2 A and 3 B sold 4 times takes 8 from A and 12 from B.
    if (parts.value().isEmpty())
        return stockStatements(code, tipo, data, qtde, opcao);
    QList<Statement> out;
    for (const Row& p : parts.value())
        out += stockStatements(p.integer(QStringLiteral("codigo")), tipo, data,
                               qtde * p.decimal(QStringLiteral("qtde")), opcao);
    return out;
}

namespace {

// Every statement runs in one transaction; the first failure returns early and the transaction
// object rolls the rest back.
Status runNow(Database& banco, const QList<Statement>& statements) {
    Transaction tx(banco);
    if (!tx.status().ok())
        return tx.status();
    for (const Statement& s : statements)
        if (auto st = banco.execute(s); !st)
            return st;
    return tx.commit();
}

Status addAll(Journal& journal, const QList<Statement>& statements) {
    for (const Statement& s : statements)
        if (auto st = journal.add(s); !st)
            return st;
    return {};
}

} // namespace

Status movimentaestoque(Database& banco, qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde,
                        int opcao) {
    return runNow(banco, stockStatements(codigo, tipo, data, qtde, opcao));
}

Status movimentaproduto(Database& banco, const QString& codigo, StockMove tipo, const QDate& data,
                        Decimal qtde, int opcao) {
    auto st = productStockStatements(banco, codigo, tipo, data, qtde, opcao);
    if (!st)
        return fail(st.error());
    return runNow(banco, st.value());
}

Status movimentaestoquejornal(Journal& journal, qint64 codigo, StockMove tipo, const QDate& data, Decimal qtde,
                              int opcao) {
    return addAll(journal, stockStatements(codigo, tipo, data, qtde, opcao));
}

// The component lookup reads the store now, while the statements only run later when the journal
// is executed.
Status movimentaprodutojornal(Database& banco, Journal& journal, const QString& codigo, StockMove tipo,
                              const QDate& data, Decimal qtde, int opcao) {
    auto st = productStockStatements(banco, codigo, tipo, data, qtde, opcao);
    if (!st)
        return fail(st.error());
    return addAll(journal, st.value());
}

} // namespace quelvo::store
