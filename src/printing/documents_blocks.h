// Pieces several text documents share: value texts and the blocks of the sale receipts.
#pragma once

#include "printing/documents.h"

namespace quelvo::printing::blocos {

QString dinheiro(Decimal v);   // formatavalor: 14 wide
QString quantidade(Decimal v); // formataqtde: 14 wide
QString data(const QDate& d);  // dd/mm/yyyy
QString hora(const QTime& t);  // hh:mm:ss

// "Terminal..:" to the customer's documents: lines 3 to 8 of the sale receipt.
void identificacaovenda(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l);
// The delivery address of the sale, when it has one.
void enderecoentrega(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l);
// The sale's identification values with their labels, when it has them.
void identificadores(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l);
// The term of commitment with the customer's signature line, when there is a term.
void termocompromisso(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l);
// The receipt's closing lines from the settings, with the customer's signature line, when any is set.
void termoscupom(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l);

} // namespace quelvo::printing::blocos
