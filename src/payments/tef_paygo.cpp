// The integrated card TEF: payment, receipts, log row, administrative menu and cancellation.
#include "payments/tef_paygo.h"

#include "closing/payment_methods.h"
#include "network/data_files.h"
#include "network/file_service.h"
#include "payments/nfce_reservada.h"
#include "payments/tef_dados.h"
#include "printing/report_tags.h"
#include "printing/text_printing.h"

#include <QDir>

namespace quelvo::payments {

namespace {

// Replies are compared to these strings exactly; any status other than APPROVED counts as refused.
const QString Aprovada = QStringLiteral("APPROVED");
const QString Rejeitada = QStringLiteral("REJECTED");

bool aprovada(const TTEF_PAYGO_Resp& r) { return r.statusTransaction == Aprovada; }

QString motivorecusa(const TTEF_PAYGO_Resp& r) {
    const QString m = r.rejectionInfo.trimmed();
    // A reason that is blank or the literal text "null" gets the generic message.
    return m.isEmpty() || m == QStringLiteral("null") ? QStringLiteral("Transação não aprovada") : m;
}

// The line's approval fields from the reply.
void preenche(TerminalContext& ctx, LinhaEletronica& l, const TTEF_PAYGO_Resp& r) {
    // Nome_do_Produto receives the brand name and descricao the document number; `bandeira_cartao`
    // is the code derived from that same brand name.
    l.NSU = r.idPaygo;
    l.rede = r.acquirer;
    l.Nome_do_Produto = r.flag;
    l.cAut = r.authorizerId;
    l.descricao = r.documentNumber;
    l.bandeira_cartao = bandeiracartao(r.flag);
    // A failed CNPJ lookup is logged and leaves the field empty; it never stops the approval.
    auto cnpj = cnpjadquirente(ctx.banco(), r.acquirer);
    if (!cnpj) ctx.registralog(QStringLiteral("CNPJ da adquirente não lido: ") + cnpj.error());
    l.cnpj_integradora = cnpj ? cnpj.value() : QString();
    l.tipo_integracao = 1;
    l.dh = dhtef(r.transactionDateTime, ctx.clock().now());
    // The customer receipt kept on the line has control characters removed.
    l.cupomtef = semcontrole(r.reducedCustomerPaymentReceipt);
}

// Searches the client's pending list by NSU; `conclui` and `desfaz` use it to skip `resolve` when
// the client no longer holds the transaction.
bool pendente(ClienteTef& c, const QString& nsu) {
    for (const TransacaoPendente& p : c.pendentes())
        if (p.nsu == nsu) return true;
    return false;
}

// Builds the bytes with `comprovantetef`, then looks up the printer again to get its name.
Status imprime(TerminalContext& ctx, const QString& texto) {
    auto bytes = comprovantetef(ctx, texto);
    if (!bytes) return fail(bytes.error());
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    return printing::enviaimpressora(ctx, {bytes.value()}, impressora->nome);
}

} // namespace

// --- Events --------------------------------------------------------------------------------------------

bool EventosTerminal::esperando(const QString& operacao) {
    m_ctx.registralog(QStringLiteral("QuandoEsperarOperacao: ") + operacao);
    return m_tela.esperando(operacao);
}

int EventosTerminal::menu(const QString& titulo, const QStringList& opcoes) {
    m_ctx.registralog(QStringLiteral("QuandoPerguntarMenu: ") + titulo + QStringLiteral(" ") + opcoes.join(QStringLiteral(" | ")));
    // An empty menu returns -1 without showing anything.
    if (opcoes.isEmpty()) return -1;
    return m_tela.menu(titulo, opcoes);
}

std::optional<QString> EventosTerminal::campo(const CampoTef& c) {
    m_ctx.registralog(QStringLiteral("QuandoPerguntarCampo: ") + c.titulo);
    // The TEF asks the manager's or shop-keeper's password of the one signed in: answered at once.
    if (c.validacao == 9 || c.validacao == 10) return m_ctx.operador().nomequemfez;
    auto v = m_tela.campo(c);
    // Non-blank answers are remembered so that `log` can mask them later.
    if (v && !v->trimmed().isEmpty()) m_digitados << *v;
    return v;
}

void EventosTerminal::qrcode(const QString& dados) {
    // When paygoqrcode is 4, the code is printed on the receipt printer instead of shown on
    // screen. Empty data prints nothing, and a print error becomes a screen message rather than a
    // failure.
    if (m_ctx.path().integer(QStringLiteral("paygoqrcode")) == 4) {
        if (dados.isEmpty()) return;
        if (Status s = ImprimirRelatorio(m_ctx, QStringLiteral("</ce><qrcode_largura>8</qrcode_largura><qrcode>") +
                                                    dados + QStringLiteral("</qrcode></lf>"));
            !s)
            m_tela.mensagem(s.error(), QString(), 0);
        return;
    }
    m_tela.qrcode(dados);
}

void EventosTerminal::log(const QString& linha) {
    // What the operator typed (card data, passwords) never reaches the log, whatever the TEF writes.
    QString l = linha;
    // Each typed value is replaced wherever it occurs in the line, even inside unrelated text.
    for (const QString& d : m_digitados) l.replace(d, QStringLiteral("****"));
    m_ctx.registralog(l);
    m_tela.log(l);
}

// --- Receipts ------------------------------------------------------------------------------------------

Result<QByteArray> comprovantetef(TerminalContext& ctx, const QString& texto) {
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    const printing::ModeloImpressora& m = impressora->modelo;
    QList<QByteArray> linhas;
    if (!m.inicializar.isEmpty()) linhas << m.inicializar;
    linhas << m.fileira('=');
    // Each receipt line is encoded by the model after control characters are removed.
    for (const QString& l : semcontrole(texto).split(u'\n')) linhas << m.texto(l);
    linhas << m.fileira('=');
    // `avanco` blank lines feed paper before the cut.
    for (int i = 0; i < m.avanco; ++i) linhas << QByteArray();
    if (!m.guilhotina.isEmpty()) linhas << m.guilhotina;
    QByteArray job;
    // Every part, blank feed lines included, ends with CRLF.
    for (const QByteArray& l : linhas) job += l + "\r\n";
    job.chop(2); // enviaimpressora ends the job's last line
    return job;
}

Status ImprimirComprovantes(TerminalContext& ctx, const TTEF_PAYGO_Resp& r, const QString& pergunta) {
    // The shop copy is printed whenever present; if printing it fails, the customer copy is not
    // attempted.
    if (!r.reducedShopPaymentReceipt.trimmed().isEmpty())
        if (Status s = imprime(ctx, r.reducedShopPaymentReceipt); !s) return s;
    if (r.reducedCustomerPaymentReceipt.trimmed().isEmpty()) return {};
    // The operator is asked only when a question is given and perguntar_segunda_via_payer is on;
    // declining returns success.
    if (!pergunta.isEmpty() && ctx.path().boolean(QStringLiteral("perguntar_segunda_via_payer")) &&
        !ctx.dialogs().avisa(pergunta, Pergunta, QStringLiteral("* * *")))
        return {};
    return imprime(ctx, r.reducedCustomerPaymentReceipt);
}

Status gravacomprovantes(TerminalContext& ctx, const TTEF_PAYGO_Resp& r) {
    // An empty or unusable NSU skips the files with a log entry and is not an error.
    if (!idseguro(r.idPaygo)) {
        ctx.registralog(QStringLiteral("Comprovantes TEF não gravados em arquivo: NSU vazio ou com caracteres inválidos."));
        return {};
    }
    const auto servico = network::ServicoArquivos::doTerminal(ctx);
    const QString pasta = QStringLiteral("comprovantes_tef");
    // The shop file is written first; if it fails, the customer file is not written.
    if (!r.reducedShopPaymentReceipt.isEmpty())
        if (Status s = network::gravaarquivodados(servico, pasta, r.idPaygo + QStringLiteral("_via_do_estabelecimento.txt"),
                                                  r.reducedShopPaymentReceipt.toUtf8());
            !s)
            return s;
    if (!r.reducedCustomerPaymentReceipt.isEmpty())
        return network::gravaarquivodados(servico, pasta, r.idPaygo + QStringLiteral("_via_do_cliente.txt"),
                                          r.reducedCustomerPaymentReceipt.toUtf8());
    return {};
}

Status ImprimirRelatorio(TerminalContext& ctx, const QString& texto) {
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    // With no printer name configured, nothing is printed and success is returned.
    if (impressora->nome.trimmed().isEmpty()) return {};
    // The report is wrapped in the reset, line-feed and full-cut tags before the tags are turned
    // into bytes.
    const QByteArray bytes = printing::interpretatags(
        impressora->modelo, QStringLiteral("</zera>") + texto + QStringLiteral("</lf></corte_total>"));
    return printing::enviaimpressora(ctx, {bytes}, impressora->nome);
}

// --- The service -------------------------------------------------------------------------------------------

ServicoTef::ServicoTef(FabricaClienteTef cliente, FabricaTelaTef tela)
    : m_fabrica(std::move(cliente)), m_tela(std::move(tela)),
      m_motivo(QStringLiteral("TEF não iniciado neste terminal (path.paygotef).")) {}

ServicoTef::~ServicoTef() {
    // `finaliza` is called only on a client that exists and was initialised.
    if (m_cliente && m_inicializado) m_cliente->finaliza();
}

Status ServicoTef::inicia(TerminalContext& ctx) {
    // Once started, further calls do nothing; with paygotef off it returns success without
    // creating a client.
    if (m_inicializado) return {};
    const store::Row& p = ctx.path();
    if (!p.boolean(QStringLiteral("paygotef"))) return {};
    // With the pin pad given to PIX the card TEF stays off.
    if (!p.text(QStringLiteral("PINPAD_Porta")).trimmed().isEmpty() && p.integer(QStringLiteral("pix_QRCode")) == 1) {
        // The reason is stored so it can be logged when a line of this event is refused.
        m_motivo = QStringLiteral("O pin pad está reservado ao PIX (PINPAD_Porta e pix_QRCode).");
        return fail(m_motivo);
    }
    // The client is created once and kept across restarts; a failed creation stores its error as
    // the reason.
    if (!m_cliente) {
        auto cliente = m_fabrica ? m_fabrica(ctx) : clientedoterminal(ctx);
        if (!cliente) {
            m_motivo = cliente.error();
            return fail(m_motivo);
        }
        m_cliente = std::move(cliente).value();
    }
    // The configuration is read fresh on every start, so a restart through `m_reiniciar` picks up
    // changed settings.
    ClienteTef::Configuracao c;
    c.pastaLog = QDir(ctx.workDir()).filePath(QStringLiteral("TEF"));
    c.razao = ctx.sistema().text(QStringLiteral("razao"));
    c.cnpj = ctx.sistema().text(QStringLiteral("cnpj"));
    c.codEmpresa = p.text(QStringLiteral("paygo_codEmpresa"));
    c.codFilial = p.text(QStringLiteral("paygo_codFilial"));
    c.codTerminal = p.text(QStringLiteral("paygo_codTerminal"));
    c.enderecoServidor = p.text(QStringLiteral("paygo_enderecoServidor"));
    c.operador = p.text(QStringLiteral("paygo_Operador"));
    c.portaPinPad = p.text(QStringLiteral("paygo_portaPinPad"));
    // paygoqrcode defaults to 1 when unset.
    c.qrcode = int(p.integer(QStringLiteral("paygoqrcode"), 1));
    c.comprovanteReduzido = p.boolean(QStringLiteral("paygo_comprovante_reduzido"));
    // A failed initialisation leaves `m_inicializado` false, so the next `inicia` tries again.
    if (Status s = m_cliente->inicializa(c); !s) {
        m_motivo = s.error();
        return s;
    }
    m_inicializado = true;
    return {};
}

Result<QString> ServicoTef::documento(TerminalContext& ctx, const LinhaEletronica&) {
    // With reserva_nfce_ptef off the document is empty. Otherwise it is "NFCe-" plus the reserved
    // number, e.g. 1532 gives "NFCe-1532". `reservanfce` returns the same number until a sale
    // records it, so a retried charge carries the same document that `recupera` compares.
    if (!ctx.path().boolean(QStringLiteral("reserva_nfce_ptef"))) return QString();
    auto n = reservanfce(ctx);
    if (!n) return fail(n.error());
    return QStringLiteral("NFCe-%1").arg(n.value());
}

TTEF_PAYGO_Req ServicoTef::pagamentotef(TerminalContext& ctx, TTEF_PAYGO_Req req) {
    // A new screen is created for each payment and lives as long as this call.
    auto tela = m_tela(ctx, ModoTef::Pagamento, req, m_cliente->nome());
    EventosTerminal ev(ctx, *tela);
    // A refused reply is forced to REJECTED; the operator may retry with the same request, and the
    // last reply is what returns.
    for (;;) {
        req.Retorno_TEF = m_cliente->pagamento(req, ev);
        if (aprovada(req.Retorno_TEF)) break;
        req.Retorno_TEF.statusTransaction = Rejeitada;
        if (!ev.repete(motivorecusa(req.Retorno_TEF))) break;
    }
    // `executado` is set whether or not the payment was approved.
    req.executado = true;
    return req;
}

Result<QString> ServicoTef::cobra(TerminalContext& ctx, LinhaEletronica& l, const QString& documento) {
    // A pending restart finishes the client and starts it again with fresh settings before this
    // charge; a failed start refuses the charge.
    if (m_reiniciar && m_cliente) {
        m_reiniciar = false;
        m_cliente->finaliza();
        m_inicializado = false;
        if (Status s = inicia(ctx); !s) return fail(s.error());
    }
    TTEF_PAYGO_Req req;
    const qint64 controle = ctx.sistema().integer(QStringLiteral("CUPOM_Numero_sequencial"));
    // The control number comes from the system's sequential counter, and zero or a negative value
    // sends "1".
    req.nro_controle = QString::number(controle > 0 ? controle : 1);
    req.Forma_Pagamento = l.forma;
    req.Requisicao_valor = l.valor.toPlain(2);
    req.Requisicao_documentNumber = documento;
    // A payment form that is not found leaves the request's modality, card type, financing and
    // authoriser at their defaults.
    auto forma = closing::formapordescricao(ctx.banco(), l.forma);
    if (!forma) return fail(forma.error());
    if (forma.value()) {
        const store::Row& f = *forma.value();
        req.Requisicao_modalidade = int(f.integer(QStringLiteral("TEF_PAYGO_Modalidade")));
        req.Requisicao_Tipocartao = int(f.integer(QStringLiteral("TEF_PAYGO_Tipocartao")));
        req.Requisicao_ModFinanciamento = int(f.integer(QStringLiteral("TEF_PAYGO_ModFinanciamento")));
        req.Requisicao_autorizador = f.text(QStringLiteral("TEF_PAYGO_autorizador")).trimmed();
    }
    req = pagamentotef(ctx, req);
    const TTEF_PAYGO_Resp& r = req.Retorno_TEF;
    if (!aprovada(r)) return fail(motivorecusa(r));
    // Identifiers the sale cannot keep whole would fail its recording after the charge: the payment is
    // undone now instead.
    if (const QString invalido = identificadoresinvalidos(r); !invalido.isEmpty()) {
        (void)m_cliente->resolve(r.idPaygo, false);
        ctx.registralog(QStringLiteral("Transação TEF desfeita: ") + invalido);
        return fail(invalido + QStringLiteral(" A transação foi desfeita."));
    }
    // The line's fields are filled only after the identifiers are known to fit.
    preenche(ctx, l, r);
    // Holds the reply for `depois`; both `depois` and `desfaz` clear it.
    m_ultima = r;
    return r.idPaygo;
}

Result<std::optional<QString>> ServicoTef::recupera(TerminalContext& ctx, const CobrancaEmCurso& c, LinhaEletronica& l) {
    for (const TransacaoPendente& p : m_cliente->pendentes()) {
        const auto valor = Decimal::parse(p.valor);
        // Matches on the value parsed as a decimal and on the document, skipping replies whose
        // value cannot be parsed; with an empty document, any pending reply of the same value
        // matches.
        if (!valor || *valor != c.valor || p.documento != c.documento) continue;
        // A reply whose identifiers would not fit is passed over, so it is not recovered onto a
        // line.
        if (!identificadoresinvalidos(p.resposta).isEmpty()) continue;
        preenche(ctx, l, p.resposta);
        m_ultima = p.resposta;
        // The first match wins, and its NSU becomes the control id.
        return std::optional<QString>(p.nsu);
    }
    return std::optional<QString>();
}

Status ServicoTef::conclui(TerminalContext&, const CobrancaEmCurso& c) {
    // A transaction the client no longer lists is treated as already confirmed.
    if (!pendente(*m_cliente, c.controle)) return {};
    return m_cliente->resolve(c.controle, true);
}

Status ServicoTef::desfaz(TerminalContext&, const CobrancaEmCurso& c) {
    // Cleared before anything else, so `depois` prints and logs nothing for an undone charge.
    m_ultima.reset();
    if (!pendente(*m_cliente, c.controle)) return {};
    return m_cliente->resolve(c.controle, false);
}

void ServicoTef::depois(TerminalContext& ctx, const LinhaEletronica&) {
    if (!m_ultima) return;
    // Copied and reset before use, so a second `depois` finds nothing to do.
    const TTEF_PAYGO_Resp r = *m_ultima;
    m_ultima.reset();
    // The approval stands whatever happens to its log row, receipts and files.
    if (Status s = gravatef(ctx.banco(), r, ctx.clock().now()); !s)
        ctx.dialogs().recusa(QStringLiteral("A transação TEF foi aprovada, mas o registro não foi gravado: ") + s.error());
    if (Status s = ImprimirComprovantes(ctx, r, QStringLiteral("Deseja imprimir via do cliente?")); !s)
        ctx.dialogs().recusa(s.error());
    if (Status s = gravacomprovantes(ctx, r); !s) ctx.dialogs().recusa(s.error());
}

Status ServicoTef::SA_administrativopaygo(TerminalContext& ctx) {
    if (!disponivel()) return fail(PagamentosIndisponiveis::mensagem(2));
    auto tela = m_tela(ctx, ModoTef::Administrativo, TTEF_PAYGO_Req{}, m_cliente->nome());
    EventosTerminal ev(ctx, *tela);
    const TTEF_PAYGO_Resp r = m_cliente->administrativo(ev);
    // The screen is destroyed before printing starts.
    tela.reset();
    // The administrative call's own errors are not the operator's concern; printing is.
    if (aprovada(r)) return ImprimirComprovantes(ctx, r, QString());
    return {};
}

Result<bool> ServicoTef::SA_Cancelar_tef_paygo(TerminalContext& ctx, const QString& nsu, const QString& cAut,
                                               const QString& rede, const QString& valor, const QDate& data) {
    if (!disponivel()) return fail(PagamentosIndisponiveis::mensagem(2));
    // The payment's own date, from its log row: same NSU and network, an approval, the latest.
    auto dh = ctx.banco().scalar(QStringLiteral("SELECT dh FROM tef WHERE nsu=? AND operacao=2 AND Rede_Adquirente=? "
                                                "ORDER BY numero DESC LIMIT 1"),
                                 {nsu, rede});
    if (!dh) return fail(dh.error());
    // The date falls back from the log row to the date passed in, then to today.
    QDate quando = dh.value().isValid() && !dh.value().isNull() ? dh.value().toDateTime().date() : QDate();
    if (!quando.isValid()) quando = data.isValid() ? data : ctx.clock().today();
    TTEF_PAYGO_Req req;
    req.Requisicao_valor = valor;
    auto tela = m_tela(ctx, ModoTef::Cancelamento, req, m_cliente->nome());
    EventosTerminal ev(ctx, *tela);
    const TTEF_PAYGO_Resp r =
        m_cliente->cancela(nsu, cAut, rede, valor, quando.toString(QStringLiteral("dd/MM/yyyy")), ev);
    tela.reset();
    // `Resposta` is set only for the log line below.
    req.Resposta = aprovada(r) ? QStringLiteral("Cancelado") : QStringLiteral("Não Cancelado");
    ctx.registralog(QStringLiteral("Cancelamento TEF NSU %1: %2").arg(nsu, req.Resposta));
    // A refusal returns false rather than an error; `cancela` turns it into "Não Cancelado".
    if (!aprovada(r)) return false;
    // A receipt that fails to print is shown to the operator, but the cancellation still counts.
    if (Status s = ImprimirComprovantes(ctx, r, QString()); !s) ctx.dialogs().recusa(s.error());
    return true;
}

Status ServicoTef::cancela(TerminalContext& ctx, const LinhaEletronica& l) {
    // Passes the line's stored NSU, authorisation, network and date, with the value written to two
    // decimals.
    auto r = SA_Cancelar_tef_paygo(ctx, l.NSU, l.cAut, l.rede, l.valor.toPlain(2), l.dh.date());
    if (!r) return fail(r.error());
    if (!r.value()) return fail(QStringLiteral("Não Cancelado"));
    return {};
}

Status ServicoTef::resolveAvulsas(TerminalContext& ctx, const QList<CobrancaEmCurso>&) {
    // Reads event 2's records itself; the list passed in is not used.
    auto emcurso = cobrancasemcurso(ctx.dblocal(), 2);
    if (!emcurso) return fail(emcurso.error());
    for (const TransacaoPendente& p : m_cliente->pendentes()) {
        bool reclamada = false;
        for (const CobrancaEmCurso& c : emcurso.value())
            reclamada = reclamada || c.controle == p.nsu || (Decimal::parse(p.valor) == c.valor && p.documento == c.documento);
        if (reclamada) continue;
        // Unclaimed transactions go to the operator, with the value shown using a decimal comma,
        // e.g. "12.50" becomes "12,50".
        const bool confirma = ctx.dialogs().avisa(
            QStringLiteral("Transação Pendente\r\nNSU %1 - Rede %2 - Valor R$ %3\r\n\r\nConfirmar ?")
                .arg(p.nsu, p.rede, QString(p.valor).replace(u'.', u',')),
            Pergunta, QStringLiteral("* * *"));
        // A failed resolve stops the loop, so later pending transactions wait for the next start.
        if (Status s = m_cliente->resolve(p.nsu, confirma); !s) return s;
        ctx.registralog(QStringLiteral("Transação TEF pendente %1 %2.").arg(p.nsu, confirma ? QStringLiteral("confirmada")
                                                                                             : QStringLiteral("desfeita")));
        // Receipts are printed only for confirmed transactions.
        if (confirma)
            if (Status s = ImprimirComprovantes(ctx, p.resposta, QString()); !s) ctx.dialogs().recusa(s.error());
    }
    return {};
}

} // namespace quelvo::payments
