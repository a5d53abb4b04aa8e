// Sending NFC-e to the tax authority and everything that follows: offline contingency, the query of a
// note whose answer was lost, later transmission of contingency notes, cancellation, inutilization of
// numbers left without a note, and the pending-work run.
#pragma once

#include "app/modulo_fiscal.h"
#include "fiscal/fiscal_config.h"
#include "fiscal/nfce.h"
#include "fiscal/sefaz.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::fiscal {

// What the authority says of an access key.
enum class SituacaoChave { SemResposta, Autorizada, Denegada, Cancelada, NaoEncontrada, Outra };

class TransmissorNFCe {
public:
    // `enderecoBase`, when given, replaces the scheme, host and port of the state's addresses (a
    // contingency authority or the tests' double); the paths stay the state's.
    TransmissorNFCe(TerminalContext& ctx, ConfiguracaoNFCe cfg, TransporteSefaz& transporte, ServicosXml& xml,
                    QUrl enderecoBase = {});

    // Builds the same sale's document again in offline contingency since the moment given, under number
    // `numero`, or under a number drawn anew when it is 0.
    using Remontagem = std::function<Result<NFCeMontada>(const QDateTime& contingenciaDesde, qint64 numero)>;

    // Records and sends a signed document built for recorded sale `venda`; on the way out `doc` is the
    // document that was recorded (the contingency one when it came to that).
    TRetorno_NFe_Sefaz transmitenfce(NFCeMontada& doc, qint64 venda, const Remontagem& remonta);
    // The nfce.numero of the note last processed.
    qint64 registroatual() const { return m_registro; }

    bool temcomunicacao();
    // Asks the authority about the note of record `numero` that has no protocol and records the answer.
    SituacaoChave consultanfce(qint64 numero);
    bool transmitecontingencia(qint64 numero);
    bool cancelanfce(qint64 numero, const QString& motivo);
    // Cancels the note of record `numero`, authorised while the sale went out in the offline note of key
    // `substituta` (event 110112, "Cancelamento por substituição").
    bool cancelasubstituicao(qint64 numero, const QString& substituta);
    bool inutilizanfce(qint64 nNF);
    // Inutilizes the numbers missing between the first and last note emitted since `desde`.
    void inutilizalacunas(QDate desde);
    void processapendencias();
    // Whether contingency notes of the last four days still wait to be sent.
    bool contingenciaspendentes();
    // Sends the offline notes still waiting (the retry while the terminal runs); how many went.
    int enviacontingencias();
    // The emission of the oldest offline note still waiting; invalid when none waits.
    QDateTime contingenciamaisantiga();

    // Shown in the terminal window's title while long work runs.
    std::function<void(const QString&)> titulo;
    int pausaComunicacaoMs = 100;

private:
    QUrl endereco(ServicoSefaz s) const;
    RespostaSefaz envia(ServicoSefaz s, const QByteArray& dados);
    SituacaoChave consultachave(const QString& chave, RetornoSefaz* ret);
    // Sends a signed NFe; polls the batch result after a 103. The exchange's failure is in `falha`.
    RetornoSefaz autoriza(const QByteArray& nfe, qint64 lote, RespostaSefaz* falha);
    // `talvezEnviada`: the signed document may be at the authority already; its number is then left to
    // the pending run and the offline note takes a number of its own.
    TRetorno_NFe_Sefaz contingencia(NFCeMontada& doc, qint64 venda, const Remontagem& remonta,
                                    TRetorno_NFe_Sefaz ret, bool talvezEnviada);
    // The document authorised, or denied (110, 301, 302), by the protocol `r`.
    TRetorno_NFe_Sefaz protocolada(NFCeMontada& doc, qint64 venda, const RetornoSefaz& r, TRetorno_NFe_Sefaz ret);
    // After an answer that never came: what the key's query says ends the transmission, or, when the
    // authority does not know the key and `ultima` is false, nothing (the document may go again).
    std::optional<TRetorno_NFe_Sefaz> apuraenvio(NFCeMontada& doc, qint64 venda, const Remontagem& remonta,
                                                 TRetorno_NFe_Sefaz ret, bool ultima);
    bool cancela(qint64 numero, const QString& motivo, const QString& substituta);
    // A note found authorised by the pending run: kept when it is its sale's document, cancelled by
    // substitution when the sale went out in an authorised offline note, cancelled when the sale was
    // never written.
    void resolveautorizada(qint64 numero, qint64 nNF, qint64 venda);
    // Records the denial of the note of record `numero` whose signed XML is `xml`.
    bool registradenegacao(qint64 numero, const QString& chave, const QByteArray& xml, const RetornoSefaz& r);
    // A contingency note refused because its number is authorised under another key (an answer lost on
    // the way): the note that holds the number is asked for and kept.
    bool apuraduplicidade(qint64 numero, const QString& chave, const QString& xMotivo);

    TerminalContext& m_ctx;
    ConfiguracaoNFCe m_cfg;
    TransporteSefaz& m_transporte;
    ServicosXml& m_xml;
    QUrl m_base;
    qint64 m_registro = 0;
};

} // namespace quelvo::fiscal
