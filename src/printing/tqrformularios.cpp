// Which form prints what: the sale's data read, the report data module's lists filled, the form laid
// out and sent to the preview, the printer or a PDF file.
#include "printing/report_data.h"
#include "printing/report_forms.h"
#include "printing/tqrformas.h"
#include "printing/tqrrelatorio.h"

#include <QDir>
#include <QFile>

namespace quelvo::printing {

Result<Relatorio> montaformulario(TerminalContext& ctx, Formulario formulario, qint64 venda) {
    auto carregado = carregadadosvenda(ctx, venda);
    if (!carregado) return fail(carregado.error());
    if (!carregado.value()) return fail(QStringLiteral("Não é possível imprimir o movimento !!"));
    const DadosVenda& d = *carregado.value();

    Relatorio r;
    switch (formulario) {
    case Formulario::Padrao:
        r = Tqrcupomv::monta(d, linhasimpressao(d));
        r.arquivo = QStringLiteral("cupom_%1").arg(venda);
        break;
    case Formulario::Simplificado:
        r = Tqrcupom_simplificado::monta(d, listasimplificada(d));
        r.arquivo = QStringLiteral("cupom_simplificado_%1").arg(venda);
        break;
    case Formulario::Canhoto:
        r = Tqrcupom_canhoto::monta(d, linhasimpressao(d));
        r.arquivo = QStringLiteral("cupom_canhoto_%1").arg(venda);
        break;
    case Formulario::CanhotoLetraMaior:
        r = Tqrcupom_canhotoletramaior::monta(d, linhasimpressao(d));
        r.arquivo = QStringLiteral("cupom_canhoto_%1").arg(venda);
        break;
    case Formulario::Montado: {
        auto linhas = listamontado(ctx.banco(), d);
        if (!linhas) return fail(linhas.error());
        r = Tqrcupom_montado::monta(d, linhas.value());
        r.arquivo = QStringLiteral("cupom_montado_%1").arg(venda);
        break;
    }
    case Formulario::Devolucao:
        if (d.devolucoes.isEmpty()) return fail(QStringLiteral("Esta receita não possui devoluções !!"));
        r = Tqrdevolve::monta(d, listadevolucao(d));
        r.arquivo = QStringLiteral("devolucao_%1").arg(venda);
        break;
    case Formulario::GuiaEntrega:
        if (d.entregas.isEmpty())
            return fail(QStringLiteral("Esta venda não possui programação de entrega !"));
        r = Tqrguiaentrega::monta(d);
        r.arquivo = QStringLiteral("entrega_%1").arg(venda);
        break;
    case Formulario::Vale:
        if (d.vales.isEmpty()) return fail(QStringLiteral("Esta receita não possui vale compras !!"));
        r = Rlvalecompra::monta(d, ctx.terminal().nome);
        r.arquivo = QStringLiteral("vale_%1").arg(venda);
        break;
    }
    return r;
}

Status imprimeformulario(TerminalContext& ctx, Formulario formulario, qint64 venda, QWidget* parent) {
    auto r = montaformulario(ctx, formulario, venda);
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return fail(r.error());
    }
    return mostrarelatorio(ctx, r.value(), parent);
}

Result<QString> exportapdf(TerminalContext& ctx, qint64 venda) {
    auto r = montaformulario(ctx, Formulario::Padrao, venda);
    if (!r) return fail(r.error());
    const QString arquivo = QDir(ctx.workDir()).filePath(nomearquivopdf(venda));
    QFile::remove(arquivo);
    auto gravado = gravapdf(arquivo, r->titulo, paginar(r.value()));
    if (!gravado) return fail(gravado.error());
    return arquivo;
}

} // namespace quelvo::printing
