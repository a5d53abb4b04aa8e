// The addresses of the NFC-e web services of each state, in production and in homologation.
#pragma once

#include "fiscal/states.h"

#include <QString>

namespace quelvo::fiscal {

enum class ServicoSefaz { Autorizacao, RetAutorizacao, ConsultaProtocolo, Inutilizacao, RecepcaoEvento, StatusServico };

// The address of a service for the state `uf` (a state without its own services uses the virtual
// authority of Rio Grande do Sul); empty for an unknown state.
QString enderecosefaz(const UnidadeFederada& uf, Ambiente ambiente, ServicoSefaz servico);
// The WSDL namespace of a service (the SOAP body's nfeDadosMsg is in it).
QString namespacesefaz(ServicoSefaz servico);

} // namespace quelvo::fiscal
