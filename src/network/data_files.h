// Files of the shop's data folder (notes, signed fiscal documents) kept byte for byte: on this machine's
// disk, or through the store's file service when the store is remote and the folder is not reachable
// from here. Which way a file goes is decided by `acessoarquivo`.
#pragma once

#include "common/result.h"
#include "network/file_service.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelvo::network {

// Stores `dados` as `arquivo` of `pasta` (a folder under the data folder, e.g. "xml/nfce"), replacing
// the old file whole or not at all.
Status gravaarquivodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo,
                         const QByteArray& dados);
// The bytes of `arquivo` of `pasta`: nothing when the file is not there, an error when it could not be
// read (file service down, read failure, refused name).
Result<std::optional<QByteArray>> learquivodados(const ServicoArquivos& s, const QString& pasta,
                                                 const QString& arquivo);

} // namespace quelvo::network
