// The customer history lines and the data they are made from.
#include "customers/history.h"

#include "common/formats.h"
#include "common/text.h"
#include "store/catalogue.h"

namespace quelvo {

namespace {

// Builds the customer history report in three steps. dadoshistorico reads the customer, the
// titles, and the sales with their items and services when vendasRegistradas finds the tables and
// columns it needs. linhashistorico turns that data into fixed-width lines with totals, splitting
// open titles by the date passed in. historicocliente runs both and shows the lines in a list
// dialog. The ruled lines here and the fixed widths used by data, qtde and unitario keep the
// columns aligned.
const QString RegraVendas =
    QStringLiteral("====== ========== ======== ============== ============== ==============");
const QString RegraTitulos =
    QStringLiteral("========== ============= ============== ========== ========== ========== ==============");
const QString Traco = QStringLiteral("   ----------------------------");

QString data(QDate d) {
    // An invalid date prints as ten blanks, the width of dd/MM/yyyy, so the later columns stay in
    // place.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : espacos(10);
}

QString qtde(Decimal q) {
    // Quantities take three decimals, rounded half up, right-aligned to 7; unit prices below take
    // two decimals, rounded half even, aligned to 10.
    return alinhadireita(formatPtBr(q, 3, RoundingMode::HalfUp), 7);
}
QString unitario(Decimal v) {
    return alinhadireita(formatPtBr(v, 2, RoundingMode::HalfEven), 10);
}

// Whether the store records sales with what the history lists; until the recorded-sale tables carry
// their columns, the customer simply has no sales to show.
bool vendasRegistradas() {
    // Any missing table or column returns false, and the history then lists no sales, with no
    // error raised.
    const store::TableDef* cupom = store::findTable("cupom");
    const store::TableDef* itens = store::findTable("cupom1");
    const store::TableDef* servicos = store::findTable("cupom3");
    if (!cupom || !itens || !servicos) return false;
    for (const char* c :
         {"codigo", "data", "hora", "total", "desconto", "arredondamento", "encargos", "estornado"})
        if (!cupom->hasColumn(c)) return false;
    for (const char* c : {"numero", "item", "codigo", "qtde", "valor"})
        if (!itens->hasColumn(c)) return false;
    for (const char* c : {"numero", "codigo", "descricao", "qtde", "valor", "funcion"})
        if (!servicos->hasColumn(c)) return false;
    return true;
}

Status carregaVendas(store::Database& banco, DadosHistorico& dados) {
    // estornado IS NOT TRUE keeps rows where the flag is NULL as well as false.
    auto vendas =
        banco.rows(QStringLiteral("SELECT numero,data,hora,total,desconto,arredondamento,encargos FROM cupom "
                                  "WHERE codigo=? AND estornado IS NOT TRUE ORDER BY numero"),
                   {dados.codigo});
    if (!vendas) return fail(vendas.error());
    for (const store::Row& v : vendas.value()) {
        VendaHistorico venda;
        venda.numero = v.integer(QStringLiteral("numero"));
        venda.data = v.date(QStringLiteral("data"));
        venda.hora = v.time(QStringLiteral("hora"));
        venda.total = v.decimal(QStringLiteral("total"));
        // The discount shown adds the rounding column to the discount column.
        venda.descontos = v.decimal(QStringLiteral("desconto")) + v.decimal(QStringLiteral("arredondamento"));
        venda.encargos = v.decimal(QStringLiteral("encargos"));
        // One items query and one services query run per sale. A failure in any of them abandons
        // the whole load with that error.
        auto itens = banco.rows(
            QStringLiteral("SELECT produtos.ref,produtos.descricao,produtos.marca,cupom1.qtde,"
                           "cupom1.valor FROM cupom1 LEFT JOIN produtos ON "
                           "produtos.codigo=cupom1.codigo WHERE cupom1.numero=? ORDER BY cupom1.item"),
            {venda.numero});
        if (!itens) return fail(itens.error());
        for (const store::Row& i : itens.value())
            venda.itens << ItemHistorico{i.text(QStringLiteral("ref")), i.text(QStringLiteral("descricao")),
                                         i.decimal(QStringLiteral("qtde")),
                                         i.decimal(QStringLiteral("valor")), i.text(QStringLiteral("marca"))};
        auto servicos =
            banco.rows(QStringLiteral("SELECT cupom3.codigo,cupom3.descricao,cupom3.qtde,cupom3.valor,"
                                      "funcion.nome FROM cupom3 LEFT JOIN funcion ON "
                                      "funcion.codigo=cupom3.funcion WHERE cupom3.numero=?"),
                       {venda.numero});
        if (!servicos) return fail(servicos.error());
        for (const store::Row& s : servicos.value())
            venda.servicos << ServicoHistorico{
                s.integer(QStringLiteral("codigo")), s.text(QStringLiteral("descricao")),
                s.decimal(QStringLiteral("qtde")), s.decimal(QStringLiteral("valor")),
                s.text(QStringLiteral("nome"))};
        dados.vendas << venda;
    }
    return {};
}

} // namespace

Result<std::optional<DadosHistorico>> dadoshistorico(store::Database& banco, qint64 codigo) {
    auto cliente = banco.firstRow(QStringLiteral("SELECT codigo,nome FROM cliente WHERE codigo=?"), {codigo});
    if (!cliente) return fail(cliente.error());
    // An empty row means no such customer. That is a success carrying an empty optional, distinct
    // from a failed read.
    if (cliente.value().isEmpty()) return std::optional<DadosHistorico>{};
    DadosHistorico dados;
    dados.codigo = codigo;
    dados.nome = cliente.value().text(QStringLiteral("nome"));
    if (vendasRegistradas()) {
        if (auto s = carregaVendas(banco, dados); !s) return fail(s.error());
    }
    // Cancelled titles are ignored everywhere; counted here they would show as money still owed.
    auto titulos =
        banco.rows(QStringLiteral("SELECT data,documento,valor,vencimento,baixado,dtbaixa,vlpgto FROM cr "
                                  "WHERE codigo=? AND anulado IS NOT TRUE ORDER BY vencimento,nro"),
                   {codigo});
    // Titles are sorted by due date and then by nro; anulado IS NOT TRUE also keeps rows where it
    // is NULL.
    if (!titulos) return fail(titulos.error());
    for (const store::Row& t : titulos.value())
        dados.titulos << TituloHistorico{
            t.date(QStringLiteral("data")),       t.text(QStringLiteral("documento")),
            t.decimal(QStringLiteral("valor")),   t.date(QStringLiteral("vencimento")),
            t.boolean(QStringLiteral("baixado")), t.date(QStringLiteral("dtbaixa")),
            t.decimal(QStringLiteral("vlpgto"))};
    return std::optional<DadosHistorico>{dados};
}

QString titulohistorico(const DadosHistorico& dados) {
    return QStringLiteral("HISTÓRICO DE CLIENTE - %1 %2").arg(dados.codigo).arg(dados.nome);
}

QStringList linhashistorico(const DadosHistorico& dados, QDate hoje) {
    QStringList l;
    l << QStringLiteral("H I S T O R I C O   D E   C L I E N T E")
      << QStringLiteral("=======================================") << QString()
      << QStringLiteral("COMPRAS DO CLIENTE") << RegraVendas
      << QStringLiteral(" Nro.     Data      Hora      Valor R$     Descontos R$    Encargos R$ ")
      << RegraVendas;
    Decimal totalVendas;
    // Each sale gives a summary line, a dash line, its items, another dash line and then its
    // services.
    for (const VendaHistorico& v : dados.vendas) {
        l << alinhadireita(QString::number(v.numero), 6) + u' ' + data(v.data) + u' ' +
                 (v.hora.isValid() ? v.hora.toString(QStringLiteral("HH:mm:ss")) : espacos(8)) + u' ' +
                 formatavalor(v.total) + u' ' + formatavalor(v.descontos) + u' ' + formatavalor(v.encargos);
        // Only the total counts toward the grand total; discounts and charges are shown but not
        // summed.
        totalVendas += v.total;
        l << Traco;
        for (const ItemHistorico& i : v.itens)
            l << QStringLiteral("   ") + alinhaesquerda(i.referencia, 14) + u' ' +
                     alinhaesquerda(i.descricao, 35) + u' ' + qtde(i.qtde) + QStringLiteral(" x ") +
                     unitario(i.valor) + u' ' + alinhaesquerda(i.classe, 20);
        l << Traco;
        for (const ServicoHistorico& s : v.servicos)
            l << QStringLiteral("   ") + alinhadireita(QString::number(s.codigo), 6) + u' ' +
                     alinhaesquerda(s.descricao, 35) + u' ' + qtde(s.qtde) + QStringLiteral(" x ") +
                     unitario(s.valor) + u' ' + alinhaesquerda(s.operador, 25);
    }
    l << QStringLiteral("====== ========== ======== ==============")
      << QStringLiteral("Valor total das vendas --> ") + formatavalor(totalVendas) << QString() << QString();

    l << QStringLiteral("PARCELAMENTO DAS ZIRIVO") << RegraTitulos
      << QStringLiteral(
             "   Data      Documento      Valor R$    Vencimento  Situação   Dt. Pgto.   Vl.Pgto R$  ")
      << RegraTitulos;
    // Paid titles add their paid amount to recebido. Unpaid ones add their face value to aberto
    // and to exactly one of aVencer or vencido, and a title due today counts as aVencer. For
    // example, 100.00 due yesterday and 50.00 due today, both unpaid, give aberto 150.00, vencido
    // 100.00 and aVencer 50.00.
    Decimal recebido, aberto, aVencer, vencido;
    for (const TituloHistorico& t : dados.titulos) {
        l << data(t.data) + u' ' + alinhaesquerda(t.documento, 13) + u' ' + formatavalor(t.valor) + u' ' +
                 data(t.vencimento) + u' ' +
                 (t.quitado ? QStringLiteral(" QUITADO  ") : QStringLiteral(" PENDENTE ")) + u' ' +
                 data(t.dtpgto) + u' ' + (t.vlpgto > Decimal() ? formatavalor(t.vlpgto) : espacos(14));
        if (t.quitado) {
            recebido += t.vlpgto;
        } else {
            aberto += t.valor;
            (t.vencimento >= hoje ? aVencer : vencido) += t.valor;
        }
    }
    l << RegraTitulos << QStringLiteral("      Valor Recebido  -->") + formatavalor(recebido)
      << QStringLiteral("      Valor em aberto -->") + formatavalor(aberto)
      << QStringLiteral("                    A vencer -->") + formatavalor(aVencer)
      << QStringLiteral("                    Vencido  -->") + formatavalor(vencido) << RegraTitulos;
    return l;
}

bool historicocliente(TerminalContext& ctx, qint64 codigo) {
    auto dados = dadoshistorico(ctx.banco(), codigo);
    // A read failure is shown to the operator; an unknown customer returns false with no message.
    if (!dados) {
        ctx.dialogs().recusa(dados.error());
        return false;
    }
    if (!dados.value()) return false;
    // Shown as a list in fixed-width type until the printed page report takes its place.
    const DadosHistorico& d = *dados.value();
    ctx.dialogs().avisalista(titulohistorico(d), QStringLiteral("* * *"),
                             linhashistorico(d, ctx.clock().today()), true, Aviso);
    return true;
}

} // namespace quelvo
