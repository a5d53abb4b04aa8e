// The recorded-sale browser's queries and its changes to a sale other than the reversal.
#include "history/browser.h"

#include "common/formats.h"
#include "common/text.h"

namespace quelvo::history {

namespace {

// Wraps a Decimal in a QVariant so it can be bound as a statement value in the inserts below.
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

// The list: the sale, its customer's and seller's names as the register has them now, its identifiers.
const char* const SelectLista =
    "SELECT cupom.numero,cupom.data,cupom.hora,cupom.codigo,cliente.nome nome_cliente,cupom.chave_compra,"
    "cupom.produtos,cupom.desconto,cupom.total,cupom.vendedor,funcion.nome nomevendedor,"
    "cupom.numero_receita_filial,cupom.filial_geradora_da_receita,cupom.arredondamento,cupom.terminal,"
    "cupom.nfce_numero,cupom.osnumero,cupom.servicos,cupom.encargos,cupom.despesas,cliente.fantasia,"
    "cupom.vl_frete,cliente.cnpj,cliente.ie,cliente.endereco,cliente.numero numerocli,cliente.complemento,"
    "cupom.estornado,cupom.taxa_desc_total,cliente.bairro,cliente.cidade,cliente.uf,cliente.fone telefone,"
    "cliente.email,cliente.email_nfe emailnfe,cliente.contato,cupom.atendente,atendente.nome nomeatendente,"
    "cupom.movimento,cupom9.id1,cupom9.id2,cupom9.id3,cupom9.id4,cupom9.descricao_id1,cupom9.descricao_id2,"
    "cupom9.descricao_id3,cupom9.descricao_id4 "
    "FROM cupom LEFT JOIN cliente ON cupom.codigo=cliente.codigo "
    "LEFT JOIN funcion ON cupom.vendedor=funcion.codigo "
    "LEFT JOIN funcion atendente ON cupom.atendente=atendente.codigo "
    "LEFT JOIN cupom9 ON cupom9.numero=cupom.numero WHERE ";

} // namespace

// The text put before the database's error when the list query fails, joined to it by a line break
// in listareceitas.
QString mensagemFiltragem() {
    return QStringLiteral("Nenhum registro encontrado com a filtragem informada!");
}

// Accepts only text that, once trimmed, is one to eighteen digits: " 0042 " gives 42, while "12a"
// or an empty text gives no number.
std::optional<qint64> numeroDigitado(const QString& texto) {
    const QString t = texto.trimmed();
    // Eighteen digits always fit a 64-bit number; a longer one names nothing the store can hold.
    if (t.isEmpty() || t.size() > 18 || !somentedigitos(t)) return std::nullopt;
    return t.toLongLong();
}

// Each bound falls back on its own: a date that does not parse or is invalid becomes the first day
// of today's month (start) or its last day (end). The last day comes from adding one month to the
// first and stepping back one day, so a 31-day month ends on the 31st.
std::pair<QDate, QDate> periodoReceitas(const Clock& relogio, const FiltroReceitas& filtro) {
    const QDate hoje = relogio.today();
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);
    const auto inicio = parseDate(filtro.dataInicial);
    const auto fim = parseDate(filtro.dataFinal);
    return {inicio && inicio->isValid() ? *inicio : primeiro, fim && fim->isValid() ? *fim : ultimo};
}

