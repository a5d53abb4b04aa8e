// A customer's return settled at the terminal, as one operation, and its prints.
#include "history/returns.h"

#include "cash/operations.h"
#include "common/formats.h"
#include "common/text.h"
#include "printing/document_data.h"
#include "printing/documents.h"
#include "store/counters.h"
#include "store/products.h"

namespace quelvo::history {

namespace {

using store::Statement;

// Decimal wrapped in a QVariant for binding as a statement value.
QVariant dinheiro(Decimal d) {
    return QVariant::fromValue(d);
}

// Drops milliseconds so the stored time holds whole seconds, e.g. 14:03:07.512 becomes 14:03:07.
QTime agora(const Clock& c) {
    const QTime t = c.now().time();
    return QTime(t.hour(), t.minute(), t.second());
}

// The movement number padded to nine digits: 1234 gives "devolucao_000001234.txt".
QString arquivoDevolucao(qint64 movimento) {
    return QStringLiteral("devolucao_%1.txt").arg(movimento, 9, 10, QLatin1Char('0'));
}

// The returned quantity of the sold line, as it stands inside the operation's transaction: the line is
// claimed first (so a second terminal returning it waits for this one), then checked after the new
// quantity is added.
void devolvido(QList<Statement>& out, qint64 venda, qint64 item, Decimal qtde) {
    out << Statement::guarded(QStringLiteral("UPDATE cupom1 SET qtde=qtde WHERE numero=? AND item=?"),
                              {venda, item}, mensagemProdutoDevolvido());
    out << Statement{QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                     {venda, item, dinheiro(qtde)}};
    // Passes only while the sold quantity still covers the sum of qtde_devolvida recorded for the
    // item, the row just inserted included: sold 5, returned 3 before and 3 now gives 6 > 5, and
    // the statement carries mensagemDevolucaoMaior.
    out << Statement::guarded(QStringLiteral("UPDATE cupom1 SET qtde=qtde WHERE numero=? AND item=? AND "
                                             "qtde>=(SELECT SUM(qtde_devolvida) FROM cupom14 WHERE item=?)"),
                              {venda, item, item}, mensagemDevolucaoMaior());
}

} // namespace

QString mensagemDevolucaoMaior() {
    return QStringLiteral("Devolução com quantidade maior que existente na Venda!");
}
QString mensagemProdutoDevolvido() {
    return QStringLiteral("Produto já devolvido !");
}
QString mensagemFaltaCliente() {
    return QStringLiteral("Falta especificar o cliente para executar o processo !");
}
QString mensagemSemDevolucao() {
    return QStringLiteral("Não existe devolução para finalizar !");
}
QString mensagemVoucherRepetido() {
    return QStringLiteral("Número de vale compras já utilizado. Devolução não realizada !");
}

// The price less its percentage discount, less the line's share of the sale's rounding (its valor
// over the sale's product total), rounded half-even: valor 10 with 10% discount gives 9;
// arredondamento 1 over produtos 50 takes 0,20 more, giving 8,80.
Decimal Vendido::liquido_unitario() const {
    Decimal v = valor - valor * desconto / Decimal(100);
    if (produtos > Decimal() && qtde > Decimal()) v = v - valor * arredondamento / produtos;
    return v.rounded(2, RoundingMode::HalfEven);
}

// Sold lines of product filtro.produto, each with the quantity already returned of its item; the
// product code is bound twice, once for the subquery and once for the main WHERE.
Result<QList<Vendido>> vendidos(store::Database& banco, const FiltroVendidos& filtro) {
    QString sql = QStringLiteral(
        "SELECT cupom1.numero,cupom1.item,cupom1.codigo,cupom1.qtde,cupom1.valor,cupom1.desconto,cupom.data,"
        "cupom.hora,cupom.vendedor,cupom.produtos,cupom.arredondamento,cupom.codigo "
        "cliente,cupom.nfce_numero,"
        "produtos.ref,produtos.descricao,produtos.un,produtos.marca,cliente.nome nome_cliente,"
        "funcion.nome nome_vendedor,devolvidos.qtde_devolvida "
        "FROM cupom1 INNER JOIN cupom ON cupom.numero=cupom1.numero "
        "INNER JOIN produtos ON produtos.codigo=cupom1.codigo "
        "LEFT JOIN cliente ON cliente.codigo=cupom.codigo LEFT JOIN funcion ON funcion.codigo=cupom.vendedor "
        "LEFT JOIN (SELECT item,SUM(qtde_devolvida) qtde_devolvida FROM cupom14 WHERE item IN "
        "(SELECT item FROM cupom1 WHERE codigo=?) GROUP BY item) devolvidos ON devolvidos.item=cupom1.item "
        "WHERE cupom1.codigo=?");
    QVariantList v{filtro.produto, filtro.produto};
    bool nada = false;
    // A blank field adds no condition; text over 18 characters or with anything but digits sets
    // `nada`, so "12a" yields an empty list without querying.
    auto numero = [&](const QString& texto, const char* coluna) {
        if (texto.trimmed().isEmpty()) return;
        const qint64 n = texto.trimmed().size() <= 18 && somentedigitos(texto.trimmed())
                             ? texto.trimmed().toLongLong()
                             : -1;
        if (n < 0) {
            nada = true;
            return;
        }
        sql += QStringLiteral(" AND %1=?").arg(QString::fromLatin1(coluna));
        v << n;
    };
    numero(filtro.cliente, "cupom.codigo");
    numero(filtro.numero, "cupom.numero");
    numero(filtro.nfce, "cupom.nfce_numero");
    if (nada) return QList<Vendido>();
    // Ordered by sale and then item, so lines of one sale stay together.
    auto rows = banco.rows(sql + QStringLiteral(" ORDER BY cupom1.numero,cupom1.item"), v);
    if (!rows) return fail(rows.error());
    QList<Vendido> out;
    for (const store::Row& r : rows.value()) {
        Vendido x;
        x.numero = r.integer(QStringLiteral("numero"));
        x.item = r.integer(QStringLiteral("item"));
        x.codigo = r.integer(QStringLiteral("codigo"));
        x.data = r.date(QStringLiteral("data"));
        x.hora = r.time(QStringLiteral("hora"));
        x.qtde = r.decimal(QStringLiteral("qtde"));
        x.valor = r.decimal(QStringLiteral("valor"));
        x.desconto = r.decimal(QStringLiteral("desconto"));
        x.produtos = r.decimal(QStringLiteral("produtos"));
        x.arredondamento = r.decimal(QStringLiteral("arredondamento"));
        x.devolvida = r.decimal(QStringLiteral("qtde_devolvida"));
        x.vendedor = r.integer(QStringLiteral("vendedor"));
        x.cliente = r.integer(QStringLiteral("cliente"));
        x.nfce = r.integer(QStringLiteral("nfce_numero"));
        x.nomeVendedor = r.text(QStringLiteral("nome_vendedor"));
        x.nomeCliente = r.text(QStringLiteral("nome_cliente"));
        x.ref = r.text(QStringLiteral("ref"));
        x.descricao = r.text(QStringLiteral("descricao"));
        x.un = r.text(QStringLiteral("un"));
        x.marca = r.text(QStringLiteral("marca"));
        out << x;
    }
    return out;
}

// What a sold line can still give back, its quantity less the sum returned: sold 4 with 1,5
// returned gives 2,5; a line not found gives 0, which gravadevolucao refuses as already returned.
Result<Decimal> saldodevolvivel(store::Database& banco, qint64 numero, qint64 item) {
    auto r = banco.firstRow(
        QStringLiteral("SELECT cupom1.qtde,(SELECT SUM(qtde_devolvida) FROM cupom14 WHERE "
                       "cupom14.item=cupom1.item) devolvida FROM cupom1 WHERE numero=? AND item=?"),
        {numero, item});
    if (!r) return fail(r.error());
    if (r.value().isEmpty()) return Decimal();
    return r.value().decimal(QStringLiteral("qtde")) - r.value().decimal(QStringLiteral("devolvida"));
}

QString documentoValeDevolucao(qint64 numero) {
    // "534" plus the number in nine digits, then an EAN check digit (0 when digitoean gives none),
    // twelve digits before it: number 42 gives "534000000042" followed by its digit.
    const QString base = QStringLiteral("534") + zeros(numero, 9);
    return base + QString::number(digitoean(base).value_or(0));
}

// Reads the return lines of the local sale, checks each sold line's balance, builds every write
// (stock, return rows, cupom14 claims and the settlement chosen) and runs them as one journaled
// operation, after which the local sale tables are cleared.
Result<DevolucaoGravada> gravadevolucao(TerminalContext& ctx, const PedidoDevolucao& pedido) {
    if (pedido.como == ComoProceder::DevolucaoFornecedor)
        return fail(QStringLiteral("A devolução para fornecedor é gravada pelo fechamento da venda !"));
    // What an earlier return left half done is settled first; it may have emptied this very sale.
    auto anteriores = operations::resolvePending(ctx, operations::OperationKind::CustomerReturn);
    if (!anteriores) return fail(anteriores.error());
    operations::tellOperator(ctx, anteriores.value());

    store::Database& b = ctx.banco();
    // Lines taken in entry order, the order they are written and printed.
    auto linhas = ctx.dblocal().rows(QStringLiteral("SELECT * FROM venda ORDER BY nro"));
    if (!linhas) return fail(linhas.error());
    DevolucaoGravada d;
    d.linhas = linhas.value();
    for (const store::Row& l : std::as_const(d.linhas)) {
        // A pure return holds returned goods only; anything else is a sale for the closing screen.
        if (!l.boolean(QStringLiteral("devolucao")) || l.boolean(QStringLiteral("devolucao_fornecedor")))
            return fail(mensagemSemDevolucao());
        d.valor += l.decimal(QStringLiteral("liquido"));
    }
    // An empty sale or a total of zero or less is not a return to finish.
    if (d.linhas.isEmpty() || d.valor <= Decimal()) return fail(mensagemSemDevolucao());

    // Who: the customer chosen, or for a voucher or a refund the register's first.
    d.cliente = pedido.cliente;
    // A credit needs a customer of its own; no customer or code 1 is refused.
    if (pedido.como == ComoProceder::CreditoConvenio && (d.cliente <= 0 || d.cliente == 1))
        return fail(mensagemFaltaCliente());
    // Without a customer the return is recorded against the lowest customer code in the register.
    if (d.cliente <= 0) {
        auto primeiro = b.scalar(QStringLiteral("SELECT MIN(codigo) FROM cliente"));
        if (!primeiro) return fail(primeiro.error());
        if (!primeiro.value().isValid() || primeiro.value().isNull())
            return fail(QStringLiteral("Não existe cliente cadastrado para registrar a devolução !"));
        d.cliente = primeiro.value().toLongLong();
    }
    auto nome = b.scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {d.cliente});
    if (!nome) return fail(nome.error());
    // An invalid value here means no customer row has that code.
    if (!nome.value().isValid()) return fail(QStringLiteral("O cliente solicitado não foi encontrado !"));
    d.nomeCliente = nome.value().toString();
    d.vendedor = pedido.vendedor;
    // The seller's name is not checked; an unknown code leaves it empty.
    auto vendedor = b.scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {d.vendedor});
    if (!vendedor) return fail(vendedor.error());
    d.nomeVendedor = vendedor.value().toString();

    // Each sold line may give back what it still has; the same line may come twice in one return.
    QHash<QPair<qint64, qint64>, Decimal> pedido_;
    for (const store::Row& l : std::as_const(d.linhas)) {
        const qint64 venda = l.integer(QStringLiteral("cupom"));
        const qint64 item = l.integer(QStringLiteral("numero_do_item_para_devolucao"));
        if (venda <= 0 || item <= 0) continue;
        pedido_[{venda, item}] += l.decimal(QStringLiteral("qtde"));
    }
    // Checked before any write; the guarded statements added by devolvido repeat the check inside
    // the operation against other terminals.
    for (auto it = pedido_.cbegin(); it != pedido_.cend(); ++it) {
        auto saldo = saldodevolvivel(b, it.key().first, it.key().second);
        if (!saldo) return fail(saldo.error());
        if (saldo.value() <= Decimal()) return fail(mensagemProdutoDevolvido());
        if (it.value() > saldo.value()) return fail(mensagemDevolucaoMaior());
    }

    // One movement number ties every row written below and names the operation's journal.
    auto r = store::proximomovimento(b);
    if (!r) return fail(r.error());
    d.movimento = r.value();
    const QDate hoje = ctx.clock().today();
    const QTime hora = agora(ctx.clock());

    QList<Statement> out;
    for (const store::Row& l : std::as_const(d.linhas)) {
        const qint64 codigo = l.integer(QStringLiteral("codigo"));
        const Decimal qtde = l.decimal(QStringLiteral("qtde"));
        // The goods go back the way the sale took them out (a kit's components for a kit).
        auto mov =
            store::productStockStatements(b, QString::number(codigo), store::StockMove::In, hoje, qtde, 3);
        if (!mov) return fail(mov.error());
        out << mov.value();
        const qint64 venda = l.integer(QStringLiteral("cupom"));
        const qint64 item = l.integer(QStringLiteral("numero_do_item_para_devolucao"));
        // Only lines tied to a sold line get a cupom14 row and its guards.
        if (venda > 0 && item > 0) devolvido(out, venda, item, qtde);
        // A code of zero or less is stored as NULL.
        auto nulo = [&l](const char* c) {
            const qint64 v = l.integer(QString::fromLatin1(c));
            return v > 0 ? QVariant(v) : QVariant();
        };
        // One row per returned line, its own number from the store; the sold line's key on it.
        out << Statement{
            QStringLiteral("INSERT INTO devolve (data,hora,codigo,ref,descricao,un,marca,similar,qtde,"
                           "custo,venda,cliente,funcion,motivo,movimento,nrvenda,codigo_vendedor,"
                           "codigo_atendente,numero_do_item_da_venda) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .replace(QStringLiteral("similar"), b.dialect().id("similar")),
            {hoje, hora, codigo, limpatexto(l.text(QStringLiteral("ref"))).left(20),
             limpatexto(l.text(QStringLiteral("descricao"))).left(60),
             limpatexto(l.text(QStringLiteral("un"))).left(2),
             limpatexto(l.text(QStringLiteral("marca"))).left(30), l.text(QStringLiteral("numero")).left(10),
             dinheiro(qtde), dinheiro(l.decimal(QStringLiteral("custo"))),
             dinheiro(l.decimal(QStringLiteral("valor"))), d.cliente, d.vendedor, 0, d.movimento,
             nulo("cupom"), nulo("codigo_vendedor"), nulo("codigo_atendente"),
             item > 0 ? QVariant(item) : QVariant()}};
    }

    switch (pedido.como) {
    case ComoProceder::ValeCompras: {
        // Numbered from the sale counter, so that no sale's own change voucher ("534" + its number) can
        // ever carry the same number; one taken already by another voucher is skipped.
        for (int tentativa = 0; tentativa < 10 && d.documento.isEmpty(); ++tentativa) {
            auto n = store::proximonumero(b, store::Counter::Cupom);
            if (!n) return fail(n.error());
            const QString doc = documentoValeDevolucao(n.value());
            auto usado =
                b.scalar(QStringLiteral("SELECT COUNT(*) FROM cp WHERE tipo=3 AND documento=?"), {doc});
            if (!usado) return fail(usado.error());
            if (usado.value().toLongLong() == 0) d.documento = doc;
        }
        if (d.documento.isEmpty()) return fail(mensagemVoucherRepetido());
        out << Statement{
            QStringLiteral("INSERT INTO cp (codigo,nome,data,descricao,documento,vencimento,valor,juro,"
                           "multa,movimento,movimentocaixa,baixado,tipo,id,cc,cupom) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {d.cliente, limpatexto(d.nomeCliente).left(60), hoje, QStringLiteral("VALE COMPRAS DE TROCO"),
             d.documento, hoje, dinheiro(d.valor), dinheiro(Decimal()), dinheiro(Decimal()), d.movimento,
             d.movimento, false, 3, 61, ctx.sistema().value(QStringLiteral("ccvenda")), 0}};
        // Another terminal's voucher of the same number meanwhile: this one is not written.
        out << Statement::guarded(QStringLiteral("UPDATE cp SET tipo=3 WHERE tipo=3 AND documento=?"),
                                  {d.documento}, mensagemVoucherRepetido());
        break;
    }
    // A cash-out row in the terminal's shift for the full value, with zero entry and status 98, in
    // the payment form the request chose.
    case ComoProceder::DevolverValor:
        out << Statement{
            QStringLiteral("INSERT INTO pdv1 (numero,serie,coo,terminal,data,hora,entrada,saida,status,"
                           "forma,cupom,evento,movimento,descricao,operador) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {ctx.turno().turno_numero, ctx.terminal().endereco, QString(), ctx.terminal().nome, hoje, hora,
             dinheiro(Decimal()), dinheiro(d.valor), 98, pedido.forma, 0, 0, d.movimento,
             QStringLiteral("DEVOLUCAO DE VALOR - DEVOLUCAO DE VENDA"), ctx.operador().quem}};
        break;
    // One credit row per returned line: credito the gross, desconto the line's percentage and
    // credito_liquido the net, with tipo_lancamento 2.
    case ComoProceder::CreditoConvenio:
        for (const store::Row& l : std::as_const(d.linhas))
            out << Statement{
                QStringLiteral(
                    "INSERT INTO ficha (codigo,data,hora,qtde,descricao,documento,debito,credito,desconto,"
                    "debito_liquido,credito_liquido,movimento,movimentocaixa,baixado,produto,ref,funcion,"
                    "lctomanual,tipo_lancamento) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {d.cliente, hoje, hora, dinheiro(l.decimal(QStringLiteral("qtde"))),
                 (QStringLiteral("DEVOLUCAO - ") + limpatexto(l.text(QStringLiteral("descricao")))).left(60),
                 QVariant(), dinheiro(Decimal()), dinheiro(l.decimal(QStringLiteral("bruto"))),
                 dinheiro(l.decimal(QStringLiteral("descontop"))), dinheiro(Decimal()),
                 dinheiro(l.decimal(QStringLiteral("liquido"))), d.movimento, d.movimento, false,
                 l.integer(QStringLiteral("codigo")), l.text(QStringLiteral("ref")),
                 ctx.turno().turno_quemabriu, false, 2}};
        break;
    case ComoProceder::DevolucaoFornecedor:
        break;
    }

    // The journal's identity: the file named after the movement, the totals reported, and the
    // local sale tables it empties once the operation has run.
    operations::OperationIdentity id;
    id.kind = operations::OperationKind::CustomerReturn;
    id.file = arquivoDevolucao(d.movimento);
    id.numero = d.movimento;
    id.movimento = d.movimento;
    id.description = QStringLiteral("Devolução movimento NRo.: %1").arg(d.movimento);
    id.cliente = d.cliente;
    id.total = d.valor;
    id.localCleanup = {Statement{QStringLiteral("DELETE FROM venda"), {}},
                       Statement{QStringLiteral("DELETE FROM venda1"), {}},
                       Statement{QStringLiteral("DELETE FROM venda2"), {}}};
    // The request's etapa goes to the journal as its run option.
    operations::OperationJournal op(ctx, id, operations::RunOptions{pedido.etapa});
    for (const Statement& s : std::as_const(out))
        if (Status st = op.add(s); !st) return fail(st.error());
    auto feito = op.run();
    if (!feito) return fail(feito.error());
    // When the journal did not run this operation, what it reports of an earlier one is told to
    // the operator and the return is refused.
    if (!feito->ran) {
        operations::tellOperator(ctx, feito->earlier);
        return fail(mensagemSemDevolucao());
    }
    // Logged only after the operation ran.
    ctx.registralog(QStringLiteral("DEVOLUCAO DE VENDA : MOVIMENTO %1 R$ %2 CLIENTE :%3 %4")
                        .arg(d.movimento)
                        .arg(formatavalor(d.valor).trimmed())
                        .arg(d.cliente)
                        .arg(d.nomeCliente));
    return d;
}

