// File-service envelopes and the confinement of the paths they carry.
#include "network/protocol.h"

#include "common/system.h"

#include <QDir>
#include <QFileInfo>

namespace quelvo::network {

namespace {

QString envelope(const QString& parte, const Elementos& elementos) {
    QString corpo;
    for (const auto& [tag, valor] : elementos)
        corpo += u'<' + tag + u'>' + escapaxml(valor) + QStringLiteral("</") + tag + u'>';
    return QStringLiteral("<qfx><%1>%2</%1></qfx>").arg(parte, corpo);
}

// Inside base, following links of the part that exists.
bool dentro(const QString& base, const QString& caminho) {
    if (caminho != base && !caminho.startsWith(base + u'/')) return false;
    const QString baseReal = QFileInfo(base).canonicalFilePath();
    if (baseReal.isEmpty()) return true; // no base yet: nothing in it can point elsewhere
    QString existente = caminho;
    while (!QFileInfo::exists(existente))
        existente = QFileInfo(existente).path();
    const QString real = QFileInfo(existente).canonicalFilePath();
    return real == baseReal || real.startsWith(baseReal + u'/');
}

} // namespace

QString requisicao(const Elementos& elementos) {
    return envelope(QStringLiteral("req"), elementos);
}
QString resposta(const Elementos& elementos) {
    return envelope(QStringLiteral("resp"), elementos);
}
QString respostaFalha() {
    return QStringLiteral("<qfx><resp><status>FALHA</status></resp></qfx>");
}

QString escapaxml(const QString& valor) {
    QString r;
    r.reserve(valor.size());
    for (const QChar c : valor) {
        switch (c.unicode()) {
        case '&':
            r += QStringLiteral("&amp;");
            break;
        case '<':
            r += QStringLiteral("&lt;");
            break;
        case '>':
            r += QStringLiteral("&gt;");
            break;
        case '\r':
            r += QStringLiteral("&#13;");
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString desescapaxml(const QString& valor) {
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor.at(i) != u'&') {
            r += valor.at(i);
            continue;
        }
        // The longest name we know ("#1114111", "#x10FFFF") is short: look for its ";" only that far, so
        // a text of many lone "&" costs one pass, not one pass per "&".
        constexpr qsizetype MaiorEntidade = 10;
        qsizetype fim = -1;
        for (qsizetype j = i + 1; j < valor.size() && j <= i + MaiorEntidade + 1; ++j)
            if (valor.at(j) == u';') {
                fim = j;
                break;
            }
        const QString nome = fim > i ? valor.mid(i + 1, fim - i - 1) : QString();
        QString troca;
        if (nome == u"amp")
            troca = QStringLiteral("&");
        else if (nome == u"lt")
            troca = QStringLiteral("<");
        else if (nome == u"gt")
            troca = QStringLiteral(">");
        else if (nome == u"quot")
            troca = QStringLiteral("\"");
        else if (nome == u"apos")
            troca = QStringLiteral("'");
        else if (nome.startsWith(u'#') && nome.size() > 1) {
            bool ok = false;
            const uint codigo =
                nome.at(1) == u'x' ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok, 10);
            if (ok && codigo > 0 && codigo <= 0x10FFFF)
                troca = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codigo), 1);
        }
        if (troca.isEmpty()) {
            r += valor.at(i); // a lone "&" stays as it came
            continue;
        }
        r += troca;
        i = fim;
    }
    return r;
}

QString valortag(const QString& tag, const QString& xml) {
    return desescapaxml(lertag(tag, xml));
}

bool ehrequisicao(const QString& texto) {
    return texto.contains(QStringLiteral("<qfx>")) && texto.contains(QStringLiteral("</qfx>")) &&
           texto.contains(QStringLiteral("<req>")) && texto.contains(QStringLiteral("</req>"));
}

bool respostaOk(const QString& xml) {
    return valortag(QStringLiteral("status"), xml) == u"OK";
}

std::optional<QString> pastaconfinada(const QString& base, const QString& pasta) {
    if (base.isEmpty() || pasta.contains(QChar(0))) return std::nullopt;
    QString p = pasta;
    // "\xml\nfce" names a sub-folder under the base; "\\server\share", "/etc" and "C:" name places of
    // their own and are refused.
    if (p.startsWith(QStringLiteral("\\\\")) || p.startsWith(u'/') || (p.size() >= 2 && p.at(1) == u':'))
        return std::nullopt;
    p.replace(u'\\', u'/');
    const QStringList partes = p.split(u'/', Qt::SkipEmptyParts);
    for (const QString& parte : partes)
        if (parte == u".." || parte.contains(u':')) return std::nullopt;
    const QString raiz = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    const QString caminho = partes.isEmpty() ? raiz : QDir::cleanPath(raiz + u'/' + partes.join(u'/'));
    if (!dentro(raiz, caminho)) return std::nullopt;
    return caminho;
}

std::optional<QString> arquivoconfinado(const QString& base, const QString& pasta, const QString& arquivo) {
    if (!nomeDeArquivoSimples(arquivo) || arquivo.contains(u':')) return std::nullopt;
    const auto p = pastaconfinada(base, pasta);
    if (!p) return std::nullopt;
    const QString caminho = *p + u'/' + arquivo;
    if (!dentro(QDir::cleanPath(QFileInfo(base).absoluteFilePath()), caminho)) return std::nullopt;
    return caminho;
}

} // namespace quelvo::network
