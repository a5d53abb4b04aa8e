// Writing and reading the grids' CSV files.
#include "terminal/csv_export.h"

#include <QSaveFile>

namespace quelvo::terminal {

namespace {

// The UTF-8 byte-order mark: written before the text and skipped when reading.
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Each single quote inside a value is doubled, so it's becomes 'it''s'.
QString entreAspas(const QString& v) {
    QString t = v;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// Titles go bare, as the sheet's header; one that could split a line is quoted like a value.
QString titulo(const QString& t) {
    for (QChar c : t)
        if (c == u';' || c == u'\'' || c == u'\r' || c == u'\n') return entreAspas(t);
    return t;
}

} // namespace

// Every title and value is followed by ";", the last one included. Values a and b give 'a';'b';
// and then CR LF.
QByteArray textoCsv(const QStringList& titulos, const QList<QStringList>& linhas) {
    QString texto;
    for (const QString& t : titulos)
        texto += titulo(t) + u';';
    texto += QStringLiteral("\r\n");
    for (const QStringList& linha : linhas) {
        for (const QString& v : linha)
            texto += entreAspas(v) + u';';
        texto += QStringLiteral("\r\n");
    }
    return Bom + texto.toUtf8();
}

Status gravacsv(const QString& arquivo, const QStringList& titulos, const QList<QStringList>& linhas) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file unchanged.
    QSaveFile f(arquivo);
    const QByteArray dados = textoCsv(titulos, linhas);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    return {};
}

QString nomeArquivoCsv(const QString& escolhido) {
    // The check ignores case: "Lista.CSV" is kept as it is, and "lista" becomes "lista.csv".
    if (escolhido.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) return escolhido;
    return escolhido + QStringLiteral(".csv");
}

QString mensagemCsvExportado(const QString& arquivo) {
    return QStringLiteral("Os dados foram exportados para ") + arquivo;
}

// `aspas` is set while inside quotes. `temCampo` records that the current field has started, so a
// quoted empty value '' still counts as a field while nothing after the final ";" does not.
QList<QStringList> lecsv(const QByteArray& dados) {
    QString texto = QString::fromUtf8(dados.startsWith(Bom) ? dados.mid(Bom.size()) : dados);
    QList<QStringList> linhas;
    QStringList campos;
    QString campo;
    bool aspas = false;
    bool temCampo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (aspas) {
            if (c != u'\'') {
                campo += c;
            } else if (i + 1 < texto.size() && texto.at(i + 1) == u'\'') {
                campo += c;
                ++i;
            } else {
                aspas = false;
            }
            continue;
        }
        if (c == u'\'') {
            aspas = true;
            temCampo = true;
        } else if (c == u';') {
            campos << campo;
            campo.clear();
            temCampo = false;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end; a lone CR or a lone LF also ends the line.
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n') ++i;
            // Every field ends with ";": text after the last one is a field only when there is some.
            if (temCampo || !campo.isEmpty()) campos << campo;
            linhas << campos;
            campos.clear();
            campo.clear();
            temCampo = false;
        } else {
            campo += c;
            temCampo = true;
        }
    }
    // A last line without a line end is kept when it has any field, while trailing empty text adds
    // no line. Tracing "'a';'b';" plus CR LF gives one line [a, b].
    if (temCampo || !campo.isEmpty() || !campos.isEmpty()) {
        if (temCampo || !campo.isEmpty()) campos << campo;
        linhas << campos;
    }
    return linhas;
}

} // namespace quelvo::terminal
