// The official NF-e/NFC-e schemas the program carries, put in a working folder's "Schemas".
#pragma once

#include "common/result.h"

#include <QString>

namespace quelvo::tools {

// Copies the schemas this build carries (data/schemas of the source tree) into `pasta`, keeping their
// subfolders. A file already there is left as it is: a newer package the shop installed stays.
// Returns how many files were written.
Result<int> instalaEsquemas(const QString& pasta);

} // namespace quelvo::tools
