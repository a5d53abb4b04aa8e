// The product picture window and the viewer flow.
#include "terminal/tfrmimagem.h"

#include "common/tfrmcomum.h"
#include "terminal/product_picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvo::terminal {

// Shows an already loaded picture centred in a single label; the window only displays it, and both
// Esc and Enter close it.
Tfrmimagem::Tfrmimagem(const QImage& imagem, const QString& titulo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(titulo);
    auto* quadro = new QLabel(this);
    quadro->setObjectName(QStringLiteral("imagem"));
    quadro->setAlignment(Qt::AlignCenter);
    // Camera pictures are larger than the screen: shown whole, never cropped.
    QSize limite(1024, 768);
    // The picture may take at most nine tenths of the primary screen's free area, e.g. 1920x1040
    // free gives 1728x936; with no primary screen the 1024x768 default stays.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) limite = tela->availableSize() * 9 / 10;
    QPixmap foto = QPixmap::fromImage(imagem);
    // Only pictures larger than the limit in either side are scaled, and then keeping proportions,
    // e.g. 4000x3000 into 1728x936 becomes 1248x936; smaller ones are never enlarged.
    if (foto.width() > limite.width() || foto.height() > limite.height())
        foto = foto.scaled(limite, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    quadro->setPixmap(foto);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(quadro);
    auto* keys = new KeyMap(this);
    // Both keys accept, since the window returns nothing and its result code is never read.
    keys->on(this, Qt::Key_Escape, [this] { accept(); }).onEnter(this, [this] { accept(); });
    keys->install();
}

// Each way of failing tells the operator once: a failed lookup through recusa, and a missing, lost
// or unreadable picture through a warning, so callers only need to check for an empty result.
std::optional<ImagemCarregada> carregaimagemproduto(TerminalContext& ctx, qint64 codigo) {
    auto aviso = [&ctx](const QString& m) { ctx.dialogs().avisa(m, Aviso, QStringLiteral("* * *")); };
    auto r = buscaimagemproduto(ctx, codigo);
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return std::nullopt;
    }
    const ImagemProduto& img = r.value();
    switch (img.situacao) {
    case ImagemProduto::Situacao::SemImagem:
        aviso(mensagemSemImagem());
        return std::nullopt;
    case ImagemProduto::Situacao::NaoEncontrada:
        aviso(mensagemImagemNaoEncontrada(img.arquivo));
        return std::nullopt;
    case ImagemProduto::Situacao::Copiada:
        break;
    }
    ImagemCarregada c;
    // The format is forced to JPEG, so a file in another format fails to load and is reported as
    // corrupt.
    const bool lida = c.imagem.load(img.copia, "JPEG");
    // The picture is in memory now: the copy goes at once, so none is left behind in "temp".
    QFile::remove(img.copia);
    if (!lida) {
        aviso(mensagemImagemCorrompida());
        return std::nullopt;
    }
    c.titulo = img.titulo();
    return c;
}

// A failed load shows no window; the operator has already been told why.
void mostraImagemProduto(TerminalContext& ctx, qint64 codigo, QWidget* parent) {
    const auto c = carregaimagemproduto(ctx, codigo);
    if (!c) return;
    Tfrmimagem janela(c->imagem, c->titulo, parent);
    janela.exec();
}

} // namespace quelvo::terminal
