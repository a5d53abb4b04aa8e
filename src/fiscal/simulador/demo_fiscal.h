// A working folder made ready to issue NFC-e against the tax authority simulator: a test A1 certificate
// for the shop's CNPJ, the simulator's own authority and server certificate, the homologation
// environment, and the link that points the terminal at the simulator.
#pragma once

#include "common/result.h"
#include "store/tdm.h"

#include <QString>

namespace quelvo::simulador {

// The simulator's files of a working folder ("simulador-sefaz"): ca.pem, servidor.pem, servidor.key,
// certificado-a1.pfx (the terminal's), certificado-a1.pem (what the simulator trusts) and csc.
QString pastasimulador(const QString& workDir);

// Makes the files (kept when already there), sets the terminal's certificate (path), the homologation
// environment (confignf.operacao 0), short waits for the authority (confnf.xml), and writes the link
// with the simulator's port.
Status preparasimulacao(store::Tdm& tdm, quint16 porta);

} // namespace quelvo::simulador
