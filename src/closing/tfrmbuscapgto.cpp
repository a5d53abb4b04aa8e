// The payment-plan lookup.
#include "closing/tfrmbuscapgto.h"

#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

enum Coluna { ColCodigo, ColDescricao, ColParcelas, ColTipo, ColForma, Colunas };

// A plan's kind as named in the list (desc_tipo).
QString nomeDoTipo(qint64 tipo) {
    return tipo == 1 ? QStringLiteral("Periódico mensal") : QStringLiteral("Por prazos");
}

QStandardItem* numero(const QString& texto) {
    auto* i = new QStandardItem(texto);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

Tfrmbuscapgto::Tfrmbuscapgto(TerminalContext& ctx, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Formas de parcelamento"));
    molduraSemIcones(this);

    m_modelo = new QStandardItemModel(0, Colunas, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                         QStringLiteral("Parcelas"), QStringLiteral("Tipo"),
                                         QStringLiteral("Forma")});
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    m_grade->setColumnWidth(ColCodigo, 70);
    m_grade->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    m_grade->setColumnWidth(ColParcelas, 70);
    m_grade->setColumnWidth(ColTipo, 130);
    m_grade->setColumnWidth(ColForma, 160);
    m_grade->setMinimumSize(640, 320);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    m_erro->hide();

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    auto* btvoltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(btok, &QPushButton::clicked, this, &Tfrmbuscapgto::escolhe);
    connect(btvoltar, &QPushButton::clicked, this, &Tfrmbuscapgto::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_erro);
    layout->addLayout(botoes);

    auto planos = ctx.banco().rows(
        QStringLiteral("SELECT codigo, descricao, parcelas, tipo, forma FROM desdobra ORDER BY codigo"));
    if (planos) {
        for (const store::Row& r : planos.value()) {
            auto* codigo = numero(r.text(QStringLiteral("codigo")));
            codigo->setData(r.integer(QStringLiteral("codigo")), Qt::UserRole);
            m_modelo->appendRow({codigo, new QStandardItem(r.text(QStringLiteral("descricao"))),
                                 numero(r.text(QStringLiteral("parcelas"))),
                                 new QStandardItem(nomeDoTipo(r.integer(QStringLiteral("tipo")))),
                                 new QStandardItem(r.text(QStringLiteral("forma")))});
        }
    } else {
        m_erro->setText(planos.error());
        m_erro->show();
    }
    if (m_modelo->rowCount() > 0) m_grade->setCurrentIndex(m_modelo->index(0, ColDescricao));

    connect(m_grade, &QTableView::doubleClicked, this, &Tfrmbuscapgto::escolhe);

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); }).on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    m_grade->setFocus();
}

int Tfrmbuscapgto::linhas() const {
    return m_modelo->rowCount();
}

std::optional<qint64> Tfrmbuscapgto::codigoAtual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    return m_modelo->item(i.row(), ColCodigo)->data(Qt::UserRole).toLongLong();
}

void Tfrmbuscapgto::escolhe() {
    m_escolhido = codigoAtual();
    accept();
}

void Tfrmbuscapgto::reject() {
    m_escolhido.reset();
    QDialog::reject();
}

std::optional<qint64> escolheplano(TerminalContext& ctx, QWidget* parent) {
    Tfrmbuscapgto tela(ctx, parent);
    tela.exec();
    return tela.escolhido();
}

} // namespace quelvo::closing
