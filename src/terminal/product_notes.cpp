// Product notes: reading the notes file, rebuilding the product's full text and saving both.
#include "terminal/product_notes.h"

#include "common/system.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quelvo::terminal {

QString arquivoNotasProduto(const QString& pastadados, qint64 codigo) {
    return QDir(pastadados).filePath(QStringLiteral("documentos/obsprod_%1.txt").arg(codigo));
}

Result<QString> lenotasproduto(const QString& pastadados, qint64 codigo) {
    const QString arquivo = arquivoNotasProduto(pastadados, codigo);
    if (!QFileInfo::exists(arquivo)) return QString();
    auto texto = learquivo(arquivo);
    if (!texto)
        return fail(QStringLiteral("Não foi possível ler as informações do produto (%1).").arg(arquivo));
    return *texto;
}

QString textoDeBuscaProduto(const store::Row& p, const QString& notas) {
    QStringList partes;
    for (const char* campo : {"ref", "descricao", "barra", "marca", "linha", "ref1", "ref2", "ref3", "ref4"})
        partes << p.text(QString::fromLatin1(campo));
    partes << notas;
    QString texto = partes.join(u' ');
    for (QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u','), QChar(u'"')})
        texto.replace(c, u' ');
    return texto;
}

Status salvaobsprod(TerminalContext& ctx, const store::Row& produto, const QString& notas) {
    const qint64 codigo = produto.integer(QStringLiteral("codigo"));
    // The full text is rebuilt from the product as stored now, not from a row read when the search
    // opened: another terminal may have changed its description meanwhile.
    auto atual = ctx.banco().firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=?"), {codigo});
    if (!atual) return fail(atual.error());
    const store::Row& p = atual.value().isEmpty() ? produto : atual.value();
    {
        store::Transaction tx(ctx.banco());
        if (!tx.status()) return tx.status();
        if (auto s = ctx.banco().execute(QStringLiteral("UPDATE produtos SET produto=? WHERE codigo=?"),
                                         {textoDeBuscaProduto(p, notas), codigo});
            !s)
            return s;
        if (auto s = tx.commit(); !s) return s;
    }
    const QString arquivo = arquivoNotasProduto(ctx.pastadados(), codigo);
    if (!QDir(ctx.pastadados()).mkpath(QStringLiteral("documentos")))
        return fail(QStringLiteral("Não foi possível criar a pasta documentos em %1").arg(ctx.pastadados()));
    // Written aside and renamed over the old file, so a failed write leaves the old notes whole.
    QSaveFile f(arquivo);
    const QByteArray dados = notas.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        return fail(QStringLiteral("Não foi possível gravar as informações do produto em %1: %2")
                        .arg(arquivo, f.errorString()));
    return {};
}

} // namespace quelvo::terminal
