// The fiscal documents (NFC-e, and the NF-e of the back office) behind one interface, so the screens
// that issue, print again or send a document never need to know how the fiscal layer does it.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace quelvo {

class TerminalContext;

// What the authority's answer to an NFC-e came to.
struct TRetorno_NFe_Sefaz {
    // 0 authorised, 1 issued in offline contingency, 2 generating or signing failed, 3 invalid against
    // the schemas, 4 rejected, 5 denied, 6 not sent.
    int retorno = 6;
    unsigned cStat = 0;
    QString xMotivo;
    QString nProt;
    QStringList mensagem; // errors and the authority's messages
};

// The record of one NFC-e number (nfce), as far as the sale screens care.
struct SituacaoNfce {
    bool encontrada = false;
    qint64 numero = 0;      // the record key (nfce.numero)
    qint64 nfce_numero = 0; // the document number (nNF)
    bool NFCe_Transmitida = false;
    bool NFCE_Emitida_em_Contingencia = false;
    bool NFCe_Denegada = false;
    bool nfce_cancelada = false;
    bool NFCE_Numero_Inutilizado = false;
    QString arquivo_XML_Enviado; // the authorised XML, when stored

    // Whether a fiscal document exists for the number: authorised, or issued offline and still to be
    // sent. Such a number belongs to its sale for good.
    bool documentoEmitido() const { return encontrada && (NFCe_Transmitida || NFCE_Emitida_em_Contingencia); }
};

// An NFC-e issued for a recorded sale.
struct NfceEmitida {
    TRetorno_NFe_Sefaz retorno;
    qint64 nNF = 0;    // the document number used
    qint64 numero = 0; // its record key in nfce (0 when nothing was recorded)
};

class ModuloFiscal {
public:
    virtual ~ModuloFiscal() = default;

    // The record of document number `nfce_numero`; `encontrada` false when there is none.
    virtual Result<SituacaoNfce> situacaonfce(TerminalContext& ctx, qint64 nfce_numero) = 0;
    // Builds the NFC-e of recorded sale `venda` and sends it (or issues it offline): with the number
    // `reservado` when the sale had one reserved (0: the next number). Authority outcomes come back in
    // `retorno`; a failure means nothing was attempted.
    virtual Result<NfceEmitida> emitenfce(TerminalContext& ctx, qint64 venda, qint64 reservado) = 0;
    // Closes the record of a denied document (denied, transmitted, archived).
    virtual Status arquivadenegada(TerminalContext& ctx, qint64 numero) = 0;
    // Prints the DANFCe of the document recorded as `numero`, from its stored XML.
    virtual Status imprimedanfce(TerminalContext& ctx, qint64 numero, QWidget* parent) = 0;
    // The e-mail window for the document recorded as `numero` (to its recipient).
    virtual Status emailnfce(TerminalContext& ctx, qint64 numero, QWidget* parent) = 0;
    // The e-mail window for the NF-e of recorded sale `venda`.
    virtual Status emailnfe(TerminalContext& ctx, qint64 venda, QWidget* parent) = 0;
    // The e-mail window for a free message with files attached (the sale's receipt as a PDF file).
    virtual Status emailanexos(TerminalContext& ctx, const QString& assunto, const QStringList& anexos,
                               const QStringList& corpo, QWidget* parent) = 0;

    // The pending work of the last four days: numbers left without a note are inutilized, contingency
    // notes sent, notes without an answer settled. Nothing to do without a fiscal module.
    virtual Status processapendencias(TerminalContext&) { return {}; }
    // Whether notes issued in contingency during the last four days still wait to be sent.
    virtual bool contingenciaspendentes(TerminalContext&) { return false; }
};

// A terminal whose fiscal module is not installed: every operation says so and nothing is done.
class FiscalNaoConfigurado : public ModuloFiscal {
public:
    static QString mensagem() { return QStringLiteral("Módulo fiscal não configurado neste terminal !"); }
    Result<SituacaoNfce> situacaonfce(TerminalContext&, qint64) override { return fail(mensagem()); }
    Result<NfceEmitida> emitenfce(TerminalContext&, qint64, qint64) override { return fail(mensagem()); }
    Status arquivadenegada(TerminalContext&, qint64) override { return fail(mensagem()); }
    Status imprimedanfce(TerminalContext&, qint64, QWidget*) override { return fail(mensagem()); }
    Status emailnfce(TerminalContext&, qint64, QWidget*) override { return fail(mensagem()); }
    Status emailnfe(TerminalContext&, qint64, QWidget*) override { return fail(mensagem()); }
    Status emailanexos(TerminalContext&, const QString&, const QStringList&, const QStringList&,
                       QWidget*) override {
        return fail(mensagem());
    }
};

} // namespace quelvo
