// The scripted TEF: answers, pending transactions kept in a file, and its receipts.
#include "payments/tef_simulado.h"

#include "common/system.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quelvo::payments {

namespace {

// The state file's name inside the folder given to the constructor. carrega and grava both build
// its path from m_pasta, so two simulators given the same folder share the pending transactions,
// the confirmed NSUs and the NSU counter.
const QString ArquivoEstado = QStringLiteral("simulador_estado.json");

// Only the fields deJson reads back are written. Any other reply field is lost, so a pending
// transaction restored after a restart carries just these.
QJsonObject paraJson(const TransacaoPendente& t) {
    const TTEF_PAYGO_Resp& r = t.resposta;
    return QJsonObject{{QStringLiteral("nsu"), t.nsu},
                       {QStringLiteral("rede"), t.rede},
                       {QStringLiteral("valor"), t.valor},
                       {QStringLiteral("documento"), t.documento},
                       {QStringLiteral("finalizacao"), t.finalizacao},
                       {QStringLiteral("dh"), r.transactionDateTime},
                       {QStringLiteral("tipo"), r.paymentType},
                       {QStringLiteral("bandeira"), r.flag},
                       {QStringLiteral("autorizacao"), r.authorizerId},
                       {QStringLiteral("via_estabelecimento"), r.reducedShopPaymentReceipt},
                       {QStringLiteral("via_cliente"), r.reducedCustomerPaymentReceipt}};
}

// A missing key reads as an empty string. The reply's NSU, network, value and document are copied
// from the transaction's own fields, which are stored once in the JSON. Its status is set to
// APPROVED because pagamento stores only approved payments as pending.
TransacaoPendente deJson(const QJsonObject& o) {
    TransacaoPendente t;
    const auto s = [&o](const char* k) { return o.value(QLatin1String(k)).toString(); };
    t.nsu = s("nsu");
    t.rede = s("rede");
    t.valor = s("valor");
    t.documento = s("documento");
    t.finalizacao = s("finalizacao");
    TTEF_PAYGO_Resp& r = t.resposta;
    r.idPaygo = t.nsu;
    r.acquirer = t.rede;
    r.value = t.valor;
    r.documentNumber = t.documento;
    r.transactionDateTime = s("dh");
    r.paymentType = s("tipo");
    r.flag = s("bandeira");
    r.authorizerId = s("autorizacao");
    r.reducedShopPaymentReceipt = s("via_estabelecimento");
    r.reducedCustomerPaymentReceipt = s("via_cliente");
    r.statusTransaction = QStringLiteral("APPROVED");
    return t;
}

// Every refusal, operator cancellation and failed save in this file comes back through this reply.
// The reason is in rejectionInfo and no other field is filled.
TTEF_PAYGO_Resp rejeitada(const QString& motivo) {
    TTEF_PAYGO_Resp r;
    r.statusTransaction = QStringLiteral("REJECTED");
    r.rejectionInfo = motivo;
    return r;
}

} // namespace

TefSimulado::TefSimulado(QString pastaEstado) : m_pasta(std::move(pastaEstado)) {}

// The line is split on spaces, with empty pieces dropped. Example: "recusa SALDO INSUFICIENTE
// bandeira=VISA" gives aprova false, motivo "SALDO INSUFICIENTE" and bandeira "VISA". An "aprova"
// line keeps the defaults of Passo for every option it does not name.
Result<TefSimulado::Passo> TefSimulado::lepasso(const QString& linha) {
    Passo p;
    QStringList partes = linha.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (partes.isEmpty()) return fail(QStringLiteral("Linha vazia no roteiro do simulador TEF"));
    const QString acao = partes.takeFirst().toLower();
    if (acao == QStringLiteral("recusa")) {
        p.aprova = false;
        QStringList motivo;
        while (!partes.isEmpty() && !partes.first().contains(u'=')) motivo << partes.takeFirst();
        if (!motivo.isEmpty()) p.motivo = motivo.join(u' ');
    } else if (acao != QStringLiteral("aprova")) {
        return fail(QStringLiteral("Ação desconhecida no roteiro do simulador TEF: %1").arg(acao));
    }
    // Every remaining word is an option. A word without '=' has an empty value, which the flag
    // options ignore. A plain word that is not a known flag is an error, so "recusa bandeira=VISA
    // SEM SALDO" fails: the reason text must come before the options.
    for (const QString& o : partes) {
        const qsizetype igual = o.indexOf(u'=');
        // Keys are matched without regard to case; values keep their case as written.
        const QString chave = (igual < 0 ? o : o.left(igual)).toLower();
        const QString valor = igual < 0 ? QString() : o.mid(igual + 1);
        if (chave == QStringLiteral("bandeira")) p.bandeira = valor;
        else if (chave == QStringLiteral("rede")) p.rede = valor;
        else if (chave == QStringLiteral("autorizacao")) p.autorizacao = valor;
        else if (chave == QStringLiteral("qrcode")) p.qrcode = valor;
        else if (chave == QStringLiteral("senha_gerente")) p.senhaGerente = true;
        else if (chave == QStringLiteral("campo_cartao")) p.campoCartao = true;
        else if (chave == QStringLiteral("ignora_cancelamento")) p.ignoraCancelamento = true;
        else return fail(QStringLiteral("Opção desconhecida no roteiro do simulador TEF: %1").arg(o));
    }
    return p;
}

