// The payment and refund steps of the PIX window.
#include "pix/sessao_pix.h"

#include "pix/brcode.h"
#include "pix/leitura_psp.h"
#include "pix/registro_pix.h"

#include <QRegularExpression>

namespace quelvo::pix {

namespace {

// A txid is valid only with 26 to 35 ASCII letters or digits; an empty txid fails too.
bool txidValido(const QString& txid) {
    static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9]{26,35}$"));
    return re.match(txid).hasMatch();
}

} // namespace

QString textoTempoExcedido() {
    return QStringLiteral("TEMPO EXCEDIDO: QUANDO PAGAMENTO EFETUADO, CLIQUE EM TENTAR NOVAMENTE");
}

// An error comes first, then any refund state other than `Nenhum`, then the charge state. So
// `Emerro` shows ERRO AO CONSULTAR even on a charge that is already approved.
Tela atualizarStatus(const TPIX_Resp& r) {
    Tela t;
    if (r.Emerro) {
        t.texto = QStringLiteral("ERRO AO CONSULTAR");
        t.tentarNovamente = true;
        return t;
    }
    switch (r.StatusDevolucao) {
    case SituacaoDevolucao::EmProcessamento:
        t.texto = QStringLiteral("DEVOLUÇAO PENDENTE");
        return t;
    case SituacaoDevolucao::Devolvido:
        t.texto = QStringLiteral("PAGAMENTO DEVOLVIDO");
        t.fecha = true;
        t.aviso = QStringLiteral("Pagamento Estornado com Sucesso");
        t.avisoMs = 5000;
        return t;
    case SituacaoDevolucao::NaoRealizado:
        t.texto = QStringLiteral("DEVOLUÇÃO NÃO REALIZADA");
        t.tentarNovamente = true;
        return t;
    case SituacaoDevolucao::Nenhum:
        break;
    }
    switch (r.StatusCobranca) {
    case SituacaoCobranca::Ativa:
        t.texto = QStringLiteral("AGUARDANDO PAGAMENTO");
        break;
    case SituacaoCobranca::Concluida:
        // Only an approved charge (its txid concluded, paid by a PIX it lists) ends the window paid.
        if (r.statusTransaction == statusAprovado()) {
            t.texto = QStringLiteral("PAGAMENTO FINALIZADO");
            t.fecha = true;
            t.aviso = QStringLiteral("Pagamento Realizado");
            t.avisoMs = 5000;
        } else {
            // A charge that is concluded but not approved keeps the window open and waiting.
            t.texto = QStringLiteral("COMUNICANDO...");
        }
        break;
    case SituacaoCobranca::RemovidaPeloRecebedor:
        t.texto = QStringLiteral("PAGAMENTO CANCELADO");
        break;
    // A charge removed by the PSP offers a retry; one removed by the receiver does not.
    case SituacaoCobranca::RemovidaPeloPsp:
        t.texto = QStringLiteral("CANCELADO PELO PSP");
        t.tentarNovamente = true;
        break;
    case SituacaoCobranca::Nenhum:
        t.texto = QStringLiteral("COMUNICANDO...");
        break;
    }
    return t;
}

// `m_req` is a reference, so every result goes straight into the caller's request, which must
// outlive the session.
SessaoPix::SessaoPix(ClientePsp& psp, RegistroCobranca& registro, store::Database& banco, const Clock& clock,
                     std::function<void(const QString&)> log, TPIX_Req& req)
    : m_psp(psp), m_registro(registro), m_banco(banco), m_clock(clock), m_log(std::move(log)), m_req(req) {}

void SessaoPix::aprova(const QString& e2e) {
    TPIX_Resp& r = resp();
    // `jaAprovada` is read before the fields are overwritten. A repeated approval only refreshes
    // E2E and status, and the registry and the `pix` table are written once per approval.
    const bool jaAprovada = r.statusTransaction == statusAprovado();
    r.E2E = e2e;
    r.StatusCobranca = SituacaoCobranca::Concluida;
    r.statusTransaction = statusAprovado();
    if (jaAprovada) return;
    // A registry that fails to record the approval is only logged; the line is approved all the
    // same.
    if (auto s = m_registro.aprova(r.TxID, e2e); !s)
        m_log(QStringLiteral("PIX %1 pago (E2E %2), mas não anotado como aprovado: %3")
                  .arg(r.TxID, e2e, s.error()));
    // A failed write of the log row loses nothing of the approval: the line is paid all the same.
    if (auto s = gravaPix(m_banco, m_clock.now(), r.TxID, m_req.Requisicao_valor, e2e); !s)
        m_log(QStringLiteral("PIX %1 pago, mas a tabela pix não foi gravada: %2").arg(r.TxID, s.error()));
}

