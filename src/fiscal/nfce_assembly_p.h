// Inside the NFC-e assembly: the sale being read and the document being filled, and the steps that fill
// each group.
#pragma once

#include "fiscal/nfce.h"
#include "store/row.h"

#include <QList>

namespace quelvo::fiscal {

// The work of one document.
struct Montagem {
    TerminalContext& ctx;
    const ConfiguracaoNFCe& cfg;
    const OpcoesNFCe& opcoes;
    qint64 venda = 0;
    store::Row cupom = {};
    QDateTime emissao = {};
    bool reforma = false; // the tax reform's groups go into the items
    DocumentoNFCe nfe = {};
    // The own discount of each item (from its percent) before the sale's general discount is shared out.
    QList<Decimal> descontosProprios = {};
    // PIX transactions for the contributor fields, and whether a PIX was paid outside the integration.
    QStringList nsus = {};
    bool pixNaoIntegrado = false;

    store::Database& banco();
    bool homologacao() const { return cfg.ambiente == Ambiente::Homologacao; }
};

// The text that replaces the first item's description and the consumer's name in homologation.
inline const QString SemValorFiscalItem =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
inline const QString SemValorFiscalDest =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Tax data of a product row, and of an NCM (the classification only).
Result<TDados_NCM> dadosproduto(store::Database& banco, const ConfigNF& cfg, const store::Row& produto);
Result<TDados_NCM> dadosclassificacao(store::Database& banco, const ConfigNF& cfg, const QString& ncm);

// Everything the sale says about the document, before any number is drawn (a sale that cannot become a
// correct document is refused without spending a number): the steps below, in this order.
Status montadocumento(Montagem& m);
// The groups, in the order montanfce fills them.
Status montaemitente(Montagem& m);
Status montadestinatario(Montagem& m);
Status montaitens(Montagem& m);
Status montareforma(Montagem& m, Item& item, qint64 produto, Decimal qtde, Decimal qtdeTrib);
Status montatransporte(Montagem& m);
// Sums the items into the totals group.
void totalizanfce(DocumentoNFCe& nfe);
Status montapagamentos(Montagem& m);
Status montainfadic(Montagem& m);
// The numbered part: ide, cNF, key.
Status montaide(Montagem& m, qint64 nNF);

// Money of the document: two decimals, ABNT rounding.
inline Decimal dinheiro(Decimal v) {
    return v.rounded(2, RoundingMode::HalfEven);
}
// "1.234,56" as the additional information writes money.
QString dinheiroTexto(Decimal v);

} // namespace quelvo::fiscal
