// Reads the PSP's JSON into the terminal's records.
#include "pix/leitura_psp.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quelvo::pix {

// Any status not listed, including an empty one, maps to Nenhum, while the text itself stays in
// `status`.
SituacaoCobranca situacaoCobranca(const QString& status) {
    if (status == u"ATIVA") return SituacaoCobranca::Ativa;
    if (status == u"CONCLUIDA") return SituacaoCobranca::Concluida;
    if (status == u"REMOVIDA_PELO_USUARIO_RECEBEDOR") return SituacaoCobranca::RemovidaPeloRecebedor;
    if (status == u"REMOVIDA_PELO_PSP") return SituacaoCobranca::RemovidaPeloPsp;
    return SituacaoCobranca::Nenhum;
}

// An unlisted refund status maps to Nenhum in the same way.
SituacaoDevolucao situacaoDevolucao(const QString& status) {
    if (status == u"EM_PROCESSAMENTO") return SituacaoDevolucao::EmProcessamento;
    if (status == u"DEVOLVIDO") return SituacaoDevolucao::Devolvido;
    if (status == u"NAO_REALIZADO") return SituacaoDevolucao::NaoRealizado;
    return SituacaoDevolucao::Nenhum;
}

Devolucao leDevolucao(const QJsonObject& o) {
    Devolucao d;
    d.id = o.value(QStringLiteral("id")).toString();
    d.status = o.value(QStringLiteral("status")).toString();
    d.situacao = situacaoDevolucao(d.status);
    // A missing or unreadable amount becomes a default-constructed Decimal.
    d.valor = Decimal::parse(o.value(QStringLiteral("valor")).toString()).value_or(Decimal());
    d.motivo = o.value(QStringLiteral("motivo")).toString();
    return d;
}

PixRecebido lePix(const QJsonObject& o) {
    PixRecebido p;
    p.endToEndId = o.value(QStringLiteral("endToEndId")).toString();
    p.txid = o.value(QStringLiteral("txid")).toString();
    p.valor = o.value(QStringLiteral("valor")).toString();
    p.horario = o.value(QStringLiteral("horario")).toString();
    // A missing "devolucoes" gives an empty array, and so no refunds.
    for (const auto& d : o.value(QStringLiteral("devolucoes")).toArray())
        p.devolucoes << leDevolucao(d.toObject());
    return p;
}

Cobranca leCobranca(const QJsonObject& o) {
    Cobranca c;
    c.txid = o.value(QStringLiteral("txid")).toString();
    c.status = o.value(QStringLiteral("status")).toString();
    c.situacao = situacaoCobranca(c.status);
    // Blanks around the copy-and-paste code are trimmed.
    c.pixCopiaECola = o.value(QStringLiteral("pixCopiaECola")).toString().trimmed();
    c.location = o.value(QStringLiteral("location")).toString();
    // The location is taken from the top level and, when it is absent there, from inside "loc".
    if (c.location.isEmpty())
        c.location = o.value(QStringLiteral("loc")).toObject().value(QStringLiteral("location")).toString();
    // The amount stays as text, exactly as the PSP wrote it.
    c.valor = o.value(QStringLiteral("valor")).toObject().value(QStringLiteral("original")).toString();
    for (const auto& p : o.value(QStringLiteral("pix")).toArray())
        c.pix << lePix(p.toObject());
    return c;
}

Problema leProblema(int http, const QString& razao, const QByteArray& corpo) {
    Problema p;
    p.http = http;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    // A problem body is read only when it is a JSON object; anything else falls back to the HTTP
    // status.
    if (erro.error == QJsonParseError::NoError && doc.isObject()) {
        p.title = doc.object().value(QStringLiteral("title")).toString();
        p.detail = doc.object().value(QStringLiteral("detail")).toString();
    }
    if (p.title.isEmpty() && p.detail.isEmpty())
        p.title = http > 0 ? QStringLiteral("HTTP %1 %2").arg(http).arg(razao).trimmed() : razao;
    return p;
}

const PixRecebido* pixDaCobranca(const Cobranca& c) {
    for (const auto& p : c.pix)
        if (!p.endToEndId.isEmpty() && (p.txid.isEmpty() || p.txid == c.txid)) return &p;
    return nullptr;
}

} // namespace quelvo::pix
