// The federative units: IBGE codes and the addresses of the NFC-e public consultation (QR code and key).
#pragma once

#include <QString>
#include <QStringView>

namespace quelvo::fiscal {

enum class Ambiente { Producao = 1, Homologacao = 2 };

struct UnidadeFederada {
    const char* sigla;
    int codigo; // IBGE
    // The QR code's address and the key consultation (urlChave), in production and in homologation.
    const char* qrProducao;
    const char* chaveProducao;
    const char* qrHomologacao;
    const char* chaveHomologacao;

    QString urlQrCode(Ambiente a) const;
    QString urlChave(Ambiente a) const;
};

// The unit of a state abbreviation (any case, blanks ignored) or of an IBGE code; null when unknown.
const UnidadeFederada* unidadefederada(QStringView sigla);
const UnidadeFederada* unidadefederada(int codigo);

} // namespace quelvo::fiscal
