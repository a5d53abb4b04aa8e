// The providers of `pix_psp_atual`: their names, the settings each row reads, and what the terminal can
// do with each. A provider is used only through a profile whose endpoints were checked against its
// published documentation; the others are refused before a line is charged, naming the provider.
#pragma once

#include "common/result.h"
#include "pix/cliente_pix_api.h"
#include "store/row.h"

#include <QString>

#include <memory>
#include <optional>

namespace quelvo::pix {

// The provider's name for messages ("" outside 0-16).
QString nomePsp(int psp);

// The settings of one provider row, read from `path`.
struct ConfigPsp {
    int psp = -1;
    QString nome;
    QString chave; // the receiver's PIX key
    CredenciaisPsp credenciais;
    int expiracao = 0; // pix_timeout_cobranca
};

// The provider's verified profile, when there is one.
std::optional<PerfilPsp> perfilVerificado(int psp);

// Whether event 9 can run on this terminal: the provider chosen, one the standard client serves with a
// verified profile, its settings complete and its certificate readable, and a charge expiry. The
// refusal is the text the operator sees.
Result<ConfigPsp> configuracaoPsp(const store::Row& path);
// The same for a given profile (the tests' provider double, or a profile checked elsewhere).
Result<ConfigPsp> configuracaoPsp(const store::Row& path, const PerfilPsp& perfil);

std::unique_ptr<ClientePsp> criaClientePsp(const ConfigPsp& config, const PerfilPsp& perfil);

// "Pagamento eletrônico (PIX) não disponível neste terminal !"
QString pixIndisponivel();

} // namespace quelvo::pix
