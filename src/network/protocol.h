// The envelopes of the store's file service: building requests and answers, reading their values, and
// confining the folders and names they carry to a base folder.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace quelvo::network {

using Elementos = QList<QPair<QString, QString>>;

// "<qfx><req>...</req></qfx>" and "<qfx><resp>...</resp></qfx>". Values are escaped (&, <, >, CR), so
// an XML document inside `texto` and any UTF-8 text arrive exactly as sent.
QString requisicao(const Elementos& elementos);
QString resposta(const Elementos& elementos);
// What every failure is turned into.
QString respostaFalha();

QString escapaxml(const QString& valor);
QString desescapaxml(const QString& valor);
// The unescaped value of the first element `tag` (empty when missing).
QString valortag(const QString& tag, const QString& xml);
// Whether the text holds a whole request envelope.
bool ehrequisicao(const QString& texto);
// Whether the answer's status is "OK".
bool respostaOk(const QString& xml);

// The folder `pasta` under `base`, written with "\" or "/" ("\xml\nfce" and "xml/nfce" are the same
// sub-folder; empty is the base itself). Nothing when it would leave the base: "..", an absolute path,
// a drive letter, a UNC name, or a link pointing outside.
std::optional<QString> pastaconfinada(const QString& base, const QString& pasta);
// The file `arquivo` (a plain name, no folder) in that folder.
std::optional<QString> arquivoconfinado(const QString& base, const QString& pasta, const QString& arquivo);

} // namespace quelvo::network
