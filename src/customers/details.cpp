// Contacts and pictures of a customer.
#include "customers/details.h"

#include "network/file_service.h"

#include "common/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelvo {

// Contacts in id order; a customer with none gives an empty list.
Result<QList<ContatoCliente>> contatoscliente(store::Database& banco, qint64 codigo) {
    auto rows = banco.rows(
        QStringLiteral(
            "SELECT id,codigo,nome,descricao,telefone,email FROM cliente1 WHERE codigo=? ORDER BY id"),
        {codigo});
    if (!rows) return fail(rows.error());
    QList<ContatoCliente> out;
    for (const store::Row& r : rows.value())
        out << ContatoCliente{r.integer(QStringLiteral("id")),    r.integer(QStringLiteral("codigo")),
                              r.text(QStringLiteral("nome")),     r.text(QStringLiteral("descricao")),
                              r.text(QStringLiteral("telefone")), r.text(QStringLiteral("email"))};
    return out;
}

Status salvacontato(store::Database& banco, ContatoCliente& contato) {
    // Either a name or a telephone is enough; this is checked before any database work.
    if (contato.nome.trimmed().isEmpty() && contato.telefone.trimmed().isEmpty())
        return fail(QStringLiteral("Falta dados para salvar o registro !!"));
    // Each value is cut to its first 80, 40, 15 and 60 characters; longer text is shortened
    // without a message.
    const QVariantList dados = {contato.nome.left(80), contato.descricao.left(40), contato.telefone.left(15),
                                contato.email.left(60)};
    store::Transaction tx(banco);
    if (!tx.status()) return tx.status();
    // id 0 means a new contact; RETURNING gives the id the database assigned.
    if (contato.id == 0) {
        auto id = banco.scalar(QStringLiteral("INSERT INTO cliente1 (codigo,nome,descricao,telefone,email) "
                                              "VALUES (?,?,?,?,?) RETURNING id"),
                               QVariantList{contato.codigo} + dados);
        if (!id) return fail(id.error());
        if (auto s = tx.commit(); !s) return s;
        // The id is set only after the commit succeeds. After a failed save it stays 0, and the
        // next save inserts again.
        contato.id = id.value().toLongLong();
        return {};
    }
    // The update changes the four fields by id; the owning customer is left as it was.
    if (auto s = banco.execute(
            QStringLiteral("UPDATE cliente1 SET nome=?,descricao=?,telefone=?,email=? WHERE id=?"),
            dados + QVariantList{contato.id});
        !s)
        return s;
    return tx.commit();
}

Status apagacontato(store::Database& banco, qint64 id) {
    return banco.execute(QStringLiteral("DELETE FROM cliente1 WHERE id=?"), {id});
}

Result<QList<ImagemCliente>> imagenscliente(store::Database& banco, qint64 codigo) {
    auto rows = banco.rows(
        QStringLiteral("SELECT id,codigo,descricao,arquivo FROM cliente2 WHERE codigo=? ORDER BY id"),
        {codigo});
    if (!rows) return fail(rows.error());
    QList<ImagemCliente> out;
    for (const store::Row& r : rows.value())
        out << ImagemCliente{r.integer(QStringLiteral("id")), r.integer(QStringLiteral("codigo")),
                             r.text(QStringLiteral("descricao")), r.text(QStringLiteral("arquivo"))};
    return out;
}

Result<ImagemCliente> anexafotocliente(TerminalContext& ctx, qint64 codigo) {
    // The capture is looked for in the working folder; with none there, nothing is sent or
    // recorded.
    const QString foto = QDir(ctx.workDir()).filePath(QStringLiteral("foto.jpg"));
    if (!QFileInfo(foto).isFile()) return fail(QStringLiteral("Nenhuma foto foi capturada."));
    const QDateTime agora = ctx.clock().now();
    ImagemCliente img;
    img.codigo = codigo;
    // "cli" and a 17-digit timestamp down to milliseconds, so two captures in the same second get
    // different names.
    img.arquivo =
        QStringLiteral("cli") + agora.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".jpg");
    img.descricao =
        QStringLiteral("FOTO CAPTURADA EM ") + agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // To the shop's folder wherever it is: this disk, or the store's server through its file service.
    const auto servico = network::ServicoArquivos::doTerminal(ctx);
    // When sending fails nothing is recorded, and foto.jpg stays in the working folder.
    if (!network::enviaarquivodados(servico, QStringLiteral("imagens"), img.arquivo, foto))
        return fail(QStringLiteral("Não foi possível copiar a foto para a pasta imagens da loja."));
    auto id = ctx.banco().scalar(
        QStringLiteral("INSERT INTO cliente2 (codigo,descricao,arquivo) VALUES (?,?,?) RETURNING id"),
        {codigo, img.descricao, img.arquivo});
    if (!id) {
        // A picture on this disk is taken back; one on the server stays unreferenced, which harms nothing.
        if (const auto a = network::acessoarquivo(servico, QStringLiteral("imagens"), img.arquivo); a.direto)
            QFile::remove(a.caminho);
        return fail(id.error());
    }
    img.id = id.value().toLongLong();
    // Only once the picture is safely shared and recorded does the local capture go.
    QFile::remove(foto);
    return img;
}

Status descreveimagemcliente(store::Database& banco, qint64 id, const QString& descricao) {
    // The description is cut to its first 60 characters.
    return banco.execute(QStringLiteral("UPDATE cliente2 SET descricao=? WHERE id=?"),
                         {descricao.left(60), id});
}

Status apagaimagemcliente(store::Database& banco, qint64 id) {
    // Only the record is deleted; this function does not remove the file in "imagens".
    return banco.execute(QStringLiteral("DELETE FROM cliente2 WHERE id=?"), {id});
}

Result<QString> buscaimagemcliente(TerminalContext& ctx, const QString& arquivo) {
    auto trazida = network::buscaarquivo(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("imagens"), arquivo);
    // A failed fetch and a fetch answering false get the same message, naming the file.
    if (!trazida.ok() || !trazida.value())
        return fail(QStringLiteral("Não foi possível buscar a imagem %1.").arg(arquivo));
    // The path is built from the working folder, not checked for existence.
    return QDir(ctx.workDir()).filePath(QStringLiteral("temp/") + arquivo);
}

} // namespace quelvo
