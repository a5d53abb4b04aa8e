// The product picture window (Tfrmimagem) and the flow that finds, brings and shows a picture.
#pragma once

#include "app/context.h"

#include <QDialog>
#include <QImage>

#include <optional>

namespace quelvo::terminal {

class Tfrmimagem : public QDialog {
    Q_OBJECT

public:
    Tfrmimagem(const QImage& imagem, const QString& titulo, QWidget* parent = nullptr);
};

struct ImagemCarregada {
    QImage imagem;
    QString titulo; // the attachment's description and file name
};

// Finds the product's picture, brings its file into "temp", reads it as JPEG and removes the copy.
// Nothing when there is none to show; the operator has then been told why.
std::optional<ImagemCarregada> carregaimagemproduto(TerminalContext& ctx, qint64 codigo);
// "Imagem do Produto": the above, shown modally.
void mostraImagemProduto(TerminalContext& ctx, qint64 codigo, QWidget* parent);

} // namespace quelvo::terminal