// Built from the recorded lines; the issue time is the moment of printing, not of recording.
printing::LinhasImpressas linhasdevolucao(TerminalContext& ctx, const printing::ModeloImpressora& m,
                                          const DevolucaoGravada& d) {
    printing::LinhasImpressas l;
    const QDateTime agora_ = ctx.clock().now();
    l << m.texto(centraliza(QStringLiteral("D E V O L U C A O"), m.largura));
    l << m.fileira('-');
    l << m.texto(QStringLiteral("Terminal..:") + ctx.terminal().nome);
    l << m.texto(QStringLiteral("Emitido em:%1     Hora %2")
                     .arg(agora_.date().toString(QStringLiteral("dd/MM/yyyy")),
                          agora_.time().toString(QStringLiteral("hh:mm:ss"))));
    // Cut to the printer's width so a long name cannot wrap.
    l << m.texto(QStringLiteral("Vendedor..:%1 - %2").arg(d.vendedor).arg(d.nomeVendedor).left(m.largura));
    l << m.texto(QStringLiteral("Cliente...:%1 %2").arg(d.cliente).arg(d.nomeCliente).left(m.largura));
    l << m.fileira('-');
    Decimal total;
    for (const store::Row& r : d.linhas) {
        // The quantity and description printed in compressed mode, the description padded or cut
        // to 43 characters.
        l << m.ativa_comprimido +
                 m.texto(formataqtde(r.decimal(QStringLiteral("qtde"))).trimmed() + QStringLiteral(" x ") +
                         alinhaesquerda(r.text(QStringLiteral("descricao")), 43)) +
                 m.desativa_comprimido;
        l << m.ativa_comprimido +
                 m.texto(alinhaesquerda(r.text(QStringLiteral("ref")), 20) + u' ' +
                         alinhaesquerda(r.text(QStringLiteral("marca")), 30)) +
                 m.desativa_comprimido;
        l << m.texto(QStringLiteral("    R$ %1 ==> %2")
                         .arg(formatavalor(r.decimal(QStringLiteral("valor"))).trimmed(),
                              formatavalor(r.decimal(QStringLiteral("liquido"))).trimmed()));
        // Summed from the same lines as d.valor, so the printed total matches the recorded value.
        total += r.decimal(QStringLiteral("liquido"));
    }
    l << m.fileira('-');
    l << m.texto(QStringLiteral("        Total          ---> ") + formatavalor(total).trimmed());
    l << m.fileira('-');
    return l;
}

// d.documento is filled only by the voucher branch of gravadevolucao, so this print holds a
// voucher number only after a return settled as ValeCompras.
Status imprimevaledevolucao(TerminalContext& ctx, const DevolucaoGravada& d) {
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    auto cliente = printing::carregacliente(ctx.banco(), d.cliente);
    if (!cliente) return fail(cliente.error());
    const printing::LinhasImpressas linhas =
        printing::valecompras(printing::emissao(ctx, impressora->modelo), cliente.value(),
                              ctx.clock().today(), printing::ValeEmitido{d.documento, d.valor});
    return printing::imprimetexto(ctx, impressora.value(), linhas);
}

// Prints the return's receipt on the 80 mm printer; a failure to find it is returned without
// printing.
Status imprimedevolucao(TerminalContext& ctx, const DevolucaoGravada& d) {
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    return printing::imprimetexto(ctx, impressora.value(), linhasdevolucao(ctx, impressora->modelo, d));
}

} // namespace quelvo::history
