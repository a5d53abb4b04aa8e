// The terminal's fiscal module: the NFC-e of a recorded sale built, sent (or issued offline) and
// recorded, its record looked up, its DANFCe printed, and the pending work of the last days. The
// settings, the certificate and the transport are taken again at every document, so a change of
// settings takes effect at the next one.
#pragma once

#include "app/modulo_fiscal.h"
#include "fiscal/sefaz.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quelvo::fiscal {

class Tdmacbr : public ModuloFiscal {
public:
    // Asks the consumer's CPF or CNPJ for a note whose customer has none: the document typed, or nothing
    // when the operator gave up. The screen side installs it.
    using IdentificacaoConsumidor = std::function<std::optional<QString>(TerminalContext& ctx)>;
    // Prints the DANFCe of an XML; the screen side installs it (painting needs widgets).
    using ImpressaoDanfce = std::function<Status(TerminalContext& ctx, const QByteArray& xml, QWidget* parent)>;
    // Makes the carrier of the SOAP messages for a document's certificate.
    using FabricaTransporte =
        std::function<std::unique_ptr<TransporteSefaz>(std::shared_ptr<const CertificadoA1>, const OpcoesHttps&)>;

    struct Opcoes {
        // Replaces the scheme, host and port of the state's addresses (a contingency authority, a double).
        QUrl enderecoBase;
        // The authorities the server's chain must end in; empty: the system's.
        QList<QSslCertificate> autoridades;
        // Pause between the connectivity checks before going offline.
        int pausaComunicacaoMs = 100;
        // Empty: HTTPS with the certificate (transportehttps).
        FabricaTransporte transporte;
        // The authority at enderecoBase is the simulator: a terminal in production sends nothing there.
        bool simulador = false;
        // Why the authority cannot be reached at all (a broken link to the simulator): every document
        // says it and nothing is sent.
        QString erroLigacao;
    };

    Tdmacbr();
    explicit Tdmacbr(Opcoes opcoes);
    ~Tdmacbr() override;
    Tdmacbr(const Tdmacbr&) = delete;
    Tdmacbr& operator=(const Tdmacbr&) = delete;

    // Shown in the terminal window's title while long work runs (the pending-work run).
    std::function<void(const QString&)> titulo;
    // The DANFCe printing; without it printing answers that it is not available.
    ImpressaoDanfce impressao;
    // The consumer identification; without it a customer with no CPF/CNPJ gets a note without dest.
    IdentificacaoConsumidor identificacao;

    Result<SituacaoNfce> situacaonfce(TerminalContext& ctx, qint64 nfce_numero) override;
    Result<NfceEmitida> emitenfce(TerminalContext& ctx, qint64 venda, qint64 reservado) override;
    Status arquivadenegada(TerminalContext& ctx, qint64 numero) override;
    Status imprimedanfce(TerminalContext& ctx, qint64 numero, QWidget* parent) override;
    Status emailnfce(TerminalContext& ctx, qint64 numero, QWidget* parent) override;
    Status emailnfe(TerminalContext& ctx, qint64 venda, QWidget* parent) override;
    Status emailanexos(TerminalContext& ctx, const QString& assunto, const QStringList& anexos,
                       const QStringList& corpo, QWidget* parent) override;
    Status processapendencias(TerminalContext& ctx) override;
    bool contingenciaspendentes(TerminalContext& ctx) override;
    // The retry while the terminal runs: the offline notes still waiting go as soon as the authority
    // answers. Nothing happens without settings or certificate (the next document says why).
    int enviacontingencias(TerminalContext& ctx);
    // The warning for the operator when an offline note has waited more than `horas` hours; empty
    // otherwise.
    QString avisocontingencia(TerminalContext& ctx, int horas = 3);

    // Whether the XML libraries started (a failure is reported by every document, never at start).
    const Status& status() const;
    static QString mensagemEmail();

private:
    struct Sessao;
    // The configuration, certificate and transport of one operation, read now.
    Result<std::unique_ptr<Sessao>> abre(TerminalContext& ctx);

    Opcoes m_opcoes;
    std::unique_ptr<ServicosXml> m_xml;
};

} // namespace quelvo::fiscal
