// Instalment plans (desdobra) and the instalments worked out from them: monthly plans, splits by
// terms, and monthly plans with a down payment.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quelvo::closing {

// Plan kinds (desdobra.tipo): 1 is monthly with a fixed day, anything else is by terms in days.
constexpr int PlanoMensal = 1;
// desdobra.inicio_parcelamento_mes_atual: 1 starts next month, anything else this month.
constexpr int InicioMesSubsequente = 1;

struct Plano {
    qint64 codigo = 0;
    QString descricao;
    int parcelas = 0;
    int periodo = 0; // days between instalments (by terms)
    int partida = 0; // days to the first instalment (by terms)
    QString forma;   // method of the instalments (formas.descricao)
    int tipo = 0;
    int vencimento_dia = 0; // day of the month; above 31 the first due date is asked for
    int inicio_parcelamento_mes_atual = 0;
    bool aplicar_juro = false;
    bool com_entrada = false;
};

// The names the plan list shows for tipo and inicio_parcelamento_mes_atual.
QString desctipo(int tipo);                 // "Periódico mensal" / "Por prazos"
QString descinicioparcelamento(int inicio); // "Mes subsequente" / "Mês corrente"

Result<std::optional<Plano>> buscaplano(store::Database& banco, qint64 codigo);
// Every plan, by codigo.
Result<QList<Plano>> planos(store::Database& banco);

// One worked-out instalment (a venda2 row).
struct Parcela {
    QDate venc;
    Decimal valor; // with interest
    QString forma;
    Decimal vlnominal; // without interest
    bool imprimeadicional = false;
    bool imprimecarne = false;
};

struct Parcelamento {
    QList<Parcela> parcelas;
    Decimal juros; // interest added over the amount split: Σ valor − the amount
};

// Whether the plan's first due date is asked of the cashier (vencimento_dia above 31).
bool pededata(const Plano& plano);
// The date the "Vencimento da venda" prompt proposes: today + 30 for a plan that starts next month
// (any non-zero inicio_parcelamento_mes_atual), otherwise today.
QDate datasugerida(const Plano& plano, QDate hoje);

// Monthly plan: parcelas instalments of the value on a fixed day of the month (or, when pededata, on
// the day of primeiraData, starting at primeiraData). The rounding difference goes to the last
// instalment; with aplicar_juro, juroMensal (percent a month) is spread over the instalments.
Result<Parcelamento> gerarparcelas(const Plano& plano, Decimal valor, QDate hoje, QDate primeiraData,
                                   Decimal juroMensal);

// Split by terms: qtde_parcelas instalments due prazo_inicial + periodo_entre_parcelas × i days from
// today, with simple interest at taxa_juros percent a month; the rounding difference goes to the first.
Result<Parcelamento> desdobrar(int qtde_parcelas, int prazo_inicial, int periodo_entre_parcelas,
                               Decimal percentual_desconto, Decimal taxa_juros, Decimal valor_pagamento,
                               const QString& forma, QDate hoje);

// Monthly plan with a down payment: the first Parcela is the down payment (entrada, due dataEntrada or
// today when that is not a date, method formaEntrada), then parcelas − 1 instalments of the rest of
// valorVenda. dataInicial is the first instalment's date when pededata(plano).
Result<Parcelamento> parcelascomentrada(const Plano& plano, Decimal valorVenda, Decimal entrada,
                                        QDate dataEntrada, const QString& formaEntrada, QDate dataInicial,
                                        bool incluirEncargos, Decimal juroMensal, QDate hoje);

// The down payment the dialog proposes: the sale value / parcelas, as money.
Decimal entradasugerida(const Plano& plano, Decimal valorVenda);

// Replaces the contents of venda2 with the instalments.
Status gravavenda2(store::Database& dblocal, const QList<Parcela>& parcelas);
// Appends the instalments to venda1 as settlement lines. With eventoFixo (a split by terms passes 1)
// every line gets that event and pgto false; without, each line gets the event of its method and pgto
// and saldo stay empty until the confirmation.
Status lancaparcelas(store::Database& dblocal, store::Database& banco, const QList<Parcela>& parcelas,
                     std::optional<int> eventoFixo);

} // namespace quelvo::closing
