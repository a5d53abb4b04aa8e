// The shopping list in the shared store: adding, removing, clearing and reading it with product data.
#include "terminal/shopping_list.h"

namespace quelvo::terminal {

namespace {

// Longest terminal name kept in the list row; left() cuts a longer name to its first 25 characters
// and leaves a shorter one as it is.
constexpr int TamanhoTerminal = 25;

// The query yields 1 for a row and nothing otherwise, so a valid value means the code is on the
// list and an invalid one reads as false; a store error is passed on rather than read as absent.
Result<bool> estaNaLista(store::Database& banco, qint64 codigo) {
    auto r = banco.scalar(QStringLiteral("SELECT 1 FROM listadecompras WHERE codigo=? LIMIT 1"), {codigo});
    if (!r) return fail(r.error());
    return r.value().isValid();
}

} // namespace

QString mensagemJaNaLista() {
    return QStringLiteral("O produto já está na lista de compras");
}

// Checks first, then inserts, and if the insert fails checks again, so a row added by another
// terminal in between counts as "already there" and not as an error.
Result<bool> adicionalistadecompras(TerminalContext& ctx, qint64 codigo) {
    auto& banco = ctx.banco();
    auto ja = estaNaLista(banco, codigo);
    if (!ja) return fail(ja.error());
    if (!ja.value()) {
        auto s = banco.execute(
            QStringLiteral(
                "INSERT INTO listadecompras (codigo,data_insercao,funcion,terminal) VALUES (?,?,?,?)"),
            {codigo, ctx.clock().today(), ctx.operador().quemfez, ctx.terminal().nome.left(TamanhoTerminal)});
        // True only when this call's insert succeeded.
        if (s) return true;
        // The list holds a product once (a unique index): another terminal may have added it meanwhile.
        auto agora = estaNaLista(banco, codigo);
        // The insert's error is returned when the second check fails or still finds no row; the
        // second check's own error is dropped.
        if (!agora || !agora.value()) return fail(s.error());
    }
    // Reached both when the product was there before the insert and when another terminal added it
    // first.
    ctx.dialogs().avisa(mensagemJaNaLista(), Aviso, QStringLiteral("* * *"));
    return false;
}

// A code not on the list deletes no rows.
Status retiralistadecompras(store::Database& banco, qint64 codigo) {
    return banco.execute(QStringLiteral("DELETE FROM listadecompras WHERE codigo=?"), {codigo});
}

Status limpalistadecompras(store::Database& banco) {
    return banco.execute(QStringLiteral("DELETE FROM listadecompras"));
}

// The LEFT JOINs keep lines whose product or employee row is missing; sorting by date, then
// description, then code gives products added the same day a fixed order.
Result<QList<ItemListaCompras>> listadecompras(store::Database& banco) {
    auto r = banco.rows(QStringLiteral(
        "SELECT l.codigo, l.data_insercao, l.funcion, l.terminal, p.ref, p.descricao, p.marca, p.qtde, "
        "p.custo, p.venda, f.nome FROM listadecompras l "
        "LEFT JOIN produtos p ON p.codigo=l.codigo LEFT JOIN funcion f ON f.codigo=l.funcion "
        "ORDER BY l.data_insercao, p.descricao, l.codigo"));
    if (!r) return fail(r.error());
    QList<ItemListaCompras> itens;
    itens.reserve(r.value().size());
    for (const store::Row& l : r.value()) {
        ItemListaCompras i;
        i.codigo = l.integer(QStringLiteral("codigo"));
        i.ref = l.text(QStringLiteral("ref"));
        i.descricao = l.text(QStringLiteral("descricao"));
        i.marca = l.text(QStringLiteral("marca"));
        i.estoque = l.decimal(QStringLiteral("qtde"));
        i.custo = l.decimal(QStringLiteral("custo"));
        i.venda = l.decimal(QStringLiteral("venda"));
        i.data_insercao = l.date(QStringLiteral("data_insercao"));
        i.funcion = l.integer(QStringLiteral("funcion"));
        i.funcionario = l.text(QStringLiteral("nome"));
        i.terminal = l.text(QStringLiteral("terminal"));
        itens << i;
    }
    return itens;
}

} // namespace quelvo::terminal
