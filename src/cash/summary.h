// The figures of a shift as its summary shows them: totals by payment method and by operation, money in,
// money out and balance.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"
#include "store/row.h"

#include <QList>
#include <QString>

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
};

// Reads shift `numero` and its movements from the store and works out its figures.
Result<ResumoTurno> carregaresumo(store::Database& banco, qint64 numero);

} // namespace quelvo::cash
