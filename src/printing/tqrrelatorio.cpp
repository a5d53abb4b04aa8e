// Drawing laid-out report pages on any page device, and where a report goes: preview, printer or PDF.
#include "printing/tqrrelatorio.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace quelvo::printing {

namespace {

QFont fonte(const Estilo& e, QPaintDevice* dispositivo, double escala) {
    QFont f = e.fixa ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(QStringLiteral("Arial"));
    f.setStyleHint(e.fixa ? QFont::Monospace : QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPointSizeF(e.pontos);
    f.setBold(e.negrito);
    if (e.fixa) {
        // The prepared lines and the columns over them count characters of a fixed width; whatever
        // fixed-width type the machine has is brought to that width.
        const QString amostra(40, u'0');
        const double real = QFontMetricsF(f, dispositivo).horizontalAdvance(amostra) / amostra.size();
        if (real > 0) f.setPointSizeF(e.pontos * larguraCaractere(e.pontos) * escala / real);
    }
    return f;
}

QRectF escalado(const QRectF& r, double escala) {
    return QRectF(r.x() * escala, r.y() * escala, r.width() * escala, r.height() * escala);
}

} // namespace

void desenhapagina(QPainter& p, const Pagina& pagina, double escala) {
    QPen caneta(Qt::black);
    caneta.setWidthF(0.75 * escala);
    p.setPen(caneta);
    p.setBrush(Qt::NoBrush);
    for (const Elemento& e : pagina.elementos) {
        const QRectF area = escalado(e.area, escala);
        switch (e.tipo) {
        case Elemento::Texto:
        case Elemento::NumeroPagina: {
            const int modo = int(e.alinhamento) | Qt::TextDontClip | Qt::TextSingleLine;
            QRectF resto = area;
            if (!e.rotulo.isEmpty()) {
                // The label in bold, and the value a blank after it.
                Estilo negrito = e.estilo;
                negrito.negrito = true;
                const QFont f = fonte(negrito, p.device(), escala);
                p.setFont(f);
                QRectF usado;
                p.drawText(area, modo, e.rotulo, &usado);
                resto.setLeft(usado.right() + QFontMetricsF(f, p.device()).horizontalAdvance(u' '));
            }
            const QFont f = fonte(e.estilo, p.device(), escala);
            p.setFont(f);
            // A text wider than its place is cut short rather than run into its neighbour; the prepared
            // fixed-width lines are drawn whole.
            const QString texto =
                e.estilo.fixa || resto.width() <= 0
                    ? e.texto
                    : QFontMetricsF(f, p.device()).elidedText(e.texto, Qt::ElideRight, resto.width());
            p.drawText(resto, modo, texto);
            break;
        }
        case Elemento::Linha:
            p.drawLine(area.topLeft(), area.topRight());
            break;
        case Elemento::Caixa:
            p.drawRect(area);
            break;
        case Elemento::Imagem: {
            const QImage imagem(e.texto);
            if (imagem.isNull()) break;
            const QSizeF tamanho = QSizeF(imagem.size()).scaled(area.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(area.topLeft(), tamanho), imagem);
            break;
        }
        case Elemento::Barras: {
            if (e.texto.isEmpty()) break;
            const double modulo = area.width() / e.texto.size();
            for (qsizetype n = 0; n < e.texto.size(); ++n)
                if (e.texto.at(n) == u'1')
                    p.fillRect(QRectF(area.x() + n * modulo, area.y(), modulo, area.height()), Qt::black);
            break;
        }
        }
    }
}

int desenharelatorio(QPagedPaintDevice* dispositivo, const QList<Pagina>& paginas) {
    dispositivo->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(dispositivo)) return 0;
    const double escala = dispositivo->logicalDpiX() / 96.0;
    for (qsizetype n = 0; n < paginas.size(); ++n) {
        if (n > 0 && !dispositivo->newPage()) return int(n);
        desenhapagina(p, paginas.at(n), escala);
    }
    p.end();
    return int(paginas.size());
}

Result<int> gravapdf(const QString& arquivo, const QString& titulo, const QList<Pagina>& paginas) {
    int n = 0;
    {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setTitle(titulo);
        pdf.setCreator(QStringLiteral("Quelvo"));
        n = desenharelatorio(&pdf, paginas);
    }
    if (n == 0 || !QFileInfo(arquivo).isFile() || QFileInfo(arquivo).size() == 0)
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
    return n;
}

