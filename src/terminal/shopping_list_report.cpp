// The printed shopping list.
#include "terminal/shopping_list_report.h"

#include "common/formats.h"

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace quelvo::terminal {

namespace {

struct ColunaRelatorio {
    const char* titulo;
    int largura; // share of the line, in hundredths
    bool direita;
};

// Shares add up to 100 (7+11+27+11+8+8+8+8+7+5), so the columns fill the line; the order must
// match the strings textos returns.
const ColunaRelatorio Colunas[] = {
    {"Código", 7, true},    {"Referência", 11, false},      {"Descrição", 27, false},
    {"Marca", 11, false},   {"Estoque Atual", 8, true},     {"Custo R$", 8, true},
    {"Venda R$", 8, true},  {"Data de Inserção", 8, false}, {"Funcionário", 7, false},
    {"Terminal", 5, false},
};

// Stock and cost show 3 decimals rounded half up, sale price 2 decimals rounded half to even; a
// date that is not valid prints as an empty cell.
QStringList textos(const ItemListaCompras& i) {
    return {QString::number(i.codigo),
            i.ref,
            i.descricao,
            i.marca,
            formatPtBr(i.estoque, 3, RoundingMode::HalfUp),
            formatPtBr(i.custo, 3, RoundingMode::HalfUp),
            formatPtBr(i.venda, 2, RoundingMode::HalfEven),
            i.data_insercao.isValid() ? i.data_insercao.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
            i.funcionario,
            i.terminal};
}

// Each cell's width is its share of the area, with integer truncation: on a 3000-unit line the 27%
// description column is 810 wide. The cell is inset 2 units on each side and its text is cut with
// an ellipsis to fit. A missing value prints empty.
void linha(QPainter& p, const QRect& area, int y, int altura, const QStringList& valores) {
    int x = area.left();
    const QFontMetrics fm = p.fontMetrics();
    for (int c = 0; c < int(std::size(Colunas)); ++c) {
        const int largura = area.width() * Colunas[c].largura / 100;
        const QRect celula(x + 2, y, largura - 4, altura);
        const QString texto = fm.elidedText(valores.value(c), Qt::ElideRight, celula.width());
        p.drawText(celula, (Colunas[c].direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, texto);
        x += largura;
    }
}

} // namespace

// The header takes the same height on every page, the list rows fill what is left between it and
// the footer, and the item count is printed only on the last page.
int imprimelistadecompras(QPagedPaintDevice* dispositivo, const QList<ItemListaCompras>& itens,
                          const CabecalhoLista& cabecalho) {
    // The layout is set before the painter starts on the device, so the first page already has it;
    // the drawing area is then taken from the device's size.
    dispositivo->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p(dispositivo);
    const QRect area(0, 0, dispositivo->width(), dispositivo->height());

    QFont normal(QStringLiteral("Arial"));
    normal.setStyleHint(QFont::SansSerif);
    normal.setPointSize(9);
    QFont negrito = normal;
    negrito.setBold(true);
    QFont titulo = negrito;
    titulo.setPointSize(14);

    // Metrics are taken on the device, so heights are in its units (300 dpi for the PDF) and not
    // in screen pixels. A row is 1.3 font heights: a 40-unit font gives 52.
    const int alturaLinha = QFontMetrics(normal, dispositivo).height() * 13 / 10;
    const int alturaTitulo = QFontMetrics(titulo, dispositivo).height() * 3 / 2;
    // Matches the header drawn below: the title, the shop name (1.5 rows) and the column titles (1
    // row).
    const int topo = alturaTitulo + alturaLinha * 2 + alturaLinha / 2;
    const int rodape = alturaLinha * 2;
    // Rows per page, never below 1 even when the header and footer leave no room.
    const int porPagina = qMax(1, (area.height() - topo - rodape) / alturaLinha);
    // Rounds up: 45 items at 20 per page give (45+19)/20 = 3 pages. An empty list still gets 1
    // page.
    const int paginas = qMax<int>(1, int((itens.size() + porPagina - 1) / porPagina));
    QStringList titulos;
    for (const auto& c : Colunas)
        titulos << QString::fromUtf8(c.titulo);

    for (int pagina = 0; pagina < paginas; ++pagina) {
        // Only later pages need newPage; the first one is started by the painter.
        if (pagina > 0) dispositivo->newPage();
        int y = 0;
        p.setFont(titulo);
        p.drawText(QRect(area.left(), y, area.width(), alturaTitulo), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Lista de compras"));
        p.setFont(normal);
        p.drawText(QRect(area.left(), y, area.width(), alturaTitulo), Qt::AlignRight | Qt::AlignVCenter,
                   cabecalho.emitido.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        y += alturaTitulo;
        p.drawText(QRect(area.left(), y, area.width(), alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   cabecalho.empresa);
        y += alturaLinha * 3 / 2;
        p.setFont(negrito);
        linha(p, area, y, alturaLinha, titulos);
        y += alturaLinha;
        p.drawLine(area.left(), y, area.right(), y);
        p.setFont(normal);
        // Drawn on the first row below the header line; the loop below then draws nothing.
        if (itens.isEmpty())
            p.drawText(QRect(area.left(), y, area.width(), alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Nenhum produto na lista."));
        const int inicio = pagina * porPagina;
        // Rows inicio to inicio+porPagina−1, stopped at the end of the list: page 2 of 45 items at
        // 20 per page shows items 20 to 39.
        for (int i = inicio; i < qMin<int>(int(itens.size()), inicio + porPagina); ++i) {
            linha(p, area, y, alturaLinha, textos(itens.at(i)));
            y += alturaLinha;
        }
        // The footer sits one row above the bottom edge, under a rule.
        const int base = area.bottom() - alturaLinha;
        p.drawLine(area.left(), base, area.right(), base);
        if (pagina == paginas - 1)
            p.drawText(QRect(area.left(), base, area.width(), alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Total de produtos: %1").arg(itens.size()));
        p.drawText(QRect(area.left(), base, area.width(), alturaLinha), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(paginas));
    }
    // Ends the painting before the page count is returned, so the output on the device is
    // complete.
    p.end();
    return paginas;
}

Result<int> gravalistadecomprasPdf(const QString& arquivo, const QList<ItemListaCompras>& itens,
                                   const CabecalhoLista& cabecalho) {
    int paginas = 0;
    {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Lista de compras"));
        paginas = imprimelistadecompras(&pdf, itens, cabecalho);
    }
    // A missing or empty file counts as a failure even though the painting reported pages.
    if (!QFile::exists(arquivo) || QFile(arquivo).size() == 0)
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
    return paginas;
}

} // namespace quelvo::terminal
