// The emitter's NFC-e configuration: the local file "confnf.xml", the shared row confignf, and
// configuranfce, which every NFC-e operation runs first so that a change of settings takes effect at the
// next document.
#pragma once

#include "common/decimal.h"
#include "common/result.h"
#include "fiscal/certificate.h"
#include "fiscal/states.h"
#include "store/database.h"
#include "store/row.h"

#include <QString>

#include <memory>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::fiscal {

// The communication settings kept in "confnf.xml" in the working folder, with the values the file is
// created with.
struct ConfNF {
    int AguardarConsultaRet = 0; // ms before asking for the batch result
    bool AjustaAguardaConsultaRet = false;
    int IntervaloTentativas = 1000; // ms between result queries
    int Tentativas = 5;
    int TimeOut = 10000; // ms
    int SSLCryptLib = 3;
    int SSLHttpLib = 2;
    int SSLLib = 4;
    int SSLXmlSignLib = 4;
    int NFCE_NFE_TLS_Protocolo = 4;
    int retentativas = 3; // extra attempts of a normal transmission

    bool operator==(const ConfNF&) const = default;
};

QString arquivoconfnf(const QString& workDir);
// Reads "confnf.xml"; a missing file is first written with the defaults. A file that is there but cannot
// be read is an error, never silently replaced.
Result<ConfNF> leconfnf(const QString& workDir);
Status gravaconfnf(const QString& workDir, const ConfNF& conf);

// The confignf row (one row, shared with the back office), as the NFC-e reads it.
struct ConfigNF {
    int operacao = 0; // non-zero: production
    QString serie;    // serial number of a certificate kept in a system store
    QString NFCE_id_token;
    QString NFCE_token; // the CSC: secret
    QString pastalogo;
    int NFCE_Serie = 0;
    bool NFCE_Emitir_Contingencia = false;
    QString NFCE_Motivo_Cancelamento;
    int crt = 0; // 0 Simples Nacional, 1 Simples with excess of revenue, 2 normal regime
    QString NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, NFCE_ST_Cfop, NFCE_ST_Cst;
    Decimal tributos_nacionais;
    int NFCe_Servicos_forma = 0; // 0: services are items of the document
    QString NFCe_NCM_Servicos;
    int NFCe_Despesas_forma = 0; // 0: expenses are items of the document
    QString NFCe_NCM_Despesas;
    bool NFCe_pag_igual_prod_os = false;
    bool aliqfixasreformatrib2026 = false;
    QString obs1, obs2, obs3, obs4;
    // The technical responsible party; RespTec_CSRT is a secret: never logged, shown or written in clear.
    QString RespTec_CNPJ, RespTec_Contato, RespTec_Email, RespTec_Fone, RespTec_idCSRT, RespTec_CSRT;
};

Result<ConfigNF> carregaconfignf(store::Database& banco);

// What one document is built, signed and checked with.
struct ConfiguracaoNFCe {
    ConfNF comunicacao;
    ConfigNF confignf;
    store::Row sistema;
    const UnidadeFederada* uf = nullptr; // the emitter's state (web services, QR code)
    Ambiente ambiente = Ambiente::Homologacao;
    QString idCsc; // the CSC identifier without its left zeros
    QString csc;   // secret: never logged, shown or written in clear
    int serie = 1;
    QString pastaXml, pastaSchemas, pastaLog, pastaTemp;
    std::shared_ptr<const CertificadoA1> certificado;
};

// Reads "confnf.xml" (creating it when missing), the shop record, the terminal's settings and confignf;
// loads and checks the certificate (a PFX file; a certificate of a system store by serial number does
// not exist on this terminal); takes the CSC and the environment; and makes the folders "xml",
// "qfx_log" and "temp" of the working folder. The schemas are `path.NFe_Pasta_Schemas`, or "Schemas"
// under the working folder.
Result<ConfiguracaoNFCe> configuranfce(TerminalContext& ctx);
// The same communication settings, emitter and certificate for the NF-e services the terminal calls (the
// taxpayer look-up): no CSC is needed there.
Result<ConfiguracaoNFCe> configuranfe(TerminalContext& ctx);

} // namespace quelvo::fiscal
