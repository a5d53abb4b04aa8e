// The charges in flight in the terminal's local store (table pix_cobranca).
#include "pix/registro_cobranca.h"

#include "store/database.h"

namespace quelvo::pix {

namespace {

// These integers are what the `situacao` column stores. Changing them changes the meaning of
// existing rows.
enum Situacao { EmCurso = 0, Aprovada = 1, Encerrada = 2 };

// The INSERT placeholders and the values in `anota` follow this column order.
const QString kColunas = QStringLiteral("linha, txid, valor, qrcode, e2e, situacao, criada");

CobrancaEmCurso le(const store::Row& r) {
    CobrancaEmCurso c;
    c.linha = r.text(QStringLiteral("linha"));
    c.txid = r.text(QStringLiteral("txid"));
    c.valor = r.decimal(QStringLiteral("valor"));
    c.qrcode = r.text(QStringLiteral("qrcode"));
    c.e2e = r.text(QStringLiteral("e2e"));
    // A closed charge reads as not approved. The queries here never select closed rows.
    c.aprovada = r.integer(QStringLiteral("situacao")) == Aprovada;
    const QVariant criada = r.value(QStringLiteral("criada"));
    // The creation time may come back typed or as text. Text is cut to its first 19 characters
    // with a T turned into a space, dropping fractions or zone. Text that cannot be parsed gives
    // an invalid time, which `resolvePendentes` never expires.
    c.criada =
        criada.metaType().id() == QMetaType::QDateTime
            ? criada.toDateTime()
            : QDateTime::fromString(criada.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return c;
}

} // namespace

Status RegistroCobrancaLocal::anota(const CobrancaEmCurso& c) {
    // The time is stored in the same text form that `le` parses back.
    return m_db.execute(
        QStringLiteral("INSERT INTO pix_cobranca (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kColunas),
        {c.linha, c.txid, c.valor.toVariant(), c.qrcode, c.e2e, int(c.aprovada ? Aprovada : EmCurso),
         c.criada.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

Result<std::optional<CobrancaEmCurso>> RegistroCobrancaLocal::daLinha(const QString& linha) {
    // Closed charges are excluded, and the highest `codigo` comes first, so only the newest open
    // or approved charge of the line is returned.
    auto rows = m_db.rows(QStringLiteral("SELECT %1 FROM pix_cobranca WHERE linha = ? AND situacao <> ? "
                                         "ORDER BY codigo DESC")
                              .arg(kColunas),
                          {linha, int(Encerrada)});
    if (!rows) return fail(rows.error());
    if (rows.value().isEmpty()) return std::optional<CobrancaEmCurso>();
    return std::optional<CobrancaEmCurso>(le(rows.value().first()));
}

Result<QList<CobrancaEmCurso>> RegistroCobrancaLocal::pendentes() {
    // Oldest first by `codigo`, approved charges included.
    auto rows = m_db.rows(
        QStringLiteral("SELECT %1 FROM pix_cobranca WHERE situacao <> ? ORDER BY codigo").arg(kColunas),
        {int(Encerrada)});
    if (!rows) return fail(rows.error());
    QList<CobrancaEmCurso> out;
    for (const auto& r : rows.value())
        out << le(r);
    return out;
}

Status RegistroCobrancaLocal::aprova(const QString& txid, const QString& e2e) {
    // The update matches by txid alone, so every row with that txid changes, whatever its line or
    // state.
    return m_db.execute(QStringLiteral("UPDATE pix_cobranca SET situacao = ?, e2e = ? WHERE txid = ?"),
                        {int(Aprovada), e2e, txid});
}

Status RegistroCobrancaLocal::encerra(const QString& txid) {
    return m_db.execute(QStringLiteral("UPDATE pix_cobranca SET situacao = ? WHERE txid = ?"),
                        {int(Encerrada), txid});
}

} // namespace quelvo::pix
