// What the page reports of a recorded sale print: the sale with everything looked up for it, and the
// prepared lists of the report data module (product lines, text lines, settlement columns, totals).
#pragma once

#include "app/context.h"
#include "closing/delivery_address.h"
#include "closing/recorded_sale.h"
#include "common/decimal.h"
#include "common/result.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace quelvo::printing {

// The shop as the report headers show it (sistema), and the logo when the working folder has one.
struct CabecalhoLoja {
    QString fantasia;
    QString razao;
    QString endereco_completo; // endereco + ", " + nro + " " + complemento, empty parts left out
    QString bairro;
    QString cidade;
    QString uf;
    QString telefone;
    QString email;
    QString logo; // full path of "logo.bmp" in the working folder, empty when there is none
};

// The sale's customer as looked up from cliente.
struct ClienteVenda {
    qint64 codigo = 0;
    QString nome;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString telefone;
    QString email;
    QString cnpj;
    QString ie;
};

// One of the four identification values typed for the sale, with its label.
struct IdentificadorVenda {
    QString rotulo;
    QString valor;
};

// The delivery address of the sale (cupom10).
using EnderecoEntrega = closing::EnderecoEntrega;

// A service charged in the sale (cupom3).
struct ServicoVenda {
    qint64 codigo = 0;
    QString descricao;
    Decimal qtde;
    Decimal vlliquido;
};

// Goods sold and still to be delivered (cupom11).
struct ItemEntrega {
    QString ref;
    QString descricao;
    QString un;
    QString marca;
    Decimal qtde;
    QDate data_para_entregar;
    QTime hora_para_entrega;
};

// A returned quantity of one of the sale's lines (cupom14).
struct DevolucaoItem {
    qint64 item = 0;
    Decimal qtde_devolvida;
};

// A voucher handed out as change (cupom6).
struct ValeVenda {
    QString documento;
    Decimal valor;
};

// A recorded sale with everything its reports look up.
struct DadosVenda {
    closing::VendaRegistrada venda;
    CabecalhoLoja loja;
    ClienteVenda cliente;
    QString nomevendedor;
    QString nomeatendente;
    QList<IdentificadorVenda> identificadores;     // always four; empty values when the sale has none
    std::optional<EnderecoEntrega> entrega;        // only when the sale has a delivery address
    QHash<qint64, QString> descricoesAlternativas; // by item; only non-blank ones
    QHash<QString, QString> valesPagamento;        // cupom2.numero_do_vale by dup
    QList<ServicoVenda> servicos;
    QList<DevolucaoItem> devolucoes;
    QList<ItemEntrega> entregas;
    QList<ValeVenda> vales;

    // The description a line is printed with: its alternative one when it has it.
    QString descricaoItem(const closing::ItemRegistrado& i) const;
    const closing::ItemRegistrado* itemPorChave(qint64 item) const;
};

// The shop's header from the settings row and the working folder.
CabecalhoLoja cabecalholoja(const store::Row& sistema, const QString& workDir);

// Reads sale `numero` with all its report data, after reading sistema again. Nothing when the sale is not
// in the store; an error when the store could not be read.
Result<std::optional<DadosVenda>> carregadadosvenda(TerminalContext& ctx, qint64 numero);

// ---- The report data module's lists -----------------------------------------------------------------

// One printed product line (tblprodimpressoes): every field as printed.
struct ProdImpressao {
    QString ref;
    QString descricao;
    QString un;
    QString marca;
    QString qtde;
    QString preco;
    QString desconto;
    QString total;
};

// The product lines of the standard, stub and larger-type receipts.
QList<ProdImpressao> linhasimpressao(const DadosVenda& d);
// The lines (tbllista) of the simplified receipt.
QStringList listasimplificada(const DadosVenda& d);
// The lines of the receipt with kit composition; reads each kit's components (prod1).
Result<QStringList> listamontado(store::Database& banco, const DadosVenda& d);
// The lines of the return receipt, one per returned quantity.
QStringList listadevolucao(const DadosVenda& d);
// What the returned quantities are worth: Σ returned quantity × price.
Decimal totaldevolucao(const DadosVenda& d);

// ---- Summary of the receipts --------------------------------------------------------------------------

// The settlement lines split into the two summary columns. `naEsquerda` lines go to the left column;
// `larguraForma` is the width the method is cut or padded to; the stub receipts print the right column
// without the blank after the method.
struct ColunasPagamento {
    QStringList esquerda;
    QStringList direita;
};
ColunasPagamento colunaspagamento(const DadosVenda& d, int naEsquerda, int larguraForma, bool canhoto);

// Which summary items a receipt shows. Discount, services, expenses and charges are left out when 0, and
// the gross value is shown only when one of those four was left out.
struct ResumoVisivel {
    bool bruto = true;
    bool desconto = true;
    bool servicos = true;
    bool despesas = true;
    bool encargos = true;
};
// `desconto` is the discount the form tests: desconto + arredondamento on the standard receipt, the
// sale's general discount on the stub receipts (the same sum).
ResumoVisivel resumovisivel(const closing::VendaRegistrada& v, Decimal desconto);

// ---- The sale's e-mail --------------------------------------------------------------------------------

// "PD-" + number + ".pdf"
QString nomearquivopdf(qint64 numero);

// Subject and body of the e-mail that carries the receipt as a PDF file.
struct EmailVenda {
    QString assunto;
    QStringList corpo;
};
EmailVenda emailvenda(const DadosVenda& d);

// ---- Barcodes -----------------------------------------------------------------------------------------

// The 95 modules of an EAN-13 bar code ("1" bar, "0" space) for the first 12 digits of `codigo` and
// their check digit; empty when those are not 12 digits.
QString barrasean13(QStringView codigo);

} // namespace quelvo::printing
