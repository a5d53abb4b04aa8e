// The customer history drawn page by page in fixed-width type.
#include "customers/history_report.h"

#include "customers/history.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace quelvo {

// Draws the customer history on any paged device. imprimehistorico sets A4 portrait with 10 mm
// margins, measures line heights from the fonts and splits the lines into pages. Each page gets a
// header with the company name, the title, the time of issue and the page count. gravahistoricoPdf
// runs it on a PDF writer. imprimehistoricocliente loads the lines through dadoshistorico and
// linhashistorico, then uses a print preview when the preview setting is on, otherwise the default
// printer, otherwise a PDF in the work directory's temp folder, and tells the operator where the
// PDF went.
int imprimehistorico(QPagedPaintDevice* dispositivo, const CabecalhoHistorico& cabecalho, const QStringList& linhas) {
    dispositivo->setPageSize(QPageSize(QPageSize::A4));
    dispositivo->setPageOrientation(QPageLayout::Portrait);
    dispositivo->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter p(dispositivo);
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPointSizeF(8.5);
    QFont titulo = fixa;
    titulo.setBold(true);
    titulo.setPointSizeF(10);
    const QRect area = p.viewport();
    p.setFont(fixa);
    // Body line spacing is measured before the title font is set, since each font has its own
    // metrics.
    const int altura = p.fontMetrics().lineSpacing();
    p.setFont(titulo);
    const int alturaTitulo = p.fontMetrics().lineSpacing();
    const int topo = alturaTitulo * 3;
    // The header takes three title lines and two body lines are kept spare. For an area 3300 high
    // with lines of 40 and titles of 50: (3300 - 150 - 80) / 40 = 76 lines.
    const int porPagina = std::max(1, (area.height() - topo - altura * 2) / altura);
    // Rounds up, with at least one page: 150 lines at 76 per page give (150 + 75) / 76 = 2. An
    // empty list still prints one page carrying the notice.
    const int paginas = std::max<int>(1, int((linhas.size() + porPagina - 1) / porPagina));
    for (int pagina = 0; pagina < paginas; ++pagina) {
        if (pagina > 0)
            dispositivo->newPage();
        p.setFont(titulo);
        p.drawText(QRect(0, 0, area.width(), alturaTitulo), Qt::AlignLeft, cabecalho.empresa);
        p.drawText(QRect(0, alturaTitulo, area.width(), alturaTitulo), Qt::AlignLeft, cabecalho.titulo);
        p.setFont(fixa);
        // The time and page number sit right-aligned on the same rows as the two titles, measured
        // with body line heights.
        p.drawText(QRect(0, 0, area.width(), altura), Qt::AlignRight,
                   cabecalho.emitido.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        p.drawText(QRect(0, altura, area.width(), altura), Qt::AlignRight,
                   QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(paginas));
        p.drawLine(0, topo - altura / 2, area.width(), topo - altura / 2);
        for (int i = 0; i < porPagina; ++i) {
            const int n = pagina * porPagina + i;
            if (n >= linhas.size())
                break;
            // drawText at a point places the baseline at y, so the first line's baseline sits one
            // line below topo.
            p.drawText(QPoint(0, topo + (i + 1) * altura), linhas.at(n));
        }
        if (linhas.isEmpty())
            p.drawText(QPoint(0, topo + altura), QStringLiteral("Nenhum movimento para este cliente."));
    }
    return paginas;
}

Result<int> gravahistoricoPdf(const QString& arquivo, const CabecalhoHistorico& cabecalho, const QStringList& linhas) {
    QPdfWriter pdf(arquivo);
    pdf.setTitle(cabecalho.titulo);
    // 300 dpi sets the device's pixel scale, from which the line heights and lines per page
    // follow.
    pdf.setResolution(300);
    const int paginas = imprimehistorico(&pdf, cabecalho, linhas);
    // Success is judged by the file existing once the painter inside imprimehistorico has ended.
    if (!QFileInfo(arquivo).exists())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
    return paginas;
}

bool imprimehistoricocliente(TerminalContext& ctx, qint64 codigo, QWidget* parent) {
    auto dados = dadoshistorico(ctx.banco(), codigo);
    if (!dados) {
        ctx.dialogs().recusa(dados.error());
        return false;
    }
    if (!dados.value())
        return false;
    const DadosHistorico& d = *dados.value();
    const CabecalhoHistorico cabecalho{ctx.sistema().text(QStringLiteral("fantasia")), titulohistorico(d),
                                       ctx.clock().now()};
    const QStringList linhas = linhashistorico(d, ctx.clock().today());
    if (ctx.path().boolean(QStringLiteral("preview"))) {
        QPrinter impressora(QPrinter::HighResolution);
        QPrintPreviewDialog previa(&impressora, parent);
        previa.setWindowTitle(cabecalho.titulo);
        // The reference captures stay valid because exec() below blocks inside this scope. The
        // dialog may emit paintRequested more than once, and each emission redraws every page.
        QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                         [&](QPrinter* p) { imprimehistorico(p, cabecalho, linhas); });
        previa.exec();
        return true;
    }
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setDocName(cabecalho.titulo);
        imprimehistorico(&impressora, cabecalho, linhas);
        return true;
    }
    QDir(ctx.workDir()).mkpath(QStringLiteral("temp"));
    // The file is named by customer code, so printing again for the same customer overwrites it.
    const QString arquivo = QDir(ctx.workDir()).filePath(QStringLiteral("temp/historico_cliente_%1.pdf").arg(codigo));
    auto r = gravahistoricoPdf(arquivo, cabecalho, linhas);
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return false;
    }
    ctx.dialogs().avisa(QStringLiteral("Nenhuma impressora disponível: o histórico foi gravado em"), Aviso, arquivo);
    return true;
}

} // namespace quelvo