// Builds the condition that listareceitas appends after SelectLista's trailing "WHERE ". Values
// are pushed in the same order as their placeholders. With ZV_Processar_Receitas_Geral set, the
// condition covers every terminal's sales in the period. Without it, the sales must also belong to
// the open shift's number and this terminal's name.
store::Statement condicaoReceitas(TerminalContext& ctx, const FiltroReceitas& filtro) {
    store::Statement s;
    const auto [inicio, fim] = periodoReceitas(ctx.clock(), filtro);
    if (ctx.path().boolean(QStringLiteral("ZV_Processar_Receitas_Geral"))) {
        s.sql = QStringLiteral("cupom.data>=? AND cupom.data<=?");
        s.values = {inicio, fim};
    } else {
        // Only what this terminal's open shift sold.
        s.sql =
            QStringLiteral("cupom.turno_numero=? AND cupom.terminal=? AND cupom.data>=? AND cupom.data<=?");
        s.values = {ctx.turno().turno_numero, ctx.terminal().nome, inicio, fim};
    }
    // Set when a code filter holds text that is not a number. A condition on a negative sale
    // number is then added at the end, so a bad code narrows the list instead of being silently
    // dropped.
    bool nada = false;
    // Blank text adds nothing. A valid number adds an equality on the named cupom column and
    // appends its value right after the values already present.
    auto codigo = [&](const QString& texto, const char* coluna) {
        if (texto.trimmed().isEmpty()) return;
        const auto n = numeroDigitado(texto);
        if (!n) {
            nada = true;
            return;
        }
        s.sql += QStringLiteral(" AND cupom.%1=?").arg(QString::fromLatin1(coluna));
        s.values << *n;
    };
    codigo(filtro.cliente, "codigo");
    codigo(filtro.atendente, "atendente");
    codigo(filtro.vendedor, "vendedor");
    codigo(filtro.filial, "filial_geradora_da_receita");

    // The identifiers are prefixes, matched as plain text (a "%" or "_" typed is that character).
    QString ids;
    QVariantList valores;
    // Up to four identifiers, where slot i filters column id(i+1). The dialect writes each prefix
    // condition, and its values are collected apart and appended only after the code filters, so
    // they follow the placeholders in SQL order.
    for (int i = 0; i < 4; ++i) {
        const QString& t = filtro.identificadores[size_t(i)];
        if (t.isEmpty()) continue;
        ids += QStringLiteral(" AND ") +
               ctx.banco().dialect().prefixCondition(QStringLiteral("id%1").arg(i + 1));
        valores << store::Dialect::prefixValues(t);
    }
    // The identifier conditions go into one subquery on cupom9, so a sale matches only when a
    // single cupom9 row meets all of them.
    if (!ids.isEmpty()) {
        s.sql += QStringLiteral(" AND cupom.numero IN (SELECT numero FROM cupom9 WHERE numero>0") + ids +
                 QStringLiteral(")");
        s.values << valores;
    }
    // Appended last so it applies whatever else matched; it adds no value to bind.
    if (nada) s.sql += QStringLiteral(" AND cupom.numero<0");
    return s;
}

// Newest first. On failure, the filter message and the database's error are returned together.
Result<QList<store::Row>> listareceitas(TerminalContext& ctx, const FiltroReceitas& filtro) {
    const store::Statement c = condicaoReceitas(ctx, filtro);
    auto r = ctx.banco().rows(
        QString::fromLatin1(SelectLista) + c.sql + QStringLiteral(" ORDER BY cupom.numero DESC"), c.values);
    if (!r) return fail(mensagemFiltragem() + u'\n' + r.error());
    return r;
}

// Each of these child-table queries returns the rows of one sale number; a sale without such rows
// gives an empty list.
Result<QList<store::Row>> servicosreceita(store::Database& banco, qint64 numero) {
    return banco.rows(
        QStringLiteral(
            "SELECT cupom3.numero,cupom3.codigo,cupom3.descricao,cupom3.valor,cupom3.desconto,"
            "cupom3.vlliquido,cupom3.issqn,cupom3.funcion,cupom3.un,cupom3.qtde,cupom3.tempo,"
            "funcion.nome nome_funcion FROM cupom3 LEFT JOIN funcion ON cupom3.funcion=funcion.codigo "
            "WHERE cupom3.numero=?"),
        {numero});
}

Result<QList<store::Row>> despesasreceita(store::Database& banco, qint64 numero) {
    return banco.rows(
        QStringLiteral("SELECT numero,codigo,descricao,un,qtde,valor,total,funcion,codigo_quem_executou "
                       "FROM cupom4 WHERE numero=?"),
        {numero});
}

Result<QList<store::Row>> devolvidosreceita(store::Database& banco, qint64 numero) {
    return banco.rows(
        QStringLiteral("SELECT numero,codigo,ref,descricao,un,barra,marca,grupo_codigo,grupo_descricao,"
                       "qtde,valor,total,data,hora,venda_origem_numero,venda_origem_data,"
                       "venda_origem_hora,venda_origem_cliente FROM cupom5 WHERE numero=?"),
        {numero});
}

Result<QList<store::Row>> valesreceita(store::Database& banco, qint64 numero) {
    return banco.rows(QStringLiteral("SELECT documento,valor FROM cupom6 WHERE numero=?"), {numero});
}

// firstRow gives an empty row when nothing matches, as trocavendedor relies on when it checks
// isEmpty.
Result<store::Row> enderecoentrega(store::Database& banco, qint64 numero) {
    return banco.firstRow(
        QStringLiteral(
            "SELECT enderecoentrega,bairroentrega,cidadeentrega,obsentrega FROM cupom10 WHERE numero=?"),
        {numero});
}

