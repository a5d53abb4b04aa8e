// The DANFCe page forms: the roll form's lines drawn in a fixed-pitch font with the QR code image, on
// a roll-sized page (80 mm, 58 mm) or on A4.
#include "fiscal/tqrdanfce.h"
#include "printing/printer_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <qrencode.h>

#include <memory>

namespace quelvo::fiscal {

namespace {

// Geometry of one form, in millimetres.
struct Geometria {
    double papel = 80; // page width
    double margem = 4; // left and right, and top
    int colunas = 48;
    double qr = 35;        // side of the QR code image
    bool paginado = false; // A4: fixed pages; a roll page is as long as its document
    double altura = 297;   // page height when paginado

    double larguraTexto() const { return papel - 2 * margem; }
    double passo() const { return larguraTexto() / colunas; } // width of one character
    double linha() const { return passo() * 2.0; }            // height of one line
};

Geometria geometria(FormaDanfce forma) {
    switch (forma) {
    case FormaDanfce::Bobina58:
        return {58, 3, 32, 30, false, 0};
    case FormaDanfce::A4:
        return {210, 15, 90, 40, true, 297};
    case FormaDanfce::Bobina80:
        break;
    }
    return {80, 4, 48, 35, false, 0};
}

double alturaConteudo(const QList<LinhaDanfce>& linhas, const Geometria& g) {
    double h = 0;
    for (const LinhaDanfce& l : linhas)
        h += l.qrcode ? g.qr + g.linha() : g.linha();
    return h;
}

} // namespace

FormaDanfce formadanfce(const store::Row& path) {
    if (path.integer(QStringLiteral("NFCE_Modelo_de_DANFCE")) == 1) return FormaDanfce::A4;
    return colunasdanfce(larguradanfce(path.integer(QStringLiteral("ZV_Largura_Danfce")))) < 48
               ? FormaDanfce::Bobina58
               : FormaDanfce::Bobina80;
}

QImage imagemqrcode(const QString& texto, int margem) {
    const QByteArray dados = texto.toUtf8();
    if (dados.isEmpty()) return {};
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString8bit(dados.constData(), 0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr) return {};
    const int lado = qr->width + 2 * margem;
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1) img.setPixel(x + margem, y + margem, qRgb(0, 0, 0));
    return img;
}

namespace {

// The logo's band: at most 18 mm high (24 on A4) and as wide as the text, keeping its proportions.
QSizeF tamanhologo(const QImage& logo, double largura, bool a4) {
    if (logo.isNull() || logo.width() <= 0 || logo.height() <= 0) return {};
    QSizeF t(logo.width(), logo.height());
    t.scale(largura, a4 ? 24.0 : 18.0, Qt::KeepAspectRatio);
    return t;
}

} // namespace

QImage logodanfce(const store::Row& path) {
    const QString arquivo = path.text(QStringLiteral("NFCe_Pasta_Logo")).trimmed();
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) return {};
    return QImage(arquivo);
}

QSizeF tamanhodanfce(const DanfceModelo& m, FormaDanfce forma, double avancoMm, const QImage& logo) {
    const Geometria g = geometria(forma);
    if (g.paginado) return {g.papel, g.altura};
    const QSizeF l = tamanhologo(logo, g.larguraTexto(), false);
    const double banda = l.isEmpty() ? 0 : l.height() + g.linha() / 2;
    return {g.papel,
            2 * g.margem + banda + alturaConteudo(danfcelinhas(m, g.colunas), g) + qMax(0.0, avancoMm)};
}

