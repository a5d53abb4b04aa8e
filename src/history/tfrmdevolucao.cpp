// The return screen.
#include "history/tfrmdevolucao.h"

#include "closing/tfrmbuscaforma.h"
#include "common/formats.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "customers/register.h"
#include "customers/tfrmbuscacli.h"
#include "history/browser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quelvo::history {

// Builds the form, fills the total, customer and seller from the current sale held in the terminal
// context, and starts on the voucher option. `fornecedor` is stored and run only when the supplier
// option is finished.
Tfrmdevolucao::Tfrmdevolucao(TerminalContext& ctx, std::function<Efeito()> fornecedor, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_fornecedor(std::move(fornecedor)) {
    setObjectName(QStringLiteral("frmdevolucao"));
    setWindowTitle(QStringLiteral("Devolução"));
    molduraSemIcones(this);
    auto* titulo = new QLabel(QStringLiteral("Devolução"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    titulo->setFont(f);

    // Builds one field. Entry fields accept only digits, from none up to 18, so empty text passes.
    // Display fields are read-only and skipped by focus, so Tab and Enter move between the
    // customer and seller codes.
    auto campo = [this](const char* nome, bool digitos) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        if (digitos)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), e));
        else {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    m_edtcliente = campo("edtcliente", true);
    m_edtnomecliente = campo("edtnomecliente", false);
    m_edtvendedor = campo("edtvendedor", true);
    m_edtnomevendedor = campo("edtnomevendedor", false);
    m_edttotal = campo("edttotal", false);
    m_edttotal->setAlignment(Qt::AlignRight);

    // The terminal's total: goods sold less goods returned, negative for a pure return.
    const SaleState& v = m_ctx.venda();
    // Shows net sold less returned. For example, a net of 0.00 with 50.00 returned shows -50.00.
    // The formatted text is trimmed before it goes into the right-aligned field.
    m_edttotal->setText(formatavalor(v.Venda_Total_Liquido - v.Venda_Total_Devolucao).trimmed());
    // The customer is pre-filled only when the sale's customer code reads as a number. Otherwise
    // both customer fields stay empty.
    if (const auto c = numeroDigitado(v.Venda_Codigo_Cliente)) {
        m_edtcliente->setText(QString::number(*c));
        m_edtnomecliente->setText(v.Venda_cliente_Nome);
    }
    // A seller code of zero or less counts as no seller, and the seller fields stay empty.
    if (v.Venda_Vendedor_Codigo > 0) {
        m_edtvendedor->setText(QString::number(v.Venda_Vendedor_Codigo));
        m_edtnomevendedor->setText(v.Venda_Vendedor_Nome);
    }

    auto* btcliente = new QPushButton(QStringLiteral("..."), this);
    btcliente->setObjectName(QStringLiteral("btcliente"));
    btcliente->setFocusPolicy(Qt::NoFocus);
    btcliente->setAutoDefault(false);
    connect(btcliente, &QPushButton::clicked, this, [this] { buscaCliente(); });

    auto* grupo = new QGroupBox(QStringLiteral("Como proceder com o financeiro"), this);
    auto* g = new QGridLayout(grupo);
    const char* opcoes[] = {"Vale compras", "Devolver o valor", "Crédito no convênio",
                            "Devolução p/ Fornecedor"};
    // Lays the four options out two per row: `i / 2` gives the row and `i % 2` the column, so
    // option 3 sits at row 1, column 1. `como()` turns the checked index straight into
    // `ComoProceder`, so this order must match that enum.
    for (int i = 0; i < 4; ++i) {
        m_opcoes[i] = new QRadioButton(QString::fromUtf8(opcoes[i]), grupo);
        m_opcoes[i]->setObjectName(QStringLiteral("rg%1").arg(i));
        g->addWidget(m_opcoes[i], i / 2, i % 2);
        // `toggled` fires on both check and uncheck. The handler reads the current choice, so the
        // payment button shows only while "Devolver o valor" is checked.
        connect(m_opcoes[i], &QRadioButton::toggled, this,
                [this] { m_btforma->setVisible(como() == ComoProceder::DevolverValor); });
    }
    m_btforma = new QPushButton(QStringLiteral("DINHEIRO"), this);
    m_btforma->setObjectName(QStringLiteral("btforma"));
    m_btforma->setAutoDefault(false);
    connect(m_btforma, &QPushButton::clicked, this, [this] { forma(); });
    // This runs only after `m_btforma` exists, because checking the option fires the handler
    // above, and that handler uses the button.
    m_opcoes[0]->setChecked(true);
    m_btforma->setVisible(false);

    auto* finalizar = botaoDeTecla(QStringLiteral("Finalizar"), this);
    finalizar->setObjectName(QStringLiteral("btfinalizar"));
    connect(finalizar, &QPushButton::clicked, this, [this] { finaliza(); });
    auto* cancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Total R$"), this), 0, 0);
    form->addWidget(m_edttotal, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    form->addWidget(m_edtcliente, 1, 1);
    form->addWidget(btcliente, 1, 2);
    form->addWidget(m_edtnomecliente, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Vendedor"), this), 2, 0);
    form->addWidget(m_edtvendedor, 2, 1);
    form->addWidget(m_edtnomevendedor, 2, 3);
    auto* teclas = new QHBoxLayout;
    teclas->addWidget(m_btforma);
    teclas->addStretch(1);
    teclas->addWidget(finalizar);
    teclas->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(form);
    layout->addWidget(grupo);
    layout->addLayout(teclas);

    // Esc cancels. F2 opens the payment choice only for a refund. Enter in the customer or seller
    // code runs that field's lookup.
    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_F2,
            [this] {
                if (como() == ComoProceder::DevolverValor) forma();
            })
        .onEnter(m_edtcliente, [this] { cliente(); })
        .onEnter(m_edtvendedor, [this] { vendedor(); });
    keys->install();
    m_edtcliente->setFocus();
}

QString Tfrmdevolucao::total() const {
    return m_edttotal->text();
}

// Returns the first checked option as its index. The null check covers calls made while the radio
// array is still being filled. With nothing checked it falls back to the voucher.
ComoProceder Tfrmdevolucao::como() const {
    for (int i = 0; i < 4; ++i)
        if (m_opcoes[i] && m_opcoes[i]->isChecked()) return ComoProceder(i);
    return ComoProceder::ValeCompras;
}

// Takes no bounds check, so `c` must be one of the four enum values that index `m_opcoes`.
void Tfrmdevolucao::escolhe(ComoProceder c) {
    m_opcoes[int(c)]->setChecked(true);
}

// Fills the customer from the database. A failed query or an empty row leaves the fields as they
// are. When the customer has a representative whose name is found, that employee replaces the
// seller. Focus then moves to the seller field either way.
void Tfrmdevolucao::mostraCliente(qint64 codigo) {
    auto c = m_ctx.banco().firstRow(
        QStringLiteral("SELECT codigo,nome,codigo_representante FROM cliente WHERE codigo=?"), {codigo});
    if (!c || c.value().isEmpty()) return;
    m_edtcliente->setText(QString::number(codigo));
    m_edtnomecliente->setText(c.value().text(QStringLiteral("nome")));
    // A customer with a representative is served by that employee.
    if (const qint64 rep = c.value().integer(QStringLiteral("codigo_representante")); rep > 0) {
        auto nome = m_ctx.banco().scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {rep});
        if (nome && nome.value().isValid()) {
            m_edtvendedor->setText(QString::number(rep));
            m_edtnomevendedor->setText(nome.value().toString());
        }
    }
    m_edtvendedor->setFocus();
}

// Enter on an empty customer field opens the search instead. A failed or empty lookup clears both
// customer fields before the refusal, so no stale name stays beside a wrong code.
void Tfrmdevolucao::cliente() {
    const QString texto = m_edtcliente->text().trimmed();
    if (texto.isEmpty()) {
        buscaCliente();
        return;
    }
    auto achado = localizacliente(m_ctx.banco(), texto);
    if (!achado || !achado.value()) {
        m_edtcliente->clear();
        m_edtnomecliente->clear();
        m_ctx.dialogs().recusa(QStringLiteral("O cliente solicitado não foi encontrado !"));
        return;
    }
    mostraCliente(*achado.value());
}

// Opens the customer search on the typed code, or on 0 when the field holds no number. The form
// changes only if a customer was chosen.
void Tfrmdevolucao::buscaCliente() {
    Tfrmbuscacli busca(m_ctx, {}, numeroDigitado(m_edtcliente->text()).value_or(0), this);
    busca.exec();
    if (busca.escolhido()) mostraCliente(*busca.escolhido());
}

// With no text typed, it opens the employee search, and a cancelled search leaves everything
// unchanged. With text typed, it looks the code up. Once a seller is found, it is written into the
// shared sale state and `finaliza()` runs at once, so Enter on the seller field goes straight to
// the confirmation.
void Tfrmdevolucao::vendedor() {
    const QString texto = m_edtvendedor->text().trimmed();
    std::optional<qint64> codigo;
    QString nome;
    if (texto.isEmpty()) {
        Tfrmbuscafunc busca(
            m_ctx.banco(), 0, [this] { m_ctx.dialogs().beep(); }, this);
        busca.exec();
        codigo = busca.codigoEscolhido();
        nome = busca.nomeEscolhido();
        if (!codigo) return;
    } else {
        const auto n = numeroDigitado(texto);
        auto achado =
            n ? m_ctx.banco().scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {*n})
              : Result<QVariant>(QVariant());
        if (!achado || !achado.value().isValid()) {
            m_edtvendedor->clear();
            m_edtnomevendedor->clear();
            m_ctx.dialogs().recusa(QStringLiteral("O cadastro solicitado não foi encontrado !"));
            return;
        }
        codigo = n;
        nome = achado.value().toString();
    }
    m_edtvendedor->setText(QString::number(*codigo));
    m_edtnomevendedor->setText(nome);
    // This changes the terminal's sale directly, so the new seller stays on the sale even if the
    // confirmation is declined or the dialog is cancelled.
    SaleState& v = m_ctx.venda();
    v.Venda_Vendedor_Codigo = *codigo;
    v.Venda_Vendedor_Nome = nome;
    finaliza();
}

