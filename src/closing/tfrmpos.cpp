// The typed card payment dialog.
#include "closing/tfrmpos.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"
#include "customers/documents.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace quelvo::closing {

namespace {

// The brands by their stored position.
constexpr std::array<const char16_t*, 10> Bandeiras{
    u"Visa",      u"MasterCard", u"AmericanExpress", u"Sorocred", u"DinersClub", u"Elo",
    u"Hipercard", u"Aura",       u"Cabal",           u"Outros"};
constexpr int BandeiraOutros = 9;

bool somenteDigito(const QString& t) {
    return !(t.size() == 1 && t.at(0).isDigit());
}

} // namespace

Tfrmpos::Tfrmpos(TerminalContext& ctx, const QString& forma, Decimal valor, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Digitação dos dados da transação por cartão"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Dados do TEF/POS"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont ft = titulo->font();
    ft.setPointSize(14);
    ft.setBold(true);
    titulo->setFont(ft);

    m_edtforma = new QLineEdit(forma, this);
    m_edtforma->setObjectName(QStringLiteral("edtforma"));
    m_edtvalor = new QLineEdit(formatPtBr(valor, 2, RoundingMode::HalfEven), this);
    m_edtvalor->setObjectName(QStringLiteral("edtvalor"));
    m_edtvalor->setAlignment(Qt::AlignRight);
    for (QLineEdit* e : {m_edtforma, m_edtvalor}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }

    m_edtcnpj = new QLineEdit(this);
    m_edtcnpj->setObjectName(QStringLiteral("edtcnpj"));
    m_edtcnpj->setMaxLength(20);
    m_cbbandeira = new QComboBox(this);
    m_cbbandeira->setObjectName(QStringLiteral("cbbandeira"));
    for (const char16_t* b : Bandeiras)
        m_cbbandeira->addItem(QString::fromUtf16(b));
    m_edtautorizacao = new QLineEdit(this);
    m_edtautorizacao->setObjectName(QStringLiteral("edtautorizacao"));
    m_edtautorizacao->setMaxLength(20);

    auto* integracao = new QGroupBox(QStringLiteral("Forma de integração"), this);
    m_tef = new QRadioButton(QStringLiteral("F2 - TEF"), integracao);
    m_pos = new QRadioButton(QStringLiteral("F3 - POS"), integracao);
    m_tef->setFocusPolicy(Qt::NoFocus);
    m_pos->setFocusPolicy(Qt::NoFocus);
    m_pos->setChecked(true);
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(m_tef, 0);
    grupo->addButton(m_pos, 1);
    auto* radios = new QHBoxLayout(integracao);
    radios->addWidget(m_tef);
    radios->addWidget(m_pos);

    auto* btok = botaoDeTecla(QStringLiteral("OK"), this);
    auto* btcancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(btok, &QPushButton::clicked, this, &Tfrmpos::ok);
    connect(btcancelar, &QPushButton::clicked, this, &Tfrmpos::reject);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Forma"), m_edtforma);
    campos->addRow(QStringLiteral("Valor do Pgto R$"), m_edtvalor);
    campos->addRow(QStringLiteral("CNPJ da Integradora"), m_edtcnpj);
    campos->addRow(QStringLiteral("Bandeira do cartão"), m_cbbandeira);
    campos->addRow(QStringLiteral("Nro.Autorização"), m_edtautorizacao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btcancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos);
    layout->addWidget(integracao);
    layout->addLayout(botoes);
    setMinimumWidth(480);

    carregaForma(forma);

    auto* keys = new KeyMap(this);
    keys->onEnter(m_edtcnpj, [this] { m_cbbandeira->setFocus(); })
        .onEnter(m_cbbandeira, [this] { m_edtautorizacao->setFocus(); })
        .onEnter(m_edtautorizacao, [this] { ok(); })
        .on(this, Qt::Key_F2, [this] { m_tef->setChecked(true); })
        .on(this, Qt::Key_F3, [this] { m_pos->setChecked(true); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .onText(m_edtcnpj, somenteDigito)
        .onText(m_edtautorizacao, somenteDigito)
        // The brand is chosen from the list with the arrows, never by typing.
        .onText(m_cbbandeira, [](const QString&) { return true; });
    keys->install();
    m_edtcnpj->setFocus();
}

void Tfrmpos::carregaForma(const QString& forma) {
    m_cbbandeira->setCurrentIndex(BandeiraOutros);
    auto f = m_ctx.banco().firstRow(
        QStringLiteral(
            "SELECT codigo_cliente, bandeira_cartao FROM formas WHERE descricao=? ORDER BY codigo"),
        {forma});
    if (!f || f->isEmpty()) return;
    if (const qint64 cliente = f->integer(QStringLiteral("codigo_cliente")); cliente != 0) {
        auto cnpj =
            m_ctx.banco().scalar(QStringLiteral("SELECT cnpj FROM cliente WHERE codigo=?"), {cliente});
        if (cnpj && cnpj->isValid() && !cnpj->isNull()) m_edtcnpj->setText(cnpj->toString().trimmed());
    }
    // A brand stored outside the list (a newer back office, a typing slip) is not one the list can
    // show: the dialog starts at "Outros" as it does for a method with no brand.
    if (!f->isNull(QStringLiteral("bandeira_cartao"))) {
        const qint64 bandeira = f->integer(QStringLiteral("bandeira_cartao"));
        if (bandeira >= 0 && bandeira < qint64(Bandeiras.size()))
            m_cbbandeira->setCurrentIndex(int(bandeira));
    }
}

DadosPos Tfrmpos::dados() const {
    DadosPos d;
    d.cnpj = m_edtcnpj->text().trimmed();
    d.bandeira = m_cbbandeira->currentIndex();
    d.cAut = m_edtautorizacao->text().trimmed();
    d.tipo_integracao = m_tef->isChecked() ? 0 : 1;
    return d;
}

void Tfrmpos::ok() {
    const DadosPos d = dados();
    QString erro;
    // The CNPJ may stay empty: the acquirer is then simply not named.
    if (!d.cnpj.isEmpty() && !isValidCnpj(d.cnpj))
        erro = QStringLiteral("O CNPJ digitado é inválido !");
    else if (d.cAut.isEmpty())
        erro = QStringLiteral("Falta digitar o número de autorização !");
    else if (d.bandeira < 0 || d.bandeira >= qint64(Bandeiras.size()))
        erro = QStringLiteral("Bandeira de cartão inválida !");
    if (!erro.isEmpty()) {
        m_ctx.dialogs().recusa(erro);
        m_edtcnpj->setFocus();
        return;
    }
    m_definido = true;
    accept();
}

void Tfrmpos::reject() {
    m_definido = false;
    QDialog::reject();
}

std::optional<DadosPos> digitacartao(TerminalContext& ctx, const QString& forma, Decimal valor,
                                     QWidget* parent) {
    Tfrmpos tela(ctx, forma, valor, parent);
    tela.exec();
    if (!tela.definido()) return std::nullopt;
    return tela.dados();
}

} // namespace quelvo::closing