int desenhadanfce(QPagedPaintDevice* destino, const DanfceModelo& m, FormaDanfce forma, const QImage& logo) {
    const Geometria g = geometria(forma);
    const QList<LinhaDanfce> linhas = danfcelinhas(m, g.colunas);
    QPainter p;
    if (!p.begin(destino)) return 0;
    // Millimetres to the device's units.
    const double k = destino->logicalDpiX() / 25.4;
    const double alturaPagina = g.paginado ? g.altura : destino->heightMM();

    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setPixelSize(qMax(1, int(g.passo() * k / 0.6)));
    // The font is sized so that one character is exactly one step wide.
    {
        QFontMetricsF fm(fonte, destino);
        const double avanco = fm.horizontalAdvance(QLatin1Char('0'));
        if (avanco > 0) fonte.setPixelSize(qMax(1, int(fonte.pixelSize() * (g.passo() * k) / avanco)));
    }
    QFont negrito = fonte;
    negrito.setBold(true);

    int paginas = 1;
    double y = g.margem;
    if (const QSizeF l = tamanhologo(logo, g.larguraTexto(), g.paginado); !l.isEmpty()) {
        p.drawImage(QRectF(((g.papel - l.width()) / 2) * k, y * k, l.width() * k, l.height() * k), logo);
        y += l.height() + g.linha() / 2;
    }
    const QImage qr = imagemqrcode(m.qrCode);
    for (const LinhaDanfce& l : linhas) {
        const double altura = l.qrcode ? g.qr + g.linha() : g.linha();
        if (g.paginado && y + altura > alturaPagina - g.margem) {
            destino->newPage();
            ++paginas;
            y = g.margem;
        }
        if (l.qrcode) {
            if (!qr.isNull()) {
                const QRectF alvo(((g.papel - g.qr) / 2) * k, (y + g.linha() / 2) * k, g.qr * k, g.qr * k);
                p.drawImage(alvo, qr);
            }
        } else {
            p.setFont(l.negrito ? negrito : fonte);
            const QRectF caixa(g.margem * k, y * k, g.larguraTexto() * k + g.passo() * k, g.linha() * k);
            p.drawText(caixa, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, l.texto);
        }
        y += altura;
    }
    p.end();
    return paginas;
}

Result<QString> danfcepdf(TerminalContext& ctx, const QByteArray& xml, FormaDanfce forma) {
    auto m = lenfce(xml);
    if (!m) return fail(m.error());
    QDir pasta(ctx.workDir());
    if (!pasta.mkpath(QStringLiteral("xml")))
        return fail(QStringLiteral("Não foi possível criar a pasta xml em %1.").arg(ctx.workDir()));
    // The key is digits only once read; anything else would not make a file name of this folder.
    QString chave = m.value().chave;
    chave.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (chave.isEmpty()) chave = QStringLiteral("nfce-%1").arg(m.value().nNF);
    const QString arquivo = pasta.filePath(QStringLiteral("xml/%1-nfce.pdf").arg(chave));

    const double avanco = ctx.path().integer(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS")) * 0.423;
    {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("DANFCe NFC-e %1").arg(m.value().nNF));
        pdf.setCreator(QStringLiteral("Quelvo"));
        const QImage logo = logodanfce(ctx.path());
        pdf.setPageSize(QPageSize(tamanhodanfce(m.value(), forma, forma == FormaDanfce::A4 ? 0 : avanco, logo),
                                  QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (desenhadanfce(&pdf, m.value(), forma, logo) == 0)
            return fail(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    }
    if (QFileInfo(arquivo).size() <= 0)
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    return arquivo;
}

Status imprimedanfce(TerminalContext& ctx, const QByteArray& xml, QWidget* parent) {
    const store::Row& path = ctx.path();
    const qint64 modelo = path.integer(QStringLiteral("NFCE_Modelo_de_DANFCE"));
    if (modelo < 0 || modelo > 2) return {};
    auto m = lenfce(xml);
    if (!m) return fail(m.error());
    if (modelo == 2) return imprimedanfceescpos(ctx, m.value());

    const FormaDanfce forma = formadanfce(path);
    const double avanco =
        forma == FormaDanfce::A4 ? 0 : path.integer(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS")) * 0.423;
    const QString nome = path.text(QStringLiteral("NFCE_Nome_impressora_padrao")).trimmed();
    const QPrinterInfo info =
        nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    const bool previa = path.boolean(QStringLiteral("nfce_preview"));
    if (!previa && info.isNull()) return fail(printing::impressoraNaoEncontrada());

    QPrinter impressora(QPrinter::HighResolution);
    if (!info.isNull()) impressora.setPrinterName(info.printerName());
    impressora.setDocName(QStringLiteral("ZV - DANFCE - NFC-e"));
    impressora.setFullPage(true);
    const QImage logo = logodanfce(path);
    impressora.setPageSize(QPageSize(tamanhodanfce(m.value(), forma, avanco, logo), QPageSize::Millimeter));
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (previa) {
        QPrintPreviewDialog dialogo(&impressora, parent);
        dialogo.setWindowTitle(QStringLiteral("DANFCe"));
        QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                         [&](QPrinter* p) { desenhadanfce(p, m.value(), forma, logo); });
        dialogo.exec();
        return {};
    }
    if (desenhadanfce(&impressora, m.value(), forma, logo) == 0 || impressora.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Não foi possível imprimir em %1 !").arg(info.printerName()));
    return {};
}

} // namespace quelvo::fiscal