void Tfrmdevolucao::forma() {
    // The `evento=0` filter is passed to the payment choice. An empty result, such as a cancelled
    // choice, keeps the previous label, which starts as DINHEIRO.
    const QString f = closing::escolheforma(m_ctx, QStringLiteral("evento=0"), this);
    if (!f.isEmpty()) m_btforma->setText(f);
}

// Asks for confirmation and requires a numeric seller code; without one it returns silently. The
// supplier option hands over to `m_fornecedor` without writing a return here. The other options
// write the return, record its effect, then offer receipts.
void Tfrmdevolucao::finaliza() {
    if (!m_ctx.dialogs().avisa(QStringLiteral("Deseja executar a operação de devolução ?!"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    const auto vendedor = numeroDigitado(m_edtvendedor->text());
    if (!vendedor) return;
    if (como() == ComoProceder::DevolucaoFornecedor) {
        // With no `fornecedor` given, the effect stays `Nenhum` but the dialog still closes
        // accepted. `m_executou` stays false on this path.
        if (m_fornecedor) m_efeito = m_fornecedor();
        accept();
        return;
    }
    PedidoDevolucao p;
    p.como = como();
    p.cliente = numeroDigitado(m_edtcliente->text()).value_or(0);
    p.vendedor = *vendedor;
    // The button's label is sent for every option, not only for a refund.
    p.forma = m_btforma->text();
    auto d = gravadevolucao(m_ctx, p);
    if (!d) {
        m_ctx.dialogs().recusa(d.error());
        return;
    }
    m_executou = true;
    m_efeito = Efeito::VendaGravada;
    // When no customer was given, this shows the customer that the write reports back.
    if (p.cliente <= 0) {
        m_edtcliente->setText(QString::number(d->cliente));
        m_edtnomecliente->setText(d->nomeCliente);
    }
    // Asked again after each copy, until the operator says no.
    while (
        m_ctx.dialogs().avisa(QStringLiteral("Imprimir comprovante ?!"), Pergunta, QStringLiteral("* * *"))) {
        Status s;
        if (p.como == ComoProceder::ValeCompras) s = imprimevaledevolucao(m_ctx, d.value());
        if (s) s = imprimedevolucao(m_ctx, d.value());
        // On a print error, the message is shown and the loop stops. The return is already
        // written, so the dialog still closes as accepted.
        if (!s) {
            m_ctx.dialogs().recusa(s.error());
            break;
        }
    }
    accept();
}

} // namespace quelvo::history