void SessaoPix::aplica(const Cobranca& c) {
    TPIX_Resp& r = resp();
    r.StatusCobranca = c.situacao;
    // The PSP's raw status is kept only when its state is unknown, and is cleared otherwise.
    r.statusDesconhecido = c.situacao == SituacaoCobranca::Nenhum ? c.status : QString();
    // `r.TxID` must be set before `aplica` runs; when it is not the same charge, nothing of that
    // charge is taken.
    if (c.txid != r.TxID) {
        // Not the charge asked about: nothing it says counts.
        r.StatusCobranca = SituacaoCobranca::Nenhum;
        return;
    }
    const PixRecebido* p = pixDaCobranca(c);
    // A concluded charge that lists no PIX does nothing here, so it stays `Concluida` without
    // being approved.
    if (c.situacao == SituacaoCobranca::Concluida && p)
        aprova(p->endToEndId);
    else if (c.situacao == SituacaoCobranca::RemovidaPeloRecebedor ||
             c.situacao == SituacaoCobranca::RemovidaPeloPsp)
        m_registro.encerra(r.TxID);
}

SessaoPix::Inicio SessaoPix::inicia(const DadosCobranca& dados, const Recebedor& recebedor,
                                    QString* mensagem) {
    TPIX_Resp& r = resp();
    // The response is cleared first, so nothing from an earlier attempt carries over.
    r = TPIX_Resp{};
    auto anterior = m_registro.daLinha(m_req.linha);
    // If the line's charge in flight cannot be read, the payment is refused rather than risk a
    // second charge.
    if (!anterior) {
        *mensagem = anterior.error();
        return Inicio::Recusada;
    }
    if (const auto& a = anterior.value()) {
        r.TxID = a->txid;
        if (a->aprovada) {
            // The response was just cleared, so `aprova` writes again. `gravaPix` skips a txid it
            // already has, so the table keeps one row.
            aprova(a->e2e);
            return Inicio::Aprovada;
        }
        auto c = m_psp.consultaCobranca(a->txid);
        if (!c) {
            // The earlier charge may be paid: no new one before it is known.
            *mensagem = QStringLiteral("Erro ao consultar cobrança\n") + c.error();
            return Inicio::Recusada;
        }
        aplica(c.value());
        if (aprovado()) return Inicio::Aprovada;
        if (c.value().situacao == SituacaoCobranca::Ativa) {
            // The same amount with a saved QR shows it again. For example, 10.00 in flight and
            // 12.00 asked now removes the old charge and makes a new one.
            if (a->valor == dados.valor && !a->qrcode.isEmpty()) {
                r.QRCode = a->qrcode;
                m_log(QStringLiteral("PIX: cobrança %1 ainda ativa, exibida de novo").arg(a->txid));
                return Inicio::Exibe;
            }
            // Another amount: that charge goes before a new one is made.
            if (auto rem = m_psp.removeCobranca(a->txid); !rem) {
                *mensagem = QStringLiteral("Falha ao Cancelar\n") + rem.error();
                return Inicio::Recusada;
            }
            m_registro.encerra(a->txid);
        } else if (c.value().situacao == SituacaoCobranca::Concluida) {
            // Concluded without a PIX that pays it: not settled, and not charged again.
            *mensagem =
                QStringLiteral("Cobrança %1 concluída sem o PIX que a pagou. Consulte o PSP.").arg(a->txid);
            return Inicio::Recusada;
        } else {
            // A removed charge, or one in an unknown state, is released from the registry, and a
            // new charge follows.
            m_registro.encerra(a->txid);
        }
        // The old charge's fields are cleared before the new charge fills them.
        r = TPIX_Resp{};
    }

    auto c = m_psp.criaCobranca(corpoCobranca(dados));
    if (!c) {
        *mensagem = c.error();
        return Inicio::Recusada;
    }
    const Cobranca& cob = c.value();
    if (!txidValido(cob.txid)) {
        *mensagem = QStringLiteral("O PSP não devolveu a identificação da cobrança");
        return Inicio::Recusada;
    }
    r.TxID = cob.txid;
    r.StatusCobranca = cob.situacao;
    r.QRCode = cob.pixCopiaECola;
    // Without copy-and-paste text, a dynamic BR code is built from the location, the receiver's
    // name and its city.
    if (r.QRCode.isEmpty() && !cob.location.isEmpty())
        r.QRCode = brCodeDinamico(cob.location, recebedor.nome, recebedor.cidade);
    if (r.QRCode.isEmpty()) {
        *mensagem =
            QStringLiteral("O PSP não devolveu o QR Code da cobrança (nem o texto copia e cola, nem a "
                           "localização). A cobrança foi cancelada.");
        // If the removal fails, the charge is noted with no QR and not approved, so the next
        // attempt consults it before making another.
        if (!m_psp.removeCobranca(cob.txid))
            m_registro.anota(CobrancaEmCurso{m_req.linha, cob.txid, dados.valor, QString(), QString(), false,
                                             m_clock.now()});
        return Inicio::Recusada;
    }
    // Kept before the QR code is shown: whatever happens to the window, the next attempt asks about it.
    if (auto s = m_registro.anota(
            CobrancaEmCurso{m_req.linha, cob.txid, dados.valor, r.QRCode, QString(), false, m_clock.now()});
        !s) {
        // The removal result is ignored; the refusal happens either way.
        m_psp.removeCobranca(cob.txid);
        *mensagem = QStringLiteral("Falha ao gravar a cobrança PIX: %1").arg(s.error());
        return Inicio::Recusada;
    }
    return Inicio::Exibe;
}

