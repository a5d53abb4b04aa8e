// Our table of the NFC-e web services. Eight states run their own; the others are served by the virtual
// authority of Rio Grande do Sul (SVRS). Each authority keeps the same paths in both environments and
// differs only in its host.
#include "fiscal/endpoints.h"

#include <cstring>

namespace quelvo::fiscal {
namespace {

struct Autoridade {
    const char* siglas; // the states it serves, separated by blanks
    const char* producao;
    const char* homologacao;
    // Paths of authorization, batch result, protocol query, inutilization, events, service status.
    const char* caminhos[6];
};

constexpr Autoridade autoridades[] = {
    {"AM", "https://nfce.sefaz.am.gov.br", "https://homnfce.sefaz.am.gov.br",
     {"/nfce-services/services/NfeAutorizacao4", "/nfce-services/services/NfeRetAutorizacao4",
      "/nfce-services/services/NfeConsulta4", "/nfce-services/services/NfeInutilizacao4",
      "/nfce-services/services/RecepcaoEvento4", "/nfce-services/services/NfeStatusServico4"}},
    {"GO", "https://nfe.sefaz.go.gov.br", "https://homolog.sefaz.go.gov.br",
     {"/nfe/services/NFeAutorizacao4", "/nfe/services/NFeRetAutorizacao4", "/nfe/services/NFeConsultaProtocolo4",
      "/nfe/services/NFeInutilizacao4", "/nfe/services/NFeRecepcaoEvento4", "/nfe/services/NFeStatusServico4"}},
    {"MG", "https://nfce.fazenda.mg.gov.br", "https://hnfce.fazenda.mg.gov.br",
     {"/nfce/services/NFeAutorizacao4", "/nfce/services/NFeRetAutorizacao4", "/nfce/services/NFeConsultaProtocolo4",
      "/nfce/services/NFeInutilizacao4", "/nfce/services/NFeRecepcaoEvento4", "/nfce/services/NFeStatusServico4"}},
    {"MT", "https://nfce.sefaz.mt.gov.br", "https://homologacao.sefaz.mt.gov.br",
     {"/nfcews/services/NfeAutorizacao4", "/nfcews/services/NfeRetAutorizacao4", "/nfcews/services/NfeConsulta4",
      "/nfcews/services/NfeInutilizacao4", "/nfcews/services/RecepcaoEvento4", "/nfcews/services/NfeStatusServico4"}},
    {"MS", "https://nfce.sefaz.ms.gov.br", "https://hom.nfce.sefaz.ms.gov.br",
     {"/ws/NFeAutorizacao4", "/ws/NFeRetAutorizacao4", "/ws/NFeConsultaProtocolo4", "/ws/NFeInutilizacao4",
      "/ws/NFeRecepcaoEvento4", "/ws/NFeStatusServico4"}},
    {"PR", "https://nfce.sefa.pr.gov.br", "https://homologacao.nfce.sefa.pr.gov.br",
     {"/nfce/NFeAutorizacao4", "/nfce/NFeRetAutorizacao4", "/nfce/NFeConsultaProtocolo4", "/nfce/NFeInutilizacao4",
      "/nfce/NFeRecepcaoEvento4", "/nfce/NFeStatusServico4"}},
    {"RS", "https://nfce.sefazrs.rs.gov.br", "https://nfce-homologacao.sefazrs.rs.gov.br",
     {"/ws/NfeAutorizacao/NFeAutorizacao4.asmx", "/ws/NfeRetAutorizacao/NFeRetAutorizacao4.asmx",
      "/ws/NfeConsulta/NfeConsulta4.asmx", "/ws/nfeinutilizacao/nfeinutilizacao4.asmx",
      "/ws/recepcaoevento/recepcaoevento4.asmx", "/ws/NfeStatusServico/NfeStatusServico4.asmx"}},
    {"SP", "https://nfce.fazenda.sp.gov.br", "https://homologacao.nfce.fazenda.sp.gov.br",
     {"/ws/NFeAutorizacao4.asmx", "/ws/NFeRetAutorizacao4.asmx", "/ws/NFeConsultaProtocolo4.asmx",
      "/ws/NFeInutilizacao4.asmx", "/ws/NFeRecepcaoEvento4.asmx", "/ws/NFeStatusServico4.asmx"}},
    // SVRS: every other state.
    {"", "https://nfce.svrs.rs.gov.br", "https://nfce-homologacao.svrs.rs.gov.br",
     {"/ws/NfeAutorizacao/NFeAutorizacao4.asmx", "/ws/NfeRetAutorizacao/NFeRetAutorizacao4.asmx",
      "/ws/NfeConsulta/NfeConsulta4.asmx", "/ws/nfeinutilizacao/nfeinutilizacao4.asmx",
      "/ws/recepcaoevento/recepcaoevento4.asmx", "/ws/NfeStatusServico/NfeStatusServico4.asmx"}},
};

} // namespace

QString enderecosefaz(const UnidadeFederada& uf, Ambiente ambiente, ServicoSefaz servico) {
    if (!uf.sigla || std::strlen(uf.sigla) != 2)
        return {};
    const Autoridade* a = &autoridades[std::size(autoridades) - 1];
    for (const auto& candidata : autoridades)
        if (std::strcmp(candidata.siglas, uf.sigla) == 0) {
            a = &candidata;
            break;
        }
    const char* base = ambiente == Ambiente::Producao ? a->producao : a->homologacao;
    return QString::fromLatin1(base) + QString::fromLatin1(a->caminhos[static_cast<int>(servico)]);
}

QString namespacesefaz(ServicoSefaz servico) {
    static constexpr const char* nomes[] = {"NFeAutorizacao4",       "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
                                            "NFeInutilizacao4",      "NFeRecepcaoEvento4", "NFeStatusServico4"};
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") +
           QString::fromLatin1(nomes[static_cast<int>(servico)]);
}

} // namespace quelvo::fiscal
