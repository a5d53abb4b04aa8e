// The sale-finished screen's fiscal keys: the NFC-e through the fiscal module, its e-mails, clearing a
// sale's invoice number, and the hand-off to the back office's NF-e program.
#include "printing/sale_finished.h"

#include "common/access.h"
#include "common/rights.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quelvo::printing {

namespace {

constexpr int DireitoResetarNfce = 246;

} // namespace

void SessaoFimVenda::mudaTitulo(bool processando) {
    if (aoMudarTitulo) aoMudarTitulo(processando ? tituloProcessando() : titulo(), processando);
}

std::optional<qint64> SessaoFimVenda::lenfce() {
    auto n = m_ctx.banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"),
                                  {m_dados.numero_cupom});
    if (!n) {
        recusa(n.error());
        return std::nullopt;
    }
    m_nfce_numero = n.value().toLongLong();
    return m_nfce_numero;
}

std::optional<SituacaoNfce> SessaoFimVenda::situacao(qint64 numero) {
    auto s = m_ctx.fiscal().situacaonfce(m_ctx, numero);
    if (!s) {
        recusa(s.error());
        return std::nullopt;
    }
    return s.value();
}

bool SessaoFimVenda::marcavenda(qint64 nNF) {
    store::Database& banco = m_ctx.banco();
    store::Transaction tx(banco);
    Status s = tx.status();
    if (s)
        s = banco.execute(QStringLiteral("UPDATE cupom SET nfce_numero=? WHERE numero=?"),
                          {nNF, m_dados.numero_cupom});
    if (s)
        s = banco.execute(QStringLiteral("UPDATE cupom1 SET tem_nfce=?,nfce_numero=? WHERE numero=?"),
                          {true, nNF, m_dados.numero_cupom});
    if (s) s = tx.commit();
    if (!s) {
        recusa(s.error());
        return false;
    }
    m_nfce_numero = nNF;
    m_NFCe_Emitida = true;
    return true;
}

std::optional<NfceEmitida> SessaoFimVenda::emite(qint64 reservado) {
    mudaTitulo(true);
    auto r = m_ctx.fiscal().emitenfce(m_ctx, m_dados.numero_cupom, reservado);
    mudaTitulo(false);
    if (!r) {
        recusa(r.error());
        return std::nullopt;
    }
    const NfceEmitida& e = r.value();
    switch (e.retorno.retorno) {
    case 0:
    case 1:
        // The sale is pointed at its document before anything is printed: a printer that fails must
        // never leave an issued invoice without its sale.
        marcavenda(e.nNF);
        break;
    case 5:
        if (auto s = m_ctx.fiscal().arquivadenegada(m_ctx, e.numero); !s) recusa(s.error());
        [[fallthrough]];
    default:
        m_ctx.dialogs().beep();
        m_ctx.dialogs().avisalista(QStringLiteral("Não foi possível transmitir a NFCe"),
                                   QString::number(e.retorno.cStat) + u' ' + e.retorno.xMotivo,
                                   e.retorno.mensagem, false, Aviso);
        break;
    }
    return e;
}

Desfecho SessaoFimVenda::nfce(QWidget* parent) {
    const auto numero = lenfce();
    if (!numero) return {};
    if (*numero > 0) {
        const auto s = situacao(*numero);
        if (!s) return {};
        // An invoice authorised or issued offline is the sale's for good: it is printed again, never
        // issued a second time.
        if (s->documentoEmitido()) {
            if (!m_ctx.dialogs().avisa(
                    QStringLiteral("Já foi emitida NFCe para esta receita. Reimprimir DANFCE ?!"), Pergunta,
                    QStringLiteral("* * *")))
                return {};
            if (auto p = m_ctx.fiscal().imprimedanfce(m_ctx, s->numero, parent); !p) {
                recusa(p.error());
                return {};
            }
            m_emailNfce = true;
            return Desfecho{fechaAposDocumento()};
        }
    }

    const auto e = emite(*numero);
    if (!e || (e->retorno.retorno != 0 && e->retorno.retorno != 1)) return {};
    if (auto p = m_ctx.fiscal().imprimedanfce(m_ctx, e->numero, parent); !p) recusa(p.error());
    if (auto impressora = impressora80mm(m_ctx); impressora) {
        if (auto g = abregaveta(m_ctx, impressora.value()); !g)
            recusa(g.error(), impressora->nome.isEmpty() ? QStringLiteral("* * *") : impressora->nome);
    }
    m_emailNfce = true;
    if (!m_ctx.path().boolean(QStringLiteral("nfce_preview")) &&
        m_ctx.path().boolean(QStringLiteral("nfce_segunda_via")) &&
        m_ctx.dialogs().avisa(QStringLiteral("Deseja imprimir outra via?"), Pergunta,
                              QStringLiteral("* * *"))) {
        if (auto p = m_ctx.fiscal().imprimedanfce(m_ctx, e->numero, parent); !p) recusa(p.error());
    }
    return Desfecho{fechaAposDocumento()};
}

