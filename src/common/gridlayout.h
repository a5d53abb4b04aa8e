// Saved grid layouts: a grid's columns (order, widths, visibility, sorting) kept in a ".cnf" file.
#pragma once

#include "common/result.h"

#include <QString>

class QHeaderView;
class QTableView;

namespace quelvo {

// Restores the columns saved in `file` (relative names are in the working folder). A missing, damaged or
// foreign file leaves the columns as designed and returns false.
bool loadGridLayout(QHeaderView* header, const QString& file);
bool loadGridLayout(QTableView* grid, const QString& file);

// Saves the columns into `file`, replacing it whole or not at all.
Status saveGridLayout(const QHeaderView* header, const QString& file);
Status saveGridLayout(const QTableView* grid, const QString& file);

} // namespace quelvo
