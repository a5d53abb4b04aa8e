// The 40-column documents of a recorded sale, line by line, as the printer model gets them.
#pragma once

#include "printing/document_data.h"
#include "printing/escpos.h"
#include "printing/text_printing.h"

#include <QStringList>

#include <array>

namespace quelvo::printing {

// What every document needs besides the sale: the printer model, the terminal, and the settings and
// shared files that add lines.
struct Emissao {
    ModeloImpressora modelo;
    QString terminal;              // the computer name
    bool codigoDeBarras = false;   // path.ZV_Imprimir_Codigo_de_Barra_Comprovante
    std::array<QString, 4> idpdv;  // labels of the sale's identifiers (path.idpdv1..4)
    std::array<QString, 4> termos; // closing lines of the receipt (path.ZV_termo_cupom80mm_1..4)
    QStringList termo;             // the term of commitment ("termo.txt"); empty when there is none
};

// The settings part of Emissao from the context (the term file is read by its own routine).
Emissao emissao(TerminalContext& ctx, const ModeloImpressora& modelo);
// The lines of "termo.txt" in the data folder's "documentos"; a leftover copy in the working folder's
// "temp" is removed.
QStringList letermo(TerminalContext& ctx);

// ---- Sale receipts ------------------------------------------------------------------------------

// The sale receipt (key E).
LinhasImpressas comprovantevenda(const Emissao& e, const VendaImpressa& d);
// The receipt without discounts (key R).
LinhasImpressas comprovantesemdesconto(const Emissao& e, const VendaImpressa& d);
// The withdrawal ticket (key O): the customer's part, printed without the header, and the shop's part.
std::pair<LinhasImpressas, LinhasImpressas> ticketretirada(const Emissao& e, const VendaImpressa& d);

// ---- Credit documents ---------------------------------------------------------------------------

// The instalment booklet (key S).
LinhasImpressas carnepagamento(const Emissao& e, const VendaImpressa& d);
// One change voucher (key K, and the returns), for the customer on the date it was issued.
LinhasImpressas valecompras(const Emissao& e, const ClienteDocumento& cliente, const QDate& data,
                            const ValeEmitido& vale);
// The payment receipt of one settled title (key T).
LinhasImpressas comprovantepagamento(const Emissao& e, const TituloQuitado& t);

// ---- Returns and deliveries ---------------------------------------------------------------------

// The return receipt (key H).
LinhasImpressas recibodevolucao(const Emissao& e, const VendaImpressa& d);
// The delivery guide (key J).
LinhasImpressas guiaentrega(const Emissao& e, const VendaImpressa& d);

} // namespace quelvo::printing