Result<QStringList> gravaimagens(const QString& arquivo, const QList<Pagina>& paginas) {
    constexpr int Dpi = 150;
    const QFileInfo info(arquivo);
    const QString sufixo = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    QStringList gravados;
    for (qsizetype n = 0; n < paginas.size(); ++n) {
        const QString nome =
            n == 0 ? info.dir().filePath(info.completeBaseName() + u'.' + sufixo)
                   : info.dir().filePath(
                         QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n + 1).arg(sufixo));
        QImage imagem(qRound(210 / 25.4 * Dpi), qRound(297 / 25.4 * Dpi), QImage::Format_RGB32);
        imagem.setDotsPerMeterX(qRound(Dpi / 0.0254));
        imagem.setDotsPerMeterY(qRound(Dpi / 0.0254));
        imagem.fill(Qt::white);
        {
            QPainter p(&imagem);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(10 / 25.4 * Dpi, 10 / 25.4 * Dpi);
            desenhapagina(p, paginas.at(n), Dpi / 96.0);
        }
        if (!imagem.save(nome)) return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(nome));
        gravados << nome;
    }
    return gravados;
}

bool mostraprevia(TerminalContext& ctx) {
    ctx.reabrePath();
    return ctx.path().boolean(QStringLiteral("preview"));
}

namespace {

// The preview's own export buttons: the report as a PDF file or as picture files.
void acrescentaexportacao(QPrintPreviewDialog& previa, TerminalContext& ctx, const Relatorio& relatorio,
                          const QList<Pagina>& paginas) {
    QToolBar* barra = previa.findChild<QToolBar*>();
    if (!barra) return;
    const QString base =
        QDir(ctx.workDir())
            .filePath(relatorio.arquivo.isEmpty() ? QStringLiteral("relatorio") : relatorio.arquivo);
    barra->addSeparator();
    QAction* pdf = barra->addAction(QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("exportapdf"));
    pdf->setToolTip(QStringLiteral("Exportar para PDF"));
    QObject::connect(pdf, &QAction::triggered, &previa, [&previa, &ctx, &relatorio, &paginas, base] {
        const QString arquivo = QFileDialog::getSaveFileName(&previa, QStringLiteral("Exportar para PDF"),
                                                             base + QStringLiteral(".pdf"),
                                                             QStringLiteral("Arquivos PDF (*.pdf)"));
        if (arquivo.isEmpty()) return;
        if (auto r = gravapdf(arquivo, relatorio.titulo, paginas); !r) ctx.dialogs().recusa(r.error());
    });
    QAction* imagem = barra->addAction(QStringLiteral("Imagem"));
    imagem->setObjectName(QStringLiteral("exportaimagem"));
    imagem->setToolTip(QStringLiteral("Exportar para arquivo de imagem"));
    QObject::connect(imagem, &QAction::triggered, &previa, [&previa, &ctx, &paginas, base] {
        const QString arquivo = QFileDialog::getSaveFileName(&previa, QStringLiteral("Exportar para imagem"),
                                                             base + QStringLiteral(".png"),
                                                             QStringLiteral("Imagens (*.png *.bmp *.jpg)"));
        if (arquivo.isEmpty()) return;
        if (auto r = gravaimagens(arquivo, paginas); !r) ctx.dialogs().recusa(r.error());
    });
}

} // namespace

Status mostrarelatorio(TerminalContext& ctx, const Relatorio& relatorio, QWidget* parent) {
    const QList<Pagina> paginas = paginar(relatorio);
    if (mostraprevia(ctx)) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setDocName(relatorio.titulo);
        QPrintPreviewDialog previa(&impressora, parent);
        previa.setWindowTitle(relatorio.titulo);
        QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                         [&paginas](QPrinter* p) { desenharelatorio(p, paginas); });
        acrescentaexportacao(previa, ctx, relatorio, paginas);
        previa.exec();
        return {};
    }
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) {
        QPrinter impressora(padrao, QPrinter::HighResolution);
        impressora.setDocName(relatorio.titulo);
        if (desenharelatorio(&impressora, paginas) == 0 || impressora.printerState() == QPrinter::Error) {
            const QString erro =
                QStringLiteral("Não foi possível imprimir em %1 !").arg(padrao.printerName());
            ctx.dialogs().recusa(erro);
            return fail(erro);
        }
        return {};
    }
    QDir(ctx.workDir()).mkpath(QStringLiteral("temp"));
    const QString arquivo =
        QDir(ctx.workDir())
            .filePath(QStringLiteral("temp/") +
                      (relatorio.arquivo.isEmpty() ? QStringLiteral("relatorio") : relatorio.arquivo) +
                      QStringLiteral(".pdf"));
    auto r = gravapdf(arquivo, relatorio.titulo, paginas);
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return fail(r.error());
    }
    ctx.dialogs().avisa(QStringLiteral("Nenhuma impressora disponível: o relatório foi gravado em"), Aviso,
                        arquivo);
    return {};
}

} // namespace quelvo::printing
