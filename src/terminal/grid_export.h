// Exporting a grid as a CSV file (exportacsv), for every screen with a grid to hand to a spreadsheet.
#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTableView;
class QWidget;

namespace quelvo::terminal {

// The titles and the shown texts of a grid's visible columns, in the order the operator sees them,
// for every row of its data (rows a paged model has not read yet are read first).
struct ConteudoGrade {
    QStringList titulos;
    QList<QStringList> linhas;
};
ConteudoGrade conteudoDaGrade(QTableView* grade);

// Asks for a file name with the save dialog (desktop, "Arquivos CSV"); nothing happens without one.
// Writes the grid to it (".csv" added) and tells the operator where. `escolheArquivo` stands in for the
// save dialog (tests, scripted screens); it returns an empty name when the operator gives up.
void exportacsv(QTableView* grade, Dialogs& dialogs, QWidget* parent = nullptr,
                const std::function<QString()>& escolheArquivo = {});

} // namespace quelvo::terminal
