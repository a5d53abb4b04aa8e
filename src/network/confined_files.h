// Reading and writing a file of the data folder by the path that is really opened: no symbolic link is
// followed at the last step, and the folder that holds the file is checked, after it exists, to lie
// inside the data folder.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelvo::network {

// Files larger than this are not read whole into memory by the service or the terminal.
inline constexpr qint64 TamanhoMaximoArquivo = 32LL * 1024 * 1024;

// The bytes of `caminho` (a path inside `base`, as arquivoconfinado gives it): nothing when there is
// no such file; an error when it is a link, not a plain file, outside `base`, too large or unreadable.
Result<std::optional<QByteArray>> leconfinado(const QString& base, const QString& caminho,
                                              qint64 limite = TamanhoMaximoArquivo);
// Replaces `caminho` whole with `dados`: written aside in the same folder and renamed over it, so a
// reader never sees half a file and a link standing at that name is replaced, never followed. Creates
// the missing folders; refuses when the folder turns out to lie outside `base`.
Status gravaconfinado(const QString& base, const QString& caminho, const QByteArray& dados);

} // namespace quelvo::network
