// The grids both summary windows show: by payment method, by operation and the shift's movements.
#pragma once

#include "cash/summary.h"
#include "store/database.h"

#include <QString>
#include <QStringList>

class QLineEdit;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace quelvo::cash {

// A read-only grid named `nome` over a new model with these column titles.
QTableView* novaGrade(const char* nome, const QStringList& colunas, QWidget* parent);
QStandardItemModel* modelo(QTableView* grade);

void mostraFormas(QTableView* grade, const ResumoTurno& r);
void mostraOperacoes(QTableView* grade, const ResumoTurno& r);
// The movements; with `completo` the operation name and the operator columns too (the terminal
// summary). A reversal (code 99) is drawn yellow on red.
void mostraMovimentos(QTableView* grade, const ResumoTurno& r, store::Database& banco, bool completo);
// The sale number of the movement on the grid's current row; 0 when none.
qint64 vendaDaLinha(QTableView* grade, const ResumoTurno& r);

// A read-only money field named `nome`.
QLineEdit* campoTotal(const char* nome, QWidget* parent);

} // namespace quelvo::cash
