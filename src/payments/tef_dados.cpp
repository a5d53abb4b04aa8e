// Reading TEF replies into the terminal's records.
#include "payments/tef_dados.h"

#include "closing/payment_methods.h"

#include <QRegularExpression>

namespace quelvo::payments {

namespace {
// Normalises a name for comparison: whitespace removed and upper-cased, e.g. " visa electron"
// becomes "VISAELECTRON".
QString chave(const QString& s) {
    QString r;
    for (QChar c : s)
        if (!c.isSpace()) r += c.toUpper();
    return r;
}
} // namespace

int bandeiracartao(const QString& flag) {
    const QStringList nomes = closing::bandeirascartao();
    const QString k = chave(flag);
    // The loop stops before the list's last entry, so that name never matches; an empty flag never
    // matches either, and anything unmatched gives 9.
    for (int i = 0; i + 1 < nomes.size(); ++i)
        if (!k.isEmpty() && chave(nomes.at(i)) == k) return i;
    return 9;
}

Result<QString> cnpjadquirente(store::Database& banco, const QString& rede) {
    if (rede.trimmed().isEmpty()) return QString();
    // Tries descricao first, then rede_2; the first non-null cnpj wins, and a database error ends
    // the search at once.
    for (const char* coluna : {"descricao", "rede_2"}) {
        auto v = banco.scalar(QStringLiteral("SELECT cnpj FROM adquirentes WHERE %1=?").arg(QLatin1String(coluna)), {rede});
        if (!v) return fail(v.error());
        if (v.value().isValid() && !v.value().isNull()) return v.value().toString();
    }
    return QString();
}

QDateTime dhtef(const QString& texto, const QDateTime& agora) {
    const QDateTime dh = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // Any text not in exactly this format, including an empty one, falls back to `agora`.
    return dh.isValid() ? dh : agora;
}

Status gravatef(store::Database& banco, const TTEF_PAYGO_Resp& r, const QDateTime& agora) {
    // An unparsable value is stored as NULL rather than failing the insert.
    const auto valor = Decimal::parse(r.value);
    store::Transaction tx(banco);
    if (!tx.status()) return tx.status();
    if (Status s = banco.execute(
            QStringLiteral("INSERT INTO tef (dh,nsu,valor,Rede_Adquirente,Pagamento_Tipo,Pagamento_Cartao,"
                           "Codigo_de_Autorizacao,Documento_numero,operacao) VALUES (?,?,?,?,?,?,?,?,2)"),
            {dhtef(r.transactionDateTime, agora).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), r.idPaygo,
             valor ? valor->toVariant() : QVariant(), r.acquirer, r.paymentType, r.flag, r.authorizerId,
             r.documentNumber});
        !s)
        return s;
    return tx.commit();
}

QString identificadoresinvalidos(const TTEF_PAYGO_Resp& r) {
    struct Limite {
        QString nome;
        QString valor;
        int maximo;
    };
    // Where the sale keeps them: venda1 and cupom2.
    const Limite limites[] = {{QStringLiteral("NSU"), r.idPaygo, 40},
                              {QStringLiteral("código de autorização"), r.authorizerId, 20},
                              {QStringLiteral("rede"), r.acquirer, 20},
                              {QStringLiteral("bandeira"), r.flag, 30},
                              {QStringLiteral("documento"), r.documentNumber, 50}};
    // An NSU of only blanks counts as missing and is checked before any length limit.
    if (r.idPaygo.trimmed().isEmpty()) return QStringLiteral("A TEF aprovou sem informar o NSU.");
    // Fields are checked in table order and only the first one that is too long is reported, e.g.
    // a 41-character NSU gives "tem 41 caracteres (máximo 40)".
    for (const Limite& l : limites)
        if (l.valor.size() > l.maximo)
            return QStringLiteral("O %1 informado pela TEF tem %2 caracteres (máximo %3).")
                .arg(l.nome).arg(l.valor.size()).arg(l.maximo);
    return {};
}

QString semcontrole(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f && !(c.unicode() >= 0x80 && c.unicode() < 0xa0)))
            r += c;
    return r;
}

bool idseguro(const QString& id) {
    // Static, so the pattern is compiled once; the anchors and "+" reject an empty id and any dot
    // or slash, so a file name built from it has no path separator.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return re.match(id).hasMatch();
}

} // namespace quelvo::payments