// Steps are appended after any already programmed, in file order. A bad line stops the load, but
// the steps from earlier lines stay queued.
Status TefSimulado::carregaRoteiro(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("Roteiro do simulador TEF não encontrado: %1").arg(arquivo));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& l : linhas) {
        // Blank lines and lines whose first non-space character is '#' are skipped, so comments
        // and spacing do not consume steps.
        if (l.trimmed().isEmpty() || l.trimmed().startsWith(u'#')) continue;
        auto p = lepasso(l);
        if (!p) return fail(p.error());
        programa(p.value());
    }
    return {};
}

// The configuration is not read. Initialising only makes sure the state folder exists, which is
// the one way this can fail.
Status TefSimulado::inicializa(const Configuracao&) {
    if (!QDir().mkpath(m_pasta))
        return fail(QStringLiteral("Não foi possível criar a pasta do simulador TEF: %1").arg(m_pasta));
    return {};
}

// A missing or unreadable file yields an empty state: counter 0, nothing pending, nothing
// confirmed. Content that is not a JSON object parses to an empty object, with the same result.
TefSimulado::Estado TefSimulado::carrega() const {
    Estado e;
    QFile f(QDir(m_pasta).filePath(ArquivoEstado));
    if (!f.open(QIODevice::ReadOnly)) return e;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    e.ultimoNsu = o.value(QStringLiteral("ultimo_nsu")).toInteger();
    for (const QJsonValue& v : o.value(QStringLiteral("pendentes")).toArray()) e.pendentes << deJson(v.toObject());
    for (const QJsonValue& v : o.value(QStringLiteral("confirmadas")).toArray()) e.confirmadas << v.toString();
    return e;
}

// The whole state is rewritten on each call. QSaveFile writes to a temporary file and replaces the
// real one only on commit, so a failed write leaves the previous state as it was.
Status TefSimulado::grava(const Estado& e) const {
    QJsonArray pendentes, confirmadas;
    for (const TransacaoPendente& t : e.pendentes) pendentes.append(paraJson(t));
    for (const QString& n : e.confirmadas) confirmadas.append(n);
    const QJsonObject o{{QStringLiteral("ultimo_nsu"), e.ultimoNsu},
                        {QStringLiteral("pendentes"), pendentes},
                        {QStringLiteral("confirmadas"), confirmadas}};
    // The result of mkpath is not checked here; if the folder cannot be made, the open below fails
    // and the error is returned.
    QDir().mkpath(m_pasta);
    QSaveFile f(QDir(m_pasta).filePath(ArquivoEstado));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit())
        return fail(QStringLiteral("Falha ao gravar o estado do simulador TEF"));
    return {};
}

// One receipt as text lines joined by '\n'. The value's dot becomes a comma on a copy, so "12.50"
// prints as "VALOR: R$ 12,50" while r stays unchanged.
QString TefSimulado::comprovante(const TTEF_PAYGO_Resp& r, bool cliente, const QString& titulo) {
    QStringList l;
    l << QStringLiteral("*** SIMULAÇÃO - SEM VALOR ***") << titulo
      << (cliente ? QStringLiteral("VIA DO CLIENTE") : QStringLiteral("VIA DO ESTABELECIMENTO"))
      << QStringLiteral("REDE: %1").arg(r.acquirer) << QStringLiteral("BANDEIRA: %1").arg(r.flag)
      << QStringLiteral("NSU: %1  AUT: %2").arg(r.idPaygo, r.authorizerId)
      << QStringLiteral("VALOR: R$ %1").arg(QString(r.value).replace(u'.', u','))
      << QStringLiteral("DATA: %1").arg(r.transactionDateTime) << QStringLiteral("DOC: %1").arg(r.documentNumber);
    return l.join(QStringLiteral("\n"));
}

