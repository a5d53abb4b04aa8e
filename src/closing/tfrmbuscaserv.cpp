// The service search.
#include "closing/tfrmbuscaserv.h"

#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

constexpr int PapelValor = Qt::UserRole + 1;

} // namespace

Tfrmbuscaserv::Tfrmbuscaserv(store::Database& banco, qint64 codigo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Pesquisa no cadastro de serviços"));
    molduraSemIcones(this);

    // The text grows from keys typed in the grid; the field only shows it.
    m_edtprocura = new QLineEdit(this);
    m_edtprocura->setObjectName(QStringLiteral("edtprocura"));
    m_edtprocura->setReadOnly(true);
    m_edtprocura->setFocusPolicy(Qt::NoFocus);

    m_modelo = new QStandardItemModel(0, 3, this);
    m_modelo->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Descrição do Serviço"), QStringLiteral("Valor R$")});
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(0, 80);
    m_grade->setColumnWidth(2, 110);
    m_grade->setMinimumSize(560, 320);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    m_erro->hide();

    auto* ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    connect(ok, &QPushButton::clicked, this, &Tfrmbuscaserv::escolhe);
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(voltar, &QPushButton::clicked, this, &Tfrmbuscaserv::reject);
    auto* teclas = new QHBoxLayout;
    teclas->addStretch();
    teclas->addWidget(ok);
    teclas->addWidget(voltar);

    auto* procura = new QHBoxLayout;
    procura->addWidget(new QLabel(QStringLiteral("Procurar por:"), this));
    procura->addWidget(m_edtprocura, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(procura);
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_erro);
    layout->addLayout(teclas);

    int inicial = 0;
    auto todos =
        banco.rows(QStringLiteral("SELECT codigo,descricao,valor FROM servicos ORDER BY descricao,codigo"));
    if (todos) {
        for (const store::Row& r : todos.value()) {
            const qint64 c = r.integer(QStringLiteral("codigo"));
            const Decimal valor = r.decimal(QStringLiteral("valor"));
            auto* itemCodigo = new QStandardItem(QString::number(c));
            itemCodigo->setData(c, Qt::UserRole);
            itemCodigo->setData(QVariant::fromValue(valor), PapelValor);
            itemCodigo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* itemValor = new QStandardItem(formatPtBr(valor, 2, RoundingMode::HalfEven));
            itemValor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == codigo) inicial = m_modelo->rowCount();
            m_modelo->appendRow(
                {itemCodigo, new QStandardItem(r.text(QStringLiteral("descricao"))), itemValor});
        }
    } else {
        m_erro->setText(todos.error());
        m_erro->show();
    }
    posiciona(inicial);

    connect(m_grade, &QTableView::doubleClicked, this, &Tfrmbuscaserv::escolhe);

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .on(m_grade, Qt::Key_Backspace,
            [this] { mudaProcura(m_procura.chopped(qMin<qsizetype>(1, m_procura.size()))); })
        .onText(m_grade, [this](const QString& texto) {
            // Swallowed either way: the grid's own type-ahead would move the row behind the search's back.
            const QChar c = texto.at(0);
            if (c >= u' ' && c <= u'z') mudaProcura(m_procura + texto.toUpper());
            return true;
        });
    keys->install();
    m_grade->setFocus();
}

std::optional<ServicoCliente> Tfrmbuscaserv::atual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    const QStandardItem* c = m_modelo->item(i.row(), 0);
    return ServicoCliente{c->data(Qt::UserRole).toLongLong(), m_modelo->item(i.row(), 1)->text(),
                          c->data(PapelValor).value<Decimal>()};
}

void Tfrmbuscaserv::escolhe() {
    const auto s = atual();
    if (!s) return;
    m_escolhido = s;
    accept();
}

void Tfrmbuscaserv::reject() {
    m_escolhido.reset();
    QDialog::reject();
}

void Tfrmbuscaserv::mudaProcura(const QString& texto) {
    m_procura = texto;
    m_edtprocura->setText(m_procura);
    if (m_procura.isEmpty()) return;
    for (int linha = 0; linha < m_modelo->rowCount(); ++linha) {
        if (m_modelo->item(linha, 1)->text().toUpper().startsWith(m_procura)) {
            posiciona(linha);
            return;
        }
    }
}

void Tfrmbuscaserv::posiciona(int linha) {
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    const QModelIndex i = m_modelo->index(linha, 1);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i);
}

} // namespace quelvo::closing
