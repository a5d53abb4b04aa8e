// The tax reform's groups of a product item (IS, and IBS/CBS), from the product's prod9 row.
#include "fiscal/nfce_assembly_p.h"

#include "common/text.h"

namespace quelvo::fiscal {

namespace {

Decimal taxa(Decimal v) {
    return v.rounded(4, RoundingMode::HalfEven);
}

// One sphere on the base: the rate (or, with a reduction, the effective rate) gives the tax; the deferred
// part and the tax returned come off it.
EsferaIbsCbs esfera(Decimal base, Decimal aliquota, Decimal diferimento, Decimal devolvido, Decimal reducao,
                    Decimal efetiva) {
    EsferaIbsCbs e;
    e.aliquota = taxa(aliquota);
    Decimal aplicada = e.aliquota;
    if (reducao > Decimal()) {
        e.pRedAliq = taxa(reducao);
        e.pAliqEfet =
            efetiva > Decimal() ? taxa(efetiva) : taxa(e.aliquota * (Decimal(100) - *e.pRedAliq) / 100);
        aplicada = e.pAliqEfet;
    }
    const Decimal bruto = dinheiro(base * aplicada / 100);
    if (diferimento > Decimal()) {
        e.pDif = taxa(diferimento);
        e.vDif = dinheiro(bruto * *e.pDif / 100);
    }
    if (devolvido > Decimal()) e.vDevTrib = dinheiro(base * devolvido / 100);
    e.valor = bruto - e.vDif - e.vDevTrib.value_or(Decimal());
    if (e.valor.isNegative()) e.valor = Decimal();
    return e;
}

} // namespace

Status montareforma(Montagem& m, Item& it, qint64 produto, Decimal qtde, Decimal qtdeTrib) {
    auto linha = m.banco().firstRow(QStringLiteral("SELECT * FROM prod9 WHERE codigo=?"), {produto});
    if (!linha) return fail(linha.error());
    const store::Row& r = linha.value(); // an empty row reads zeros and empty texts: the defaults below
    const auto t = [&r](const char* campo) { return extraidigitos(r.text(QString::fromLatin1(campo))); };
    const auto d = [&r](const char* campo) { return r.decimal(QString::fromLatin1(campo)); };

    // IS only for the goods that carry it.
    Decimal vIS;
    if (const QString cstis = t("cstis"); !cstis.isEmpty()) {
        ImpostoSeletivo s;
        s.CSTIS = cstis.rightJustified(3, u'0');
        s.cClassTribIS = t("cclasstribis").rightJustified(6, u'0');
        s.vBCIS = it.vProd;
        s.pIS = taxa(d("aliqis"));
        s.pISEspec = taxa(d("aliqisespec"));
        s.uTrib = QStringLiteral("UNIDAD");
        s.qTrib = (qtdeTrib > Decimal() ? qtde * qtdeTrib : qtde).rounded(4, RoundingMode::HalfEven);
        s.vIS = dinheiro(s.pIS / 100 * s.vBCIS);
        vIS = s.vIS;
        it.is = s;
    }

    IbsCbs g;
    g.CST = t("cstcbs");
    g.CST = g.CST.isEmpty() ? QStringLiteral("000") : g.CST.rightJustified(3, u'0');
    g.cClassTrib = t("cclasstribcbs");
    g.cClassTrib = g.cClassTrib.isEmpty() ? QStringLiteral("000001") : g.cClassTrib.rightJustified(6, u'0');
    // The base: the item's value less its discount (in money) and the taxes inside it, plus the IS.
    g.vBC = dinheiro(it.vProd - it.vDesc - it.pis.valor - it.cofins.valor + vIS);
    const Decimal ibsUf = d("aliqibsuf");
    const Decimal cbs = d("aliqcbs");
    Decimal efetivaMun = d("aliqefetibsmun");
    if (efetivaMun.isZero()) efetivaMun = d("aliefetibsmun");
    g.uf = esfera(g.vBC, ibsUf.isZero() ? Decimal::fromUnits(100'000) : ibsUf, d("aliqdifibsuf"),
                  d("vldevtribibsuf"), d("aliqredibsuf"), d("aliqefetibsuf"));
    g.mun = esfera(g.vBC, d("aliqibsmun"), d("aliqdifibsmun"), d("vldevtribibsmun"), d("aliqredibsmun"),
                   efetivaMun);
    g.cbs = esfera(g.vBC, cbs.isZero() ? Decimal::fromUnits(900'000) : cbs, d("aliqdifcbs"),
                   d("vldevtribcbs"), d("aliqredcbs"), d("aliqefetcbs"));
    it.ibscbs = g;
    return {};
}

} // namespace quelvo::fiscal
