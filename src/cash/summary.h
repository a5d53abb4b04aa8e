// The figures of a shift as its summary shows them: totals by payment method and by operation, money in,
// money out and balance.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QString>

#include <optional>

namespace quelvo::cash {

struct ResumoForma {
    QString forma; // payment method description
    Decimal valor; // net: entrada - saida
};

struct ResumoOperacao {
    int status = 0;
    QString descricao; // descoperacao(status)
    Decimal valor;
};

// The products of the shift's reversed sales, each once with its quantities summed.
struct Devolucao {
    qint64 codigo = 0;
    QString ref;
    QString descricao;
    QString un;
    QString classe; // the product's marca
    Decimal qtde;
};

// An item removed from a sale in progress during the shift (pdv2), with the names shown for it.
struct ItemRemovido {
    QDate data;
    QTime hora;
    qint64 codigo = 0;
    QString descricao; // the product's, empty when it no longer exists
    Decimal qtde;
    Decimal valor;
    qint64 operador = 0;
    QString nomeOperador;
};

// What the shift cancelled: reversed sales and removed items.
struct Cancelamentos {
    qint64 cupons = 0;  // reversed sales of the shift
    Decimal valorCupons; // their totals
    qint64 itens = 0;   // removed-item rows
    Decimal valorItens; // sum of qtde*valor of those rows
    QList<Devolucao> devolucoes;
    QList<ItemRemovido> removidos;
};

struct ResumoTurno {
    qint64 numero = 0;
    bool encontrado = false;      // false: no such shift, every figure stays empty
    store::Row turno;             // the pdv row
    QList<store::Row> movimentos; // every movement of the shift, code 20 included (they are listed)
    // Rows in the order their method or code first appears; code 20 is left out of these and the totals.
    QList<ResumoForma> formas;
    QList<ResumoOperacao> operacoes;
    Decimal entradas;
    Decimal saidas;
    Decimal saldo;  // entradas - saidas
    Decimal vendas; // net of codes 1 and 30
    Decimal outras; // net of every other code
    // Only when asked for (the terminal summary): the closed-shift browser shows none.
    std::optional<Cancelamentos> cancelamentos;
};

// Reads shift `numero` and its movements from the store and works out its figures; with
// `comCancelamentos`, the shift's cancellations too.
Result<ResumoTurno> carregaresumo(store::Database& banco, qint64 numero, bool comCancelamentos = false);

// The products of the shift's reversed sales, in the order they first appear, read in one join (a
// product deleted since is left out).
Result<QList<Devolucao>> produtosestornados(store::Database& banco, qint64 numero);
// Reversed sales, removed items and their values.
Result<Cancelamentos> carregacancelamentos(store::Database& banco, qint64 numero);

} // namespace quelvo::cash
