// The consumer identification dialog.
#include "closing/tfrmcpfcupom.h"

#include "closing/consumer_id.h"
#include "common/tfrmcomum.h"
#include "customers/register.h"
#include "customers/tfrmbuscacli.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

Tfrmcpfcupom::Tfrmcpfcupom(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Identificação do consumidor - Nota Gaúcha"));
    molduraSemIcones(this);

    m_imagem = new QLabel(this);
    m_imagem->setObjectName(QStringLiteral("imagem"));
    m_imagem->setAlignment(Qt::AlignCenter);
    const QString arquivo = QDir(ctx.workDir()).filePath(QStringLiteral("imagem_cpf.bmp"));
    if (QFile::exists(arquivo)) {
        m_imagem->setPixmap(QPixmap(arquivo));
    } else {
        m_imagem->hide();
    }

    auto* rotulo = new QLabel(QStringLiteral("CPF / CNPJ do consumidor"), this);
    m_edtcpf = new QLineEdit(ctx.venda().ECF_CPF_CNPJ_Cliente, this);
    m_edtcpf->setObjectName(QStringLiteral("edtcpf"));
    m_edtcpf->setMaxLength(20);
    QFont grande = m_edtcpf->font();
    grande.setPointSize(16);
    grande.setBold(true);
    m_edtcpf->setFont(grande);
    rotulo->setBuddy(m_edtcpf);

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    auto* btcadastro = botaoDeTecla(QStringLiteral("F2 - Cadastro de Clientes"), this);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(btok, &QPushButton::clicked, this, &Tfrmcpfcupom::ok);
    connect(btcadastro, &QPushButton::clicked, this, &Tfrmcpfcupom::cadastro);
    connect(btvoltar, &QPushButton::clicked, this, &Tfrmcpfcupom::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btcadastro);
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_imagem);
    layout->addWidget(rotulo);
    layout->addWidget(m_edtcpf);
    layout->addLayout(botoes);
    setMinimumWidth(460);

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { ok(); })
        .on(this, Qt::Key_F2, [this] { cadastro(); })
        .on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    m_edtcpf->installEventFilter(this);
    m_edtcpf->setFocus();
    m_edtcpf->selectAll();
}

bool Tfrmcpfcupom::valido() {
    if (identifyConsumer(m_edtcpf->text()).accepted()) return true;
    m_ctx.dialogs().recusa(QStringLiteral("CPF inválido !!!"));
    m_edtcpf->setFocus();
    m_edtcpf->selectAll();
    return false;
}

bool Tfrmcpfcupom::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field for another control checks it; a window coming up over this one (the alert,
    // the customer search) or this one closing does not.
    if (watched == m_edtcpf && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason) valido();
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmcpfcupom::ok() {
    if (!valido()) return;
    // No digits at all is no identification, whatever else the field holds.
    const ConsumerId id = identifyConsumer(m_edtcpf->text());
    m_ctx.venda().ECF_CPF_CNPJ_Cliente = id.kind == ConsumerId::Empty ? QString() : m_edtcpf->text();
    accept();
}

void Tfrmcpfcupom::cadastro() {
    Tfrmbuscacli busca(m_ctx, {}, m_ctx.venda().terminal_cliente_finalizar, this);
    busca.exec();
    const auto codigo = busca.escolhido();
    if (!codigo) return;
    auto cliente = dadoscliente(m_ctx.banco(), *codigo);
    if (!cliente) {
        m_ctx.dialogs().recusa(cliente.error());
        return;
    }
    m_edtcpf->setText(cliente->cnpj);
    m_ctx.venda().terminal_cliente_finalizar = *codigo;
    ok();
}

bool cpfcupom(TerminalContext& ctx, QWidget* parent) {
    Tfrmcpfcupom tela(ctx, parent);
    return tela.exec() == QDialog::Accepted;
}

} // namespace quelvo::closing
