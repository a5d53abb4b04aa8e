// Files of the shop's data folder kept byte for byte, directly or through the file service.
#include "network/data_files.h"

#include "network/confined_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quelvo::network {

namespace {

Status recusado(const QString& arquivo) {
    return fail(QStringLiteral("Nome de arquivo inválido: %1").arg(arquivo));
}

} // namespace

Status gravaarquivodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo,
                     const QByteArray& dados) {
    const auto acesso = acessoarquivo(s, pasta, arquivo);
    if (acesso.direto) {
        if (acesso.caminho.isEmpty()) return recusado(arquivo);
        return gravaconfinado(s.pastadados, acesso.caminho, dados);
    }
    // The file service carries text: only bytes that come back from UTF-8 unchanged may travel (a
    // signed document would no longer match its signature otherwise).
    const QString texto = QString::fromUtf8(dados);
    if (texto.toUtf8() != dados)
        return fail(QStringLiteral("O arquivo %1 não está em UTF-8 e não pode ser enviado ao servidor de "
                                   "arquivos.")
                        .arg(arquivo));
    if (!gravatextodados(s, texto, pasta, arquivo))
        return fail(
            QStringLiteral("Não foi possível gravar o arquivo %1 no servidor de arquivos.").arg(arquivo));
    return {};
}

Result<std::optional<QByteArray>> learquivodados(const ServicoArquivos& s, const QString& pasta,
                                             const QString& arquivo) {
    const auto acesso = acessoarquivo(s, pasta, arquivo);
    if (!acesso.direto) {
        auto texto = lertextodados(s, pasta, arquivo);
        if (!texto) return fail(texto.error());
        if (!texto->has_value()) return std::optional<QByteArray>();
        return std::optional<QByteArray>(texto->value().toUtf8());
    }
    if (acesso.caminho.isEmpty()) return fail(recusado(arquivo).error());
    return leconfinado(s.pastadados, acesso.caminho);
}

} // namespace quelvo::network
