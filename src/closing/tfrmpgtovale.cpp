// The voucher payment dialog.
#include "closing/tfrmpgtovale.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

QLineEdit* somenteLeitura(const char* nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

Tfrmpgtovale::Tfrmpgtovale(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Pagamento com VALE COMPRAS"));
    molduraSemIcones(this);

    m_edtdocumento = new QLineEdit(this);
    m_edtdocumento->setObjectName(QStringLiteral("edtdocumento"));
    m_edtdocumento->setMaxLength(13);
    QFont grande = m_edtdocumento->font();
    grande.setPointSize(14);
    grande.setBold(true);
    m_edtdocumento->setFont(grande);

    m_edtcliente = somenteLeitura("edtcliente", this);
    m_edtnome = somenteLeitura("edtnome", this);
    m_edtdata = somenteLeitura("edtdata", this);
    m_edtvalor = somenteLeitura("edtvalor", this);
    m_edtvalor->setAlignment(Qt::AlignRight);
    m_edtvalor->setFont(grande);

    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("btok"));
    m_ok->setAutoDefault(false);
    m_ok->setMinimumSize(120, 34);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmpgtovale::ok);
    connect(btvoltar, &QPushButton::clicked, this, &Tfrmpgtovale::reject);

    auto* cliente = new QHBoxLayout;
    cliente->addWidget(m_edtcliente);
    cliente->addWidget(m_edtnome, 1);
    m_edtcliente->setMaximumWidth(100);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Documento"), m_edtdocumento);
    campos->addRow(QStringLiteral("Cliente"), cliente);
    campos->addRow(QStringLiteral("Data"), m_edtdata);
    campos->addRow(QStringLiteral("Valor R$"), m_edtvalor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    setMinimumWidth(520);

    // A document edited after a search no longer names the voucher on show.
    connect(m_edtdocumento, &QLineEdit::textEdited, this, [this] {
        if (m_encontrado) mostra(std::nullopt);
    });

    auto* keys = new KeyMap(this);
    keys->onEnter(m_edtdocumento, [this] { procura(); })
        .onEnter(this, [this] { ok(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .onText(m_edtdocumento, [](const QString& t) { return !(t.size() == 1 && t.at(0).isDigit()); });
    keys->install();
    m_edtdocumento->setFocus();
}

void Tfrmpgtovale::mostra(const std::optional<ValePago>& vale) {
    m_encontrado = vale;
    m_edtcliente->setText(vale ? QString::number(vale->cliente) : QString());
    m_edtnome->setText(vale ? vale->nome : QString());
    m_edtdata->setText(vale && vale->data.isValid() ? vale->data.toString(QStringLiteral("dd/MM/yyyy"))
                                                    : QString());
    m_edtvalor->setText(vale ? formatPtBr(vale->valor, 2, RoundingMode::HalfEven) : QString());
}

void Tfrmpgtovale::procura() {
    const QString documento = m_edtdocumento->text().trimmed();
    mostra(std::nullopt);
    auto achado = findVoucher(m_ctx.banco(), documento);
    if (!achado) {
        m_ctx.dialogs().recusa(achado.error());
        return;
    }
    if (!achado.value()) {
        m_ctx.dialogs().recusa(QStringLiteral("Documento não encontrado !!"));
        m_edtdocumento->selectAll();
        return;
    }
    // A voucher pays once: a second line with the same document would spend it twice.
    auto lancado = voucherInSale(m_ctx.dblocal(), documento);
    if (!lancado) {
        m_ctx.dialogs().recusa(lancado.error());
        return;
    }
    if (lancado.value()) {
        m_ctx.dialogs().recusa(QStringLiteral("Este vale já foi lançado nesta venda !"));
        m_edtdocumento->selectAll();
        return;
    }
    mostra(achado.value()->vale);
    m_ok->setFocus();
}

void Tfrmpgtovale::ok() {
    if (!m_encontrado || !(m_encontrado->valor > Decimal()) || m_encontrado->cliente == 0 ||
        m_encontrado->documento.isEmpty()) {
        m_ctx.dialogs().recusa(QStringLiteral("Falta dados para realizar a operação !!"));
        m_edtdocumento->setFocus();
        return;
    }
    m_pago = m_encontrado;
    accept();
}

void Tfrmpgtovale::reject() {
    m_pago.reset();
    QDialog::reject();
}

std::optional<ValePago> pagamentovale(TerminalContext& ctx, QWidget* parent) {
    Tfrmpgtovale tela(ctx, parent);
    tela.exec();
    return tela.vale();
}

} // namespace quelvo::closing
