// The tax authority the tests talk to is the simulator the demo runs, started by each test on a free
// loopback port with certificates made for it.
#pragma once

#include "fiscal/simulador/sefaz_simulator.h"

namespace quelvo::test {

using SefazDouble = simulador::SimuladorSefaz;
using CertificadosServidor = simulador::CertificadosServidor;
using simulador::geraCertificadosServidor;

} // namespace quelvo::test
