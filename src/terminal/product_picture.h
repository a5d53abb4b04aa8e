// The product picture: its attachment row and a local copy of its file from "imagens".
#pragma once

#include "app/context.h"
#include "common/result.h"

#include <QString>

namespace quelvo::terminal {

struct ImagemProduto {
    enum class Situacao {
        SemImagem,     // no attachment names a file
        NaoEncontrada, // the attachment's file could not be brought
        Copiada,       // the local copy is in `copia`
    };
    Situacao situacao = Situacao::SemImagem;
    QString descricao; // the attachment's description
    QString arquivo;   // its file name
    QString copia;     // the local copy, to be removed once shown

    QString titulo() const { return descricao + u' ' + arquivo; }
};

// Finds the product's attachment and copies its file into "temp".
Result<ImagemProduto> buscaimagemproduto(TerminalContext& ctx, qint64 codigo);

// The messages of the picture viewer.
QString mensagemSemImagem();
QString mensagemImagemNaoEncontrada(const QString& arquivo);
QString mensagemImagemCorrompida();

} // namespace quelvo::terminal
