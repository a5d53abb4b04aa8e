// The payment-plan lookup.
#include "closing/tfrmbuscapgto.h"

#include "closing/lookup_grid_qt.h"
#include "common/tfrmcomum.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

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
    const GradeDeBusca g = montaGradeDeBusca(this, m_modelo, QStringLiteral("ESC - Voltar"), [this] { escolhe(); });
    m_grade = g.grade;
    m_erro = g.erro;
    m_grade->setColumnWidth(ColCodigo, 70);
    m_grade->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    m_grade->setColumnWidth(ColParcelas, 70);
    m_grade->setColumnWidth(ColTipo, 130);
    m_grade->setColumnWidth(ColForma, 160);
    m_grade->setMinimumSize(640, 320);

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
        mostraErro(g, planos.error());
    }
    if (m_modelo->rowCount() > 0) m_grade->setCurrentIndex(m_modelo->index(0, ColDescricao));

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
