// The product picture: the attachment row and the local copy of its file.
#include "terminal/product_picture.h"

#include "network/file_service.h"

#include <QDir>
#include <QFileInfo>

namespace quelvo::terminal {

QString mensagemSemImagem() {
    return QStringLiteral("Não existe imagem para visualizar !");
}

QString mensagemImagemNaoEncontrada(const QString& arquivo) {
    return QStringLiteral("A imagem ") + arquivo + QStringLiteral(" não foi encontrada !");
}

QString mensagemImagemCorrompida() {
    return QStringLiteral("Foto inexistente ou corrompida !");
}

Result<ImagemProduto> buscaimagemproduto(TerminalContext& ctx, qint64 codigo) {
    // An attachment row without a file name shows nothing; the first one that names a file is the picture.
    auto r = ctx.banco().firstRow(QStringLiteral("SELECT descricao, arquivo FROM prod4 WHERE codigo=? AND "
                                                 "arquivo IS NOT NULL AND arquivo<>'' "
                                                 "ORDER BY descricao, arquivo LIMIT 1"),
                                  {codigo});
    if (!r) return fail(r.error());
    ImagemProduto img;
    if (r.value().isEmpty()) return img;
    img.descricao = r.value().text(QStringLiteral("descricao")).trimmed();
    img.arquivo = r.value().text(QStringLiteral("arquivo")).trimmed();
    img.situacao = ImagemProduto::Situacao::NaoEncontrada;
    // Wherever the shop's folder is: on this disk, or on the store's server through its file service.
    auto trazida = network::buscaarquivo(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("imagens"), img.arquivo);
    if (trazida.ok() && trazida.value()) {
        const QString copia = QDir(ctx.workDir()).filePath(QStringLiteral("temp/") + img.arquivo);
        if (QFileInfo(copia).isFile()) {
            img.copia = copia;
            img.situacao = ImagemProduto::Situacao::Copiada;
        }
    }
    return img;
}

} // namespace quelvo::terminal
