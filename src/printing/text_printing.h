// The 40-column printing path every text document of the terminal takes: the lines, framed with the
// shop's header and the printer model's sequences, sent raw to the receipt printer.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "printing/escpos.h"
#include "store/row.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::printing {

// A document's lines as the printer gets them: text in the model's code page with its control bytes.
using LinhasImpressas = QList<QByteArray>;

// A receipt printer and the model that says how to talk to it.
struct Impressora {
    QString nome; // as enviaimpressora takes it
    ModeloImpressora modelo;
};

// The printer named `nome` with model `modelo`; an empty name is path.ZV_Nome_Impressora_80mm and no
// model is path.ZV_Impressora_modelo.
Result<Impressora> impressora80mm(TerminalContext& ctx, const QString& nome = {},
                                  std::optional<qint64> modelo = std::nullopt);

// sistema's endereco_completo: endereco, ", " nro, " " complemento, leaving out the empty parts.
QString endereco_completo(const store::Row& sistema);

// The printed list: the model's inicializar; with `cabecalho`, the shop's header (trade and legal name in
// bold, address, district, city, phone, CNPJ and I.E.) and a row of "="; the lines; a row of "="; the
// model's feed lines, cut and drawer kick.
LinhasImpressas montaimpressao(const ModeloImpressora& modelo, const store::Row& sistema,
                               const LinhasImpressas& linhas, bool cabecalho);

// Each line followed by CR LF, as one job: all of it reaches the printer or the failure says
// "Impressora não encontrada".
Status enviaimpressora(TerminalContext& ctx, const LinhasImpressas& linhas, const QString& impressora);

// Frames the lines (montaimpressao) and sends them to the printer.
Status imprimetexto(TerminalContext& ctx, const Impressora& impressora, const LinhasImpressas& linhas,
                    bool cabecalho = true);
// The same for plain text lines, in the model's code page; an empty printer name and no model mean
// the terminal's receipt printer and model.
Status imprimetexto(TerminalContext& ctx, const QStringList& linhas, const QString& impressora = {},
                    std::optional<qint64> modelo = std::nullopt, bool cabecalho = true);

// Opens the cash drawer: the model's gaveta sequence alone. Nothing to send (no sequence) is no error.
Status abregaveta(TerminalContext& ctx, const Impressora& impressora);

// The text of file `arquivo` in the folder `pasta` (e.g. "documentos") of the shop's data folder; empty
// when it is missing or the name would leave its folder. Read from disk for a store on this machine,
// through the store's file service for a store reached over the network.
QString letextodados(TerminalContext& ctx, const QString& pasta, const QString& arquivo);

} // namespace quelvo::printing
