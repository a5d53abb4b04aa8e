// The PIX window.
#include "pix/tfrmpix.h"

#include "common/dialogs.h"
#include "common/formats.h"
#include "common/tfrmcomum.h"
#include "pix/qrcode_pix.h"
#include "pix/tfrmpix_tela2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::pix {

Tfrmpix::Tfrmpix(SessaoPix& sessao, Dialogs& dialogs, ConfigJanelaPix config,
                 std::function<void(const QString&)> log, QWidget* parent)
    : QDialog(parent), m_sessao(sessao), m_dialogs(dialogs), m_config(config), m_log(std::move(log)) {
    setWindowTitle(QStringLiteral("Comunicação com PAYER"));
    molduraSemIcones(this);
    QFont grande = font();
    grande.setPointSize(18);
    grande.setBold(true);
    auto* titulo = new QLabel(QStringLiteral("PIX - Comunicando"), this);
    auto* forma = new QLabel(m_sessao.req().Forma_Pagamento, this);
    forma->setObjectName(QStringLiteral("lblforma"));
    auto* valor =
        new QLabel(QStringLiteral("R$ ") + formatavalor(m_sessao.req().Requisicao_valor).trimmed(), this);
    valor->setObjectName(QStringLiteral("lblvalor"));
    m_mensagem = new QLabel(this);
    m_mensagem->setObjectName(QStringLiteral("lblmensagem"));
    m_contador = new QLabel(QStringLiteral("0"), this);
    m_contador->setObjectName(QStringLiteral("lblsegundos"));
    m_qr = new QLabel(this);
    m_qr->setObjectName(QStringLiteral("imgqrcode"));
    for (QLabel* l : {titulo, forma, valor, m_mensagem, m_contador, m_qr}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(grande);
        l->setWordWrap(true);
    }
    m_cancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    m_tentar = botaoDeTecla(QStringLiteral("ENTER - Tentar Novamente"), this);
    m_tentar->setVisible(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_cancelar);
    botoes->addWidget(m_tentar);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {titulo, forma, valor, m_qr, m_mensagem, m_contador})
        layout->addWidget(l);
    layout->addLayout(botoes);
    connect(m_cancelar, &QPushButton::clicked, this, &Tfrmpix::esc);
    connect(m_tentar, &QPushButton::clicked, this, &Tfrmpix::enter);

    auto* keys = new KeyMap(this);
    keys->onEnter(this,
                  [this] {
                      if (m_tentar->isVisible()) enter();
                  })
        .on(this, Qt::Key_Escape, [this] { esc(); });
    keys->install();

    m_timerSegundos.setInterval(m_config.opcoes.segundoMs);
    connect(&m_timerSegundos, &QTimer::timeout, this, &Tfrmpix::tique);
    m_timerConsulta.setSingleShot(true);
    m_timerConsulta.setInterval(m_config.opcoes.consultaMs);
    connect(&m_timerConsulta, &QTimer::timeout, this, &Tfrmpix::consulta);
    m_timerDevolucao.setSingleShot(true);
    m_timerDevolucao.setInterval(m_config.opcoes.devolucaoMs);
    connect(&m_timerDevolucao, &QTimer::timeout, this, &Tfrmpix::consultaDevolucao);
}

Tfrmpix::~Tfrmpix() {
    if (m_tela2) delete m_tela2;
}

void Tfrmpix::modoDevolucao(Decimal valor) {
    m_devolucao = true;
    m_valorDevolucao = valor;
}

void Tfrmpix::setPinPad(std::function<bool(const QImage&, QString*)> mostraQr,
                        std::function<void()> mostraLogo) {
    m_pinpadQr = std::move(mostraQr);
    m_pinpadLogo = std::move(mostraLogo);
}

void Tfrmpix::setImpressora(std::function<Status(const QString&)> imprime) {
    m_imprime = std::move(imprime);
}

void Tfrmpix::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_ativada) return;
    m_ativada = true;
    // After the window is painted: the first requests may take a while.
    QTimer::singleShot(0, this, &Tfrmpix::ativa);
}

void Tfrmpix::mensagem(const QString& texto) {
    m_mensagem->setText(texto);
    if (m_tela2) m_tela2->mensagem(texto);
}

void Tfrmpix::mostraQrNaTela(const QImage& img) {
    const int lado = qMax(200, qMin(width(), height()) / 2);
    m_qr->setPixmap(QPixmap::fromImage(img.scaled(lado, lado, Qt::KeepAspectRatio, Qt::FastTransformation)));
    if (m_tela2) m_tela2->qrcode(img.scaled(lado, lado, Qt::KeepAspectRatio, Qt::FastTransformation));
}

