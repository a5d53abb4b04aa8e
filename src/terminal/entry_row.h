// The entry row of the terminal window as data, and what an entry operation asks the window to do next.
#pragma once

#include "common/decimal.h"
#include "common/formats.h"

#include <QString>

namespace quelvo::terminal {

// The entry fields keep their values in the precision of their display formats: quantities and
// unit prices with three decimals (formataqtde), money and percentages with two (formatavalor).
inline Decimal comoQtde(Decimal v) {
    return v.rounded(3, RoundingMode::HalfUp);
}
inline Decimal comoValor(Decimal v) {
    return v.rounded(2, RoundingMode::HalfEven);
}
inline QString textoQtde(Decimal v) {
    return formatPtBr(v, 3, RoundingMode::HalfUp);
}
inline QString textoValor(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

inline QString rotuloDescricao() {
    return QStringLiteral("Descrição do produto");
}
inline QString rotuloConsultaPreco() {
    return QStringLiteral("CONSULTAR PREÇO DE PRODUTO");
}
inline QString rotuloProduto() {
    return QStringLiteral("Produto");
}
inline QString rotuloSerie() {
    return QStringLiteral("Nº de série");
}

// What the window shows in its entry row. The window writes typed text into the fields it lets the
// operator edit and shows the rest; the engine reads and writes only this, never a widget.
struct EntryRow {
    QString edtref;       // the item field (upper case)
    QString edtdescricao; // at most 60 characters
    Decimal edtqtde = 1;  // 3 decimals
    Decimal edtvalor;     // unit price, 3 decimals
    Decimal edtdescontop; // discount %, 2 decimals
    QString edtun;
    Decimal edtsubtotal; // line total
    Decimal edtpgto;     // amount to pay ("Total R$"): negative when returns exceed purchases
    Decimal edtvlcr;     // the customer's open dues
    QString edt_serie;

    QString lbref = rotuloProduto();
    QString lbestoque; // "Estoque deste produto"
    QString lbdescricao = rotuloDescricao();
    bool lbdescricaoAlerta = false; // red: the price-check mode is on
    QString lbtotalqtde;

    bool descontoVisivel = true;    // edtdescontop and lbdesconto
    bool serieVisivel = false;      // edt_serie, enabled and shown
    bool descricaoEditavel = false; // edtdescricao not read-only
    bool btnedtdescricaoHabilitado = false;

    bool pgtoNegativo() const { return edtpgto.isNegative(); } // yellow on red
};

// Where the window puts the focus after an operation.
enum class Foco {
    Mantem, // where it is
    Ref,
    Descricao,
    Serie,
    Qtde,
    Valor,
    Descontop,
    Subtotal,
    Pgto,
    Grid,
};

// A screen the window opens after an operation.
enum class Tela {
    Nenhuma,
    Fechamento, // Tfrmfimg, with the hand-over values
    Devolucao,  // Tfrmdevolucao: a sale that only returns goods
};

// The hand-over to the closing screen.
struct PassagemFechamento {
    int tipo_operacao = 0;  // 0 sale, 4 closing of the service order carried by the lines
    Decimal valor_operacao; // gross total plus the delivery charge
    Decimal valor_desconto;
    Decimal valor_acrescimo;
    int forma_pgto = 0; // 1: a pre-sale that brought its payment lines
    Decimal edtdevolucoes;
    bool comEdtid = false; // a pre-sale terminal hands the item field's text over as edtid
    QString edtid;
    bool mostraChave = false;           // a return to a supplier: the purchase's access key is shown
    qint64 numero_compra_devolvida = 0; // the purchase whose key goes in edtchave
};

// What an operation asks of the window.
struct Desfecho {
    Foco foco = Foco::Mantem;
    Tela tela = Tela::Nenhuma;
    PassagemFechamento passagem;
};

} // namespace quelvo::terminal
