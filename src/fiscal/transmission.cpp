// The NFC-e's way to the authority: authorization, offline contingency, queries, cancellation and
// inutilization.
#include "fiscal/transmission.h"

#include "app/context.h"
#include "common/text.h"
#include "customers/documents.h"
#include "fiscal/access_key.h"
#include "fiscal/nfce_records.h"
#include "fiscal/nfce_xml.h"
#include "store/counters.h"

#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

namespace quelvo::fiscal {

namespace {

const QString semComunicacao = QStringLiteral("Nota não enviada - Sem comunicação");
const QString emContingencia = QStringLiteral("NFCe emitida em contingência (Transmitir depois)");
const QByteArray nsNfe = QByteArrayLiteral("http://www.portalfiscal.inf.br/nfe");

bool autorizou(int cStat) { return cStat == 100 || cStat == 150 || cStat == 124; }
bool rejeitou(int cStat) { return cStat == 110 || (cStat >= 200 && cStat <= 999); }

QByteArray escapa(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

// Where terminals that gave the offline note the same number kept the signed document of that number.
QString arquivooriginal(const QString& chave) { return QStringLiteral("nfce-") + chave + QStringLiteral(".xml"); }

// The normal-emission key of a contingency key: the same number and numeric code with tpEmis 1.
QString chavenormal(const QString& chave) {
    if (!chavevalida(chave))
        return {};
    const QString k43 = chave.left(34) + u'1' + codigodachave(chave);
    return k43 + QString::number(digitochave(k43));
}

// The key a 539 names in its reason, as the authorities write it ("[chNFe:...]").
QString chavenomeada(const QString& xMotivo) {
    const QRegularExpression re(QStringLiteral("chNFe:\\s*([0-9A-Z]{44})"));
    const auto m = re.match(xMotivo);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether two keys stand for the same number of the same emitter, model and series.
bool mesmonumero(const QString& a, const QString& b) {
    return a.size() == 44 && b.size() == 44 && a.left(2) == b.left(2) && a.mid(6, 28) == b.mid(6, 28);
}

} // namespace

TransmissorNFCe::TransmissorNFCe(TerminalContext& ctx, ConfiguracaoNFCe cfg, TransporteSefaz& transporte,
                                 ServicosXml& xml, QUrl enderecoBase)
    : m_ctx(ctx), m_cfg(std::move(cfg)), m_transporte(transporte), m_xml(xml), m_base(std::move(enderecoBase)) {}

QUrl TransmissorNFCe::endereco(ServicoSefaz s) const {
    QUrl u(m_cfg.uf ? enderecosefaz(*m_cfg.uf, m_cfg.ambiente, s) : QString());
    if (m_base.isValid() && !m_base.isEmpty()) {
        u.setScheme(m_base.scheme());
        u.setHost(m_base.host());
        u.setPort(m_base.port());
    }
    return u;
}

RespostaSefaz TransmissorNFCe::envia(ServicoSefaz s, const QByteArray& dados) {
    return m_transporte.envia(endereco(s), s, envelopesoap(s, dados));
}

bool TransmissorNFCe::temcomunicacao() {
    const QUrl u = endereco(ServicoSefaz::Autorizacao);
    if (m_transporte.alcanca(u))
        return true;
    QThread::msleep(50);
    return m_transporte.alcanca(u);
}

SituacaoChave TransmissorNFCe::consultachave(const QString& chave, RetornoSefaz* ret) {
    const RespostaSefaz r = envia(ServicoSefaz::ConsultaProtocolo, conssitnfe(m_cfg.ambiente, chave));
    if (r.falha != FalhaTransporte::Nenhuma) {
        *ret = {};
        ret->xMotivo = r.erro;
        return SituacaoChave::SemResposta;
    }
    *ret = leretorno(r.corpo);
    switch (ret->cStat) {
    case 100:
    case 150: return ret->protocolo.isEmpty() ? SituacaoChave::Outra : SituacaoChave::Autorizada;
    case 110:
    case 301:
    case 302: return SituacaoChave::Denegada;
    case 101:
    case 151:
    case 155: return SituacaoChave::Cancelada;
    case 217: return SituacaoChave::NaoEncontrada;
    case 0: return SituacaoChave::SemResposta;
    default: return SituacaoChave::Outra;
    }
}

RetornoSefaz TransmissorNFCe::autoriza(const QByteArray& nfe, qint64 lote, RespostaSefaz* falha) {
    RespostaSefaz r = envia(ServicoSefaz::Autorizacao, envinfe(lote, nfe));
    *falha = r;
    if (r.falha != FalhaTransporte::Nenhuma)
        return {};
    RetornoSefaz ret = leretorno(r.corpo);
    // A batch taken for later processing: its result is asked for until it is there.
    for (int i = 0; ret.cStatLote == 103 && i < qMax(1, m_cfg.comunicacao.Tentativas); ++i) {
        QThread::msleep(quint64(qMax(0, i == 0 ? m_cfg.comunicacao.AguardarConsultaRet
                                               : m_cfg.comunicacao.IntervaloTentativas)));
        RespostaSefaz p = envia(ServicoSefaz::RetAutorizacao, consrecinfe(m_cfg.ambiente, ret.nRec));
        if (p.falha != FalhaTransporte::Nenhuma) {
            // The batch did reach the authority: what became of it is asked for by its key.
            p.falha = FalhaTransporte::SemResposta;
            *falha = p;
            return {};
        }
        RetornoSefaz q = leretorno(p.corpo);
        if (q.cStatLote == 105) // still being processed
            continue;
        ret = q;
        break;
    }
    if (ret.cStatLote == 103) {
        // The authority holds the batch and has not said what became of it: as with a lost answer, the
        // key is asked for before the document may go again.
        falha->falha = FalhaTransporte::SemResposta;
        falha->erro = QStringLiteral("Lote %1 ainda em processamento na SEFAZ").arg(ret.nRec);
        return {};
    }
    return ret;
}

TRetorno_NFe_Sefaz TransmissorNFCe::protocolada(NFCeMontada& doc, qint64 venda, const RetornoSefaz& r,
                                                TRetorno_NFe_Sefaz ret) {
    // Authorised or denied, the note is a document: its XML is kept with the protocol and its number is
    // spent.
    const bool denegada = !autorizou(r.cStat);
    ret.retorno = denegada ? 5 : 0;
    ret.cStat = denegada ? 110 : 100;
    ret.xMotivo = r.xMotivo;
    ret.nProt = r.nProt;
    ret.mensagem << QStringLiteral("%1 - %2").arg(r.cStat).arg(r.xMotivo);
    if (!r.protocolo.isEmpty()) {
        auto g = gravanfce(m_ctx, doc, venda, r.nProt, nfeproc(doc.xml, r.protocolo));
        if (!g)
            // Settled at the authority all the same: the record is repaired by the pending-work query.
            ret.mensagem << g.error();
        else
            m_registro = g.value();
    }
    if (denegada && !registradenegacao(m_registro, doc.chave, {}, r))
        ret.mensagem << QStringLiteral("Não foi possível marcar a NFCe como denegada.");
    lognfce(m_ctx, m_registro, r.cStat, r.xMotivo, obsTransmissaoNormal(), r.nProt);
    return ret;
}

bool TransmissorNFCe::registradenegacao(qint64 numero, const QString& chave, const QByteArray& xml,
                                        const RetornoSefaz& r) {
    store::Database& banco = m_ctx.banco();
    if (!xml.isEmpty() && !r.protocolo.isEmpty()) {
        if (!gravaxmlautorizado(m_ctx, chave, nfeproc(xml, r.protocolo)))
            return false;
        if (!banco.execute(QStringLiteral("UPDATE nfce SET arquivo_XML_Enviado=?,NFCE_protocolo=? WHERE numero=?"),
                           {arquivoautorizado(chave), r.nProt, numero}))
            return false;
    }
    return banco
        .execute(QStringLiteral("UPDATE nfce SET NFCe_Denegada=?,NFCe_Transmitida=?,NFCe_Arquivada=? WHERE numero=?"),
                 {true, true, true, numero})
        .ok();
}

TRetorno_NFe_Sefaz TransmissorNFCe::contingencia(NFCeMontada& doc, qint64 venda, const Remontagem& remonta,
                                                 TRetorno_NFe_Sefaz ret, bool talvezEnviada) {
    if (!m_cfg.confignf.NFCE_Emitir_Contingencia || !remonta) {
        ret.retorno = 6;
        ret.cStat = 9999;
        ret.xMotivo = semComunicacao;
        return ret;
    }
    // A number that may have reached the authority is never used again: the offline note takes a new one
    // and the pending run settles the first (queried; cancelled by substitution when it was authorised,
    // inutilized when the authority does not know it).
    auto novo = remonta(m_ctx.clock().now(), talvezEnviada ? 0 : doc.nNF);
    if (!novo) {
        ret.retorno = 3;
        ret.cStat = 0;
        ret.mensagem << novo.error();
        return ret;
    }
    doc = std::move(novo.value());
    auto g = gravanfce(m_ctx, doc, venda);
    if (!g) {
        ret.retorno = 6;
        ret.cStat = 9999;
        ret.xMotivo = semComunicacao;
        ret.mensagem << g.error();
        return ret;
    }
    m_registro = g.value();
    ret.retorno = 1;
    ret.cStat = 9999;
    ret.xMotivo = emContingencia;
    ret.nProt.clear();
    lognfce(m_ctx, m_registro, 9999, emContingencia, obsEmissaoContingencia());
    return ret;
}

std::optional<TRetorno_NFe_Sefaz> TransmissorNFCe::apuraenvio(NFCeMontada& doc, qint64 venda,
                                                               const Remontagem& remonta, TRetorno_NFe_Sefaz ret,
                                                               bool ultima) {
    RetornoSefaz c;
    const SituacaoChave s = consultachave(doc.chave, &c);
    lognfce(m_ctx, m_registro, c.cStat, c.xMotivo, obsConsulta(), c.nProt);
    switch (s) {
    case SituacaoChave::Autorizada:
    case SituacaoChave::Denegada: return protocolada(doc, venda, c, ret);
    // Without an answer nothing goes again: the authority may hold the document.
    case SituacaoChave::SemResposta: return contingencia(doc, venda, remonta, ret, true);
    case SituacaoChave::NaoEncontrada:
        if (ultima)
            return contingencia(doc, venda, remonta, ret, true);
        return std::nullopt;
    case SituacaoChave::Cancelada:
    case SituacaoChave::Outra: break;
    }
    ret.retorno = 4;
    ret.cStat = unsigned(c.cStat);
    ret.xMotivo = c.xMotivo;
    ret.mensagem << QStringLiteral("%1 - %2").arg(c.cStat).arg(c.xMotivo);
    return ret;
}

TRetorno_NFe_Sefaz TransmissorNFCe::transmitenfce(NFCeMontada& doc, qint64 venda, const Remontagem& remonta) {
    TRetorno_NFe_Sefaz ret;
    bool online = false;
    for (int i = 0; i < 6 && !online; ++i) {
        online = temcomunicacao();
        if (!online)
            QThread::msleep(quint64(pausaComunicacaoMs));
    }
    if (!online)
        return contingencia(doc, venda, remonta, ret, false);

    const bool offline = m_cfg.confignf.NFCE_Emitir_Contingencia && remonta;
    // After a lost answer the key is asked for before anything is sent again: the authority may hold
    // the document already, and a second sending only brings a duplicate.
    bool talvezEnviada = false;
    for (int tentativa = 0; tentativa <= qMax(0, m_cfg.comunicacao.retentativas); ++tentativa) {
        auto g = gravanfce(m_ctx, doc, venda);
        if (!g) {
            ret.retorno = 6;
            ret.cStat = 9999;
            ret.xMotivo = QStringLiteral("Nota não enviada - Falha ao gravar a NFCe");
            ret.mensagem << g.error();
            return ret;
        }
        m_registro = g.value();
        if (talvezEnviada) {
            if (auto fim = apuraenvio(doc, venda, remonta, ret, false))
                return *fim;
            talvezEnviada = false;
        }
        RespostaSefaz falha;
        RetornoSefaz r = autoriza(doc.xml, doc.nNF, &falha);
        if (falha.falha == FalhaTransporte::SemConexao) {
            lognfce(m_ctx, m_registro, 0, falha.erro, obsTransmissaoNormal());
            ret.mensagem << falha.erro;
            return contingencia(doc, venda, remonta, ret, false);
        }
        if (falha.falha != FalhaTransporte::Nenhuma) {
            lognfce(m_ctx, m_registro, 0, falha.erro, obsTransmissaoNormal());
            ret.retorno = 6;
            ret.cStat = 0;
            ret.xMotivo = falha.erro;
            ret.mensagem << falha.erro;
            if (falha.falha == FalhaTransporte::SemResposta) {
                // An authority that does not answer in time cannot be counted on: with offline issue
                // allowed the note goes offline at once, unless its query finds it there.
                if (offline)
                    return *apuraenvio(doc, venda, remonta, ret, true);
                talvezEnviada = true;
            } else {
                m_ctx.dialogs().avisalista(QStringLiteral("Erro !"), QStringLiteral("Observe a mensagem abaixo !"),
                                           ret.mensagem, false, 0);
            }
            continue;
        }
        // The service itself out of order: offline contingency.
        if (r.cStatLote == 108 || r.cStatLote == 109) {
            lognfce(m_ctx, m_registro, r.cStatLote, r.xMotivoLote, obsTransmissaoNormal());
            ret.mensagem << QStringLiteral("%1 - %2").arg(r.cStatLote).arg(r.xMotivoLote);
            return contingencia(doc, venda, remonta, ret, false);
        }
        // A batch's status says nothing about the document: only its protocol does. A batch refused as
        // a whole (schema, signature) is the document's refusal.
        const bool lote = r.cStatLote == 103 || r.cStatLote == 104 || r.cStatLote == 105;
        const int cStat = r.cStat != 0 ? r.cStat : (lote ? 0 : r.cStatLote);
        const QString xMotivo = r.cStat != 0 ? r.xMotivo : r.xMotivoLote;
        if (autorizou(cStat) || cStat == 110)
            return protocolada(doc, venda, r, ret);
        lognfce(m_ctx, m_registro, cStat, xMotivo, obsTransmissaoNormal(), r.nProt);
        ret.cStat = unsigned(cStat);
        ret.xMotivo = xMotivo;
        ret.mensagem << QStringLiteral("%1 - %2").arg(cStat).arg(xMotivo);
        if (cStat == 204) {
            // Duplicate: this very key is at the authority. Its query brings the protocol.
            RetornoSefaz c;
            const SituacaoChave s = consultachave(doc.chave, &c);
            lognfce(m_ctx, m_registro, c.cStat, c.xMotivo, obsConsulta(), c.nProt);
            if (s == SituacaoChave::Autorizada || s == SituacaoChave::Denegada)
                return protocolada(doc, venda, c, ret);
            ret.retorno = 4;
            return ret;
        }
        if (rejeitou(cStat)) {
            ret.retorno = 4;
            return ret;
        }
        ret.retorno = 6;
    }
    // The last answer was lost as well: one query settles it, or the note goes offline (or is not sent).
    if (talvezEnviada)
        return *apuraenvio(doc, venda, remonta, ret, true);
    return ret;
}

SituacaoChave TransmissorNFCe::consultanfce(qint64 numero) {
    m_registro = numero;
    auto linha = linhanfce(m_ctx, numero);
    if (!linha || linha->isEmpty())
        return SituacaoChave::SemResposta;
    const QString chave = linha->text(QStringLiteral("nfce_chave")).trimmed();
    RetornoSefaz c;
    const SituacaoChave s = consultachave(chave, &c);
    if (s == SituacaoChave::SemResposta)
        return s; // errors of the query leave the row as it was, for the next run
    lognfce(m_ctx, numero, c.cStat, c.xMotivo, obsConsulta(), c.nProt);
    store::Database& banco = m_ctx.banco();
    if (s == SituacaoChave::Autorizada) {
        auto xml = lexmlnfce(m_ctx, linha->text(QStringLiteral("arquivo_XML_nao_Enviado")).trimmed());
        if (!xml || !gravaxmlautorizado(m_ctx, chave, nfeproc(xml.value(), c.protocolo)))
            return SituacaoChave::SemResposta;
        banco.execute(QStringLiteral("UPDATE nfce SET arquivo_XML_Enviado=?,NFCE_protocolo=?,NFCe_Transmitida=? "
                                     "WHERE numero=?"),
                      {arquivoautorizado(chave), c.nProt, true, numero});
    } else if (s == SituacaoChave::Denegada) {
        auto xml = lexmlnfce(m_ctx, linha->text(QStringLiteral("arquivo_XML_nao_Enviado")).trimmed());
        if (!xml || !registradenegacao(numero, chave, xml.value(), c))
            return SituacaoChave::SemResposta;
    } else if (s == SituacaoChave::Cancelada) {
        banco.execute(QStringLiteral("UPDATE nfce SET nfce_cancelada=?,NFCE_protocolo=?,NFCe_Transmitida=? WHERE numero=?"),
                      {true, c.nProt, true, numero});
    } else if (s == SituacaoChave::NaoEncontrada) {
        // A note that holds an authorization protocol was authorized, whatever a later query says: the
        // answer stays in the log, the note stays as it is, and its number is never let go.
        if (!linha->text(QStringLiteral("NFCE_protocolo")).trimmed().isEmpty())
            return SituacaoChave::Outra;
        banco.execute(QStringLiteral("UPDATE nfce SET NFCe_Transmitida=? WHERE numero=?"), {false, numero});
    }
    return s;
}

bool TransmissorNFCe::transmitecontingencia(qint64 numero) {
    m_registro = numero;
    if (!temcomunicacao())
        return false;
    auto linha = linhanfce(m_ctx, numero);
    if (!linha || linha->isEmpty())
        return false;
    auto xml = lexmlnfce(m_ctx, linha->text(QStringLiteral("arquivo_XML_nao_Enviado")).trimmed());
    if (!xml)
        return false;
    const QString chave = linha->text(QStringLiteral("nfce_chave")).trimmed();
    RespostaSefaz falha;
    RetornoSefaz r = autoriza(xml.value(), linha->integer(QStringLiteral("nfce_numero")), &falha);
    if (falha.falha != FalhaTransporte::Nenhuma) {
        lognfce(m_ctx, numero, 0, falha.erro, obsTransmissaoContingencia());
        return false;
    }
    const int cStat = r.cStat != 0 ? r.cStat : r.cStatLote;
    const QString xMotivo = r.cStat != 0 ? r.xMotivo : r.xMotivoLote;
    lognfce(m_ctx, numero, cStat, xMotivo, obsTransmissaoContingencia(), r.nProt);
    if (cStat == 204)
        return consultanfce(numero) == SituacaoChave::Autorizada;
    if (cStat == 539)
        return apuraduplicidade(numero, chave, xMotivo);
    if (cStat == 110) {
        // Denied: the number is spent and the record closed, but nothing was authorised.
        registradenegacao(numero, chave, xml.value(), r);
        return false;
    }
    if (!autorizou(r.cStat) || r.protocolo.isEmpty())
        return false;
    if (!gravaxmlautorizado(m_ctx, chave, nfeproc(xml.value(), r.protocolo)))
        return false;
    return m_ctx.banco()
        .execute(QStringLiteral("UPDATE nfce SET arquivo_XML_Enviado=?,NFCe_Transmitida=?,NFCE_protocolo=? WHERE numero=?"),
                 {arquivoautorizado(chave), true, r.nProt, numero})
        .ok();
}

bool TransmissorNFCe::apuraduplicidade(qint64 numero, const QString& chave, const QString& xMotivo) {
    // The number went to the authority under its normal key before the note went offline; that note is
    // the sale's document and the contingency one is never issued.
    QString outra = chavenomeada(xMotivo);
    if (!mesmonumero(outra, chave))
        outra = chavenormal(chave);
    if (outra.isEmpty() || outra == chave)
        return false;
    RetornoSefaz c;
    const SituacaoChave s = consultachave(outra, &c);
    lognfce(m_ctx, numero, c.cStat, c.xMotivo, obsConsulta(), c.nProt);
    if (s != SituacaoChave::Autorizada)
        return false;
    // The signed original was kept when the note went offline; without it the record still says where
    // the number went.
    QString arquivo;
    if (auto original = lexmlnfce(m_ctx, arquivooriginal(outra)); original && original->contains(outra.toLatin1())) {
        if (!gravaxmlautorizado(m_ctx, outra, nfeproc(original.value(), c.protocolo)))
            return false;
        arquivo = arquivoautorizado(outra);
    }
    return m_ctx.banco()
        .execute(QStringLiteral("UPDATE nfce SET nfce_chave=?,NFCE_protocolo=?,NFCe_Transmitida=?,"
                                "NFCE_Emitida_em_Contingencia=?,arquivo_XML_Enviado=? WHERE numero=?"),
                 {outra, c.nProt, true, false, arquivo, numero})
        .ok();
}

bool TransmissorNFCe::cancelanfce(qint64 numero, const QString& motivo) {
    return cancela(numero, motivo, {});
}

bool TransmissorNFCe::cancelasubstituicao(qint64 numero, const QString& substituta) {
    return cancela(numero,
                   QStringLiteral("NFC-e substituida pela NFC-e emitida em contingencia de chave ") + substituta,
                   substituta);
}

bool TransmissorNFCe::cancela(qint64 numero, const QString& motivo, const QString& substituta) {
    m_registro = numero;
    auto linha = linhanfce(m_ctx, numero);
    if (!linha || linha->isEmpty() || !m_cfg.certificado)
        return false;
    if (!linha->boolean(QStringLiteral("NFCe_Transmitida")) || linha->text(QStringLiteral("NFCE_protocolo")).isEmpty()) {
        consultanfce(numero);
        linha = linhanfce(m_ctx, numero);
        if (!linha || linha->isEmpty())
            return false;
    }
    if (linha->boolean(QStringLiteral("nfce_cancelada")))
        return true;
    const QString nProt = linha->text(QStringLiteral("NFCE_protocolo")).trimmed();
    if (nProt.isEmpty())
        return false; // nothing authorised to cancel
    const QString chave = linha->text(QStringLiteral("nfce_chave")).trimmed();
    const QDateTime agora = m_ctx.clock().now();
    const bool substituicao = !substituta.isEmpty();
    const QByteArray tpEvento = substituicao ? "110112" : "110111";
    const QByteArray cUF = QByteArray::number(m_cfg.uf ? m_cfg.uf->codigo : 0);
    const QByteArray detalhe =
        substituicao ? "<descEvento>Cancelamento por substituicao</descEvento><cOrgaoAutor>" + cUF +
                           "</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>Z.V.</verAplic><nProt>" + nProt.toLatin1() +
                           "</nProt><xJust>" + escapa(motivo) + "</xJust><chNFeRef>" + substituta.toLatin1() + "</chNFeRef>"
                     : "<descEvento>Cancelamento</descEvento><nProt>" + nProt.toLatin1() + "</nProt><xJust>" +
                           escapa(motivo) + "</xJust>";
    const QByteArray evento =
        "<envEvento xmlns=\"" + nsNfe + "\" versao=\"1.00\"><idLote>" +
        agora.toString(QStringLiteral("HHmmsszzz")).toLatin1() + "</idLote><evento versao=\"1.00\"><infEvento Id=\"ID" +
        tpEvento + chave.toLatin1() + "01\"><cOrgao>" + cUF + "</cOrgao><tpAmb>" +
        QByteArray::number(static_cast<int>(m_cfg.ambiente)) + "</tpAmb><CNPJ>" +
        bareDocument(m_cfg.sistema.text(QStringLiteral("cnpj"))).toLatin1() + "</CNPJ><chNFe>" + chave.toLatin1() +
        "</chNFe><dhEvento>" + dataHora(agora).toLatin1() + "</dhEvento><tpEvento>" + tpEvento +
        "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + detalhe +
        "</detEvento></infEvento></evento></envEvento>";
    auto assinado = assinaelemento(m_xml, evento, "infEvento", *m_cfg.certificado);
    if (!assinado)
        return false;
    if (auto v = substituicao ? m_xml.validasubstituicao(assinado.value(), m_cfg.pastaSchemas)
                              : m_xml.validacancelamento(assinado.value(), m_cfg.pastaSchemas);
        !v) {
        lognfce(m_ctx, numero, 0, v.error(), obsCancelamento());
        return false;
    }
    const RespostaSefaz resp = envia(ServicoSefaz::RecepcaoEvento, assinado.value());
    if (resp.falha != FalhaTransporte::Nenhuma) {
        lognfce(m_ctx, numero, 0, resp.erro, obsCancelamento());
        return false;
    }
    const RetornoSefaz r = leretorno(resp.corpo);
    lognfce(m_ctx, numero, r.cStat, r.xMotivo, obsCancelamento(), r.nProt);
    if (r.cStat == 573) // the event is already there: the query tells whether the note is cancelled
        return consultanfce(numero) == SituacaoChave::Cancelada;
    if (r.cStat != 135 && r.cStat != 151 && r.cStat != 155)
        return false;
    const QByteArray semDecl = semdeclaracao(assinado.value());
    const QByteArray ev = elementoxml(semDecl, u"evento");
    const QByteArray proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"" + nsNfe +
                            "\" versao=\"1.00\">" + ev + r.protocolo + "</procEventoNFe>";
    if (!gravaxmlnfce(m_ctx, arquivocancelamento(chave), proc))
        return false;
    return m_ctx.banco()
        .execute(QStringLiteral("UPDATE nfce SET nfce_cancelada=?,arquivo_XML_Cancelamento=? WHERE numero=?"),
                 {true, arquivocancelamento(chave), numero})
        .ok();
}

bool TransmissorNFCe::inutilizanfce(qint64 nNF) {
    if (!m_cfg.certificado)
        return false;
    const int serie = m_cfg.confignf.NFCE_Serie > 0 ? m_cfg.confignf.NFCE_Serie : 1;
    const QDateTime agora = m_ctx.clock().now();
    const QString ano = agora.toString(QStringLiteral("yy"));
    const QString cnpj = bareDocument(m_cfg.sistema.text(QStringLiteral("cnpj")));
    const int cUF = m_cfg.uf ? m_cfg.uf->codigo : 0;
    const QString id = QStringLiteral("ID%1%2%3%4%5%6%7")
                           .arg(cUF, 2, 10, QLatin1Char('0'))
                           .arg(ano, cnpj, QStringLiteral("65"))
                           .arg(serie, 3, 10, QLatin1Char('0'))
                           .arg(nNF, 9, 10, QLatin1Char('0'))
                           .arg(nNF, 9, 10, QLatin1Char('0'));
    const QByteArray pedido =
        "<inutNFe xmlns=\"" + nsNfe + "\" versao=\"4.00\"><infInut Id=\"" + id.toLatin1() + "\"><tpAmb>" +
        QByteArray::number(static_cast<int>(m_cfg.ambiente)) + "</tpAmb><xServ>INUTILIZAR</xServ><cUF>" +
        QByteArray::number(cUF) + "</cUF><ano>" + ano.toLatin1() + "</ano><CNPJ>" + cnpj.toLatin1() +
        "</CNPJ><mod>65</mod><serie>" + QByteArray::number(serie) + "</serie><nNFIni>" + QByteArray::number(nNF) +
        "</nNFIni><nNFFin>" + QByteArray::number(nNF) +
        "</nNFFin><xJust>FALHA NO GERENCIAMENTO DA SEQUENCIA</xJust></infInut></inutNFe>";
    auto assinado = assinaelemento(m_xml, pedido, "infInut", *m_cfg.certificado);
    if (!assinado)
        return false;
    if (auto v = m_xml.validainutilizacao(assinado.value(), m_cfg.pastaSchemas); !v) {
        // Kept with the number's note when it has one; nothing leaves the terminal either way.
        auto nota = m_ctx.banco().scalar(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=? ORDER BY numero DESC"), {nNF});
        if (nota && !nota.value().isNull())
            lognfce(m_ctx, nota.value().toLongLong(), 0, v.error(), obsInutilizacao());
        return false;
    }
    const RespostaSefaz resp = envia(ServicoSefaz::Inutilizacao, assinado.value());
    if (resp.falha != FalhaTransporte::Nenhuma)
        return false;
    const RetornoSefaz r = leretorno(resp.corpo);
    // 241 means the number belongs to a document: never an inutilization.
    const bool feita = r.cStat == 102;
    const bool anterior = r.cStat == 256 || r.xMotivo.contains(QStringLiteral("inutilizada na Base"), Qt::CaseInsensitive) ||
                          r.xMotivo.contains(QStringLiteral("Ja existe pedido de Inut"), Qt::CaseInsensitive);
    store::Database& banco = m_ctx.banco();
    auto existente = banco.scalar(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=? ORDER BY numero DESC"), {nNF});
    if (!existente)
        return false;
    qint64 registro = existente.value().isNull() ? 0 : existente.value().toLongLong();
    if (!feita && !anterior) {
        if (registro > 0)
            lognfce(m_ctx, registro, r.cStat, r.xMotivo, obsInutilizacao(), r.nProt);
        return false;
    }
    if (!gravaxmlnfce(m_ctx, arquivoinutilizacao(nNF),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe xmlns=\"" + nsNfe + "\" versao=\"4.00\">" +
                          semdeclaracao(assinado.value()) + r.protocolo + "</ProcInutNFe>"))
        return false;
    if (registro == 0) {
        auto novo = store::proximonumero(banco, store::Counter::NFCe);
        if (!novo)
            return false;
        registro = novo.value();
    }
    m_registro = registro;
    {
        store::Transaction t(banco);
        if (!t.status())
            return false;
        Status s = existente.value().isNull()
                       ? banco.execute(QStringLiteral("INSERT INTO nfce (numero,nfce_numero,nfce_data_emissao,nfce_hora_emissao,"
                                                      "destinatario_codigo,NFCE_Serie,NFCE_Numero_Inutilizado,"
                                                      "arquivo_XML_Inutilizacao) VALUES (?,?,?,?,?,?,?,?)"),
                                       {registro, nNF, agora.date(), agora.time().toString(QStringLiteral("HH:mm:ss")), 0,
                                        serie, true, arquivoinutilizacao(nNF)})
                       : banco.execute(QStringLiteral("UPDATE nfce SET NFCE_Numero_Inutilizado=?,arquivo_XML_Inutilizacao=? "
                                                      "WHERE numero=?"),
                                       {true, arquivoinutilizacao(nNF), registro});
        if (!s)
            return false;
        s = banco.execute(
            QStringLiteral("INSERT INTO nfce4 (numero,data,hora,cStat,cMotivo,obs,protocolo) VALUES (?,?,?,?,?,?,?)"),
            {registro, agora.date(), agora.time().toString(QStringLiteral("HH:mm:ss")), r.cStat, r.xMotivo.left(200),
             feita ? obsInutilizacao() : obsInutilizacaoAnterior(), r.nProt});
        if (!s || !t.commit())
            return false;
    }
    return true;
}

void TransmissorNFCe::inutilizalacunas(QDate desde) {
    store::Database& banco = m_ctx.banco();
    auto linhas = banco.rows(QStringLiteral("SELECT nfce_numero,nfce_data_emissao,nfce_hora_emissao FROM nfce "
                                            "WHERE nfce_data_emissao>=? AND nfce_numero IS NOT NULL ORDER BY nfce_numero"),
                             {desde});
    if (!linhas || linhas->isEmpty())
        return;
    const QDateTime agora = m_ctx.clock().now();
    QList<qint64> usados;
    for (const auto& l : linhas.value())
        usados << l.integer(QStringLiteral("nfce_numero"));
    for (int i = 0; i + 1 < linhas->size(); ++i) {
        const auto& acima = linhas->at(i + 1);
        // A number drawn by another terminal, or held for a card payment, has no row until its sale
        // is written: a gap counts only once the note after it is an hour old.
        const QDateTime quando(acima.date(QStringLiteral("nfce_data_emissao")), acima.time(QStringLiteral("nfce_hora_emissao")),
                               agora.timeZone());
        if (quando.secsTo(agora) < 3600)
            continue;
        for (qint64 n = usados[i] + 1; n < usados[i + 1]; ++n) {
            if (titulo)
                titulo(QStringLiteral("Processando NFCe NR %1").arg(n));
            auto venda = banco.scalar(QStringLiteral("SELECT numero FROM cupom WHERE nfce_numero=?"), {n});
            if (!venda || !venda.value().isNull())
                continue; // a recorded sale owns the number
            if (titulo)
                titulo(QStringLiteral("Inutilizando NFCe NR %1").arg(n));
            inutilizanfce(n);
        }
    }
}

void TransmissorNFCe::processapendencias() {
    const QDate desde = m_ctx.clock().today().addDays(-4);
    if (titulo)
        titulo(QStringLiteral("Examinando numeros não usados..."));
    inutilizalacunas(desde);
    auto linhas = m_ctx.banco().rows(
        QStringLiteral("SELECT numero,nfce_numero,NFCE_Emitida_em_Contingencia,NFCE_Numero_da_Venda FROM nfce "
                       "WHERE nfce_data_emissao>=? AND NFCe_Transmitida IS NOT TRUE AND NFCE_Numero_Inutilizado IS NOT TRUE "
                       "AND NFCe_Arquivada IS NOT TRUE AND nfce_cancelada IS NOT TRUE ORDER BY nfce_numero"),
        {desde});
    if (!linhas)
        return;
    // Offline notes go first: a number left behind by one of them is cancelled by substitution only once
    // the note that replaces it is authorised.
    for (const bool contingencia : {true, false}) {
        for (const auto& l : linhas.value()) {
            if (l.boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")) != contingencia)
                continue;
            const qint64 numero = l.integer(QStringLiteral("numero"));
            const qint64 nNF = l.integer(QStringLiteral("nfce_numero"));
            if (titulo)
                titulo(QStringLiteral("Processando NFCe %1").arg(nNF));
            if (contingencia) {
                transmitecontingencia(numero);
                continue;
            }
            const SituacaoChave s = consultanfce(numero);
            if (s == SituacaoChave::Autorizada) {
                resolveautorizada(numero, nNF, l.integer(QStringLiteral("NFCE_Numero_da_Venda")));
            } else if (s == SituacaoChave::NaoEncontrada) {
                // Only an answer that the authority does not know the key lets the number go.
                inutilizanfce(nNF);
            }
        }
    }
    if (titulo)
        titulo(QString());
}

void TransmissorNFCe::resolveautorizada(qint64 numero, qint64 nNF, qint64 venda) {
    auto cupom = m_ctx.banco().firstRow(QStringLiteral("SELECT numero,nfce_numero FROM cupom WHERE numero=?"), {venda});
    if (!cupom)
        return;
    if (cupom->isEmpty()) {
        // The sale was never written: its note has no sale to stand for.
        cancelanfce(numero, m_cfg.confignf.NFCE_Motivo_Cancelamento);
        return;
    }
    const qint64 doVenda = cupom->integer(QStringLiteral("nfce_numero"));
    if (doVenda == nNF || doVenda <= 0)
        return; // the sale's own document
    // The sale went out in another note (offline, under a number of its own): once that one is
    // authorised, this one is cancelled in its favour; until then both wait for the next run.
    auto outra = m_ctx.banco().firstRow(
        QStringLiteral("SELECT nfce_chave,NFCe_Transmitida,NFCE_Emitida_em_Contingencia FROM nfce WHERE nfce_numero=? "
                       "AND NFCE_Numero_da_Venda=? ORDER BY numero DESC"),
        {doVenda, venda});
    if (!outra || outra->isEmpty() || !outra->boolean(QStringLiteral("NFCe_Transmitida")))
        return;
    const QString chave = outra->text(QStringLiteral("nfce_chave")).trimmed();
    if (outra->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")))
        cancelasubstituicao(numero, chave);
    else
        cancelanfce(numero, m_cfg.confignf.NFCE_Motivo_Cancelamento);
}

namespace {
const QString filtroContingencia = QStringLiteral(
    "NFCE_Emitida_em_Contingencia IS TRUE AND NFCe_Transmitida IS NOT TRUE AND nfce_cancelada IS NOT TRUE "
    "AND NFCE_Numero_Inutilizado IS NOT TRUE AND NFCe_Arquivada IS NOT TRUE");
} // namespace

int TransmissorNFCe::enviacontingencias() {
    auto linhas = m_ctx.banco().rows(
        QStringLiteral("SELECT numero FROM nfce WHERE %1 ORDER BY nfce_numero").arg(filtroContingencia));
    if (!linhas || linhas->isEmpty() || !temcomunicacao())
        return 0;
    int enviadas = 0;
    for (const auto& l : linhas.value())
        if (transmitecontingencia(l.integer(QStringLiteral("numero"))))
            ++enviadas;
    return enviadas;
}

QDateTime TransmissorNFCe::contingenciamaisantiga() {
    auto r = m_ctx.banco().firstRow(
        QStringLiteral("SELECT nfce_data_emissao,nfce_hora_emissao FROM nfce WHERE %1 "
                       "ORDER BY nfce_data_emissao,nfce_hora_emissao")
            .arg(filtroContingencia));
    if (!r || r->isEmpty())
        return {};
    return QDateTime(r->date(QStringLiteral("nfce_data_emissao")), r->time(QStringLiteral("nfce_hora_emissao")),
                     m_ctx.clock().now().timeZone());
}

bool TransmissorNFCe::contingenciaspendentes() {
    auto n = m_ctx.banco().scalar(
        QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCE_Emitida_em_Contingencia IS TRUE AND NFCe_Transmitida IS NOT TRUE "
                       "AND nfce_cancelada IS NOT TRUE AND NFCE_Numero_Inutilizado IS NOT TRUE AND nfce_data_emissao>=?"),
        {m_ctx.clock().today().addDays(-4)});
    return n && n.value().toLongLong() > 0;
}

} // namespace quelvo::fiscal