// Each call consumes one scripted step. With the script empty, the default Passo approves. The
// counter rises before any question is asked, so payments that are cancelled or refused still
// count.
TTEF_PAYGO_Resp TefSimulado::pagamento(const TTEF_PAYGO_Req& req, EventosTef& ev) {
    ++m_pagamentos;
    Passo p;
    if (!m_roteiro.empty()) {
        p = m_roteiro.front();
        m_roteiro.pop_front();
    }
    ev.log(QStringLiteral("SIMULAÇÃO: pagamento de %1 (%2)").arg(req.Requisicao_valor, req.Forma_Pagamento));
    // When the request does not give the card type, the operator chooses it: index 0 is credit,
    // any other non-negative index is debit, and a negative index cancels.
    TipoCartao tipo = tipocartao(req.Requisicao_Tipocartao);
    if (tipo == TipoCartao::NaoDefinido) {
        const int op = ev.menu(QStringLiteral("TIPO DO CARTÃO"), {QStringLiteral("1 - CRÉDITO"), QStringLiteral("2 - DÉBITO")});
        if (op < 0) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
        tipo = op == 0 ? TipoCartao::Credito : TipoCartao::Debito;
    }
    if (p.senhaGerente) {
        CampoTef c;
        c.titulo = QStringLiteral("SENHA DO GERENTE");
        c.validacao = 9;
        c.maximo = 20;
        // An empty optional from campo means the operator gave up, and the reply is a
        // cancellation.
        if (!ev.campo(c)) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
    }
    if (p.campoCartao) {
        CampoTef c;
        c.titulo = QStringLiteral("4 ÚLTIMOS DÍGITOS DO CARTÃO");
        c.minimo = 4;
        c.maximo = 4;
        c.tipoEntrada = 2;
        c.oculto = true;
        const auto digitos = ev.campo(c);
        if (!digitos) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
        // As a vendor's component may do: the typed value in its own log.
        ev.log(QStringLiteral("SIMULAÇÃO: %1 = %2").arg(c.titulo, *digitos));
    }
    ev.mensagem(QStringLiteral("INSIRA OU APROXIME O CARTÃO (SIMULAÇÃO)"), QString(), 0);
    if (!p.qrcode.isEmpty()) ev.qrcode(p.qrcode);
    bool cancelado = false;
    // esperando is called at least once, even when esperas is zero or negative. It is called
    // before the || on every round, so every round runs, and a cancel request seen in any round is
    // kept.
    for (int i = 0; i < std::max(1, p.esperas); ++i)
        cancelado = ev.esperando(QStringLiteral("Processando")) || cancelado;
    // An empty payload hides the QR code again, whatever the outcome below.
    if (!p.qrcode.isEmpty()) ev.qrcode(QString());
    // With ignoraCancelamento, a cancel request is dropped and the scripted outcome goes ahead, as
    // with an approval already on its way.
    if (cancelado && !p.ignoraCancelamento) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
    if (!p.aprova) {
        ev.mensagem(p.motivo, QString(), 0);
        return rejeitada(p.motivo);
    }

    // Only an approved payment touches the state file. The counter is advanced and saved together
    // with the new pending transaction, so NSUs carry on across restarts. Example: ultimoNsu 41
    // gives NSU "000042" and, when the script names no authorization, "A00042".
    Estado e = carrega();
    const qint64 nsu = ++e.ultimoNsu;
    TTEF_PAYGO_Resp r;
    r.idPaygo = QStringLiteral("%1").arg(nsu, 6, 10, QLatin1Char('0'));
    r.transactionDateTime = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    r.value = req.Requisicao_valor;
    r.paymentType = tipo == TipoCartao::Debito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
    r.statusTransaction = QStringLiteral("APPROVED");
    r.acquirer = p.rede;
    r.flag = p.bandeira;
    r.authorizerId = p.autorizacao.isEmpty() ? QStringLiteral("A%1").arg(nsu, 5, 10, QLatin1Char('0')) : p.autorizacao;
    r.documentNumber = req.Requisicao_documentNumber;
    const QString titulo = tipo == TipoCartao::Debito ? QStringLiteral("DEBITO A VISTA") : QStringLiteral("CREDITO A VISTA");
    r.reducedShopPaymentReceipt = comprovante(r, false, titulo);
    r.reducedCustomerPaymentReceipt = comprovante(r, true, titulo);
    TransacaoPendente t;
    t.nsu = r.idPaygo;
    t.rede = r.acquirer;
    t.valor = r.value;
    t.documento = r.documentNumber;
    // The request's control number is kept as finalizacao with the pending transaction.
    t.finalizacao = req.nro_controle;
    t.resposta = r;
    e.pendentes << t;
    // If the save fails, the payment is reported as refused with the save error, and the counter
    // increment is lost with the rest of the state.
    if (Status s = grava(e); !s) return rejeitada(s.error());
    ev.mensagem(QStringLiteral("TRANSAÇÃO APROVADA (SIMULAÇÃO)"), QString(), 0);
    return r;
}

