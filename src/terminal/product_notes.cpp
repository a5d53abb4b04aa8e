// Product notes: reading the notes file, rebuilding the product's full text and saving both.
#include "terminal/product_notes.h"

#include "network/data_files.h"

namespace quelvo::terminal {

QString arquivoNotasProduto(qint64 codigo) {
    return QStringLiteral("obsprod_%1.txt").arg(codigo);
}

Result<QString> lenotasproduto(TerminalContext& ctx, qint64 codigo) {
    auto dados = network::learquivodados(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("documentos"),
                                         arquivoNotasProduto(codigo));
    if (!dados)
        return fail(QStringLiteral("Não foi possível ler as informações do produto (%1).").arg(dados.error()));
    return dados->has_value() ? QString::fromUtf8(**dados) : QString();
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
    // The old file is replaced whole or not at all.
    if (auto s = network::gravaarquivodados(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("documentos"),
                                            arquivoNotasProduto(codigo), notas.toUtf8());
        !s)
        return fail(QStringLiteral("Não foi possível gravar as informações do produto: %1").arg(s.error()));
    return {};
}

} // namespace quelvo::terminal
