// totalizanfce: the totals group, each item's value in cents before it is summed.
#include "fiscal/nfce_assembly_p.h"

namespace quelvo::fiscal {

void totalizanfce(DocumentoNFCe& nfe) {
    Totais t;
    for (const Item& i : nfe.det) {
        t.vProd += dinheiro(i.vProd);
        t.vFrete += dinheiro(i.vFrete);
        t.vSeg += dinheiro(i.vSeg);
        t.vDesc += dinheiro(i.vDesc);
        t.vOutro += dinheiro(i.vOutro);
        t.vTotTrib += dinheiro(i.vTotTrib);
        t.vBC += dinheiro(i.icms.vBC);
        t.vICMS += dinheiro(i.icms.vICMS);
        t.vPIS += dinheiro(i.pis.valor);
        t.vCOFINS += dinheiro(i.cofins.valor);
        if (i.is) {
            t.temIS = true;
            t.vIS += i.is->vIS;
        }
        if (i.ibscbs) {
            const IbsCbs& g = *i.ibscbs;
            t.temIbsCbs = true;
            t.vBCIBSCBS += g.vBC;
            t.vDifUF += g.uf.vDif;
            t.vDevTribUF += g.uf.vDevTrib.value_or(Decimal());
            t.vIBSUF += g.uf.valor;
            t.vDifMun += g.mun.vDif;
            t.vDevTribMun += g.mun.vDevTrib.value_or(Decimal());
            t.vIBSMun += g.mun.valor;
            t.vDifCBS += g.cbs.vDif;
            t.vDevTribCBS += g.cbs.vDevTrib.value_or(Decimal());
            t.vCBS += g.cbs.valor;
        }
    }
    t.vIBS = t.vIBSUF + t.vIBSMun;
    t.vNF = t.vProd + t.vFrete + t.vSeg + t.vOutro - t.vDesc;
    t.vNFTot = t.vNF + t.vIS + t.vIBS + t.vCBS;
    nfe.total = t;
}

} // namespace quelvo::fiscal
