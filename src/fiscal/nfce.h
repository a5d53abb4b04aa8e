// The NFC-e of a recorded sale: built from the sale's rows, numbered, signed, given its QR code and checked
// against the official schemas before it may leave the terminal.
#pragma once

#include "common/result.h"
#include "fiscal/access_key.h"
#include "fiscal/fiscal_config.h"
#include "fiscal/nfce_document.h"
#include "fiscal/xml_services.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::fiscal {

struct OpcoesNFCe {
    // The document number; below 1 the next number of the `numero_nfce` counter is drawn.
    qint64 numero = 0;
    // Offline contingency (tpEmis 9) since this moment, with its reason.
    std::optional<QDateTime> contingenciaDesde;
    QString justificativaContingencia = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
    // The issuing program's name and version; empty: "Z.V. v." and this program's version.
    QString verProc;
    // The random numbers behind cNF; empty: the system's generator.
    GeradorCodigo geradorCodigo;
    // Asks the consumer's CPF or CNPJ when the sale's customer has none on record (the consumer
    // identification window); empty answer: the consumer is not identified.
    std::function<QString()> documentoConsumidor;
    // The XML services to use; null: started for this call only.
    ServicosXml* servicos = nullptr;
};

struct NFCeMontada {
    QByteArray xml;              // signed, with infNFeSupl, valid against the schemas
    QByteArray xmlSemAssinatura; // the document as built, before the signature
    QString chave;
    qint64 nNF = 0;
    int serie = 1;
    int tpEmis = 1;
    Ambiente ambiente = Ambiente::Homologacao;
    QString urlQrCode; // what the QR code holds
    QString urlChave;
    QString digestValue;
    DocumentoNFCe documento; // the groups as they went into the XML (totals, items, payments)
};

// Builds the NFC-e of recorded sale `venda` (model 65, layout 4.00, with the tax reform's IBS/CBS/IS from
// 2026 when confignf.aliqfixasreformatrib2026 says so). The sale row receives the number in
// cupom.nfce_numero. A sale whose rows do not add up to a correct document (a product no longer in the
// register, payments that do not cover the total, a document that fails the schemas) is refused with a
// message that says why; nothing leaves the terminal.
Result<NFCeMontada> montanfce(TerminalContext& ctx, qint64 venda, const OpcoesNFCe& opcoes = {});
// Whether a note of this total needs the consumer's CPF or CNPJ (R$ 10.000,00 or more): the emission asks
// for it at the CPF prompt when the sale has none, and the assembly refuses the note without it.
bool exigeconsumidor(Decimal vNF);

// Tax data of a product (by its code) or of an NCM: the defaults of confignf, then the product, then
// the classification `cf` of its NCM, and the product's own values last.
Result<TDados_NCM> dadosncm(store::Database& banco, const ConfigNF& cfg, const QString& codigo);

// The payment kind (tPag) of a payment method's description, and the method's event.
struct FormaPagamentoNFCe {
    QString tPag;
    int evento = 0;
};
Result<FormaPagamentoNFCe> formapagnfce(store::Database& banco, const QString& forma);

} // namespace quelvo::fiscal
