// Reading and maintaining the current sale in the terminal-local tables.
#include "terminal/current_sale.h"

#include "terminal/entry_row.h"

namespace quelvo::terminal {

using store::Row;

namespace {
// rowid is returned as registro, so a caller can find the same line again through linhaDaVenda.
const QString TodasAsLinhas = QStringLiteral("SELECT rowid AS registro,* FROM venda ORDER BY rowid");
} // namespace

Result<QList<Row>> linhasDaVenda(store::Database& dblocal) {
    return dblocal.rows(TodasAsLinhas);
}

Result<Row> linhaDaVenda(store::Database& dblocal, qint64 registro) {
    return dblocal.firstRow(QStringLiteral("SELECT rowid AS registro,* FROM venda WHERE rowid=?"),
                            {registro});
}

// The sums below are worked out here rather than by SUM(): SQLite keeps NUMERIC values as binary
// reals, and a sale is a few dozen lines.
Result<Decimal> totalvenda(store::Database& dblocal) {
    // Lines marked devolucao are left out; IS NOT TRUE keeps lines whose devolucao is NULL.
    auto linhas = dblocal.rows(QStringLiteral("SELECT liquido FROM venda WHERE devolucao IS NOT TRUE"));
    if (!linhas) return fail(linhas.error());
    Decimal total;
    for (const Row& r : linhas.value())
        total += r.decimal(QStringLiteral("liquido"));
    return total;
}

Result<Decimal> valororiginal(store::Database& dblocal) {
    // Adds preco × qtde over every line, returns included; lines of 3 × 2.50 and 1 × 4 give 11.50.
    auto linhas = dblocal.rows(QStringLiteral("SELECT preco,qtde FROM venda"));
    if (!linhas) return fail(linhas.error());
    Decimal total;
    for (const Row& r : linhas.value())
        total += r.decimal(QStringLiteral("preco")) * r.decimal(QStringLiteral("qtde"));
    return total;
}

Result<Decimal> somaqtde(store::Database& dblocal) {
    auto linhas = dblocal.rows(QStringLiteral("SELECT qtde FROM venda"));
    if (!linhas) return fail(linhas.error());
    Decimal total;
    for (const Row& r : linhas.value())
        total += r.decimal(QStringLiteral("qtde"));
    return total;
}

// The three tables are emptied in one transaction, so a failure leaves the sale as it was.
Status limpavenda(store::Database& dblocal) {
    store::Transaction tx(dblocal);
    if (!tx.status()) return tx.status();
    for (const char* tabela : {"DELETE FROM venda", "DELETE FROM venda1", "DELETE FROM venda2"})
        if (auto s = dblocal.execute(QString::fromLatin1(tabela)); !s) return s;
    return tx.commit();
}

Result<bool> temaprovadas(store::Database& dblocal) {
    // Counts payments with evento 2, 8 or 9 that carry a non-empty NSU or e2e; any such row gives
    // true.
    auto n = dblocal.scalar(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE evento IN (2,8,9) AND "
                                           "((NSU IS NOT NULL AND NSU<>'') OR (e2e IS NOT NULL AND e2e<>''))"));
    if (!n) return fail(n.error());
    return n.value().toLongLong() > 0;
}

QString mensagemaprovadas() {
    return QStringLiteral("Existem pagamentos eletrônicos já efetuados nesta venda ! Finalize a venda (F12) ou "
                          "cancele os pagamentos (ESC).");
}

// Takes the highest-rowid line with a non-zero client, and gives 0 when the query returns no valid
// value.
Result<qint64> clientedavenda(store::Database& dblocal) {
    auto v = dblocal.scalar(
        QStringLiteral("SELECT codigocli FROM venda WHERE codigocli IS NOT NULL AND codigocli<>0 "
                       "ORDER BY rowid DESC LIMIT 1"));
    if (!v) return fail(v.error());
    return v.value().isValid() ? v.value().toLongLong() : qint64(0);
}

// MAX over no rows gives NULL, which is returned as -1.
Result<qint64> osdavenda(store::Database& dblocal) {
    auto v = dblocal.scalar(QStringLiteral("SELECT MAX(osnro) FROM venda WHERE osnro IS NOT NULL"));
    if (!v) return fail(v.error());
    return v.value().isValid() && !v.value().isNull() ? v.value().toLongLong() : qint64(-1);
}

Status apagalinhasembranco(store::Database& dblocal) {
    return dblocal.execute(QStringLiteral("DELETE FROM venda WHERE codigo IS NULL OR codigo=0"));
}

