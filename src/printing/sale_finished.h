// The sale-finished screen as logic: which sale it shows, what it does by itself once, and the documents
// and fiscal operations behind its keys.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "printing/documents.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace quelvo::printing {

// What the opener hands to the screen: the recording right after a sale, or the sale browser.
struct FimDeVenda {
    qint64 numero_cupom = 0;
    // The payment panel.
    Decimal total{};
    Decimal pagamentos{};
    Decimal troco{};
    bool selecionado = false;
    bool operando_venda = true; // opened right after the sale was recorded
};

// What a key came to: whether the screen closes now.
struct Desfecho {
    bool fechar = false;
};

class SessaoFimVenda {
public:
    // The screen's heading, and the one it shows while an NFC-e is being processed.
    static QString titulo() { return QStringLiteral("RECEITA REALIZADA"); }
    static QString tituloProcessando() { return QStringLiteral("Processando NFCe..."); }

    SessaoFimVenda(TerminalContext& ctx, FimDeVenda dados);

    const FimDeVenda& dados() const { return m_dados; }
    qint64 numero_cupom() const { return m_dados.numero_cupom; }
    // The sale's invoice number as last read (0: none).
    qint64 nfce_numero() const { return m_nfce_numero; }
    bool NFCe_Emitida() const { return m_NFCe_Emitida; }
    bool NFe_Emitida() const { return m_NFe_Emitida; }
    bool imprimiu() const { return m_imprimiu; }
    // Whether key U may send the invoice: its authorised XML is stored.
    bool emailNfceHabilitado() const { return m_emailNfce; }
    // path.ZV_Fechar_Tela_Documentos: the screen closes after a document.
    bool fechaAposDocumento() const;

    // Told when the heading changes (true while an NFC-e is being processed).
    std::function<void(const QString& titulo, bool processando)> aoMudarTitulo;

    // Activation: reads the settings and the sale's invoice again, and, right after a sale and only the
    // first time, gives the keys the settings press by themselves ('E' the receipt, 'N' the invoice).
    QList<QChar> ativa();

    // ---- The 40-column documents ----
    Desfecho comprovante();            // E (a second copy when a method of the sale asks for one)
    Desfecho comprovanteSemDesconto(); // R
    Desfecho recibodevolucao();        // H
    Desfecho guiaentrega();            // J
    Desfecho valecompras();            // K
    Desfecho ticketretirada();         // O, then the screen closes
    Desfecho carnepagamento();         // S
    Desfecho comprovantespagamento();  // T
    // The conditions the graphic documents share with their text versions; false (after the message)
    // when the sale has nothing to print.
    bool temDevolucoes();
    bool temEntregas();
    bool temVale();

    // D: the sale number into "nfe_cupom.ini" and the back office's NF-e program started.
    Desfecho nfe();

    // ---- The invoice ----
    Desfecho nfce(QWidget* parent);      // N: issue, or print the DANFCe again
    Desfecho nfceSemImprimir();          // I: issue without printing, then close
    Desfecho emailNfce(QWidget* parent); // U
    Desfecho emailNfe(QWidget* parent);  // M
    // "Limpar NFCe da receita (Resetar NFCe)": right 246, never for a sale whose invoice exists.
    void resetaNfce();

private:
    struct Documento {
        Impressora impressora;
        Emissao emissao;
        VendaImpressa venda;
    };
    // The printer and the sale as they are now; nothing (after the message) when either cannot be read.
    std::optional<Documento> prepara(bool comTermo);
    // Prints; a failure is shown and comes back as false.
    bool imprime(const Impressora& impressora, const LinhasImpressas& linhas, bool cabecalho = true);
    Desfecho aposDocumento(bool impresso) const;
    void recusa(const QString& mensagem, const QString& linha2 = QStringLiteral("* * *"));

    // The sale's invoice number in the store; nothing (after the message) when it cannot be read.
    std::optional<qint64> lenfce();
    // The record of the sale's invoice number, when it has one.
    std::optional<SituacaoNfce> situacao(qint64 numero);
    // Issues the invoice; nothing when it could not even be tried (after the message), otherwise what
    // came of it, with the sale pointing at a document that exists.
    std::optional<NfceEmitida> emite(qint64 reservado);
    // Points the sale (and its lines) at invoice number `nNF`.
    bool marcavenda(qint64 nNF);
    void mudaTitulo(bool processando);

    TerminalContext& m_ctx;
    FimDeVenda m_dados;
    qint64 m_nfce_numero = 0;
    bool m_NFCe_Emitida = false;
    bool m_NFe_Emitida = false;
    bool m_imprimiu = false;
    bool m_emailNfce = false;
};

} // namespace quelvo::printing
