// The sold-products picker screen.
#include "history/tfrmvendas.h"

#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "history/grade_qt.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::history {

namespace {

// The grid's column layout is kept per working folder in this one file; the constructor loads it
// once the columns exist, and done() saves it on every close.
QString arquivoLayout(TerminalContext& ctx) {
    return QDir(ctx.workDir()).filePath(QStringLiteral("griddevprodvendas.cnf"));
}

} // namespace

// exec() blocks until the dialog closes; done() has already cleared the choice unless it was
// accepted, so Esc or closing the window yields nothing.
std::optional<Vendido> escolhevendido(TerminalContext& ctx, qint64 produto, qint64 cliente, QWidget* parent) {
    Tfrmvendas tela(ctx, produto, cliente, parent);
    tela.exec();
    return tela.escolhido();
}

Tfrmvendas::Tfrmvendas(TerminalContext& ctx, qint64 produto, qint64 cliente, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_produto(produto) {
    setObjectName(QStringLiteral("frmvendas"));
    setWindowTitle(QStringLiteral("Produtos vendidos"));
    molduraSemIcones(this);
    auto* titulo = new QLabel(QStringLiteral("Produtos vendidos - Selecionar para devolução"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);

    // Each filter field accepts only 0 to 30 digits, so filtra() always passes digits or an empty
    // text.
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,30}")), e));
        return e;
    };
    m_edtcliente = campo("edtcliente");
    // A customer of 0 or less leaves the field empty.
    if (cliente > 0) m_edtcliente->setText(QString::number(cliente));
    m_edtnumero = campo("edtnumero");
    m_edtnfce = campo("edtnfce");
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"), this);
    filtrar->setObjectName(QStringLiteral("btfiltrar"));
    // Not auto-default, so the button never becomes the dialog's default button for Enter; Enter
    // is routed by the KeyMap below.
    filtrar->setAutoDefault(false);
    connect(filtrar, &QPushButton::clicked, this, [this] { filtra(); });

    m_grade = novaGrade({QStringLiteral("Venda Nr."), QStringLiteral("Data"), QStringLiteral("Hora"),
                         QStringLiteral("Qtde"), QStringLiteral("Referência"), QStringLiteral("Descrição"),
                         QStringLiteral("UN"), QStringLiteral("Vl.Liq.Unitário"), QStringLiteral("Valor R$"),
                         QStringLiteral("Desconto %"), QStringLiteral("Vendedor"), QStringLiteral("Vl.Cupom"),
                         QStringLiteral("Arredondamentos R$"), QStringLiteral("Marca / Fábrica"),
                         QStringLiteral("Saldo.Venda"), QStringLiteral("Nome do Cliente"),
                         QStringLiteral("NFCe Nro.")},
                        "dbgridvendas", this, &m_modelo);
    // Right-aligned columns by index: sale number, quantity, unit price, value, discount, coupon
    // value, rounding, balance and NFCe number.
    m_modelo->alinhaDireita({0, 3, 7, 8, 9, 11, 12, 14, 16});
    m_grade->setMinimumSize(900, 320);
    loadGridLayout(m_grade, arquivoLayout(m_ctx));

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    filtro->addWidget(m_edtcliente);
    filtro->addWidget(new QLabel(QStringLiteral("F2 - Nro.Cupom"), this));
    filtro->addWidget(m_edtnumero);
    filtro->addWidget(new QLabel(QStringLiteral("F3 - NFCe Nro."), this));
    filtro->addWidget(m_edtnfce);
    filtro->addWidget(filtrar);
    auto* teclas = new QHBoxLayout;
    auto* ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    connect(ok, &QPushButton::clicked, this, [this] { escolhe(); });
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(voltar, &QPushButton::clicked, this, [this] { reject(); });
    teclas->addStretch(1);
    teclas->addWidget(ok);
    teclas->addWidget(voltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(filtro);
    layout->addWidget(m_grade, 1);
    layout->addLayout(teclas);

    auto* keys = new KeyMap(this);
    keys->onEnter(m_grade, [this] { escolhe(); })
        .on(m_grade, Qt::Key_Escape, [this] { reject(); })
        .on(this, Qt::Key_F2, [this] { m_edtnumero->setFocus(); })
        .on(this, Qt::Key_F3, [this] { m_edtnfce->setFocus(); });
    // In any filter field, Enter reruns the search and Esc hands focus back to the grid.
    for (QLineEdit* e : {m_edtcliente, m_edtnumero, m_edtnfce})
        keys->onEnter(e, [this] { filtra(); }).on(e, Qt::Key_Escape, [this] { m_grade->setFocus(); });
    keys->install();
    // The first search runs at opening, filtered by the product and by the customer, when one was
    // given.
    filtra();
}

void Tfrmvendas::filtra() {
    FiltroVendidos f;
    f.produto = m_produto;
    f.cliente = m_edtcliente->text();
    f.numero = m_edtnumero->text();
    f.nfce = m_edtnfce->text();
    auto r = vendidos(m_ctx.banco(), f);
    // On failure, the refusal is shown and both m_linhas and the grid keep their previous rows.
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    // m_linhas stays in the grid's row order, which lets escolhe() map a row number straight to
    // its Vendido.
    m_linhas = r.value();
    std::vector<QStringList> linhas;
    for (const Vendido& v : std::as_const(m_linhas)) {
        linhas.push_back({QString::number(v.numero), celulaData(v.data),
                          v.hora.toString(QStringLiteral("hh:mm:ss")), celulaQtde(v.qtde), v.ref, v.descricao, v.un,
                          celulaValor(v.liquido_unitario()), celulaValor(v.valor), celulaValor(v.desconto), v.nomeVendedor,
                          celulaValor(v.produtos), celulaValor(v.arredondamento), v.marca, celulaQtde(v.saldo()), v.nomeCliente,
                          v.nfce > 0 ? QString::number(v.nfce) : QString()});
    }
    m_modelo->carrega(std::move(linhas), {});
    // The last row is made current, so Enter works at once without moving.
    if (m_modelo->rowCount() > 0) m_grade->setCurrentIndex(m_modelo->index(m_modelo->rowCount() - 1, 0));
    m_grade->setFocus();
}

// With no current row nothing happens. A line whose balance is zero or less, meaning its quantity
// has all come back already, is refused, and the dialog stays open.
void Tfrmvendas::escolhe() {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return;
    const Vendido& v = m_linhas.at(i.row());
    if (v.saldo() <= Decimal()) {
        m_ctx.dialogs().recusa(mensagemProdutoDevolvido());
        return;
    }
    m_escolhido = v;
    accept();
}

// Any result other than Accepted clears the choice.
void Tfrmvendas::done(int r) {
    if (r != QDialog::Accepted) m_escolhido.reset();
    saveGridLayout(m_grade, arquivoLayout(m_ctx));
    QDialog::done(r);
}

} // namespace quelvo::history