// Return lines, from a customer or to a supplier, add only their bruto to devolucao and are left
// out of every other total. desconto and minimo are per unit and multiplied by qtde, so qtde 3
// with desconto 0.50 adds 1.50. The sums are rounded with comoValor once, at the end.
Result<TotaisVenda> totaisDaVenda(store::Database& dblocal) {
    auto linhas = dblocal.rows(
        QStringLiteral("SELECT qtde,bruto,liquido,desconto,minimo,devolucao,devolucao_fornecedor,tipo FROM "
                       "venda ORDER BY rowid"));
    if (!linhas) return fail(linhas.error());
    TotaisVenda t;
    for (const Row& r : linhas.value()) {
        const Decimal qtde = comoQtde(r.decimal(QStringLiteral("qtde")));
        const Decimal bruto = comoQtde(r.decimal(QStringLiteral("bruto")));
        const Decimal liquido = comoQtde(r.decimal(QStringLiteral("liquido")));
        const Decimal desconto = comoValor(r.decimal(QStringLiteral("desconto")));
        const Decimal minimo = comoValor(r.decimal(QStringLiteral("minimo")));
        if (r.boolean(QStringLiteral("devolucao")) || r.boolean(QStringLiteral("devolucao_fornecedor"))) {
            t.devolucao += bruto;
            continue;
        }
        t.bruto += bruto;
        t.liquido += liquido;
        t.desconto += qtde * desconto;
        t.minimo += qtde * minimo;
        // Typed lines also add to their own category on top of the general totals: liquido for
        // titles and expenses, bruto for services.
        switch (r.integer(QStringLiteral("tipo"))) {
        case LinhaTituloReceber:
            t.cr += liquido;
            break;
        case LinhaDespesa:
            t.despesas += liquido;
            break;
        case LinhaServico:
            t.mo += bruto;
            break;
        case LinhaTituloPagar:
            t.cp += liquido;
            break;
        default:
            break;
        }
    }
    for (Decimal* d :
         {&t.bruto, &t.desconto, &t.liquido, &t.minimo, &t.mo, &t.despesas, &t.devolucao, &t.cr, &t.cp})
        *d = comoValor(*d);
    return t;
}

// Rebuilds the pending vale-compras payments. The unpaid evento-0 rows of that form are deleted
// first, so repeated calls do not duplicate. Then each payable-title line adds one negative row
// due `hoje`; titles of 100 and 30 give -100 and -30.
Status geravalescompra(store::Database& dblocal, const QDate& hoje) {
    auto titulos =
        dblocal.rows(QStringLiteral("SELECT liquido FROM venda WHERE tipo=? AND devolucao IS NOT TRUE "
                                    "AND devolucao_fornecedor IS NOT TRUE ORDER BY rowid"),
                     {int(LinhaTituloPagar)});
    if (!titulos) return fail(titulos.error());
    store::Transaction tx(dblocal);
    if (!tx.status()) return tx.status();
    if (auto s = dblocal.execute(
            QStringLiteral("DELETE FROM venda1 WHERE forma=? AND evento=0 AND pgto IS NOT TRUE"),
            {formaValeCompras()});
        !s)
        return s;
    for (const Row& t : titulos.value()) {
        const QVariant valor = QVariant::fromValue(-comoQtde(t.decimal(QStringLiteral("liquido"))));
        if (auto s =
                dblocal.execute(QStringLiteral("INSERT INTO venda1 (venc,valor,forma,vlnominal,evento,pgto) "
                                               "VALUES (?,?,?,?,?,?)"),
                                {hoje, valor, formaValeCompras(), valor, 0, false});
            !s)
            return s;
    }
    return tx.commit();
}

// A product line has a non-zero code and the sale or return type.
bool linhaDeProduto(const Row& linha) {
    const qint64 tipo = linha.integer(QStringLiteral("tipo"));
    return linha.integer(QStringLiteral("codigo")) != 0 && (tipo == LinhaVenda || tipo == LinhaDevolucao);
}

// Only builds the pdv2 statement for a cancelled item, under shift `turno`, with the value taken
// from the line's liquidou column. The caller executes it.
store::Statement itemcancelado(qint64 turno, const Row& linha, const QDate& data, const QTime& hora,
                               qint64 operador) {
    return {QStringLiteral(
                "INSERT INTO pdv2 (numero,codigo,qtde,valor,data,hora,operador) VALUES (?,?,?,?,?,?,?)"),
            {turno, linha.integer(QStringLiteral("codigo")),
             QVariant::fromValue(linha.decimal(QStringLiteral("qtde"))),
             QVariant::fromValue(linha.decimal(QStringLiteral("liquidou"))), data, hora, operador}};
}

} // namespace quelvo::terminal
