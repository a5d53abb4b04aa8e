// A recorded sale as receipts, reports and returns read it: the stored rows and the values worked out from
// them.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace quelvo::closing {

// ---- Values of the sale (cupom) -------------------------------------------------------------------

// "Cancelada" for a reversed sale, else "Ativa".
QString descstatus(bool estornado);
// desconto + arredondamento.
Decimal vl_descontos_geral(Decimal desconto, Decimal arredondamento);
// produtos + servicos + despesas + encargos − desconto − arredondamento.
Decimal vl_total_geral(Decimal produtos, Decimal servicos, Decimal despesas, Decimal encargos,
                       Decimal desconto, Decimal arredondamento);
// (desconto + arredondamento) / produtos × 100, two decimals; 0 when produtos is not above 0.
Decimal percentual_desconto_total(Decimal desconto, Decimal arredondamento, Decimal produtos);
// arredondamento / (produtos − desconto) × 100, four decimals; 0 when the difference is not above 0.
Decimal percentual_arredondamento(Decimal arredondamento, Decimal produtos, Decimal desconto);

// ---- Values of a product line (cupom1) ------------------------------------------------------------

// qtde × valor.
Decimal totalitem(Decimal qtde, Decimal valor);
// The unit value after the item's discount percent `desconto` and then, when the sale has one, the
// sale's discount percent `taxa_desc_total`. Unrounded (six places).
Decimal liquidounitario(Decimal valor, Decimal desconto, Decimal taxa_desc_total);
// The net unit value with five decimals.
Decimal valor_liquido_unitario(Decimal valor, Decimal desconto, Decimal taxa_desc_total);
// qtde × the net unit value, two decimals.
Decimal total_liquido(Decimal qtde, Decimal valor, Decimal desconto, Decimal taxa_desc_total);
// The quantity still returnable: qtde − qtde_devolvida.
Decimal saldo_qtde_venda(Decimal qtde, Decimal qtde_devolvida);
// The unit discount of the item's own percent: desconto / 100 × valor.
Decimal vl_desconto_percentual(Decimal desconto, Decimal valor);
// qtde × the unit discount: of the sale's percent when it has one, else of the item's.
Decimal vl_descontos_geral_item(Decimal qtde, Decimal valor, Decimal desconto, Decimal taxa_desc_total);
// The item's share of the sale's rounding: qtde × net unit value / produtos × arredondamento, four
// decimals; 0 when produtos is not above 0.
Decimal vl_arredondamento(Decimal qtde, Decimal liquidoUnitario, Decimal produtos, Decimal arredondamento);
// The item's whole discount as a percent of its price: (valor − net unit value) / valor × 100, two
// decimals; 0 for an item without price.
Decimal percentual_desconto_geral(Decimal valor, Decimal desconto, Decimal taxa_desc_total);

// ---- The rows -------------------------------------------------------------------------------------

// One product line with what is looked up for it.
struct ItemRegistrado {
    qint64 item = 0;
    qint64 codigo = 0;
    Decimal qtde;
    Decimal valor;
    Decimal custo;
    Decimal desconto; // percent
    // From the product, the returns, the serials and the sellers.
    QString ref;
    QString descricao;
    QString un;
    QString barra;
    QString marca;
    QString linha;
    Decimal venda; // current list price
    Decimal qtde_devolvida;
    QString serie;
    qint64 codigo_vendedor = 0;
};

// One settlement line (cupom2).
struct PagamentoRegistrado {
    QString dup;
    QDate venc;
    Decimal valor;
    QString forma;
    bool pgto = false;
    int evento = 0;
    bool imprimiradicional = false;
    bool imprimircarne = false;
    Decimal vl_pgto_liquido;
    int tpIntegra = 0;
    QString CNPJ;
    std::optional<int> tBand;
    QString cAut;
    QString NSU;
    QString E2E;
    QString rede;
    QString tef_doc;
};

// A recorded sale: the cupom row, its product lines and its settlement lines.
struct VendaRegistrada {
    qint64 numero = 0;
    QDate data;
    QTime hora;
    qint64 codigo = 0; // customer
    QString nome_cliente;
    Decimal produtos;
    Decimal servicos;
    Decimal desconto;
    Decimal arredondamento;
    Decimal taxa_desc_total;
    Decimal encargos;
    Decimal despesas;
    Decimal total;
    qint64 movimento = 0;
    qint64 vendedor = 0;
    qint64 atendente = 0;
    QString terminal;
    qint64 id = 0;
    qint64 Turno_Numero = 0;
    qint64 filial_geradora_da_receita = 0;
    QString chave_compra;
    bool estornado = false;
    qint64 nfce_numero = 0;
    qint64 osnumero = 0;
    Decimal vl_frete;
    QString gravacao;
    QList<ItemRegistrado> itens;           // in item order
    QList<PagamentoRegistrado> pagamentos; // in document order

    QString descstatus() const { return closing::descstatus(estornado); }
    Decimal vl_descontos_geral() const { return closing::vl_descontos_geral(desconto, arredondamento); }
    Decimal vl_total_geral() const {
        return closing::vl_total_geral(produtos, servicos, despesas, encargos, desconto, arredondamento);
    }
    Decimal percentual_desconto_total() const {
        return closing::percentual_desconto_total(desconto, arredondamento, produtos);
    }
    Decimal percentual_arredondamento() const {
        return closing::percentual_arredondamento(arredondamento, produtos, desconto);
    }

    // The line values, with the sale's discount percent and rounding.
    Decimal liquidounitario(const ItemRegistrado& i) const {
        return closing::liquidounitario(i.valor, i.desconto, taxa_desc_total);
    }
    Decimal total_liquido(const ItemRegistrado& i) const {
        return closing::total_liquido(i.qtde, i.valor, i.desconto, taxa_desc_total);
    }
    Decimal vl_descontos_geral(const ItemRegistrado& i) const {
        return closing::vl_descontos_geral_item(i.qtde, i.valor, i.desconto, taxa_desc_total);
    }
    Decimal vl_arredondamento(const ItemRegistrado& i) const {
        return closing::vl_arredondamento(i.qtde, liquidounitario(i), produtos, arredondamento);
    }
    Decimal percentual_desconto_geral(const ItemRegistrado& i) const {
        return closing::percentual_desconto_geral(i.valor, i.desconto, taxa_desc_total);
    }
};

// Reads sale `numero` with its lines; a sale that is not there is an error.
Result<VendaRegistrada> carregavenda(store::Database& banco, qint64 numero);

} // namespace quelvo::closing