Result<store::Row> clientereceita(store::Database& banco, qint64 codigo) {
    return banco.firstRow(QStringLiteral("SELECT * FROM cliente WHERE codigo=?"), {codigo});
}

// MAX picks the highest sale number when several sales point to the same note. MAX over no rows
// yields NULL, which becomes an empty optional rather than an error.
Result<std::optional<qint64>> receitadanfce(store::Database& banco, qint64 nfce) {
    auto v = banco.scalar(QStringLiteral("SELECT MAX(numero) FROM cupom WHERE nfce_numero=?"), {nfce});
    if (!v) return fail(v.error());
    if (!v.value().isValid() || v.value().isNull()) return std::optional<qint64>();
    return std::optional<qint64>(v.value().toLongLong());
}

// The sale is read before the change so the log can show the former seller and the sale's date,
// total and customer. The new seller's name is looked up for the log line only.
Status trocavendedor(TerminalContext& ctx, qint64 numero, qint64 vendedor, bool responsaveis) {
    store::Database& b = ctx.banco();
    auto venda = b.firstRow(
        QStringLiteral("SELECT cupom.numero,cupom.data,cupom.hora,cupom.total,cupom.codigo,"
                       "cupom.vendedor,cupom.movimento,cupom.estornado,cliente.nome nome_cliente,"
                       "funcion.nome nomevendedor FROM cupom LEFT JOIN cliente ON "
                       "cupom.codigo=cliente.codigo LEFT JOIN funcion ON cupom.vendedor=funcion.codigo "
                       "WHERE cupom.numero=?"),
        {numero});
    if (!venda) return fail(venda.error());
    const store::Row& v = venda.value();
    if (v.isEmpty()) return fail(QStringLiteral("Numero de movimento não encontrado !"));
    auto novo = b.scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {vendedor});
    if (!novo) return fail(novo.error());
    {
        store::Transaction t(b);
        if (!t.status()) return t.status();
        // A reversal on another terminal meanwhile wins: the sale must still be active.
        if (Status s = b.execute(store::Statement::guarded(
                QStringLiteral("UPDATE cupom SET vendedor=? WHERE numero=? AND estornado IS NOT TRUE"),
                {vendedor, numero}, QStringLiteral("A receita foi cancelada !")));
            !s)
            return s;
        // With `responsaveis`, the responsible employee of the sale's cr rows is changed in the
        // same transaction, so the seller and the receivables are committed together.
        if (responsaveis)
            if (Status s = b.execute(QStringLiteral("UPDATE cr SET codigo_func_responsavel=? WHERE cupom=?"),
                                     {vendedor, numero});
                !s)
                return s;
        if (Status s = t.commit(); !s) return s;
    }
    // "number date time" of the sale, used only in the plain seller-change log line.
    const QString venda_ = QStringLiteral("%1 %2 %3")
                               .arg(numero)
                               .arg(v.date(QStringLiteral("data")).toString(QStringLiteral("dd/MM/yyyy")),
                                    v.text(QStringLiteral("hora")));
    // The log is written only after the commit succeeded, so a refused or failed change leaves no
    // line. The two formats differ: the seller/deliverer change logs the sale number, while the
    // plain change logs date, total and customer.
    if (responsaveis)
        ctx.registralog(
            QStringLiteral("TROCA DO VENDEDOR/ENTREGADOR NO TEM DA RECEITA NRo.%1 ANTES:%2 %3 PARA :%4 %5")
                .arg(numero)
                .arg(v.integer(QStringLiteral("vendedor")))
                .arg(v.text(QStringLiteral("nomevendedor")))
                .arg(vendedor)
                .arg(novo.value().toString()));
    else
        ctx.registralog(
            QStringLiteral("TROCA DE VENDEDOR EM RECEITA : VENDA REALIZADA EM %1 R$ %2 CLIENTE :%3 %4 "
                           "ANTIGO:%5 %6 PARA %7 %8")
                .arg(venda_, formatavalor(v.decimal(QStringLiteral("total"))).trimmed())
                .arg(v.integer(QStringLiteral("codigo")))
                .arg(v.text(QStringLiteral("nome_cliente")))
                .arg(v.integer(QStringLiteral("vendedor")))
                .arg(v.text(QStringLiteral("nomevendedor")))
                .arg(vendedor)
                .arg(novo.value().toString()));
    return {};
}