Tela SessaoPix::consulta(int maxConsultas) {
    TPIX_Resp& r = resp();
    Tela t;
    if (r.TxID.isEmpty()) {
        t.aviso = QStringLiteral("Nenhuma cobrança a ser consultada");
        t.avisoMs = 5000;
        return t;
    }
    auto c = m_psp.consultaCobranca(r.TxID);
    // The counter also goes up on failed queries. With the defaults, 36 polls every 2000 ms give
    // about 72 seconds before the timeout text.
    ++r.QTDEConsultas;
    if (!c) {
        r.Emerro = true;
        t = atualizarStatus(r);
        t.aviso = QStringLiteral("Erro ao consultar cobrança\n") + c.error();
        return t;
    }
    r.Emerro = false;
    aplica(c.value());
    t = atualizarStatus(r);
    if (t.fecha) return t;
    // A charge still counts as pending when it is active, in an unknown state, or concluded
    // without an approval.
    const bool ativa = r.StatusCobranca == SituacaoCobranca::Ativa ||
                       (r.StatusCobranca == SituacaoCobranca::Nenhum) ||
                       (r.StatusCobranca == SituacaoCobranca::Concluida && !aprovado());
    // For example, a charge still pending at poll 36 of 36 shows the timeout text with a retry,
    // and polling stops.
    if (ativa && r.QTDEConsultas >= maxConsultas) {
        t.texto = textoTempoExcedido();
        t.tentarNovamente = true;
    } else {
        t.continua = ativa;
    }
    return t;
}

void SessaoPix::liquida() {
    TPIX_Resp& r = resp();
    // With no charge, or one already paid, there is nothing to settle.
    if (r.TxID.isEmpty() || aprovado()) return;
    auto c = m_psp.consultaCobranca(r.TxID);
    if (c) {
        aplica(c.value());
        // A paid or already removed charge needs no removal. A failed query falls through and
        // tries the removal anyway.
        if (aprovado() || r.StatusCobranca == SituacaoCobranca::RemovidaPeloRecebedor ||
            r.StatusCobranca == SituacaoCobranca::RemovidaPeloPsp)
            return;
    }
    if (auto rem = m_psp.removeCobranca(r.TxID); rem) {
        r.StatusCobranca = SituacaoCobranca::RemovidaPeloRecebedor;
        m_registro.encerra(r.TxID);
        return;
    }
    // The removal failed: perhaps paid just now.
    if (auto c2 = m_psp.consultaCobranca(r.TxID); c2) {
        aplica(c2.value());
        if (aprovado()) return;
    }
    m_log(QStringLiteral("PIX: cobrança %1 não foi cancelada no PSP; fica pendente para a próxima tentativa")
              .arg(r.TxID));
}

Tela SessaoPix::expira() {
    liquida();
    // If the charge was paid meanwhile, the status display closes the window as paid rather than
    // expired.
    if (aprovado()) return atualizarStatus(resp());
    Tela t;
    t.fecha = true;
    t.aviso = QStringLiteral("COBRANÇA EXPIRADA!, Reinicie o pagamento!");
    t.avisoMs = 3000;
    return t;
}

