// Turning tagged report text into printer bytes.
#include "printing/report_tags.h"

namespace quelvo::printing {

namespace {

QString semcontrole(QStringView t) {
    QString r;
    for (QChar c : t)
        if (c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f)) r += c;
    return r;
}

QByteArray texto(const ModeloImpressora& m, QStringView t) {
    QByteArray r;
    const QStringList linhas = semcontrole(t).split(u'\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0) r += "\r\n";
        r += m.texto(linhas.at(i));
    }
    return r;
}

} // namespace

QByteArray qrcodenativo(const QByteArray& dados, int modulo) {
    if (dados.isEmpty()) return {};
    const int n = std::clamp(modulo, 1, 16);
    QByteArray r;
    r += QByteArray::fromHex("1d286b0400314132") + char(0);          // model 2
    r += QByteArray::fromHex("1d286b03003143") + char(n);           // module size
    r += QByteArray::fromHex("1d286b0300314531");                   // error correction M
    const int tamanho = int(dados.size()) + 3;
    r += QByteArray::fromHex("1d286b") + char(tamanho & 0xff) + char((tamanho >> 8) & 0xff) + "1P0" + dados;
    r += QByteArray::fromHex("1d286b0300315130");                   // print
    return r;
}

QByteArray interpretatags(const ModeloImpressora& m, const QString& t) {
    QByteArray saida;
    int modulo = 4;
    qsizetype i = 0;
    const auto tag = [&t, &i](QLatin1StringView nome) {
        if (t.mid(i, nome.size()).compare(nome, Qt::CaseInsensitive) != 0) return false;
        i += nome.size();
        return true;
    };
    // The text up to the closing tag (all the rest when it is missing).
    const auto ate = [&t, &i](QLatin1StringView fim) {
        qsizetype f = t.indexOf(fim, i, Qt::CaseInsensitive);
        if (f < 0) f = t.size();
        const QString dentro = t.mid(i, f - i);
        i = std::min(t.size(), f + fim.size());
        return dentro;
    };
    QString pendente;
    const auto descarrega = [&]() {
        saida += texto(m, pendente);
        pendente.clear();
    };
    while (i < t.size()) {
        if (t.at(i) != u'<') {
            pendente += t.at(i++);
            continue;
        }
        if (tag(QLatin1StringView("</zera>"))) {
            descarrega();
            saida += QByteArray::fromHex("1b40");
        } else if (tag(QLatin1StringView("</ce>"))) {
            descarrega();
            saida += QByteArray::fromHex("1b6101");
        } else if (tag(QLatin1StringView("</lf>"))) {
            descarrega();
            saida += "\r\n";
        } else if (tag(QLatin1StringView("</corte_total>"))) {
            descarrega();
            saida += m.guilhotina.isEmpty() ? QByteArray::fromHex("1d5600") : m.guilhotina;
        } else if (tag(QLatin1StringView("<qrcode_largura>"))) {
            descarrega();
            bool ok = false;
            const int n = ate(QLatin1StringView("</qrcode_largura>")).trimmed().toInt(&ok);
            if (ok) modulo = n;
        } else if (tag(QLatin1StringView("<qrcode>"))) {
            descarrega();
            saida += qrcodenativo(semcontrole(ate(QLatin1StringView("</qrcode>"))).toUtf8(), modulo);
        } else {
            pendente += t.at(i++);
        }
    }
    descarrega();
    return saida;
}

} // namespace quelvo::printing
