// Instalment plans and the instalments worked out from them.
#include "closing/instalments.h"

#include "closing/payment_methods.h"

#include <QVariant>

namespace quelvo::closing {

using store::Database;
using store::Row;

namespace {

const QString quantidadeInvalida = QStringLiteral("Quantidade de parcelas inválida !");
const QString vencimentoInvalido = QStringLiteral("Vencimento inválido !");
const QString diaInvalido = QStringLiteral("Dia de vencimento do plano inválido !");
const QString entradaMaior = QStringLiteral("Valor da entrada maior que o valor da venda !");

Decimal centavos(Decimal d) {
    return d.rounded(2, RoundingMode::HalfEven);
}

// The day of month `mes` (which may run past 12 into the following years) of `ano`, lowered to the
// month's last day when the month is shorter.
QDate diaDoMes(int ano, int mes, int dia) {
    ano += (mes - 1) / 12;
    mes = (mes - 1) % 12 + 1;
    const int ultimo = QDate(ano, mes, 1).daysInMonth();
    return QDate(ano, mes, std::min(dia, ultimo));
}

// Due dates of a monthly plan's n instalments. A date chosen by the cashier is the first due date
// as given, and the later ones keep its day; otherwise they fall on the plan's day, this month or
// the next (next when asked for, or when this month's day has already passed).
Result<QList<QDate>> datasmensais(const Plano& plano, int n, QDate hoje, QDate primeiraData) {
    QList<QDate> datas;
    if (n < 1) return datas;
    if (pededata(plano)) {
        if (!primeiraData.isValid() || primeiraData < hoje) return fail(vencimentoInvalido);
        for (int i = 0; i < n; ++i)
            datas.append(diaDoMes(primeiraData.year(), primeiraData.month() + i, primeiraData.day()));
        return datas;
    }
    const int dia = plano.vencimento_dia;
    if (dia < 1) return fail(diaInvalido);
    int mes = hoje.month();
    if (plano.inicio_parcelamento_mes_atual == InicioMesSubsequente)
        ++mes;
    else if (dia < hoje.day())
        ++mes;
    for (int i = 0; i < n; ++i)
        datas.append(diaDoMes(hoje.year(), mes + i, dia));
    return datas;
}

// Interest of a monthly plan: each instalment at juroMensal percent a month for the days until it
// falls due, in cents.
Decimal jurosmensais(const QList<Parcela>& parcelas, int primeira, Decimal juroMensal, QDate hoje) {
    Decimal j;
    for (int i = primeira; i < parcelas.size(); ++i)
        j += Decimal::fromInt(hoje.daysTo(parcelas[i].venc)) * parcelas[i].valor * juroMensal / 100 / 30;
    return centavos(j);
}

// Spreads the interest J over the instalments from `primeira` on; the last one takes what the
// rounding leaves, so they add up to the amount plus J.
void distribuijuros(QList<Parcela>& parcelas, int primeira, Decimal valor, Decimal j) {
    const int m = int(parcelas.size()) - primeira;
    if (m < 1) return;
    const Decimal quota = j / m;
    Decimal soma;
    for (int i = primeira; i < parcelas.size(); ++i) {
        parcelas[i].valor = centavos(parcelas[i].valor + quota);
        soma += parcelas[i].valor;
    }
    parcelas.last().valor += valor + j - soma;
}

// n instalments of the amount on the given dates; the last takes the rounding difference.
QList<Parcela> parcelasiguais(Decimal valor, const QList<QDate>& datas, const QString& forma) {
    QList<Parcela> parcelas;
    const int n = int(datas.size());
    if (n < 1) return parcelas;
    const Decimal v = centavos(valor / n);
    for (const QDate& d : datas)
        parcelas.append(Parcela{.venc = d, .valor = v, .forma = forma, .vlnominal = v});
    const Decimal resto = valor - v * n;
    parcelas.last().valor += resto;
    parcelas.last().vlnominal += resto;
    return parcelas;
}

Decimal soma(const QList<Parcela>& parcelas) {
    Decimal s;
    for (const Parcela& p : parcelas)
        s += p.valor;
    return s;
}

Plano planoDaRow(const Row& r) {
    Plano p;
    p.codigo = r.integer(QStringLiteral("codigo"));
    p.descricao = r.text(QStringLiteral("descricao"));
    p.parcelas = int(r.integer(QStringLiteral("parcelas")));
    p.periodo = int(r.integer(QStringLiteral("periodo")));
    p.partida = int(r.integer(QStringLiteral("partida")));
    p.forma = r.text(QStringLiteral("forma"));
    p.tipo = int(r.integer(QStringLiteral("tipo")));
    p.vencimento_dia = int(r.integer(QStringLiteral("vencimento_dia")));
    p.inicio_parcelamento_mes_atual = int(r.integer(QStringLiteral("inicio_parcelamento_mes_atual")));
    p.aplicar_juro = r.boolean(QStringLiteral("aplicar_juro"));
    p.com_entrada = r.boolean(QStringLiteral("com_entrada"));
    return p;
}

// Runs `work` in a transaction of its own unless the caller already holds one.
template <typename F> Status numatransacao(Database& db, F&& work) {
    if (db.inTransaction()) return work();
    store::Transaction t(db);
    if (!t.status()) return t.status();
    if (auto s = work(); !s) return s;
    return t.commit();
}

QVariant money(Decimal d) {
    return QVariant::fromValue(d);
}

} // namespace

QString desctipo(int tipo) {
    return tipo == PlanoMensal ? QStringLiteral("Periódico mensal") : QStringLiteral("Por prazos");
}

QString descinicioparcelamento(int inicio) {
    return inicio == InicioMesSubsequente ? QStringLiteral("Mes subsequente")
                                          : QStringLiteral("Mês corrente");
}

Result<std::optional<Plano>> buscaplano(Database& banco, qint64 codigo) {
    auto r = banco.firstRow(QStringLiteral("SELECT * FROM desdobra WHERE codigo=?"), {codigo});
    if (!r) return fail(r.error());
    if (r->isEmpty()) return std::optional<Plano>();
    return std::optional<Plano>(planoDaRow(*r));
}

Result<QList<Plano>> planos(Database& banco) {
    auto rows = banco.rows(QStringLiteral("SELECT * FROM desdobra ORDER BY codigo"));
    if (!rows) return fail(rows.error());
    QList<Plano> out;
    for (const Row& r : *rows)
        out.append(planoDaRow(r));
    return out;
}

bool pededata(const Plano& plano) {
    return plano.vencimento_dia > 31;
}

QDate datasugerida(const Plano& plano, QDate hoje) {
    return plano.inicio_parcelamento_mes_atual != 0 ? hoje.addDays(30) : hoje;
}

Result<Parcelamento> gerarparcelas(const Plano& plano, Decimal valor, QDate hoje, QDate primeiraData,
                                   Decimal juroMensal) {
    const int n = plano.parcelas;
    if (n < 1) return fail(quantidadeInvalida);
    auto datas = datasmensais(plano, n, hoje, primeiraData);
    if (!datas) return fail(datas.error());
    Parcelamento r;
    r.parcelas = parcelasiguais(valor, *datas, plano.forma);
    if (plano.aplicar_juro && !juroMensal.isZero())
        distribuijuros(r.parcelas, 0, valor, jurosmensais(r.parcelas, 0, juroMensal, hoje));
    r.juros = soma(r.parcelas) - valor;
    return r;
}

Result<Parcelamento> desdobrar(int qtde_parcelas, int prazo_inicial, int periodo_entre_parcelas,
                               Decimal percentual_desconto, Decimal taxa_juros, Decimal valor_pagamento,
                               const QString& forma, QDate hoje) {
    if (qtde_parcelas < 1) return fail(quantidadeInvalida);
    const int n = qtde_parcelas;
    // The discount lowers what is split; the rounding differences are squared against that amount,
    // not against the amount before the discount, or the discount would come back on the first one.
    const Decimal nominal = centavos(valor_pagamento - valor_pagamento * percentual_desconto / 100);
    const Decimal v = centavos(nominal / n);

    QList<QDate> datas;
    Decimal juros;
    for (int i = 0; i < n; ++i) {
        const int dias = prazo_inicial + periodo_entre_parcelas * i;
        datas.append(hoje.addDays(dias));
        juros += taxa_juros / 100 * v / 30 * Decimal::fromInt(dias);
    }
    const Decimal j = centavos(juros / n);
    const Decimal total = centavos(nominal + juros);

    Parcelamento r;
    for (const QDate& d : datas)
        r.parcelas.append(Parcela{.venc = d, .valor = v + j, .forma = forma, .vlnominal = v});
    r.parcelas.first().valor += total - soma(r.parcelas);
    r.parcelas.first().vlnominal += nominal - v * n;
    r.juros = soma(r.parcelas) - valor_pagamento;
    return r;
}

Result<Parcelamento> parcelascomentrada(const Plano& plano, Decimal valorVenda, Decimal entrada,
                                        QDate dataEntrada, const QString& formaEntrada, QDate dataInicial,
                                        bool incluirEncargos, Decimal juroMensal, QDate hoje) {
    if (plano.parcelas < 1) return fail(quantidadeInvalida);
    entrada = centavos(entrada);
    if (entrada > centavos(valorVenda)) return fail(entradaMaior);
    const Decimal resto = valorVenda - entrada;
    const int m = plano.parcelas - 1;
    auto datas = datasmensais(plano, m, hoje, dataInicial);
    if (!datas) return fail(datas.error());

    Parcelamento r;
    r.parcelas.append(Parcela{.venc = dataEntrada.isValid() ? dataEntrada : hoje,
                              .valor = entrada,
                              .forma = formaEntrada,
                              .vlnominal = entrada});
    r.parcelas.append(parcelasiguais(resto, *datas, plano.forma));
    if (incluirEncargos && m > 0 && !juroMensal.isZero())
        distribuijuros(r.parcelas, 1, resto, jurosmensais(r.parcelas, 1, juroMensal, hoje));
    r.juros = soma(r.parcelas) - valorVenda;
    return r;
}

Decimal entradasugerida(const Plano& plano, Decimal valorVenda) {
    return plano.parcelas < 1 ? valorVenda : centavos(valorVenda / plano.parcelas);
}

Status gravavenda2(Database& dblocal, const QList<Parcela>& parcelas) {
    return numatransacao(dblocal, [&]() -> Status {
        if (auto s = dblocal.execute(QStringLiteral("DELETE FROM venda2")); !s) return s;
        for (const Parcela& p : parcelas) {
            auto s = dblocal.execute(
                QStringLiteral("INSERT INTO venda2 (venc,valor,forma,vlnominal,imprimeadicional,"
                               "imprimecarne) VALUES (?,?,?,?,?,?)"),
                {p.venc, money(p.valor), p.forma, money(p.vlnominal), p.imprimeadicional, p.imprimecarne});
            if (!s) return s;
        }
        return {};
    });
}

Status lancaparcelas(Database& dblocal, Database& banco, const QList<Parcela>& parcelas,
                     std::optional<int> eventoFixo) {
    // The methods' events are read before the local write begins.
    QList<LinhaPagamento> linhas;
    for (const Parcela& p : parcelas) {
        LinhaPagamento l;
        l.venc = p.venc;
        l.valor = p.valor;
        l.forma = p.forma;
        l.vlnominal = p.vlnominal;
        l.imprimeadicional = p.imprimeadicional;
        l.imprimecarne = p.imprimecarne;
        if (eventoFixo) {
            l.evento = *eventoFixo;
            l.pgto = false;
        } else {
            auto e = eventodaforma(banco, p.forma);
            if (!e) return fail(e.error());
            l.evento = *e;
        }
        linhas.append(l);
    }
    return numatransacao(dblocal, [&]() -> Status {
        for (const LinhaPagamento& l : linhas)
            if (auto s = lancapagamento(dblocal, l); !s) return s;
        return {};
    });
}

} // namespace quelvo::closing