void Tfrmpix::ativa() {
    if (m_config.tela2) {
        m_tela2 = new Tfrmpix_tela2(m_sessao.req().Forma_Pagamento,
                                    QStringLiteral("R$ ") +
                                        formatavalor(m_sessao.req().Requisicao_valor).trimmed());
        if (!m_tela2->abreNoSegundoMonitor()) {
            m_log(QStringLiteral("PIX: segunda tela pedida, mas há um só monitor; segue sem ela"));
            delete m_tela2;
        }
    }
    if (m_devolucao) {
        const Tela t = m_sessao.solicitaDevolucao(m_valorDevolucao);
        aplica(t);
        if (t.continua)
            QTimer::singleShot(m_config.opcoes.esperaMs, this, [this] { m_timerDevolucao.start(); });
        return;
    }
    const QImage qr = imagemQrPix(m_sessao.resp().QRCode);
    bool naTela = m_config.destinoQr == 0;
    if (m_config.destinoQr == 1) {
        QString motivo = QStringLiteral("pin pad não configurado");
        m_noPinPad = m_pinpadQr && m_pinpadQr(qr, &motivo);
        if (!m_noPinPad) {
            m_log(QStringLiteral("PIX: QR Code na tela em vez do pin pad: %1").arg(motivo));
            naTela = true;
        }
    } else if (m_config.destinoQr == 2) {
        const Status s = m_imprime ? m_imprime(m_sessao.resp().QRCode)
                                   : Status(fail(QStringLiteral("impressora não ligada")));
        if (!s) {
            m_log(QStringLiteral("PIX: QR Code na tela em vez de impresso: %1").arg(s.error()));
            naTela = true;
        }
    }
    if (naTela || m_tela2) mostraQrNaTela(qr);
    mensagem(QStringLiteral("AGUARDANDO PAGAMENTO"));
    m_timerSegundos.start();
    m_timerConsulta.start();
}

void Tfrmpix::aplica(const Tela& t) {
    if (!t.texto.isEmpty()) mensagem(t.texto);
    m_tentar->setVisible(t.tentarNovamente);
    if (t.fecha && m_tela2) m_tela2->close();
    if (t.fecha) paraTudo();
    if (!t.aviso.isEmpty()) m_dialogs.avisatef(t.aviso, Aviso, t.avisoMs);
    if (t.fecha) accept();
}

void Tfrmpix::tique() {
    ++m_segundos;
    m_contador->setText(QString::number(m_segundos));
    if (m_tela2) m_tela2->segundos(m_segundos);
    if (m_segundos > m_config.expiracao) {
        paraTudo();
        aplica(m_sessao.expira());
    }
}

void Tfrmpix::consulta() {
    const Tela t = m_sessao.consulta(m_config.opcoes.maxConsultas);
    if (m_sessao.resp().Emerro) {
        m_timerSegundos.stop(); // both stop until the operator tries again
    }
    aplica(t);
    if (t.continua && !m_fechando) m_timerConsulta.start();
}

void Tfrmpix::consultaDevolucao() {
    const Tela t = m_sessao.consultaDevolucao();
    aplica(t);
    if (t.continua && !m_fechando) m_timerDevolucao.start();
}

void Tfrmpix::enter() {
    m_tentar->setVisible(false);
    if (m_devolucao) {
        Tela t = m_sessao.solicitaDevolucao(m_valorDevolucao);
        if (m_sessao.resp().StatusDevolucao == SituacaoDevolucao::NaoRealizado) {
            aplica(t);
            return;
        }
        t = m_sessao.consultaDevolucao();
        if (m_sessao.resp().StatusDevolucao == SituacaoDevolucao::Devolvido) {
            t.texto = QStringLiteral("DEVOLUÇÃO REALIZADA");
            aplica(t);
            return;
        }
        aplica(t);
        if (t.continua) m_timerDevolucao.start();
        return;
    }
    m_sessao.resp().Emerro = false;
    m_sessao.resp().QTDEConsultas = 0;
    mensagem(QStringLiteral("CONSULTANDO..."));
    if (m_segundos <= m_config.expiracao) m_timerSegundos.start();
    m_timerConsulta.start();
}

void Tfrmpix::esc() {
    if (m_devolucao) {
        paraTudo();
        reject();
        return;
    }
    const bool consultava = m_timerConsulta.isActive();
    m_timerConsulta.stop();
    auto retoma = [this, consultava] {
        if (consultava || m_sessao.resp().StatusCobranca == SituacaoCobranca::Ativa) m_timerConsulta.start(0);
    };
    QString msg;
    switch (m_sessao.esc(&msg)) {
    case SessaoPix::Esc::JaPaga:
        m_dialogs.avisatef(msg, Aviso, 3000);
        m_timerConsulta.start(0); // the poll ends it paid
        return;
    case SessaoPix::Esc::Falha:
        m_dialogs.avisa(msg, Aviso, QStringLiteral("* * *"));
        retoma();
        return;
    case SessaoPix::Esc::Fecha:
        if (m_tela2) m_tela2->close();
        paraTudo();
        if (m_sessao.aprovado())
            accept();
        else
            reject();
        return;
    case SessaoPix::Esc::Pergunta:
        break;
    }
    if (!m_dialogs.avisa(QStringLiteral("Deseja realmente Cancelar a Cobrança?"), Pergunta,
                         QStringLiteral("* * *"))) {
        retoma();
        return;
    }
    const Tela t = m_sessao.cancela();
    if (!t.aviso.isEmpty()) {
        m_dialogs.avisa(t.aviso, Aviso, QStringLiteral("* * *"));
        retoma();
        return;
    }
    paraTudo();
    QTimer::singleShot(m_config.opcoes.esperaMs, this, [this] { aplica(m_sessao.confirmaRemocao()); });
}

void Tfrmpix::paraTudo() {
    m_timerSegundos.stop();
    m_timerConsulta.stop();
    m_timerDevolucao.stop();
}

void Tfrmpix::done(int r) {
    if (m_fechando) return;
    m_fechando = true;
    paraTudo();
    if (m_tela2) m_tela2->close();
    if (m_config.destinoQr == 1 && m_pinpadLogo) m_pinpadLogo();
    QDialog::done(r);
}

} // namespace quelvo::pix