// Copies a recorded sale's items from the main database into the local venda table, all inside one
// local transaction. The INNER JOIN leaves out items whose product is no longer in produtos. ORDER
// BY item keeps the lines in their original order.
Status refazvenda(TerminalContext& ctx, qint64 numero) {
    store::Database& b = ctx.banco();
    auto venda =
        b.firstRow(QStringLiteral("SELECT cupom.atendente,cupom.vendedor,a.nome nomeatendente,"
                                  "v.nome nomevendedor FROM cupom LEFT JOIN funcion a ON "
                                  "cupom.atendente=a.codigo LEFT JOIN funcion v ON cupom.vendedor=v.codigo "
                                  "WHERE cupom.numero=?"),
                   {numero});
    if (!venda) return fail(venda.error());
    if (venda.value().isEmpty()) return fail(QStringLiteral("Numero de movimento não encontrado !"));
    const store::Row& c = venda.value();
    auto itens = b.rows(
        QStringLiteral("SELECT cupom1.codigo,cupom1.qtde,cupom1.valor,cupom1.desconto,cupom1.custo,"
                       "produtos.barra,produtos.ref,produtos.descricao,produtos.un,produtos.marca,"
                       "produtos.linha,produtos.venda,produtos.minimo,produtos.prateleira,produtos.box "
                       "FROM cupom1 INNER JOIN produtos ON cupom1.codigo=produtos.codigo "
                       "WHERE cupom1.numero=? ORDER BY cupom1.item"),
        {numero});
    if (!itens) return fail(itens.error());
    store::Database& local = ctx.dblocal();
    // Any failed insert returns before the commit, so none of this sale's items are written.
    store::Transaction t(local);
    if (!t.status()) return t.status();
    // Amounts are rounded half-even: values and derived totals to four places, the discount
    // percentage to three, cost to two.
    auto r4 = [](Decimal d) { return d.rounded(4, RoundingMode::HalfEven); };
    for (const store::Row& i : itens.value()) {
        // Descriptive texts pass through limpatexto; barra, prateleira and box go as read.
        auto txt = [&i](const char* c) { return limpatexto(i.text(QString::fromLatin1(c))); };
        const Decimal qtde = i.decimal(QStringLiteral("qtde"));
        const Decimal valor = r4(i.decimal(QStringLiteral("valor")));
        const Decimal descontop = i.decimal(QStringLiteral("desconto")).rounded(3, RoundingMode::HalfEven);
        // Net unit price after the percentage discount. For example, valor 10 with descontop 12.5
        // gives a discount of 1.25 and liquidou 8.75. With qtde 2, liquido is 17.5 and bruto 20,
        // while desconto stays 1.25 per unit.
        const Decimal liquidou = r4(valor - descontop * valor / Decimal(100));
        // The mo, devolucao and promocao flags go as false. The sale's attendant and seller, with
        // their current names, are repeated on every item.
        if (Status s = local.execute(
                QStringLiteral(
                    "INSERT INTO venda (codigo,barra,ref,descricao,un,marca,linha,qtde,valor,descontop,custo,"
                    "liquidou,liquido,preco,minimo,desconto,bruto,prateleira,box,mo,devolucao,promocao,"
                    "codigo_atendente,nome_atendente,codigo_vendedor,nome_vendedor) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {i.integer(QStringLiteral("codigo")),
                 i.text(QStringLiteral("barra")),
                 txt("ref"),
                 txt("descricao"),
                 txt("un"),
                 txt("marca"),
                 txt("linha"),
                 dec(qtde),
                 dec(valor),
                 dec(descontop),
                 dec(i.decimal(QStringLiteral("custo")).rounded(2, RoundingMode::HalfEven)),
                 dec(liquidou),
                 dec(r4(liquidou * qtde)),
                 dec(i.decimal(QStringLiteral("venda"))),
                 dec(i.decimal(QStringLiteral("minimo"))),
                 dec(r4(descontop * valor / Decimal(100))),
                 dec(r4(qtde * valor)),
                 i.text(QStringLiteral("prateleira")),
                 i.text(QStringLiteral("box")),
                 false,
                 false,
                 false,
                 c.integer(QStringLiteral("atendente")),
                 c.text(QStringLiteral("nomeatendente")),
                 c.integer(QStringLiteral("vendedor")),
                 c.text(QStringLiteral("nomevendedor"))});
            !s)
            return s;
    }
    return t.commit();
}

} // namespace quelvo::history
