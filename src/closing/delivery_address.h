// The delivery address of a recorded sale (cupom10): reading it and writing it back.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QString>

#include <optional>

namespace quelvo::closing {

struct EnderecoEntrega {
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
    bool operator==(const EnderecoEntrega&) const = default;
};

// The sale's delivery row; nothing when the sale has none.
Result<std::optional<EnderecoEntrega>> leenderecoentrega(store::Database& banco, qint64 venda);

// Writes the four texts into the sale's row, adding the row when the sale has none, in one transaction.
Status gravaenderecoentrega(store::Database& banco, qint64 venda, const EnderecoEntrega& endereco);

} // namespace quelvo::closing
