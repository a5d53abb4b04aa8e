// The roll window: the jobs read back from their bytes and painted as paper.
#include "printing/tfrmbobina.h"

#include "printing/escpos.h"

#include <QCloseEvent>
#include <QImage>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace quelvo::printing {

// The paper: a column of lines painted in a fixed-width font, as wide as the printer's columns.
class PapelBobina : public QWidget {
public:
    // All widths and heights below come from this font's metrics, so the columns line up only
    // while the font stays fixed-width.
    explicit PapelBobina(QWidget* parent) : QWidget(parent) {
        m_fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        m_fonte.setPointSize(10);
        setAutoFillBackground(false);
    }

    void acrescenta(const QList<LinhaBobina>& linhas, int colunas) {
        // The newest job's width applies to the whole roll, including lines from earlier jobs.
        m_colunas = colunas;
        m_linhas += linhas;
        ajusta();
    }
    void limpa() {
        // After clearing, ajusta shrinks the widget down to the two margins.
        m_linhas.clear();
        ajusta();
    }
    const QList<LinhaBobina>& linhas() const { return m_linhas; }
    int colunas() const { return m_colunas; }

protected:
    // The widget is the paper's width, so the grey fill shows only where the paper fill does not
    // reach. Lines are stacked with the same altura that ajusta sums, which keeps painting and the
    // fixed size in step.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x60, 0x60, 0x60));
        p.fillRect(QRect(0, 0, larguraPapel(), height()), QColor(0xFF, 0xFE, 0xF6));
        int y = Margem;
        for (const LinhaBobina& l : m_linhas) {
            const int h = altura(l);
            pinta(p, l, QRect(Margem, y, larguraTexto(), h));
            y += h;
        }
    }

private:
    static constexpr int Margem = 12;

    // One column is the advance of "M"; in a fixed-width font every character shares it.
    int largura() const { return QFontMetrics(m_fonte).horizontalAdvance(u'M'); }
    int linha() const { return QFontMetrics(m_fonte).height(); }
    int larguraTexto() const { return largura() * m_colunas; }
    int larguraPapel() const { return larguraTexto() + 2 * Margem; }
    // A dot of the printer: 576 dots across a 48-column (80 mm) roll, 512 across 40 columns.
    double ponto() const { return double(larguraTexto()) / (m_colunas >= 48 ? 576.0 : 512.0); }

    // Heights in pixels: a QR square of half the text width plus half a line of padding; a barcode
    // of two lines of bars plus one of digits; an image scaled by ponto. For example, at 40
    // columns with an 8 px "M", the text width is 320, ponto is 0.625, and a 200-dot image takes
    // 125 + 2 = 127 px.
    int altura(const LinhaBobina& l) const {
        switch (l.tipo) {
        case LinhaBobina::Tipo::Texto: return linha();
        case LinhaBobina::Tipo::QrCode: return larguraTexto() / 2 + linha() / 2;
        case LinhaBobina::Tipo::CodigoDeBarras: return 3 * linha();
        case LinhaBobina::Tipo::Imagem: return int(l.altura * ponto()) + 2;
        case LinhaBobina::Tipo::Corte:
        case LinhaBobina::Tipo::Gaveta: return 2 * linha();
        }
        // This is reached only for a tipo outside the listed cases.
        return linha();
    }

    // The height is summed over the whole roll on every change; the fixed size is what lets the
    // scroll area scroll.
    void ajusta() {
        int h = 2 * Margem;
        for (const LinhaBobina& l : m_linhas)
            h += altura(l);
        setFixedSize(larguraPapel(), h);
        update();
    }

    static Qt::Alignment alinhamento(int a) {
        // An alignment of 1 centres, 2 aligns right, and any other value aligns left.
        return a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
    }

    void pinta(QPainter& p, const LinhaBobina& l, const QRect& r) const {
        p.setPen(Qt::black);
        switch (l.tipo) {
        case LinhaBobina::Tipo::Texto: {
            QFont f = m_fonte;
            f.setBold(l.negrito);
            p.setFont(f);
            p.drawText(r, int(alinhamento(l.alinhamento) | Qt::AlignVCenter), l.texto);
            return;
        }
        case LinhaBobina::Tipo::QrCode: {
            // The deleter frees the code on every return; version 0 lets libqrencode choose the
            // smallest version that fits, and a null result draws nothing.
            std::unique_ptr<QRcode, void (*)(QRcode*)> qr(
                QRcode_encodeString8bit(l.texto.toUtf8().constData(), 0, QR_ECLEVEL_M), QRcode_free);
            if (!qr) return;
            // The side works out to half the text width, the height given by altura; the
            // quarter-line offset centres it within the extra half line.
            const int lado = r.height() - linha() / 2;
            const double modulo = double(lado) / qr->width;
            const int x0 = r.left() + (r.width() - lado) / 2;
            const int y0 = r.top() + linha() / 4;
            for (int y = 0; y < qr->width; ++y)
                for (int x = 0; x < qr->width; ++x)
                    if (qr->data[y * qr->width + x] & 1)
                        p.fillRect(QRectF(x0 + x * modulo, y0 + y * modulo, modulo, modulo), Qt::black);
            return;
        }
        case LinhaBobina::Tipo::CodigoDeBarras: {
            const QList<bool> barras = barrasean13(l.texto);
            p.setFont(m_fonte);
            // If barrasean13 gives no bars, the value is shown as plain text between bar marks
            // instead.
            if (barras.isEmpty()) {
                p.drawText(r, Qt::AlignCenter, QStringLiteral("||| %1 |||").arg(l.texto));
                return;
            }
            // The bars fill 60% of the text width, centred, and are two lines tall minus two
            // pixels; the digits go in the third line.
            const double modulo = double(r.width()) * 0.6 / barras.size();
            const double x0 = r.left() + (r.width() - modulo * barras.size()) / 2;
            for (int i = 0; i < barras.size(); ++i)
                if (barras.at(i))
                    p.fillRect(QRectF(x0 + i * modulo, r.top() + 2, modulo, 2 * linha() - 2), Qt::black);
            p.drawText(QRect(r.left(), r.top() + 2 * linha(), r.width(), linha()), Qt::AlignCenter, l.texto);
            return;
        }
        case LinhaBobina::Tipo::Imagem: {
            // Colour index 0 is the paper colour and index 1 is black. Rows are copied as
            // (largura+7)/8 bytes each, so 380 dots take 48 bytes; pontos must hold altura times
            // that many bytes.
            QImage img(l.largura, l.altura, QImage::Format_Mono);
            img.setColor(0, qRgb(0xFF, 0xFE, 0xF6));
            img.setColor(1, qRgb(0, 0, 0));
            const int porLinha = (l.largura + 7) / 8;
            for (int y = 0; y < l.altura; ++y)
                std::memcpy(img.scanLine(y), l.pontos.constData() + qsizetype(y) * porLinha, size_t(porLinha));
            const QSize tamanho(int(l.largura * ponto()), int(l.altura * ponto()));
            // The image uses the same alignment codes as text, applied to its scaled size.
            const int x = l.alinhamento == 1   ? r.left() + (r.width() - tamanho.width()) / 2
                          : l.alinhamento == 2 ? r.right() - tamanho.width()
                                               : r.left();
            p.drawImage(QRect(QPoint(x, r.top()), tamanho), img);
            return;
        }
        case LinhaBobina::Tipo::Corte: {
            QPen tracejado(Qt::darkGray, 1, Qt::DashLine);
            p.setPen(tracejado);
            // The dashed line spans the full paper width, including the margins, not just the text
            // area.
            p.drawLine(0, r.center().y(), larguraPapel(), r.center().y());
            p.setPen(Qt::darkGray);
            p.setFont(m_fonte);
            p.drawText(r, Qt::AlignRight | Qt::AlignTop, QStringLiteral("✂ corte do papel"));
            return;
        }
        case LinhaBobina::Tipo::Gaveta:
            p.setPen(Qt::darkBlue);
            p.setFont(m_fonte);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("[ gaveta aberta ]"));
            return;
        }
    }

    QFont m_fonte;
    QList<LinhaBobina> m_linhas;
    int m_colunas = LarguraPadrao;
};