// No state changes here. Option 0 gives the communication test text, any other option gives the
// report text, and only the establishment receipt is filled.
TTEF_PAYGO_Resp TefSimulado::administrativo(EventosTef& ev) {
    const int op = ev.menu(QStringLiteral("ADMINISTRATIVO (SIMULAÇÃO)"),
                           {QStringLiteral("1 - TESTE DE COMUNICAÇÃO"), QStringLiteral("2 - RELATÓRIO")});
    if (op < 0) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
    TTEF_PAYGO_Resp r;
    r.statusTransaction = QStringLiteral("APPROVED");
    r.reducedShopPaymentReceipt = op == 0 ? QStringLiteral("*** SIMULAÇÃO ***\nTESTE DE COMUNICAÇÃO OK")
                                          : QStringLiteral("*** SIMULAÇÃO ***\nRELATÓRIO SEM TRANSAÇÕES");
    return r;
}

// Only an NSU confirmed through resolve can be cancelled; a transaction still pending is reported
// as not found. cAut, rede, valor and data only reach the log and the reply. A cancel request
// during the wait is honoured before the state is read.
TTEF_PAYGO_Resp TefSimulado::cancela(const QString& nsu, const QString& cAut, const QString& rede,
                                     const QString& valor, const QString& data, EventosTef& ev) {
    ev.log(QStringLiteral("SIMULAÇÃO: cancelamento NSU %1 AUT %2 %3 %4 %5").arg(nsu, cAut, rede, valor, data));
    if (ev.esperando(QStringLiteral("Cancelamento"))) return rejeitada(QStringLiteral("OPERACAO CANCELADA"));
    Estado e = carrega();
    if (!e.confirmadas.contains(nsu)) return rejeitada(QStringLiteral("TRANSACAO NAO ENCONTRADA (SIMULACAO)"));
    // The NSU leaves the confirmed list, so a second cancellation of the same NSU is not found.
    e.confirmadas.removeAll(nsu);
    if (Status s = grava(e); !s) return rejeitada(s.error());
    ++m_cancelamentos;
    TTEF_PAYGO_Resp r;
    r.statusTransaction = QStringLiteral("APPROVED");
    r.idPaygo = nsu;
    r.acquirer = rede;
    r.value = valor;
    r.reducedShopPaymentReceipt = QStringLiteral("*** SIMULAÇÃO - SEM VALOR ***\nCANCELAMENTO\nNSU: %1").arg(nsu);
    return r;
}

// The file is read on each call, so this reflects what other instances sharing the folder have
// saved.
QList<TransacaoPendente> TefSimulado::pendentes() { return carrega().pendentes; }

// The first pending transaction with this NSU is removed. A confirmed one is added to the
// confirmed list so that cancela can find it, and an undone one is dropped. An unknown NSU fails
// without writing anything.
Status TefSimulado::resolve(const QString& nsu, bool confirma) {
    Estado e = carrega();
    bool achou = false;
    for (qsizetype i = 0; i < e.pendentes.size(); ++i)
        if (e.pendentes.at(i).nsu == nsu) {
            e.pendentes.removeAt(i);
            achou = true;
            break;
        }
    if (!achou) return fail(QStringLiteral("Transação %1 não está pendente").arg(nsu));
    if (confirma) e.confirmadas << nsu;
    return grava(e);
}

} // namespace quelvo::payments
