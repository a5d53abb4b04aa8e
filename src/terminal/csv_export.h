// CSV files of a grid: values quoted so ";" and quotes inside them read back whole.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvo::terminal {

// Titles first, then one line per row with each value between single quotes; every field is
// followed by ";" and a quote inside a value is doubled. UTF-8 with a byte-order mark (spreadsheets on
// the shop's machines read accents right only with it), lines ended by CR LF.
QByteArray textoCsv(const QStringList& titulos, const QList<QStringList>& linhas);
Status gravacsv(const QString& arquivo, const QStringList& titulos, const QList<QStringList>& linhas);

// The file a chosen name means: ".csv" added unless the name already ends so.
QString nomeArquivoCsv(const QString& escolhido);
QString mensagemCsvExportado(const QString& arquivo);

// Reads such a file back: each line's fields, quotes removed.
QList<QStringList> lecsv(const QByteArray& dados);

} // namespace quelvo::terminal
