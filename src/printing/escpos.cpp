// Decoding control sequences and reading printer models.
#include "printing/escpos.h"

namespace quelvo::printing {

QByteArray comandoescpos(QStringView sequencia) {
    QByteArray bytes;
    QString digitos;
    const auto fecha = [&] {
        if (!digitos.isEmpty()) bytes.append(char(digitos.toInt() & 0xFF));
        digitos.clear();
    };
    for (QChar c : sequencia) {
        if (c == u'#')
            fecha();
        else if (c >= u'0' && c <= u'9')
            digitos.append(c);
    }
    fecha();
    return bytes;
}

QByteArray ModeloImpressora::codigoDeBarras(QStringView documento) const {
    if (barras.isEmpty()) return {};
    // The printer reads digits up to the zero byte: anything but twelve digits would run into the
    // bytes after it as barcode data, or end it early and send the rest as commands.
    const QStringView doze = documento.left(12);
    if (doze.size() != 12) return {};
    for (QChar c : doze)
        if (c < u'0' || c > u'9') return {};
    return barras + doze.toLatin1() + QByteArray(1, '\0');
}

Result<ModeloImpressora> carregamodelo(store::Database& dblocal, qint64 codigo) {
    ModeloImpressora m;
    if (codigo <= 0) return m;
    auto linha = dblocal.firstRow(QStringLiteral("SELECT * FROM iescpos WHERE codigo=?"), {codigo});
    if (!linha) return fail(linha.error());
    const store::Row& r = linha.value();
    if (r.isEmpty()) return m;
    const auto seq = [&r](const char* campo) { return comandoescpos(r.text(QString::fromLatin1(campo))); };
    m.codigo = codigo;
    m.descricao = r.text(QStringLiteral("descricao"));
    m.inicializar = seq("inicializar");
    m.ativa_negrito = seq("ativa_negrito");
    m.desativa_negrito = seq("desativa_negrito");
    m.ativa_comprimido = seq("ativa_comprimido");
    m.desativa_comprimido = seq("desativa_comprimido");
    m.ativa_expandido = seq("ativa_expandido");
    m.desativa_expandido = seq("desativa_expandido");
    m.guilhotina = seq("guilhotina");
    m.gaveta = seq("gaveta");
    m.barras = seq("barras");
    m.avanco = int(qMax<qint64>(0, r.integer(QStringLiteral("avanco"))));
    const qint64 largura = r.integer(QStringLiteral("largura"));
    m.largura = largura > 0 ? int(largura) : LarguraPadrao;
    m.largura_comprimido = int(r.integer(QStringLiteral("largura_comprimido")));
    m.pagina = PaginaDeCodigo(r.text(QStringLiteral("pagina_codigo")));
    return m;
}

} // namespace quelvo::printing
