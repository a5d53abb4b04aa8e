// Access rights: authorising an operation by the attendant's own right or by someone's password.
#pragma once

#include "common/dialogs.h"
#include "common/operator_state.h"
#include "common/result.h"
#include "store/database.h"

#include <optional>

namespace quelvo {

// Whether employee `codigo` holds right `direito`.
Result<bool> temdireito(store::Database& banco, qint64 codigo, int direito);

// The operation passes when the logged-in attendant holds the right; otherwise someone who holds it
// must give a password. The responsible operator (`quemfez`) is whoever allowed it: the attendant
// when the right was their own.
bool autoriza(store::Database& banco, Dialogs& dialogs, OperatorState& estado, int direito);

// Always asks (unless `pedir` is false, when it passes as AUTOMATICO, code 1); sets `quem`/`nomequem`.
bool pedesenha(store::Database& banco, Dialogs& dialogs, OperatorState& estado, int direito, bool pedir);

// What the password window checks: an employee with this user name and password who holds the right.
// A password still stored in clear by an older store is accepted once and replaced by its hash.
std::optional<OperadorAutorizado> verificaSenha(store::Database& banco, int direito, const QString& usuario,
                                                const QString& senha);
// The employee whose badge is `cracha`, and whether he holds the right.
ResultadoCracha verificaCracha(store::Database& banco, int direito, const QString& cracha);

// The employee's name, empty when not found.
QString nomefuncionario(store::Database& banco, qint64 codigo);

// Whether this terminal asks for passwords: false only when the local `configs` row "VENDA" says so.
bool pedirsenhaDoTerminal(store::Database& dblocal);

} // namespace quelvo
