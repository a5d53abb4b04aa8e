// Who is working at the terminal: the logged-in attendant and who authorised the last operation.
#pragma once

#include <QString>

namespace quelvo {

struct OperatorState {
    qint64 atendenteCodigo = 0;  // the attendant logged in for the life of the terminal window
    QString atendenteNome;
    qint64 quem = 0;             // the last person who authorised at a password prompt
    QString nomequem;
    qint64 quemfez = 0;          // the responsible operator of the last authorised action
    QString nomequemfez;
    bool pedirsenha = true;      // password prompts on (false: every prompt passes as AUTOMATICO)
};

// The operator named in logs and records when password prompts are switched off.
constexpr qint64 CodigoAutomatico = 1;
inline QString nomeAutomatico() { return QStringLiteral("AUTOMATICO"); }

} // namespace quelvo
