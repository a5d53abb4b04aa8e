// The fiscal module the terminal's screens call: each operation reads the settings and the certificate
// again, makes its transport, and hands the work to the assembly, the transmission and the records.
#include "fiscal/tdmacbr.h"

#include "app/context.h"
#include "fiscal/nfce.h"
#include "fiscal/nfce_records.h"
#include "fiscal/transmission.h"
#include "store/database.h"

#include <memory>

namespace quelvo::fiscal {

namespace {

// For the look-ups that send nothing.
class SemTransporte : public TransporteSefaz {
public:
    RespostaSefaz envia(const QUrl&, ServicoSefaz, const QByteArray&) override {
        RespostaSefaz r;
        r.falha = FalhaTransporte::SemConexao;
        r.erro = QStringLiteral("Sem comunicação com a SEFAZ.");
        return r;
    }
    bool alcanca(const QUrl&) override { return false; }
};

} // namespace

struct Tdmacbr::Sessao {
    ConfiguracaoNFCe cfg;
    std::unique_ptr<TransporteSefaz> transporte;
};

Tdmacbr::Tdmacbr() : Tdmacbr(Opcoes{}) {}

Tdmacbr::Tdmacbr(Opcoes opcoes) : m_opcoes(std::move(opcoes)), m_xml(std::make_unique<ServicosXml>()) {}

Tdmacbr::~Tdmacbr() = default;

const Status& Tdmacbr::status() const {
    return m_xml->status();
}

QString Tdmacbr::mensagemEmail() {
    return QStringLiteral("Envio de email não configurado neste terminal !");
}

Result<std::unique_ptr<Tdmacbr::Sessao>> Tdmacbr::abre(TerminalContext& ctx) {
    if (!m_xml->status()) return fail(m_xml->status().error());
    if (!m_opcoes.erroLigacao.isEmpty()) return fail(m_opcoes.erroLigacao);
    auto cfg = configuranfce(ctx);
    if (!cfg) return fail(cfg.error());
    if (m_opcoes.simulador && cfg->ambiente == Ambiente::Producao)
        return fail(QStringLiteral("Este terminal está ligado ao simulador da SEFAZ, que atende apenas o ambiente de "
                                   "homologação: uma NFC-e de produção nunca é enviada a ele. Remova o arquivo %1 "
                                   "para emitir em produção.")
                        .arg(QStringLiteral("simulador-sefaz.ini")));
    auto s = std::make_unique<Sessao>();
    s->cfg = cfg.value();
    OpcoesHttps o;
    o.timeoutMs = s->cfg.comunicacao.TimeOut > 0 ? s->cfg.comunicacao.TimeOut : OpcoesHttps{}.timeoutMs;
    o.autoridades = m_opcoes.autoridades;
    s->transporte = m_opcoes.transporte ? m_opcoes.transporte(s->cfg.certificado, o)
                                        : transportehttps(s->cfg.certificado, o);
    if (!s->transporte) return fail(QStringLiteral("Não foi possível preparar a comunicação com a SEFAZ."));
    return s;
}

Result<SituacaoNfce> Tdmacbr::situacaonfce(TerminalContext& ctx, qint64 nfce_numero) {
    SituacaoNfce s;
    s.nfce_numero = nfce_numero;
    if (nfce_numero <= 0) return s;
    // A number may have been recorded again after an inutilization attempt: the newest row tells.
    auto r = ctx.banco().firstRow(
        QStringLiteral("SELECT * FROM nfce WHERE nfce_numero=? ORDER BY numero DESC"), {nfce_numero});
    if (!r) return fail(r.error());
    if (r->isEmpty()) return s;
    const store::Row& l = r.value();
    s.encontrada = true;
    s.numero = l.integer(QStringLiteral("numero"));
    s.NFCe_Transmitida = l.boolean(QStringLiteral("NFCe_Transmitida"));
    s.NFCE_Emitida_em_Contingencia = l.boolean(QStringLiteral("NFCE_Emitida_em_Contingencia"));
    s.NFCe_Denegada = l.boolean(QStringLiteral("NFCe_Denegada"));
    s.nfce_cancelada = l.boolean(QStringLiteral("nfce_cancelada"));
    s.NFCE_Numero_Inutilizado = l.boolean(QStringLiteral("NFCE_Numero_Inutilizado"));
    s.arquivo_XML_Enviado = l.text(QStringLiteral("arquivo_XML_Enviado")).trimmed();
    return s;
}

Result<NfceEmitida> Tdmacbr::emitenfce(TerminalContext& ctx, qint64 venda, qint64 reservado) {
    auto sessao = abre(ctx);
    if (!sessao) return fail(sessao.error());
    Sessao& s = *sessao.value();

    OpcoesNFCe opcoes;
    opcoes.numero = reservado > 0 ? reservado : 0;
    opcoes.servicos = m_xml.get();
    // The consumer's CPF or CNPJ belongs to this note only: one typed for the sale just recorded is taken,
    // a sale opened later from the history never takes it, and the prompt opens when the assembly finds
    // the customer without a document. Asked once: the offline version of the note reuses the answer.
    const bool vendaAtual = ctx.venda().Venda_Numero_Ultima.trimmed().toLongLong() == venda;
    if (!vendaAtual) ctx.venda().ECF_CPF_CNPJ_Cliente.clear();
    auto resposta = std::make_shared<std::optional<QString>>();
    opcoes.documentoConsumidor = [&ctx, resposta, pergunta = identificacao] {
        if (!*resposta) {
            QString d = ctx.venda().ECF_CPF_CNPJ_Cliente;
            if (d.trimmed().isEmpty() && pergunta) d = pergunta(ctx).value_or(QString());
            *resposta = d;
        }
        return **resposta;
    };
    struct Esquece {
        TerminalContext& ctx;
        ~Esquece() { ctx.venda().ECF_CPF_CNPJ_Cliente.clear(); }
    } esquece{ctx};

    auto doc = montanfce(ctx, venda, opcoes);
    if (!doc) return fail(doc.error());
    NFCeMontada nota = doc.value();

    TransmissorNFCe t(ctx, s.cfg, *s.transporte, *m_xml, m_opcoes.enderecoBase);
    t.titulo = titulo;
    t.pausaComunicacaoMs = m_opcoes.pausaComunicacaoMs;
    NfceEmitida e;
    e.retorno = t.transmitenfce(nota, venda, [&ctx, venda, opcoes](const QDateTime& desde, qint64 numero) {
        OpcoesNFCe o = opcoes;
        o.numero = numero;
        o.contingenciaDesde = desde;
        return montanfce(ctx, venda, o);
    });
    e.nNF = nota.nNF;
    e.numero = t.registroatual();
    return e;
}

Status Tdmacbr::arquivadenegada(TerminalContext& ctx, qint64 numero) {
    store::Database& banco = ctx.banco();
    store::Transaction tx(banco);
    Status s = tx.status();
    if (s)
        s = banco.execute(QStringLiteral("UPDATE nfce SET NFCe_Denegada=?,NFCe_Transmitida=?,NFCe_Arquivada=? "
                                         "WHERE numero=?"),
                          {true, true, true, numero});
    if (s) s = tx.commit();
    return s;
}

Status Tdmacbr::imprimedanfce(TerminalContext& ctx, qint64 numero, QWidget* parent) {
    if (!impressao) return fail(QStringLiteral("Impressão do DANFCe não disponível neste terminal !"));
    auto xml = carreganfce(ctx, numero);
    if (!xml) return fail(xml.error());
    // The printing settings are the terminal's as they are now.
    if (auto s = ctx.reabrePath(); !s) return s;
    return impressao(ctx, xml.value(), parent);
}

// Mail needs the SMTP settings and window, which this terminal does not have yet.
Status Tdmacbr::emailnfce(TerminalContext&, qint64, QWidget*) {
    return fail(mensagemEmail());
}

Status Tdmacbr::emailnfe(TerminalContext&, qint64, QWidget*) {
    return fail(mensagemEmail());
}

Status Tdmacbr::emailanexos(TerminalContext&, const QString&, const QStringList&, const QStringList&, QWidget*) {
    return fail(mensagemEmail());
}

Status Tdmacbr::processapendencias(TerminalContext& ctx) {
    auto sessao = abre(ctx);
    if (!sessao) return fail(sessao.error());
    Sessao& s = *sessao.value();
    TransmissorNFCe t(ctx, s.cfg, *s.transporte, *m_xml, m_opcoes.enderecoBase);
    t.titulo = titulo;
    t.pausaComunicacaoMs = m_opcoes.pausaComunicacaoMs;
    t.processapendencias();
    return {};
}

int Tdmacbr::enviacontingencias(TerminalContext& ctx) {
    auto sessao = abre(ctx);
    if (!sessao) return 0;
    Sessao& s = *sessao.value();
    TransmissorNFCe t(ctx, s.cfg, *s.transporte, *m_xml, m_opcoes.enderecoBase);
    t.pausaComunicacaoMs = m_opcoes.pausaComunicacaoMs;
    return t.enviacontingencias();
}

QString Tdmacbr::avisocontingencia(TerminalContext& ctx, int horas) {
    SemTransporte nenhum;
    TransmissorNFCe t(ctx, ConfiguracaoNFCe{}, nenhum, *m_xml, m_opcoes.enderecoBase);
    const QDateTime desde = t.contingenciamaisantiga();
    if (!desde.isValid() || desde.secsTo(ctx.clock().now()) < qint64(horas) * 3600) return {};
    return QStringLiteral("Há NFC-e emitida em contingência desde %1 ainda não transmitida à SEFAZ. "
                          "A maioria dos estados exige a transmissão em até 24 horas da emissão: verifique a "
                          "conexão com a internet.")
        .arg(desde.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

bool Tdmacbr::contingenciaspendentes(TerminalContext& ctx) {
    // Only the records are read: no settings or certificate are needed to know.
    SemTransporte nenhum;
    TransmissorNFCe t(ctx, ConfiguracaoNFCe{}, nenhum, *m_xml, m_opcoes.enderecoBase);
    return t.contingenciaspendentes();
}

} // namespace quelvo::fiscal