SessaoPix::Esc SessaoPix::esc(QString* mensagem) {
    TPIX_Resp& r = resp();
    // With no charge, or one already paid, the window closes at once.
    if (r.TxID.isEmpty() || aprovado()) return Esc::Fecha;
    if (r.StatusCobranca == SituacaoCobranca::RemovidaPeloRecebedor ||
        r.StatusCobranca == SituacaoCobranca::RemovidaPeloPsp)
        return Esc::Fecha;
    auto c = m_psp.consultaCobranca(r.TxID);
    if (!c) {
        // Nothing can be settled now; the charge stays in flight for the next attempt.
        *mensagem = QStringLiteral("Erro ao consultar cobrança\n") + c.error();
        // If the previous poll had already failed, the window closes; otherwise `Falha` keeps it
        // open.
        return r.Emerro ? Esc::Fecha : Esc::Falha;
    }
    r.Emerro = false;
    aplica(c.value());
    if (aprovado()) {
        *mensagem = QStringLiteral("Cobrança já foi PAGA. Impossível cancelar");
        return Esc::JaPaga;
    }
    // Only an active charge asks the operator to confirm; any other state closes the window.
    if (r.StatusCobranca == SituacaoCobranca::Ativa) return Esc::Pergunta;
    return Esc::Fecha;
}

Tela SessaoPix::cancela() {
    TPIX_Resp& r = resp();
    Tela t;
    auto rem = m_psp.removeCobranca(r.TxID);
    if (!rem) {
        t.aviso = QStringLiteral("Falha ao Cancelar\n") + rem.error();
        t.avisoMs = 5000;
        // A failed removal resumes polling, so a payment arriving afterwards is still seen.
        t.continua = true;
        return t;
    }
    // After a successful removal, the charge is marked removed locally and released from the
    // registry, and the returned `Tela` asks for nothing.
    r.StatusCobranca = SituacaoCobranca::RemovidaPeloRecebedor;
    m_registro.encerra(r.TxID);
    return t;
}

Tela SessaoPix::confirmaRemocao() {
    TPIX_Resp& r = resp();
    // A failed query is ignored; the window still closes with the success alert.
    if (auto c = m_psp.consultaCobranca(r.TxID); c) aplica(c.value());
    Tela t = atualizarStatus(r);
    t.fecha = true;
    t.aviso = QStringLiteral("Cobrança cancelada com sucesso");
    t.avisoMs = 3000;
    return t;
}

Tela SessaoPix::solicitaDevolucao(Decimal valor) {
    TPIX_Resp& r = resp();
    Tela t;
    if (r.E2E.isEmpty()) {
        t.aviso = QStringLiteral("Nenhum pagamento a ser consultado (E2E)");
        t.avisoMs = 5000;
        return t;
    }
    // The e2e is passed both as the PIX id and as the refund id, so asking again refers to the
    // same refund.
    auto d = m_psp.solicitaDevolucao(r.E2E, r.E2E, valor, QStringLiteral("Estorno de Venda"));
    if (!d) {
        // A rejected request sets `NaoRealizado`, which the status display turns into a retry.
        r.StatusDevolucao = SituacaoDevolucao::NaoRealizado;
        t = atualizarStatus(r);
        t.aviso = QStringLiteral("Devolução não aceita pelo PSP\n") + d.error();
        t.avisoMs = 5000;
        m_log(QStringLiteral("PIX: devolução de %1 não aceita: %2").arg(r.E2E, d.error()));
        return t;
    }
    r.StatusDevolucao = d.value().situacao;
    t = atualizarStatus(r);
    // Polling continues only while the refund is still in processing.
    t.continua = r.StatusDevolucao == SituacaoDevolucao::EmProcessamento;
    return t;
}

Tela SessaoPix::consultaDevolucao() {
    TPIX_Resp& r = resp();
    Tela t;
    if (r.E2E.isEmpty()) {
        t.aviso = QStringLiteral("Nenhum pagamento a ser consultado (E2E)");
        t.avisoMs = 5000;
        return t;
    }
    auto p = m_psp.consultaPix(r.E2E);
    if (!p) {
        t.aviso = QStringLiteral("Erro ao consultar devolucao\n") + p.error();
        t.avisoMs = 5000;
        t.tentarNovamente = true;
        return t;
    }
    // Only our refund counts: its id is the e2e.
    for (const auto& d : p.value().devolucoes)
        if (d.id == r.E2E) r.StatusDevolucao = d.situacao;
    t = atualizarStatus(r);
    t.continua = r.StatusDevolucao == SituacaoDevolucao::EmProcessamento;
    return t;
}

} // namespace quelvo::pix
