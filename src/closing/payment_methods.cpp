// Payment methods and settlement lines.
#include "closing/payment_methods.h"

#include <QVariant>

namespace quelvo::closing {

using store::Database;
using store::Row;

namespace {

// The columns a settlement line is written with, in the order of its bound values.
const QString insertLinha =
    QStringLiteral("INSERT INTO venda1 "
                   "(venc,valor,pgto,forma,evento,numero,descricao,vlnominal,abatertroco,valortroco,saldo,"
                   "cupomtef,imprimeadicional,imprimecarne,convenio,descricao_convenio,bandeira_cartao,tipo_"
                   "financiamento,rede,"
                   "tipo_operacao,NSU,Nome_do_Produto,cAut,cnpj_integradora,tipo_integracao,e2e) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

const QString updateLinha = QStringLiteral(
    "UPDATE venda1 SET venc=?,saldo=?,abatertroco=?,valortroco=?,descricao=?,cupomtef=?,bandeira_cartao=?,"
    "tipo_financiamento=?,rede=?,tipo_operacao=?,NSU=?,Nome_do_Produto=?,cAut=?,cnpj_integradora=?,"
    "tipo_integracao=?,e2e=? WHERE rowid=?");

QVariant money(Decimal d) {
    return QVariant::fromValue(d);
}

template <typename T> QVariant optionalValue(const std::optional<T>& v) {
    if (!v) return QVariant();
    if constexpr (std::is_same_v<T, Decimal>)
        return money(*v);
    else
        return QVariant(*v);
}

QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

std::optional<int> optionalInt(const Row& r, const QString& name) {
    if (r.isNull(name)) return std::nullopt;
    return int(r.integer(name));
}

LinhaPagamento linhaDaRow(const Row& r) {
    LinhaPagamento l;
    l.rowid = r.integer(QStringLiteral("rowid"));
    l.venc = r.date(QStringLiteral("venc"));
    l.valor = r.decimal(QStringLiteral("valor"));
    if (!r.isNull(QStringLiteral("pgto"))) l.pgto = r.boolean(QStringLiteral("pgto"));
    l.forma = r.text(QStringLiteral("forma"));
    l.evento = int(r.integer(QStringLiteral("evento")));
    l.numero = r.text(QStringLiteral("numero"));
    l.descricao = r.text(QStringLiteral("descricao"));
    l.vlnominal = r.decimal(QStringLiteral("vlnominal"));
    l.abatertroco = r.boolean(QStringLiteral("abatertroco"));
    l.valortroco = r.decimal(QStringLiteral("valortroco"));
    if (!r.isNull(QStringLiteral("saldo"))) l.saldo = r.decimal(QStringLiteral("saldo"));
    l.cupomtef = r.text(QStringLiteral("cupomtef"));
    l.imprimeadicional = r.boolean(QStringLiteral("imprimeadicional"));
    l.imprimecarne = r.boolean(QStringLiteral("imprimecarne"));
    l.convenio = int(r.integer(QStringLiteral("convenio")));
    l.descricao_convenio = r.text(QStringLiteral("descricao_convenio"));
    l.bandeira_cartao = optionalInt(r, QStringLiteral("bandeira_cartao"));
    l.tipo_financiamento = r.text(QStringLiteral("tipo_financiamento"));
    l.rede = r.text(QStringLiteral("rede"));
    l.tipo_operacao = r.text(QStringLiteral("tipo_operacao"));
    l.NSU = r.text(QStringLiteral("NSU"));
    l.Nome_do_Produto = r.text(QStringLiteral("Nome_do_Produto"));
    l.cAut = r.text(QStringLiteral("cAut"));
    l.cnpj_integradora = r.text(QStringLiteral("cnpj_integradora"));
    l.tipo_integracao = optionalInt(r, QStringLiteral("tipo_integracao"));
    l.e2e = r.text(QStringLiteral("e2e"));
    return l;
}

} // namespace

Status lancapagamento(Database& dblocal, const LinhaPagamento& l) {
    return dblocal.execute(insertLinha, {dateValue(l.venc),
                                         money(l.valor),
                                         optionalValue(l.pgto),
                                         l.forma,
                                         l.evento,
                                         l.numero,
                                         l.descricao,
                                         money(l.vlnominal),
                                         l.abatertroco,
                                         money(l.valortroco),
                                         optionalValue(l.saldo),
                                         l.cupomtef,
                                         l.imprimeadicional,
                                         l.imprimecarne,
                                         l.convenio != 0 ? QVariant(l.convenio) : QVariant(),
                                         l.descricao_convenio,
                                         optionalValue(l.bandeira_cartao),
                                         l.tipo_financiamento,
                                         l.rede,
                                         l.tipo_operacao,
                                         l.NSU,
                                         l.Nome_do_Produto,
                                         l.cAut,
                                         l.cnpj_integradora,
                                         optionalValue(l.tipo_integracao),
                                         l.e2e});
}

Result<QList<LinhaPagamento>> linhaspagamento(Database& dblocal) {
    auto rows = dblocal.rows(QStringLiteral("SELECT rowid AS rowid,* FROM venda1 ORDER BY rowid"));
    if (!rows) return fail(rows.error());
    QList<LinhaPagamento> linhas;
    linhas.reserve(rows->size());
    for (const Row& r : *rows)
        linhas.append(linhaDaRow(r));
    return linhas;
}

Status atualizalinha(Database& dblocal, const LinhaPagamento& l) {
    auto q = dblocal.exec(updateLinha,
                          {dateValue(l.venc), optionalValue(l.saldo), l.abatertroco, money(l.valortroco),
                           l.descricao, l.cupomtef, optionalValue(l.bandeira_cartao), l.tipo_financiamento,
                           l.rede, l.tipo_operacao, l.NSU, l.Nome_do_Produto, l.cAut, l.cnpj_integradora,
                           optionalValue(l.tipo_integracao), l.e2e, l.rowid});
    if (!q) return fail(q.error());
    const int alteradas = q.value().numRowsAffected();
    q.value().finish();
    if (alteradas < 1) return fail(QStringLiteral("Linha de pagamento não encontrada !"));
    return {};
}

Result<int> eventodaforma(Database& banco, const QString& forma) {
    auto r = banco.firstRow(
        QStringLiteral("SELECT evento FROM formas WHERE descricao=? ORDER BY codigo LIMIT 1"), {forma});
    if (!r) return fail(r.error());
    if (r->isEmpty()) return int(EventoSemForma);
    return int(r->integer(QStringLiteral("evento")));
}

Result<QString> formaporatalho(Database& banco, QChar letra) {
    auto v =
        banco.scalar(QStringLiteral("SELECT descricao FROM formas WHERE descricao IS NOT NULL AND atalho=? "
                                    "ORDER BY codigo LIMIT 1"),
                     {QString(letra.toUpper())});
    if (!v) return fail(v.error());
    return v->toString();
}

Result<qint64> clientedaforma(Database& banco, const QString& forma) {
    auto r = banco.firstRow(
        QStringLiteral("SELECT codigo_cliente FROM formas WHERE descricao=? ORDER BY codigo LIMIT 1"),
        {forma});
    if (!r) return fail(r.error());
    return r->isEmpty() ? qint64(0) : r->integer(QStringLiteral("codigo_cliente"));
}

Result<bool> planocomentrada(Database& banco, qint64 plano) {
    auto r = banco.firstRow(QStringLiteral("SELECT com_entrada FROM desdobra WHERE codigo=?"), {plano});
    if (!r) return fail(r.error());
    return !r->isEmpty() && r->boolean(QStringLiteral("com_entrada"));
}

Result<Decimal> totalpagamentos(Database& dblocal) {
    auto v = dblocal.scalar(QStringLiteral("SELECT SUM(valor) FROM venda1"));
    if (!v) return fail(v.error());
    return Decimal::fromVariant(*v);
}

Result<std::optional<Row>> formapordescricao(Database& banco, const QString& forma) {
    auto r = banco.firstRow(QStringLiteral("SELECT * FROM formas WHERE descricao=? ORDER BY codigo LIMIT 1"),
                            {forma});
    if (!r) return fail(r.error());
    if (r->isEmpty()) return std::optional<Row>();
    return std::optional<Row>(r.value());
}

QString descevento(int evento) {
    switch (evento) {
    case EventoCaixa:
        return QStringLiteral("Lcto.Caixa");
    case EventoReceber:
        return QStringLiteral("Ct.Receber");
    case EventoTef:
        return QStringLiteral("TEF PAYGO");
    case EventoPosEncargo:
        return QStringLiteral("Cartao POS - c/encargo");
    case EventoDigitavel:
        return QStringLiteral("TEF ou POS digitável");
    case EventoVale:
        return QStringLiteral("VALE");
    case EventoNenhuma:
        return QStringLiteral("Nenhuma ação");
    case EventoConvenio:
        return QStringLiteral("Convênio");
    case EventoPayer:
        return QStringLiteral("TEF PAYER");
    case EventoPix:
        return QStringLiteral("PIX INTEGRADO");
    default:
        return {};
    }
}

QString desceventolinha(int evento) {
    switch (evento) {
    case EventoCaixa:
        return QStringLiteral("Lcto.Caixa");
    case EventoReceber:
        return QStringLiteral("Ct.Receber");
    case EventoTef:
    case EventoPosEncargo:
    case EventoDigitavel:
        return QStringLiteral("TEF");
    case EventoVale:
        return QStringLiteral("VALE/CONTRAVALE");
    case EventoConvenio:
        return QStringLiteral("CONVENIO");
    default:
        return {}; // 6, 8, 9 and the return credit (99) show nothing
    }
}

QString statuslinha(bool pgto) {
    return pgto ? QStringLiteral("Lcto. Caixa") : QStringLiteral("Ct. Receber");
}

QStringList bandeirascartao() {
    return {QStringLiteral("Visa"),      QStringLiteral("MasterCard"), QStringLiteral("AmericanExpress"),
            QStringLiteral("Sorocred"),  QStringLiteral("DinersClub"), QStringLiteral("Elo"),
            QStringLiteral("Hipercard"), QStringLiteral("Aura"),       QStringLiteral("Cabal"),
            QStringLiteral("Outros")};
}

} // namespace quelvo::closing
