// Filling the summary grids from a shift's figures.
#include "cash/summary_grids.h"

#include "cash/operations.h"
#include "common/access.h"
#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace quelvo::cash {

namespace {

// Builds one grid cell. Numeric cells are right-aligned; the cell is handed to the model when its
// row is appended.
QStandardItem* item(const QString& texto, bool numero = false) {
    auto* i = new QStandardItem(texto);
    if (numero) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// The formatted money is trimmed of its padding so that right alignment, not blanks, sets its
// position.
QStandardItem* valor(Decimal v) {
    return item(formatavalor(v).trimmed(), true);
}

} // namespace

// The model is parented to the grid, so it is deleted with it. Its column count comes from
// colunas.
QTableView* novaGrade(const char* nome, const QStringList& colunas, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(nome));
    auto* m = new QStandardItemModel(0, int(colunas.size()), g);
    m->setHorizontalHeaderLabels(colunas);
    g->setModel(m);
    gradeSomenteLeitura(g);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Expects a grid made by novaGrade, because the cast assumes a QStandardItemModel without
// checking.
QStandardItemModel* modelo(QTableView* grade) {
    return static_cast<QStandardItemModel*>(grade->model());
}

void mostraFormas(QTableView* grade, const ResumoTurno& r) {
    QStandardItemModel* m = modelo(grade);
    // Clears the rows before refilling, so calling this again does not duplicate them.
    m->removeRows(0, m->rowCount());
    for (const ResumoForma& f : r.formas) m->appendRow({item(f.forma), valor(f.valor)});
}

void mostraOperacoes(QTableView* grade, const ResumoTurno& r) {
    QStandardItemModel* m = modelo(grade);
    m->removeRows(0, m->rowCount());
    for (const ResumoOperacao& o : r.operacoes) m->appendRow({item(o.descricao), valor(o.valor)});
}

// Adds one row per entry of r.movimentos, in the same order and including change movements.
// vendaDaLinha depends on this one-to-one match. Each row has five common columns, then five more
// with completo or three more without it.
void mostraMovimentos(QTableView* grade, const ResumoTurno& r, store::Database& banco, bool completo) {
    QStandardItemModel* m = modelo(grade);
    m->removeRows(0, m->rowCount());
    // Caches operator names, so each distinct operator is looked up in the store only once per
    // fill.
    QHash<qint64, QString> nomes;
    for (const store::Row& x : r.movimentos) {
        const int status = int(x.integer(QStringLiteral("status")));
        QList<QStandardItem*> linha{item(x.date(QStringLiteral("data")).toString(QStringLiteral("dd/MM/yyyy"))),
                                    item(x.time(QStringLiteral("hora")).toString(QStringLiteral("hh:mm:ss"))),
                                    item(x.text(QStringLiteral("forma"))),
                                    valor(x.decimal(QStringLiteral("entrada"))),
                                    valor(x.decimal(QStringLiteral("saida")))};
        const QString venda = QString::number(x.integer(QStringLiteral("cupom")));
        if (completo) {
            const qint64 operador = x.integer(QStringLiteral("operador"));
            if (!nomes.contains(operador)) nomes.insert(operador, nomefuncionario(banco, operador));
            // A NULL operador leaves the code cell blank.
            linha << item(descoperacao(status)) << item(venda, true) << item(x.text(QStringLiteral("descricao")))
                  << item(x.isNull(QStringLiteral("operador")) ? QString() : QString::number(operador), true)
                  << item(nomes.value(operador));
        } else {
            linha << item(x.text(QStringLiteral("descricao"))) << item(x.text(QStringLiteral("coo")))
                  << item(venda, true);
        }
        // Every cell of a reversal row is coloured, not just one column.
        if (status == OpEstorno)
            for (QStandardItem* i : linha) {
                i->setForeground(QColor(Qt::yellow));
                i->setBackground(QColor(Qt::red));
            }
        m->appendRow(linha);
    }
}

// Maps the current grid row to r.movimentos by index, so it is only correct when the grid was
// filled by mostraMovimentos with this same r. With no current row the index is -1, which gives 0.
qint64 vendaDaLinha(QTableView* grade, const ResumoTurno& r) {
    const int linha = grade->currentIndex().row();
    if (linha < 0 || linha >= r.movimentos.size()) return 0;
    return r.movimentos.at(linha).integer(QStringLiteral("cupom"));
}

// With no focus policy, tabbing skips the field; it only shows totals.
QLineEdit* campoTotal(const char* nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace quelvo::cash