Desfecho SessaoFimVenda::nfceSemImprimir() {
    const auto numero = lenfce();
    if (!numero) return {};
    // A number the sale only reserved (a card payment carried it) and that never became an invoice is
    // still the one to issue with.
    if (*numero > 0) {
        const auto s = situacao(*numero);
        if (!s) return {};
        if (s->documentoEmitido()) {
            recusa(QStringLiteral("Já foi emitida NFCe para esta receita !"));
            return {};
        }
    }
    // Once the authority was asked the screen closes, whatever it answered.
    return Desfecho{emite(*numero).has_value()};
}

Desfecho SessaoFimVenda::emailNfce(QWidget* parent) {
    const auto numero = lenfce();
    if (!numero) return {};
    if (*numero <= 0) {
        recusa(QStringLiteral("Não é possível enviar email sem a emissão da NFCe !!"));
        return {};
    }
    const auto s = situacao(*numero);
    if (!s) return {};
    m_emailNfce = s->encontrada && !s->arquivo_XML_Enviado.trimmed().isEmpty();
    if (!m_emailNfce) {
        recusa(QStringLiteral("NFCe não transmitida, impossível enviar email!"));
        return {};
    }
    if (auto e = m_ctx.fiscal().emailnfce(m_ctx, s->numero, parent); !e) recusa(e.error());
    return {};
}

Desfecho SessaoFimVenda::emailNfe(QWidget* parent) {
    if (auto e = m_ctx.fiscal().emailnfe(m_ctx, m_dados.numero_cupom, parent); !e) recusa(e.error());
    return {};
}

void SessaoFimVenda::resetaNfce() {
    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), DireitoResetarNfce)) {
        recusa(mensagemDeRecusa(DireitoResetarNfce).value_or(QStringLiteral("(246) Não autorizado !")));
        return;
    }
    const auto numero = lenfce();
    if (!numero) return;
    if (*numero > 0) {
        const auto s = situacao(*numero);
        if (!s) return;
        // Clearing the number of an invoice that exists would let the sale get a second one.
        if (s->documentoEmitido()) {
            recusa(QStringLiteral("A NFCe desta receita foi autorizada ou emitida em contingência e não pode "
                                  "ser resetada !"));
            return;
        }
    }
    if (!m_ctx.dialogs().avisa(QStringLiteral("A NFCe definida para esta receita será resetada !"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    store::Database& banco = m_ctx.banco();
    store::Transaction tx(banco);
    Status s = tx.status();
    if (s)
        s = banco.execute(QStringLiteral("UPDATE cupom SET nfce_numero=NULL WHERE numero=?"),
                          {m_dados.numero_cupom});
    if (s) s = tx.commit();
    if (!s) {
        recusa(s.error());
        return;
    }
    m_nfce_numero = 0;
    m_NFCe_Emitida = false;
    m_emailNfce = false;
}

Desfecho SessaoFimVenda::nfe() {
    const QString ini = QDir(m_ctx.workDir()).filePath(QStringLiteral("nfe_cupom.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        f.write(QByteArray::number(m_dados.numero_cupom) + '\n') < 0 || !f.flush()) {
        recusa(QStringLiteral("Não foi possível gravar o arquivo nfe_cupom.ini !"));
        return {};
    }
    f.close();
    const QStringList comando = QProcess::splitCommand(m_ctx.path().text(QStringLiteral("NFe_Programa")));
    if (comando.isEmpty()) {
        recusa(QStringLiteral("Programa de NF-e não configurado neste terminal !"));
        return {};
    }
    if (!QProcess::startDetached(comando.first(), comando.mid(1), m_ctx.workDir())) {
        recusa(QStringLiteral("Não foi possível executar o programa de NF-e !"), comando.first());
        return {};
    }
    m_NFe_Emitida = true;
    return Desfecho{fechaAposDocumento()};
}

} // namespace quelvo::printing
