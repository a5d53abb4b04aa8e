// Goods going back to a supplier from a recorded purchase: the purchases entered into stock, their
// items, and the chosen items turned into supplier-return lines of the current sale. Which items are
// marked is this terminal's own business: the marks live in the screen, never in the shared purchase.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quelvo::history {

// "Buscar": the period of entry, and optionally part of the document number and the supplier.
struct FiltroCompras {
    QDate inicio, fim;
    QString documento; // any part of it, taken as plain text
    qint64 fornecedor = 0;
};

struct CompraLancada {
    qint64 numero = 0;
    QString documento, chave;
    QDate emissao, data;
    Decimal valorNF, desconto;
    qint64 fornecedor = 0;
    QString nomeFornecedor;
    bool devolvidaCompleta = false;
};

struct ItemCompra {
    qint64 item = 0;
    qint64 codigo = 0;
    QString ref, descricao, un, classe, linha;
    Decimal qtde, custo, margem, venda;
    bool devolvido = false;
};

// One item to return: the whole of it, or `qtde` of it.
struct ItemADevolver {
    qint64 item = 0;
    std::optional<Decimal> qtde;
};

QString mensagemNenhumMarcado();     // "Nenhum produto selecionado para a Movimentação!"
QString mensagemSoUmParcial();       // "Só é possível devolver parcialmente um item, desmarque os demais"
QString mensagemQtdeMaior();         // "Quantidade maior do que disponível, impossível executar!"
QString mensagemItemJaDevolvido();   // an item already returned to the supplier
QString mensagemQtdeInvalida();      // an empty, zero or malformed partial quantity

// Purchases entered into stock (status 'B') in the period, newest first.
Result<QList<CompraLancada>> compraslancadas(store::Database& banco, const FiltroCompras& filtro);
Result<QList<ItemCompra>> itensdacompra(store::Database& banco, qint64 compra);

// The partial quantity as typed ("2", "1,5"): refused when empty, zero, malformed or above `maximo`.
Result<Decimal> qtdeparcial(const QString& texto, Decimal maximo);

// Appends the items as supplier-return lines of the current sale and sets the terminal for returning
// purchase `compra` to its supplier (who becomes the sale's customer). Read again from the store, so an
// item another terminal returned meanwhile is refused; nothing is appended when anything is refused.
Status devolvecompra(TerminalContext& ctx, qint64 compra, const QList<ItemADevolver>& itens,
                     bool estornaFinanceiro);

} // namespace quelvo::history
