// Exporting a grid as a CSV file.
#include "terminal/grid_export.h"

#include "terminal/csv_export.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>

namespace quelvo::terminal {

// With no model the grid has nothing to export, and both lists come back empty.
ConteudoGrade conteudoDaGrade(QTableView* grade) {
    ConteudoGrade c;
    QAbstractItemModel* m = grade->model();
    if (!m) return c;
    // A lazily loading model reports only the rows it has read so far; fetching until it has no
    // more makes rowCount below cover every row, not just the first batch.
    while (m->canFetchMore({}))
        m->fetchMore({});
    const QHeaderView* cabecalho = grade->horizontalHeader();
    QList<int> colunas;
    // Walking visual positions and mapping each to its logical column keeps the order the operator
    // dragged the columns into, and skipping hidden sections leaves out columns the operator
    // cannot see.
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int logica = cabecalho->logicalIndex(visual);
        if (!cabecalho->isSectionHidden(logica)) colunas << logica;
    }
    for (int col : colunas)
        c.titulos << m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int row = 0; row < m->rowCount(); ++row) {
        QStringList linha;
        for (int col : colunas)
            linha << m->index(row, col).data(Qt::DisplayRole).toString();
        c.linhas << linha;
    }
    return c;
}

void exportacsv(QTableView* grade, Dialogs& dialogs, QWidget* parent,
                const std::function<QString()>& escolheArquivo) {
    const QString escolhido =
        escolheArquivo
            ? escolheArquivo()
            : QFileDialog::getSaveFileName(parent, QString(),
                                           QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                           QStringLiteral("Arquivos CSV (*.CSV)"));
    // A name made only of spaces counts as giving up: nothing is written and no message is shown.
    if (escolhido.trimmed().isEmpty()) return;
    const QString arquivo = nomeArquivoCsv(escolhido);
    const ConteudoGrade c = conteudoDaGrade(grade);
    // When writing fails, the operator sees the error and the success notice is not shown.
    if (auto s = gravacsv(arquivo, c.titulos, c.linhas); !s) {
        dialogs.recusa(s.error());
        return;
    }
    dialogs.avisa(mensagemCsvExportado(arquivo), Aviso, QStringLiteral("* * *"));
}

} // namespace quelvo::terminal
