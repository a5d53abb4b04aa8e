// The terminal's record of every NFC-e: the rows of nfce, nfce1, nfce2, the exchange log nfce4, and the
// XML files kept in the data folder's "xml/nfce".
#pragma once

#include "common/result.h"
#include "fiscal/nfce.h"
#include "store/row.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::fiscal {

// The obs texts of nfce4.
inline QString obsTransmissaoNormal() { return QStringLiteral("TRANSMISSÃO NORMAL DA NFCE"); }
inline QString obsEmissaoContingencia() { return QStringLiteral("EMISSÃO EM CONTINGÊNCIA"); }
inline QString obsTransmissaoContingencia() { return QStringLiteral("TRANSMISSÃO DE CONTINGÊNCIA"); }
inline QString obsConsulta() { return QStringLiteral("CONSULTA NFCe SEM PROTOCOLO"); }
inline QString obsCancelamento() { return QStringLiteral("PEDIDO DE CANCELAMENTO"); }
inline QString obsInutilizacao() { return QStringLiteral("INUTILIZACAO"); }
inline QString obsInutilizacaoAnterior() { return QStringLiteral("Consulta de inutilização realizada anteriormente"); }

// The folder of the stored XML files as this machine sees it: "xml/nfce" under the shop's data folder
// (made when missing with a store on this disk; with a remote store the files may live on the server only).
QString pastaxmlnfce(TerminalContext& ctx);
// Stores a file byte for byte under that folder; the name must be a plain file name. With a remote store
// whose data folder is not reachable from here, the file goes through the store's file service.
Status gravaxmlnfce(TerminalContext& ctx, const QString& nome, const QByteArray& xml);
// Stores an authorised document (nfeProc) as key + ".xml" and hands a copy to the store-network web
// service when this terminal knows one; that copy failing is logged and never undoes the record.
Status gravaxmlautorizado(TerminalContext& ctx, const QString& chave, const QByteArray& xml);
// A stored file: nothing when it is not there, an error when it could not be read.
Result<std::optional<QByteArray>> procuraxmlnfce(TerminalContext& ctx, const QString& nome);
// The same for callers that need the file: a missing one is an error too.
Result<QByteArray> lexmlnfce(TerminalContext& ctx, const QString& nome);

inline QString arquivoautorizado(const QString& chave) { return chave + QStringLiteral(".xml"); }
inline QString arquivonaoenviado(qint64 nNF) { return QStringLiteral("nfce-%1.xml").arg(nNF); }
inline QString arquivocancelamento(const QString& chave) { return QStringLiteral("canc-") + chave + QStringLiteral(".xml"); }
inline QString arquivoinutilizacao(qint64 nNF) { return QStringLiteral("inut-%1.xml").arg(nNF); }

// Stores the XML and writes nfce, nfce1 and nfce2 for a document: its signed XML when `protocolo` is
// empty (as "nfce-<number>.xml"), or the authorised nfeProc `xmlAutorizado` (as "<key>.xml"). An
// existing row of the number is rewritten in place; otherwise a key is drawn from
// NFCe_Numero_sequencial. Everything goes through a journal in one transaction. Returns nfce.numero.
Result<qint64> gravanfce(TerminalContext& ctx, const NFCeMontada& doc, qint64 venda, const QString& protocolo = {},
                         const QByteArray& xmlAutorizado = {});

// One row of nfce4 for the record `numero`, in its own transaction.
Status lognfce(TerminalContext& ctx, qint64 numero, int cStat, const QString& xMotivo, const QString& obs,
               const QString& protocolo = {});

// The nfce row of a record key; an empty row when there is none.
Result<store::Row> linhanfce(TerminalContext& ctx, qint64 numero);
// The stored XML of a record: the authorised one, or the one before authorization.
Result<QByteArray> carreganfce(TerminalContext& ctx, qint64 numero);

} // namespace quelvo::fiscal
