// The 40-column summary and the summary report of a shift.
#include "cash/summary_print.h"

#include "common/access.h"
#include "common/formats.h"
#include "common/text.h"
#include "printing/text_printing.h"

#include <QDir>
#include <QFile>
#include <QSqlField>

namespace quelvo::cash {

namespace {

// The 40-character separator that sets the width of the narrow summary.
const QString Fileira = QString(40, u'-');

QString data(QDate d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
QString hora(QTime t) {
    return t.toString(QStringLiteral("hh:mm:ss"));
}

// Appends the operations block: one line per operation code with its description in a 20-wide
// column, then the overall balance and the split between sales and other operations.
void operacoes(QStringList& l, const ResumoTurno& r) {
    l << Fileira << QStringLiteral("R E S U M O   D E  L A N C A M E N T O S") << Fileira
      << QStringLiteral("   Descricao do Lcto.     Valor R$") << QStringLiteral("  ==================== ===============");
    for (const ResumoOperacao& o : r.operacoes)
        l << QStringLiteral("   ") + alinhaesquerda(o.descricao, 20) + u' ' + formatavalor(o.valor);
    l << QStringLiteral("  ==================== ===============")
      << QStringLiteral("        Valor total R$ ") + formatavalor(r.saldo)
      << QStringLiteral("   ==================== ==============")
      << QStringLiteral("   Zirivo R$           -> ") + formatavalor(r.vendas)
      << QStringLiteral("   Outras operacoes R$ -> ") + formatavalor(r.outras);
}

// Appends two cancellation blocks. The reversed-sale products block is 40 columns wide; the
// removed-items block uses 46-column separators.
void cancelamentos(QStringList& l, const Cancelamentos& c) {
    l << Fileira << QStringLiteral(" * * *> C A N C E L A M E N T O S <* * *")
      << QStringLiteral("                RECEITAS                ") << Fileira
      << QStringLiteral("     Descricao do produto        Qtde.  ")
      << QStringLiteral("============================= ==========");
    for (const Devolucao& d : c.devolucoes)
        l << alinhaesquerda(d.descricao, 29) + u' ' + alinhadireita(formataqtde(d.qtde).trimmed(), 10);
    l << QStringLiteral("============================= ==========")
      << QStringLiteral("  Qtde.Cancelamentos  ->") + QString::number(c.cupons)
      << QStringLiteral("  Vl.Cancelamentos R$ ->") + formatavalor(c.valorCupons);
    const QString f46(46, u'-');
    l << f46 << QStringLiteral(" * * *>    C A N C E L A M E N T O S    <* * *")
      << QStringLiteral("             PRODUTOS NA VENDA                ") << f46
      << QStringLiteral("   Data      Hora       Descricao        Qtde.")
      << QStringLiteral("========== ======== =================== ======");
    for (const ItemRemovido& i : c.removidos)
        l << data(i.data) + u' ' + hora(i.hora) + u' ' + alinhaesquerda(i.descricao, 19) + u' ' +
                 alinhadireita(formataqtde(i.qtde).trimmed(), 6);
    l << QStringLiteral("========== ======== =================== ======")
      << QStringLiteral("  Qtde.Cancelamentos  ->") + QString::number(c.itens)
      << QStringLiteral("  Vl.Cancelamentos R$ ->") + formatavalor(c.valorItens);
}

} // namespace

// The lines start with a blank line. Only the Terminal type adds the terminal line. Without
// detalhes, the lines end after the payment-method block.
QStringList linhasresumo40(const ResumoTurno& r, TipoResumo tipo, bool detalhes, const QString& terminal,
                           const QDateTime& agora, const QString& nomeOperador) {
    QStringList l;
    l << QString() << QStringLiteral("   R E S U M O   D E   T E R M I N A L  ") << Fileira;
    if (tipo == TipoResumo::Terminal) l << QStringLiteral("Terminal.:") + terminal;
    l << QStringLiteral("Data.....:") + data(agora.date()) + QStringLiteral("  Hora.:") + hora(agora.time());
    // The operator's code comes from the shift row; the name is supplied by the caller.
    l << QStringLiteral("Operador.:") + QString::number(r.turno.integer(QStringLiteral("codigo"))) + u' ' +
             nomeOperador;
    l << QStringLiteral("Abertura.:") + data(r.turno.date(QStringLiteral("dti"))) + QStringLiteral(" Hora.:") +
             hora(r.turno.time(QStringLiteral("hi")));
    l << Fileira << QStringLiteral("      T O T A I S   E M   C A I X A     ") << Fileira
      << QStringLiteral("   Forma de Pagamento     Valor R$") << QStringLiteral("   ==================== ==============");
    for (const ResumoForma& f : r.formas)
        l << QStringLiteral("   ") + alinhaesquerda(f.forma, 20) + u' ' + formatavalor(f.valor);
    l << QStringLiteral("   ==================== ==============") << QString();
    if (!detalhes) return l;
    operacoes(l, r);
    // A terminal summary loaded without cancellations still prints the blocks, with zero counts
    // and no lines, through value_or.
    if (tipo == TipoResumo::Terminal) cancelamentos(l, r.cancelamentos.value_or(Cancelamentos{}));
    return l;
}

// Looks up the opener's name from the shift's code and stamps the lines with the context clock's
// current time.
Status resumo40(TerminalContext& ctx, const ResumoTurno& r, TipoResumo tipo, bool detalhes) {
    const QString nome = nomefuncionario(ctx.banco(), r.turno.integer(QStringLiteral("codigo")));
    return printing::imprimetexto(ctx, linhasresumo40(r, tipo, detalhes, ctx.terminal().nome, ctx.clock().now(), nome));
}

// Builds the report in bands: page header, column title, one detail band per payment method, and a
// closing total. Positions are in report units, laid out against LarguraUtil.
printing::Relatorio tqrresumoturno(const store::Row& sistema, const ResumoTurno& r, Decimal total,
                                   const QString& logo, QDate hoje) {
    using namespace printing;
    const Estilo normal{8, false, false};
    const Estilo negrito{8, true, false};
    const Estilo fixa{8, false, true};
    Relatorio rel;
    rel.titulo = QStringLiteral("Resumo de terminal");
    rel.arquivo = QStringLiteral("resumo_turno_") + QString::number(r.numero);

    Banda& c = rel.cabecalhoPagina;
    c.altura = 150;
    // With a logo, the header text starts at 110, beside the 100-wide image.
    const double x = logo.isEmpty() ? 0 : 110;
    if (!logo.isEmpty()) c.imagem(0, 0, 100, 80, logo);
    // Reads a text column of the sistema row.
    const auto s = [&](const char* campo) { return sistema.text(QString::fromLatin1(campo)); };
    c.texto(x, 0, LarguraUtil - x, 16, s("fantasia"), Estilo{11, true, false});
    c.texto(x, 16, LarguraUtil - x, 14, s("razao"), normal);
    c.texto(x, 30, LarguraUtil - x, 14, printing::endereco_completo(sistema) + QStringLiteral(" - ") + s("bairro"),
            normal);
    c.texto(x, 44, LarguraUtil - x, 14,
            s("cidade") + QStringLiteral(" - ") + s("uf") + QStringLiteral("  ") + s("telefone"), normal);
    c.texto(x, 58, LarguraUtil - x, 14, s("email"), normal);
    c.numeroPagina(LarguraUtil - 120, 0, 120, 14, QStringLiteral("Página:"), normal);
    c.linha(0, 84, LarguraUtil);
    c.texto(0, 88, LarguraUtil, 18, QStringLiteral("R E S U M O   D E   T E R M I N A L"), Estilo{11, true, false},
            Qt::AlignHCenter | Qt::AlignVCenter);
    const store::Row& t = r.turno;
    // The shop, till, opening date and opener come from the shift row. The opener's name is read
    // from a nome column that relatorioresumo adds.
    c.campo(0, 108, 120, 14, QStringLiteral("Loja.:"), QString::number(t.integer(QStringLiteral("loja"))), normal);
    c.campo(130, 108, 120, 14, QStringLiteral("Cx.:"), QString::number(t.integer(QStringLiteral("caixa"))), normal);
    c.campo(260, 108, 160, 14, QStringLiteral("Data:"), data(hoje), normal);
    c.campo(0, 122, 200, 14, QStringLiteral("Abertura.:"), data(t.date(QStringLiteral("dti"))), normal);
    c.campo(200, 122, 160, 14, QStringLiteral("Hora.:"), hora(t.time(QStringLiteral("hi"))), normal);
    c.campo(370, 122, LarguraUtil - 370, 14, QStringLiteral("Operador.:"),
            QString::number(t.integer(QStringLiteral("codigo"))) + u' ' + t.text(QStringLiteral("nome")), normal);
    c.linha(0, 140, LarguraUtil);

    Banda& tc = rel.titulosColunas;
    tc.altura = 18;
    tc.texto(0, 0, LarguraUtil, 16, QStringLiteral("Detalhamento dos valores em caixa"), negrito);

    // The memo `corpo`: one prepared line per payment method.
    for (const ResumoForma& f : r.formas) {
        Banda b;
        b.altura = 14;
        // The fixed style keeps the 20-wide method column aligned across lines.
        b.texto(0, 0, LarguraUtil, 14, alinhaesquerda(f.forma, 20) + u' ' + formatavalor(f.valor), fixa);
        rel.detalhes.append(b);
    }
    Banda& z = rel.resumo;
    z.altura = 24;
    z.linha(0, 2, LarguraUtil);
    // The total is the value passed in, not a sum of the method lines.
    z.campo(0, 6, LarguraUtil, 16, QStringLiteral("Valor total R$"), formatavalor(total).trimmed(), negrito);
    return rel;
}

// Reads sistema again first, so the header shows the current shop data. A failed read stops with
// its error.
Result<printing::Relatorio> relatorioresumo(TerminalContext& ctx, const ResumoTurno& r, TipoResumo tipo) {
    if (auto s = ctx.reabreSistema(); !s) return fail(s.error());
    const QString logo = QDir(ctx.workDir()).filePath(QStringLiteral("logo.bmp"));
    // Works on a copy, so the caller's summary keeps its row unchanged.
    ResumoTurno comNome = r;
    // The name is only added to a non-empty shift row that does not already have one.
    if (!comNome.turno.isEmpty() && !comNome.turno.has(QStringLiteral("nome"))) {
        // The report names the opener; the shift row holds only his code.
        QSqlRecord rec = comNome.turno.record();
        QSqlField f(QStringLiteral("nome"), QMetaType(QMetaType::QString));
        f.setValue(nomefuncionario(ctx.banco(), comNome.turno.integer(QStringLiteral("codigo"))));
        rec.append(f);
        // The row is rebuilt from the extended record, because the name is added to the record,
        // not to the row.
        comNome.turno = store::Row(rec);
    }
    // For a closed shift the stored balance is used; for the open one, the balance worked out from
    // its movements.
    const Decimal total = tipo == TipoResumo::Fechado ? r.turno.decimal(QStringLiteral("saldo")) : r.saldo;
    // The logo is passed only when the file exists, so a missing file leaves the header without a
    // picture.
    return tqrresumoturno(ctx.sistema(), comNome, total, QFile::exists(logo) ? logo : QString(),
                          ctx.clock().today());
}

} // namespace quelvo::cash
