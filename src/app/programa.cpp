// The terminal program put together on one working folder.
#include "app/programa.h"

#include "closing/tfrmcpfcupom.h"
#include "fiscal/simulator_link.h"
#include "fiscal/tqrdanfce.h"
#include "payments/tfrmtefpaygo.h"
#include "store/tdm.h"

#include <QApplication>
#include <QTimer>

namespace quelvo {

Result<std::unique_ptr<Programa>> Programa::abre(const QString& pasta, const Clock& relogio, Dialogs& dialogs,
                                                 TerminalIdentity identidade, Opcoes opcoes) {
    auto tdm = store::Tdm::open(pasta, opcoes.conexao);
    if (!tdm) return fail(tdm.error());

    // A working folder linked to the tax authority simulator (the demo) sends its homologation notes
    // there and trusts only the simulator's own authority.
    if (opcoes.fiscal.enderecoBase.isEmpty()) {
        auto ligacao = fiscal::leligacaosimulador(pasta);
        if (!ligacao) {
            opcoes.fiscal.simulador = true;
            opcoes.fiscal.erroLigacao = ligacao.error();
        } else if (ligacao.value()) {
            opcoes.fiscal.enderecoBase = ligacao.value()->endereco;
            opcoes.fiscal.autoridades = ligacao.value()->autoridades;
            opcoes.fiscal.simulador = true;
        }
    }

    std::unique_ptr<Programa> p(new Programa);
    p->m_ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), relogio, dialogs, std::move(identidade));
    // The fiscal module reads its settings and certificate at each document: a terminal without them
    // still starts, and the first document says what is missing.
    p->m_tdmacbr = std::make_unique<fiscal::Tdmacbr>(std::move(opcoes.fiscal));
    p->m_tdmacbr->impressao = [](TerminalContext& c, const QByteArray& xml, QWidget* parent) {
        return fiscal::imprimedanfce(c, xml, parent);
    };
    // "CPF na nota?": asked over whatever screen issues the note, the sale-finished screen as a rule.
    p->m_tdmacbr->identificacao = [](TerminalContext& c) -> std::optional<QString> {
        QWidget* sobre = QApplication::activeModalWidget();
        if (!sobre) sobre = QApplication::activeWindow();
        if (!closing::cpfcupom(c, sobre)) return std::nullopt;
        return c.venda().ECF_CPF_CNPJ_Cliente;
    };
    p->m_ctx->instalaFiscal(p->m_tdmacbr.get());
    // Electronic payments: the card TEF starts with the settings at the first activation; PIX and the
    // checkout client plug in here with their events.
    p->m_tef = std::make_unique<payments::ServicoTef>(std::move(opcoes.tef), opcoes.telaTef ? std::move(opcoes.telaTef)
                                                                                          : payments::fabricatelatef());
    p->m_pagamentos.instala(2, p->m_tef.get());
    // PIX: a PIX shown on the pin pad leaves it to be initialised again by the card TEF's next payment.
    if (!opcoes.pix.pinPadLiberado)
        opcoes.pix.pinPadLiberado = [tef = p->m_tef.get()] { tef->reiniciaNaProxima(); };
    p->m_pix = std::make_unique<pix::ServicoEletronicoPix>(std::move(opcoes.pix));
    p->m_pagamentos.instala(9, p->m_pix.get());
    p->m_ctx->instalaPagamentos(&p->m_pagamentos);
    p->m_bobina = std::make_unique<printing::Tfrmbobina>(*p->m_ctx);
    p->m_ctx->instalaImpressoraNaTela(p->m_bobina.get());
    p->m_instancia = std::make_unique<SingleInstance>(p->m_ctx->workDir());

    // The subsystems this build has (customers, product search) open their screens; the others answer
    // plainly that they are not available yet. Later ones plug in here.
    p->m_janela = std::make_unique<Tfrmprinc>(*p->m_ctx, p->m_modulos, *p->m_instancia);
    p->m_modulos.setJanela(p->m_janela.get());

    // Long fiscal work shows where it is in the window's title, which comes back when it ends.
    Tfrmprinc* janela = p->m_janela.get();
    p->m_tdmacbr->titulo = [janela, original = QString(), ativo = false](const QString& texto) mutable {
        if (texto.isEmpty()) {
            if (ativo) janela->setWindowTitle(original);
            ativo = false;
            return;
        }
        if (!ativo) original = janela->windowTitle();
        ativo = true;
        janela->setWindowTitle(texto);
        QCoreApplication::processEvents();
    };
    // Offline notes go as soon as the authority answers again: a retry every five minutes while the
    // terminal runs (never in the middle of a screen's work), and the operator warned, once an hour,
    // while one waits for more than three hours.
    auto* retentativa = new QTimer(janela);
    retentativa->setInterval(5 * 60 * 1000);
    QObject::connect(retentativa, &QTimer::timeout, janela,
                     [tdm = p->m_tdmacbr.get(), ctx = p->m_ctx.get(), avisado = QDateTime()]() mutable {
                         if (QApplication::activeModalWidget()) return;
                         tdm->enviacontingencias(*ctx);
                         const QString aviso = tdm->avisocontingencia(*ctx);
                         const QDateTime agora = ctx->clock().now();
                         if (aviso.isEmpty() || (avisado.isValid() && avisado.secsTo(agora) < 3600)) return;
                         avisado = agora;
                         ctx->dialogs().beep();
                         ctx->dialogs().avisa(aviso, Aviso, QStringLiteral("* * *"));
                     });
    retentativa->start();
    return p;
}

Programa::~Programa() {
    // The window goes before the fiscal module and the context it works on.
    m_janela.reset();
    if (m_ctx) {
        m_ctx->instalaFiscal(nullptr);
        m_ctx->instalaPagamentos(nullptr);
        m_ctx->instalaImpressoraNaTela(nullptr);
    }
    m_bobina.reset();
}

} // namespace quelvo
