// The state of the sale in progress that the terminal window and the other screens share.
#pragma once

#include "app/cadastro_cliente.h"
#include "common/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quelvo {

// Kinds of line the entry row is writing (venda.tipo of the line it becomes).
enum TipoVenda { VendaProduto = 0, VendaTituloReceber = 1, VendaTituloPagar = 10 };

// Entry modes of the terminal (path.ZV_formaoperacao).
enum FormaOperacao { OperacaoCampoACampo = 0, OperacaoRapida = 1 };

// Plain data: the screens read and write it directly, the item-entry engine keeps it consistent.
// Money and quantities are held as numbers; screens format them when they show them.
struct SaleState {
    // --- The entry mode and the item being entered ---------------------------------------------
    int formaoperacao = OperacaoCampoACampo;
    bool novo = true; // the entry row appends a line (true) or edits a grid line (false)
    int tipovenda = VendaProduto;
    bool promocao = false;               // the current item is on offer
    bool Venda_Produto_Consulta = false; // price-check mode (quick mode only)
    bool Venda_Confirmar = false;        // the price check's answer
    QString descricao_produto;           // the description as loaded, to tell an edited one
    bool descricao_alterada = false;

    qint64 Venda_Produto_Codigo = 0; // product code; for a title line the title's nro
    QString Venda_Produto_Similar;
    QString Venda_Produto_Marca;
    QString Venda_Produto_Barra;
    QString Venda_Produto_Linha;
    qint64 Venda_Produto_Cod_Grupo = 0;
    QString Venda_Produto_complementos; // informacao_complementar of the line
    QString Venda_Produto_Prateleira;
    QString Venda_Produto_Box;
    QString Venda_Produto_Serie;
    QDate Venda_Produto_Dt_Compra;
    QDate Venda_Produto_Dt_Venda;
    QDate Venda_Produto_Dt_Entrega;
    QTime Venda_Produto_Hr_Entrega;
    bool Venda_Produto_Entregar = false;
    Decimal Venda_Produto_Estoque;
    Decimal Venda_Produto_Vl_Minimo; // unit price floor
    Decimal Venda_Produto_Vl_Custo;
    Decimal Venda_Produto_Vl_Preco;    // list price
    Decimal Venda_Produto_Vl_Liquido;  // net unit price
    Decimal Venda_Produto_Vl_Desconto; // unit discount
    Decimal Venda_Produto_Vl_Total;    // a line total given instead of a quantity
    Decimal Venda_Produto_vBCSTRet;
    Decimal Venda_Produto_vICMSSTRet;
    Decimal Venda_Produto_pST;
    // Title lines keep the charges of the title so that settling it writes them back unchanged.
    Decimal Venda_Produto_Vl_Juro;
    Decimal Venda_Produto_Vl_Multa;

    bool Venda_Definiu_Subtotal = false; // the line total was typed instead of a quantity
    Decimal Venda_Subtotal_definido;

    // --- Returns -------------------------------------------------------------------------------
    bool Venda_Produto_Devolucao = false; // the entry row describes a returned item
    qint64 Venda_Numero_venda = 0;        // the recorded sale the returned item comes from
    qint64 Venda_Produto_Item = 0;        // the item key of its line in that sale
    int Venda_Produto_Destino_Dev = 0;
    bool devolucao_fornecedor = false;
    qint64 numero_compra_devolvida = 0;
    bool compra_estorna_financeiro = false;

    // --- Customer, salesperson, identifiers ----------------------------------------------------
    QString Venda_Codigo_Cliente; // empty: no customer chosen
    QString Venda_cliente_Nome;   // the name shown in the footer
    qint64 Venda_Vendedor_Codigo = 0;
    QString Venda_Vendedor_Nome;
    qint64 terminal_consumidor = 0; // the default consumer: first row of cliente
    QString terminal_nome_consumidor;
    qint64 terminal_cliente_finalizar = 0; // the chosen customer, else the default consumer
    qint64 terminal_codigo_servico = 0;
    QString terminal_descricao_servico;
    Decimal terminal_valor_servico;
    QString Venda_ID1;
    QString Venda_ID2;
    QString Venda_ID3;
    QString Venda_ID4;
    // The recipient of the fiscal document (a registered customer, or a name and CPF/CNPJ typed for
    // this sale only), the consumer's tax id asked when the document is issued, and the lines of the
    // complementary document of a quote.
    TCadastro_cliente terminal_NFe_Destinatario;
    QString ECF_CPF_CNPJ_Cliente;
    QString host_qfx_ws; // the store-network web service, found at start-up
    QStringList documento_complementar_cf;
    // The customer whose account an agreement payment settles (closing screen kinds 1 and 2), and the
    // service order the sale closes or advances.
    qint64 terminal_cliente_convenio = 0;
    qint64 numero_os_selecionada = 0;

    // --- Running totals (worked out by soma) ---------------------------------------------------
    Decimal Venda_Total_Bruto;
    Decimal Venda_Total_Desconto;
    Decimal Venda_Total_Liquido;
    Decimal Venda_Total_Minimo;
    Decimal Venda_Total_MO;
    Decimal Venda_Total_Despesas;
    Decimal Venda_Total_Devolucao;
    Decimal Venda_Total_CR;
    Decimal Venda_Total_Arredondamento;
    Decimal Valor_CP; // payable titles taken into the sale

    // --- Delivery ------------------------------------------------------------------------------
    bool Venda_Tele_entrega = false;
    Decimal Venda_valor_frete;
    int Venda_minutos_p_entrega = 0;
    QString enderecoentrega;
    QString bairroentrega;
    QString cidadeentrega;
    QString obsentrega;

    // --- Pre-sales, service orders, last numbers -----------------------------------------------
    QString Venda_Prevenda_Carregada_Numero;
    QString Venda_Prevenda_Numero_Ultima;
    bool pre_venda_formas = false;
    bool pre_venda_Conferida = false;
    qint64 Codigo_conferente = 0;
    QDate data_conferencia;
    QTime hora_conferencia;
    QDate data_pre_venda;
    QTime hora_pre_venda;
    bool tem_pre_venda = false;
    qint64 numero_os_carregada = 0;
    QString Venda_Numero_Ultima;
};

} // namespace quelvo