Tfrmbobina::Tfrmbobina(TerminalContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), m_ctx(ctx) {
    setObjectName(QStringLiteral("Tfrmbobina"));
    setWindowTitle(QStringLiteral("Impressora na tela"));
    // Printing must not take the keyboard from the counter.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_rolagem = new QScrollArea(this);
    m_papel = new PapelBobina(m_rolagem);
    m_rolagem->setWidget(m_papel);
    m_rolagem->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rolagem);
}

Tfrmbobina::~Tfrmbobina() = default;

void Tfrmbobina::imprime(const QByteArray& bytes, const QString&) {
    // The model of the terminal's receipt printer says the columns and the code page.
    ModeloImpressora modelo;
    // The model is reloaded on each job so that a settings change shows on the next one; if
    // loading fails, a default-built ModeloImpressora is used.
    if (auto m = carregamodelo(m_ctx.dblocal(), m_ctx.path().integer(QStringLiteral("ZV_Impressora_modelo"))); m)
        modelo = m.value();
    // Any width of 48 or more is shown as 48 columns; anything less is shown as 40.
    m_papel->acrescenta(interpretaescpos(bytes, modelo.pagina), modelo.largura >= 48 ? 48 : 40);
    if (!isVisible()) {
        // The size is set only when the window is not already visible, so an open window keeps
        // whatever size the operator gave it.
        resize(m_papel->width() + m_rolagem->verticalScrollBar()->sizeHint().width() + 4, 640);
        show();
    }
    // Scrolling to the end keeps the newest job in view.
    m_rolagem->verticalScrollBar()->setValue(m_rolagem->verticalScrollBar()->maximum());
    m_rolagem->ensureVisible(0, m_papel->height());
}

const QList<LinhaBobina>& Tfrmbobina::linhas() const {
    return m_papel->linhas();
}

QString Tfrmbobina::texto() const {
    // Only Texto lines are collected; QR codes, barcodes, images, cuts and drawer marks leave
    // nothing.
    QStringList t;
    for (const LinhaBobina& l : m_papel->linhas())
        if (l.tipo == LinhaBobina::Tipo::Texto) t << l.texto;
    return t.join(u'\n');
}

int Tfrmbobina::colunas() const {
    return m_papel->colunas();
}

void Tfrmbobina::closeEvent(QCloseEvent* e) {
    // Closed, the roll is torn off: the next job starts a new one.
    m_papel->limpa();
    QWidget::closeEvent(e);
}

} // namespace quelvo::printing
