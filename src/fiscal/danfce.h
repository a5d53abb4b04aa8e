// The DANFCe: what an NFC-e XML holds for its printed form, its roll text lines and the ESC/POS bytes
// for the roll printer.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "printing/escpos.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvo::fiscal {

struct DanfceItem {
    QString cProd, xProd, uCom;
    Decimal qCom, vUnCom, vProd;
    Decimal vDesc, vFrete, vSeg, vOutro;
};

struct DanfcePagamento {
    QString tPag, xPag;
    Decimal vPag;
};

// An address as the document writes it (emitter or consumer).
struct DanfceEndereco {
    QString xLgr, nro, xCpl, xBairro, xMun, UF, CEP, fone;
};

// What the DANFCe shows of one NFC-e: read from the nfeProc (with its protocol) or from the signed NFe
// alone (contingency, or not yet authorised).
struct DanfceModelo {
    // emitter
    QString emitCNPJ, emitCPF, emitIE, emitNome, emitFantasia;
    DanfceEndereco emitEndereco;
    // identification
    QString chave; // the 44 digits of the access key
    qint64 nNF = 0;
    int serie = 0;
    QDateTime dhEmi; // in the offset the document gives (the shop's local time)
    int tpAmb = 1;   // 1 production, 2 homologation
    int tpEmis = 1;  // 1 normal; anything else is a contingency form
    QDateTime dhCont;
    QString xJust;
    // items and totals
    QList<DanfceItem> itens;
    Decimal vProd, vDesc, vFrete, vSeg, vOutro, vNF, vTotTrib;
    QList<DanfcePagamento> pagamentos;
    Decimal vTroco;
    // consumer
    QString destCNPJ, destCPF, destIdEstrangeiro, destNome;
    DanfceEndereco destEndereco;
    // supplementary information and messages
    QString qrCode, urlChave;
    QString infAdFisco, infCpl;
    // authorisation protocol
    QString nProt;
    QDateTime dhRecbto;
    int cStat = 0;
    QString xMsg;

    bool homologacao() const { return tpAmb == 2; }
    bool contingencia() const { return tpEmis != 1; }
    // Authorised: a protocol with status 100 (authorised) or 150 (authorised late).
    bool autorizada() const { return !nProt.isEmpty() && (cStat == 100 || cStat == 150); }
    Decimal acrescimos() const { return vFrete + vSeg + vOutro; }
};

// Reads an NFC-e (nfeProc, or NFe alone). A text that is not XML, or has no infNFe, or is not a
// model 65 document, is an error.
Result<DanfceModelo> lenfce(const QByteArray& xml);

// One line of the roll form. `qrcode` marks where the QR code image goes (its text is empty).
struct LinhaDanfce {
    QString texto;
    bool negrito = false;
    bool qrcode = false;
};

// The roll form at `colunas` columns (48 or 42 on an 80 mm roll, 32 on a 58 mm one), in the order of
// the official layout: header, items, totals, payments, the access-key query, the consumer, the number
// and protocol, the fiscal messages (contingency, homologation), the QR code and the shop's messages.
// An offline note not yet authorised is printed twice: the consumer's copy and the establishment's
// (`viaEstabelecimento`), each named in its contingency block.
QList<LinhaDanfce> danfcelinhas(const DanfceModelo& m, int colunas, bool viaEstabelecimento = false);
// Whether the roll form of a note goes with the establishment's copy as well.
inline bool temviaestabelecimento(const DanfceModelo& m) {
    return m.contingencia() && !m.autorizada();
}
// The same as plain text (the QR code left out).
QStringList danfcetexto(const DanfceModelo& m, int colunas);

// Description of a payment kind (tPag).
QString descricaotpag(const QString& tPag, const QString& xPag = {});
// The access key in 11 groups of four digits.
QString chaveformatada(const QString& chave);

// How the QR code reaches a roll printer.
enum class QrNaImpressora {
    Nativo, // the printer's own QR command (GS ( k)
    Imagem, // a raster image (GS v 0) drawn here
    Nenhum, // plain text printer: no image at all
};

// The printer language setting (path.NFCE_Modelo_de_Impressora_ESC_POS: 0 Bematech, 1 Daruma,
// 2 plain text, 3 Epson, 4 Vox, 5 Diebold) as how the QR is sent. Epson and the Epson-compatible
// Vox and Diebold take GS ( k; Bematech, Daruma and the plain-text model have no command of ours for it,
// so they get the image, which every ESC/POS printer prints: the QR code is never left out.
QrNaImpressora qrdomodelo(qint64 linguagem);

// The ESC/POS bytes of QR code `texto`: the native GS ( k sequence (model 2, error correction M) or a
// GS v 0 raster image, with `modulo` dots per module.
QByteArray qrcodeescpos(const QString& texto, QrNaImpressora forma, int modulo = 4);

// The whole roll document for the printer: the model's start sequence, the lines in its code page
// (bold by its sequences), the QR code centred, `avanco` line feeds and the model's cut.
QByteArray danfceescpos(const DanfceModelo& m, const printing::ModeloImpressora& modelo, int colunas,
                        QrNaImpressora qr, int avanco);

// The roll width in the form's units: ZV_Largura_Danfce, or 280 when that is below 150.
int larguradanfce(qint64 largura);
// The columns of a roll that wide: 58 mm rolls (below 240) take 32, 80 mm rolls 48.
int colunasdanfce(int largura);
// The columns of the ESC/POS form: the printer model's own width (40, 48, 32, ...) when it has one,
// otherwise those of the roll's width.
int colunasescpos(const printing::ModeloImpressora& modelo, qint64 larguraRolo);
// The text as a receipt printer can show it: typographic dashes, quotes, ellipsis and blanks as their
// plain forms; anything else outside Latin-1 as "?", so nothing vanishes unseen.
QString textoimprimivel(const QString& texto);

// Sends the bytes of file `arquivo` unchanged to the printer path.NFCE_Nome_impressora_padrao as one
// raw job. A printer that cannot be reached gives "Impressora não encontrada".
Status imprimeraw(TerminalContext& ctx, const QString& arquivo);

// The ESC/POS form: the document written to "qfx.txt" in the working folder by the settings (printer
// model path.ZV_Impressora_modelo of iescpos, language, feed, roll width), then imprimeraw of that file.
Status imprimedanfceescpos(TerminalContext& ctx, const DanfceModelo& m);

} // namespace quelvo::fiscal
