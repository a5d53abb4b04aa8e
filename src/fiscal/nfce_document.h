// The NFC-e as its groups are filled from a recorded sale, before it becomes XML (layout 4.00 with the
// IBS/CBS/IS groups of the tax reform). Money is kept as it goes into the document: two decimals.
#pragma once

#include "common/decimal.h"
#include "fiscal/states.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::fiscal {

// Tax data of one item.
struct TDados_NCM {
    QString NCM;
    QString CEST;
    QString CFOP; // the last three digits; the document puts "5" in front
    QString descricao;
    Decimal IBPT_ibpt_aliq_est;
    Decimal IBPT_ibpt_aliq_fed;
    Decimal IBPT_ibpt_aliq_mun;
    Decimal IBPT_Total_tributos;
    QString ICMS_CST_CSOSN;
    Decimal aliquota_ICMS;
    Decimal reducao_ICMS;
    QString CST_PIS_COFINS;
    Decimal aliquota_COFINS;
    Decimal aliquota_PIS;
    Decimal mva;               // not used by the NFC-e
    Decimal Aliq_ICMS_Destino; // not used by the NFC-e
    Decimal Qtde_trib;         // taxable units per commercial unit (0: the same unit)
    QString UN_Trib;
};

struct Endereco {
    QString xLgr, nro, xCpl, xBairro;
    qint64 cMun = 0;
    QString xMun, UF, CEP, fone;
};

struct Ide {
    int cUF = 0;
    QString cNF;
    QString natOp;
    int serie = 1;
    qint64 nNF = 0;
    QDateTime dhEmi;
    qint64 cMunFG = 0;
    bool cMunFGIBS = false; // the reform's municipality of the event (= cMunFG)
    int tpEmis = 1;
    int cDV = 0;
    Ambiente tpAmb = Ambiente::Homologacao;
    int indPres = 1;
    QString verProc;
    QDateTime dhCont; // offline contingency only
    QString xJust;
};

struct Emitente {
    QString CNPJ, xNome, xFant;
    Endereco ender;
    QString IE;
    int CRT = 1;
};

struct Destinatario {
    QString CNPJ, CPF; // one of them
    QString xNome;
    std::optional<Endereco> ender;
    QString email;
};

// ICMS of an item: the group follows from the regime and the CST/CSOSN.
struct Icms {
    bool simples = false; // CSOSN (Simples Nacional) instead of CST
    QString orig;
    QString cst; // two digits, or the CSOSN's three
    // The emitter's own ICMS (CST 00, 10, 20, 70): base after its reduction, rate and value.
    Decimal pRedBC, vBC, pICMS, vICMS;
    // Tax retained earlier by substitution and the effective values (CST 60, CSOSN 500).
    Decimal vBCSTRet, pST, vICMSSTRet;
    Decimal pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet;
};

struct PisCofins {
    QString CST;
    Decimal vBC, aliquota, valor;
};

struct ImpostoSeletivo {
    QString CSTIS, cClassTribIS;
    Decimal vBCIS, pIS, pISEspec;
    QString uTrib;
    Decimal qTrib, vIS;
};

// One sphere of the IBS/CBS (state IBS, municipal IBS, CBS).
struct EsferaIbsCbs {
    Decimal aliquota;
    std::optional<Decimal> pDif; // deferral
    Decimal vDif;
    std::optional<Decimal> vDevTrib; // tax returned
    std::optional<Decimal> pRedAliq; // rate reduction, with the effective rate
    Decimal pAliqEfet;
    Decimal valor;
};

struct IbsCbs {
    QString CST, cClassTrib;
    Decimal vBC;
    EsferaIbsCbs uf, mun, cbs;
    Decimal vIBS() const { return uf.valor + mun.valor; }
};

struct Combustivel {
    QString cProdANP, descANP, UFCons;
};

struct Item {
    int nItem = 0;
    QString cProd, cEAN, xProd, NCM, CEST, cBenef, CFOP, uCom, cEANTrib, uTrib;
    Decimal qCom, vUnCom, vProd, qTrib, vUnTrib;
    Decimal vFrete, vSeg, vDesc, vOutro;
    std::optional<Combustivel> comb;
    Decimal vTotTrib;
    Icms icms;
    PisCofins pis, cofins;
    std::optional<ImpostoSeletivo> is;
    std::optional<IbsCbs> ibscbs;
    QString infAdProd;
};

struct Totais {
    Decimal vBC, vICMS, vBCSTRet, vProd, vFrete, vSeg, vDesc, vPIS, vCOFINS, vOutro, vNF, vTotTrib;
    // The reform's totals, when its groups are in the items.
    bool temIS = false;
    Decimal vIS;
    bool temIbsCbs = false;
    Decimal vBCIBSCBS;
    Decimal vDifUF, vDevTribUF, vIBSUF, vDifMun, vDevTribMun, vIBSMun, vIBS;
    Decimal vDifCBS, vDevTribCBS, vCBS;
    Decimal vNFTot;
};

struct Transporte {
    int modFrete = 9;
    bool transportadora = false;
    QString CNPJ, xNome, IE, xEnder, xMun, UF;
};

struct Pagamento {
    QString forma; // the shop's payment method, for the records only (not in the XML)
    QString tPag;
    QString xPag;
    Decimal vPag;
    int tpIntegra = 0; // 0: no card group; 1 integrated; 2 not integrated
    QString CNPJ, tBand, cAut;
};

// The technical responsible party. The CSRT goes into the document only as its hash with the access key.
struct RespTec {
    QString CNPJ, xContato, email, fone;
    QString idCSRT; // two digits, with the CSRT
    QString CSRT;   // secret
};

struct ObsCont {
    QString xCampo, xTexto;
};

struct DocumentoNFCe {
    QString chave; // the 44 digits; "NFe" + chave is the Id of infNFe
    Ide ide;
    Emitente emitente;
    std::optional<Destinatario> dest;
    QStringList autXML; // CPF or CNPJ digits
    QList<Item> det;
    Totais total;
    Transporte transp;
    QList<Pagamento> pag;
    Decimal vTroco;
    QString infCpl;
    QList<ObsCont> obsCont;
    std::optional<RespTec> infRespTec;
};

} // namespace quelvo::fiscal
