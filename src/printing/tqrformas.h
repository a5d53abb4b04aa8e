// The report forms of a recorded sale: each lays its bands out from the sale's data and the prepared
// lists of the report data module.
#pragma once

#include "printing/report_data.h"
#include "printing/report_data_bands.h"

namespace quelvo::printing {

// Standard graphic receipt ("Zirivo Cupom2"): detail from tblprodimpressoes.
struct Tqrcupomv {
    static Relatorio monta(const DadosVenda& d, const QList<ProdImpressao>& tblprodimpressoes);
};

// Receipt with a detachable stub ("Zirivo Cupom Canhoto2"), and the same in larger type.
struct Tqrcupom_canhoto {
    static Relatorio monta(const DadosVenda& d, const QList<ProdImpressao>& tblprodimpressoes);
};
struct Tqrcupom_canhotoletramaior {
    static Relatorio monta(const DadosVenda& d, const QList<ProdImpressao>& tblprodimpressoes);
};

// Simplified receipt ("Zirivo Cupom_simplificado"): detail from tbllista.
struct Tqrcupom_simplificado {
    static Relatorio monta(const DadosVenda& d, const QStringList& tbllista);
};

// Receipt with the composition of kit products: detail from tbllista.
struct Tqrcupom_montado {
    static Relatorio monta(const DadosVenda& d, const QStringList& tbllista);
};

// Return receipt ("Zirivo Recibo Devolução"): detail from tbllista.
struct Tqrdevolve {
    static Relatorio monta(const DadosVenda& d, const QStringList& tbllista);
};

// Delivery guide ("Zirivo Entrega"): detail from the goods still to be delivered.
struct Tqrguiaentrega {
    static Relatorio monta(const DadosVenda& d);
};

// The graphic change voucher of the voucher report window: one voucher per change voucher of the sale.
struct Rlvalecompra {
    static Relatorio monta(const DadosVenda& d, const QString& terminal);
};

// ---- Pieces the forms share ----------------------------------------------------------------------------

namespace tqr {

// The header of the receipts, return receipt and delivery guide: shop, sale, customer, identifiers and,
// when the sale has one, the delivery address. 334 units high with the delivery block, 272 without.
struct OpcoesCabecalho {
    QString titulo;          // printed under the shop's data; none on the receipts
    bool pagina = true;      // "Página:" with the page number
    bool documentos = false; // the customer's "CNPJ/CPF:" and "Insc.Estadual:"
};
Banda cabecalho(const DadosVenda& d, const OpcoesCabecalho& opcoes);

// The product columns of the standard, stub and larger-type receipts, and one line of them.
Banda titulosProdutos(bool letraMaior);
Banda linhaProduto(const ProdImpressao& p, bool letraMaior);

// The totals of the receipts and the settlement lines in two columns; `visivel` says which totals show.
struct OpcoesResumo {
    int pagamentosNaEsquerda = 4;
    int larguraForma = 15;
    bool canhoto = false;
    bool letraMaior = false;
};
Banda resumo(const DadosVenda& d, const ResumoVisivel& visivel, const OpcoesResumo& opcoes);

// One fixed-width text line of tbllista.
Banda linhaTexto(const QString& texto, double pontos);

} // namespace tqr

} // namespace quelvo::printing
