// PIX lines through the payment dispatch.
#include "pix/servico_eletronico_pix.h"

#include "app/context.h"
#include "payments/tef_paygo.h"
#include "pix/pendentes_pix.h"
#include "pix/pinpad_pix.h"
#include "pix/servico_pix.h"

#include <QDir>
#include <QFile>

namespace quelvo::pix {

// `m_motivo` starts as `pixIndisponivel()`, so `motivo()` has a reason even before `inicia` runs;
// `m_configurado` starts false.
ServicoEletronicoPix::ServicoEletronicoPix(Opcoes opcoes, std::unique_ptr<RegistroCobranca> registro)
    : m_opcoes(std::move(opcoes)), m_registro(std::move(registro)), m_motivo(pixIndisponivel()) {}

ServicoEletronicoPix::~ServicoEletronicoPix() = default;

// This reflects only the last `inicia`: it is true when the PSP settings could be read at that
// moment.
bool ServicoEletronicoPix::disponivel() const { return m_configurado; }

Result<ConfigPsp> ServicoEletronicoPix::configuracao(TerminalContext& ctx) const {
    // A profile given by the caller selects the settings for that profile; otherwise the settings
    // come from the terminal's path row alone.
    if (m_opcoes.perfil) return configuracaoPsp(ctx.path(), *m_opcoes.perfil);
    return configuracaoPsp(ctx.path());
}

Result<std::unique_ptr<ClientePsp>> ServicoEletronicoPix::cliente(const ConfigPsp& cfg) const {
    // The caller's profile wins, then the verified profile for `cfg.psp`; with neither, the charge
    // is refused with `pixIndisponivel()`.
    const auto perfil = m_opcoes.perfil ? m_opcoes.perfil : perfilVerificado(cfg.psp);
    if (!perfil) return fail(pixIndisponivel());
    // The local copy takes the extra trusted roots, appended after the row's own, and leaves the
    // caller's `cfg` as it was.
    ConfigPsp c = cfg;
    c.credenciais.autoridades += m_opcoes.autoridades;
    return criaClientePsp(c, *perfil);
}

RegistroCobranca& ServicoEletronicoPix::registro(TerminalContext& ctx) {
    // The registry is created on first use, over the terminal's local database, and that same one
    // is reused for the life of the service.
    if (!m_registro) m_registro = std::make_unique<RegistroCobrancaLocal>(ctx.dblocal());
    return *m_registro;
}

Status ServicoEletronicoPix::inicia(TerminalContext& ctx) {
    auto cfg = configuracao(ctx);
    m_configurado = bool(cfg);
    // A terminal without PIX settings is no error: its PIX lines are refused at entry.
    if (!cfg) m_motivo = cfg.error();
    return {};
}

Result<QString> ServicoEletronicoPix::documento(TerminalContext&, const LinhaEletronica&) {
    // The provider assigns the txid; the line is what tells the charges apart.
    return QString();
}

Result<QString> ServicoEletronicoPix::cobra(TerminalContext& ctx, LinhaEletronica& l, const QString&) {
    // The settings and the client are read again on every charge, so a change to the path row
    // takes effect on the next attempt without another `inicia`.
    auto cfg = configuracao(ctx);
    if (!cfg) return fail(cfg.error());
    auto psp = cliente(cfg.value());
    if (!psp) return fail(psp.error());
    std::unique_ptr<ClientePsp> cli = std::move(psp).value();
    // `ServicoPix` keeps references to `cli` and to the registry, so it has to end before `cli`
    // does, when this method returns.
    ServicoPix s(ctx, *cli, registro(ctx), cfg.value(), m_opcoes.telas);

    const store::Row& path = ctx.path();
    const qint64 modoQr = path.integer(QStringLiteral("pix_QRCode"));
    bool usouPinPad = false;
    std::shared_ptr<PinPadPix> pinpad;
    // `pix_QRCode` 1 sends the QR to the pin pad only when a pin pad port is set, and 2 prints it;
    // any other value, or 1 with no port, leaves the QR on the screen.
    if (modoQr == 1 && !path.text(QStringLiteral("PINPAD_Porta")).trimmed().isEmpty()) {
        // The header image is passed only when `cabecalho.bmp` exists in the work directory;
        // otherwise the logo path is empty.
        const QString logo = QDir(ctx.workDir()).filePath(QStringLiteral("cabecalho.bmp"));
        pinpad = std::make_shared<PinPadPix>(ConfigPinPad::dePath(path), QFile::exists(logo) ? logo : QString(),
                                             [&ctx](const QString& t) { ctx.registralog(t); });
        s.setPinPad(
            [pinpad, &usouPinPad](const QImage& qr, QString* motivo) {
                const bool ok = pinpad->Envia_qrcode_pin_pad(qr, motivo);
                usouPinPad = usouPinPad || ok;
                return ok;
            },
            [pinpad] { pinpad->Envia_logo_pin_pad(); });
    } else if (modoQr == 2) {
        // The printed report wraps the QR text in the printer markup with a QR width of 8.
        s.setImpressora([&ctx](const QString& qr) {
            return payments::ImprimirRelatorio(
                ctx, QStringLiteral("</ce><qrcode_largura>8</qrcode_largura><qrcode>") + qr +
                         QStringLiteral("</qrcode></lf>"));
        });
    }

    TPIX_Req r;
    r.Forma_Pagamento = l.forma;
    r.Requisicao_valor = l.valor;
    // `toLongLong` gives 0 for text that is not a number, and `SA_Efetuar_Pagamento_PIX` then adds
    // no debtor, the same as for client 1.
    r.cod_cliente = l.cliente.trimmed().toLongLong();
    // The line number as text is the key `daLinha` uses to find this line's charge in flight, both
    // here and in `recupera`.
    r.linha = QString::number(l.linha);
    r = s.SA_Efetuar_Pagamento_PIX(r);
    // The pin pad is handed back after any attempt in which it showed a QR, even when the payment
    // then failed.
    if (usouPinPad && m_opcoes.pinPadLiberado) m_opcoes.pinPadLiberado();
    // All three are needed: an approved status, a txid and an e2e. Missing any one fails the line
    // with the window's reply, or with the default text when that reply is blank.
    if (r.Retorno_PIX.statusTransaction != statusAprovado() || r.Retorno_PIX.TxID.isEmpty() ||
        r.Retorno_PIX.E2E.isEmpty()) {
        const QString motivo = r.Resposta.trimmed().isEmpty() ? QStringLiteral("Pagamento PIX não realizado.")
                                                               : r.Resposta;
        return fail(motivo);
    }
    // The line is filled only on approval; the returned txid is the document the dispatch keeps
    // for the charge.
    l.NSU = r.Retorno_PIX.TxID;
    l.e2e = r.Retorno_PIX.E2E;
    l.dh = ctx.clock().now();
    l.tipo_integracao = 1;
    return r.Retorno_PIX.TxID;
}

Result<std::optional<QString>> ServicoEletronicoPix::recupera(TerminalContext& ctx, const payments::CobrancaEmCurso& c,
                                                             LinhaEletronica& l) {
    // The lookup uses the same line-number key that `cobra` put in `r.linha`.
    auto anterior = registro(ctx).daLinha(QString::number(c.linha));
    if (!anterior) return fail(anterior.error());
    const auto& cob = anterior.value();
    // Only an approval already read from the provider goes to the line here; a charge still active is
    // consulted by the line's next attempt (never charged twice, the PIX record keeps its txid).
    if (!cob || !cob->aprovada || cob->txid.isEmpty() || cob->e2e.isEmpty()) return std::optional<QString>();
    // The line is filled the same way as in `cobra`, but from the registry without asking the PSP.
    l.NSU = cob->txid;
    l.e2e = cob->e2e;
    l.dh = ctx.clock().now();
    l.tipo_integracao = 1;
    return std::optional<QString>(cob->txid);
}

Status ServicoEletronicoPix::conclui(TerminalContext& ctx, const payments::CobrancaEmCurso& c) {
    // The approval is on its line: the PIX record lets the charge go.
    if (c.controle.isEmpty()) return {};
    return registro(ctx).encerra(c.controle);
}

Status ServicoEletronicoPix::desfaz(TerminalContext&, const payments::CobrancaEmCurso& c) {
    // A received PIX is not undone behind the operator's back: it stays approved in the PIX record and
    // the line's next attempt (or start-up) takes it.
    return fail(QStringLiteral("PIX %1 recebido e não gravado na linha: fica pendente.").arg(c.controle));
}

Status ServicoEletronicoPix::cancela(TerminalContext& ctx, const LinhaEletronica& l) {
    auto cfg = configuracao(ctx);
    if (!cfg) return fail(cfg.error());
    auto psp = cliente(cfg.value());
    if (!psp) return fail(psp.error());
    std::unique_ptr<ClientePsp> cli = std::move(psp).value();
    ServicoPix s(ctx, *cli, registro(ctx), cfg.value(), m_opcoes.telas);
    // Any result other than `Devolvido` counts as a failure, including a refund still in
    // processing when the window closed.
    if (!s.SA_Cancelar_pix(l.e2e, l.valor)) return fail(QStringLiteral("Devolução PIX não realizada"));
    return {};
}

Status ServicoEletronicoPix::resolveAvulsas(TerminalContext& ctx, const QList<payments::CobrancaEmCurso>&) {
    auto cfg = configuracao(ctx);
    // A terminal without PIX settings, or without a verified profile, has nothing to settle, so
    // this is a success.
    if (!cfg) return {};
    auto psp = cliente(cfg.value());
    if (!psp) return {};
    std::unique_ptr<ClientePsp> cli = std::move(psp).value();
    // Only the `falhas` count of the result is used here; the charges are settled with the
    // configured expiry.
    const ResultadoPendentes r =
        resolvePendentes(*cli, registro(ctx), ctx.banco(), ctx.clock(), cfg.value().expiracao,
                         [&ctx](const QString& t) { ctx.registralog(t); });
    // For example, two charges the PSP did not answer give a failure that names 2; they stay in
    // the registry for the next run.
    if (r.falhas > 0)
        return fail(QStringLiteral("%1 cobrança(s) PIX sem resposta do PSP: consultadas de novo na próxima vez.")
                        .arg(r.falhas));
    return {};
}

} // namespace quelvo::pix
