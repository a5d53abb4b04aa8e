// Saved grid layouts: a grid's columns (order, widths, visibility, sorting) kept in a ".cnf" file.
#include "common/gridlayout.h"

#include <QDataStream>
#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

namespace quelvo {

namespace {

// The file: a mark, the number of columns of the grid that saved it, and the header's own state.
constexpr quint32 marca = 0x51474331; // "QGC1"

} // namespace

bool loadGridLayout(QHeaderView* header, const QString& file) {
    QFile f(file);
    if (!header || !f.open(QIODevice::ReadOnly)) return false;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 lida = 0;
    qint32 colunas = -1;
    QByteArray estado;
    in >> lida >> colunas >> estado;
    // Qt would take the layout of a grid with other columns (a column added since) and leave the new
    // ones misplaced; such a file is ignored as a damaged one. Qt checks the state itself whole before
    // applying any of it, so a refused file changes nothing.
    if (in.status() != QDataStream::Ok || lida != marca || colunas != header->count()) return false;
    return header->restoreState(estado);
}

bool loadGridLayout(QTableView* grid, const QString& file) {
    return grid && loadGridLayout(grid->horizontalHeader(), file);
}

Status saveGridLayout(const QHeaderView* header, const QString& file) {
    if (!header) return fail(QStringLiteral("Grade inexistente"));
    // Written aside and renamed: a crash while saving must not leave half a layout behind.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(file, f.errorString()));
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_0);
    out << marca << qint32(header->count()) << header->saveState();
    if (out.status() != QDataStream::Ok || !f.commit())
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(file, f.errorString()));
    return {};
}

Status saveGridLayout(const QTableView* grid, const QString& file) {
    return saveGridLayout(grid ? grid->horizontalHeader() : nullptr, file);
}

} // namespace quelvo
