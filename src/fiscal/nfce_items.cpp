// The items of the document (det): the sale's products, and its services and expenses when the emitter
// puts them in the NFC-e; their discounts, ICMS, PIS, COFINS and approximate taxes.
#include "fiscal/nfce_assembly_p.h"

#include "closing/recorded_sale.h"
#include "common/text.h"
#include "fiscal/nfce_xml.h"

#include <algorithm>

namespace quelvo::fiscal {

namespace {

// Tells the second pass of montaitens which tax branch to use for the item at the same index of
// m.nfe.det.
enum class Tipo { Produto, Servico, Despesa };

// What the second pass needs of each item once the sale's discount is shared out.
struct Linha {
    Tipo tipo = Tipo::Produto;
    // Tax classification for the item, taken in the first pass and used for ICMS, PIS, COFINS and
    // approximate taxes in the second.
    TDados_NCM dados;
    store::Row produto; // products only
    // The product's code, passed to montareforma; 0 for services and expenses.
    qint64 codigo = 0;
};

// Keeps a four-digit CFOP as it is; any other length becomes "5" followed by its last three
// digits, zero-padded: "102" gives "5102", "6.102" gives "6102", "12345" gives "5345".
QString cfop(const QString& dados) {
    const QString d = extraidigitos(dados);
    return d.size() == 4 ? d : QStringLiteral("5") + d.right(3).rightJustified(3, u'0');
}

// Last two digits, zero-padded: "060" gives "60" and "1" gives "01".
QString cst2(const QString& cst) {
    return extraidigitos(cst).right(2).rightJustified(2, u'0');
}

// Builds the ICMS group from the classification and, for products, the product row; it reads
// vFrete, vSeg, vOutro and vDesc from the item, so it must run after the discount is shared and
// freight is placed.
Icms icmsProduto(const Montagem& m, const TDados_NCM& t, const store::Row* produto, const Item& it) {
    Icms i;
    // The product's origin is clamped to 0..8, so 9 is recorded as 8 and -1 as 0; expenses, which
    // have no product row, get "0".
    i.orig = produto ? QString::number(std::clamp<qint64>(produto->integer(QStringLiteral("origem")), 0, 8))
                     : QStringLiteral("0");
    const QString codigo = extraidigitos(t.ICMS_CST_CSOSN);
    // CSOSN 500 and CST 60 in either written form all count as retained substitution.
    const bool retido = codigo == u"500" || codigo == u"60" || codigo == u"060";
    // This file treats crt 0 as a Simples emitter: the code goes out as a CSOSN, and no base or
    // value is computed.
    if (m.cfg.confignf.crt == 0) {
        i.simples = true;
        // A CST of retained substitution given to a Simples emitter is its CSOSN 500.
        i.cst = retido ? QStringLiteral("500") : codigo;
    } else {
        // "500" or "060" becomes "60"; other three-digit codes drop their first digit ("020" gives
        // "20"); shorter ones are zero-padded to two.
        i.cst = retido ? QStringLiteral("60") : codigo.size() >= 3 ? codigo.mid(1, 2) : cst2(codigo);
        // The emitter's own ICMS: on the operation's value (the product with its share of freight,
        // insurance and charges, less its discount), reduced for CST 20 and 70, each value in cents.
        const bool propria = i.cst == u"00" || i.cst == u"10" || i.cst == u"20" || i.cst == u"70";
        // An item with zero value gets the CST only, with no base or tax.
        if (propria && it.vProd > Decimal()) {
            // Example: vProd 100.00, vFrete 10.00 and vDesc 5.00 give a base of 105.00.
            Decimal base = it.vProd + it.vFrete + it.vSeg + it.vOutro - it.vDesc;
            if (i.cst == u"20" || i.cst == u"70") {
                i.pRedBC = t.reducao_ICMS.rounded(4, RoundingMode::HalfEven);
                // With pRedBC 40, a base of 105.00 is cut by 42.00 to 63.00.
                base = base - base * i.pRedBC / Decimal::fromInt(100);
            }
            i.vBC = dinheiro(base);
            i.pICMS = t.aliquota_ICMS.rounded(4, RoundingMode::HalfEven);
            // With pICMS 18 and vBC 63.00, vICMS is 11.34.
            i.vICMS = dinheiro(i.vBC * i.pICMS / Decimal::fromInt(100));
        }
    }
    // The retained values are per-unit figures on the product row times the quantity: vBCSTRet
    // 2.50 with qCom 3 gives 7.50. Without a product row nothing is filled.
    if (retido && produto) {
        i.vBCSTRet = dinheiro(produto->decimal(QStringLiteral("vBCSTRet")) * it.qCom);
        i.vICMSSTRet = dinheiro(produto->decimal(QStringLiteral("vICMSSTRet")) * it.qCom);
        i.pST = produto->decimal(QStringLiteral("pST"));
        i.pRedBCEfet = t.reducao_ICMS;
        // The effective ICMS is filled only when the classification has a rate, on vProd before
        // discount: 18% of 50.00 is 9.00.
        if (!t.aliquota_ICMS.isZero()) {
            i.vBCEfet = it.vProd;
            i.pICMSEfet = t.aliquota_ICMS;
            i.vICMSEfet = dinheiro(i.pICMSEfet / 100 * i.vBCEfet);
        }
    }
    return i;
}

// PIS or COFINS: values only for CST 01 and 99, on the item's net value.
PisCofins pisCofins(const QString& cst, Decimal aliquota, Decimal base) {
    PisCofins p;
    p.CST = cst2(cst);
    // cst2 leaves only digits, so toInt yields the CST number; any CST other than 1 or 99 keeps
    // zero base, rate and value.
    const int c = p.CST.toInt();
    if (c == 1 || c == 99) {
        p.vBC = dinheiro(base);
        p.aliquota = aliquota.rounded(4, RoundingMode::HalfEven);
        // Example: a rate of 2.00 on a base of 90.00 gives 1.80.
        p.valor = dinheiro(p.aliquota / 100 * p.vBC);
    }
    return p;
}

// The value's share at the given percent, in cents: 30% of 20.00 is 6.00.
Decimal aproximado(Decimal valor, Decimal aliquota) {
    return dinheiro(valor * aliquota / 100);
}

} // namespace

// Three lists grow in step, m.nfe.det, m.descontosProprios and linhas, so index i refers to the
// same item in all of them. Products come first, then services and expenses, each only when its
// forma is 0. Then the discount is shared, freight goes on the first item, and taxes are computed
// last.
Status montaitens(Montagem& m) {
    const ConfigNF& cfg = m.cfg.confignf;
    QList<Linha> linhas;
    // The sale's general discount percent, applied to each product line together with the line's
    // own percent.
    const Decimal taxaGeral = m.cupom.decimal(QStringLiteral("taxa_desc_total"));

    // The LEFT JOIN keeps items whose product was deleted, so they are reported below instead of
    // dropped; the serial number subquery takes the smallest one recorded for the item.
    auto produtos = m.banco().rows(
        QStringLiteral(
            "SELECT i.item,i.codigo,i.qtde,i.valor,i.desconto,p.codigo AS produto,p.ref,p.descricao,p.un,"
            "p.barra,p.ncm,p.CEST,p.cBenef,p.origem,p.codigo_anp,p.vBCSTRet,p.vICMSSTRet,p.pST,p.Qtde_Trib,"
            "p.UN_Trib,p.pis,p.cofins,p.cstpis_cofins,p.CST_CSOSN_ICMS,p.CFOP,"
            "(SELECT MIN(s.serie) FROM cupom13 s WHERE s.numero=i.numero AND s.item=i.item) AS serie "
            "FROM cupom1 i LEFT JOIN produtos p ON p.codigo=i.codigo WHERE i.numero=? ORDER BY i.item"),
        {m.venda});
    if (!produtos) return fail(produtos.error());
    for (const store::Row& r : produtos.value()) {
        // An item whose product left the register cannot be described; leaving it out would make the
        // document's total differ from the sale's.
        if (r.isNull(QStringLiteral("produto")))
            return fail(QStringLiteral(
                            "O produto %1 da venda %2 não está mais no cadastro de produtos: sem ele a NFC-e "
                            "não confere com a venda. Cadastre o produto de novo para emitir a nota.")
                            .arg(r.integer(QStringLiteral("codigo")))
                            .arg(m.venda));
        // Any failure to classify a product stops the whole document.
        auto dados = dadosproduto(m.banco(), cfg, r);
        if (!dados) return fail(dados.error());
        const TDados_NCM& t = dados.value();
        Item it;
        const QString ref = r.text(QStringLiteral("ref")).trimmed();
        // The reference when there is one, otherwise the item's code, cut to 60 characters.
        it.cProd = textonfe(ref.isEmpty() ? r.text(QStringLiteral("codigo")) : ref, 60);
        const QString barra = r.text(QStringLiteral("barra")).trimmed();
        // A barcode that fails gtinvalido, or an empty one, is sent as "SEM GTIN".
        it.cEAN = gtinvalido(barra) ? barra : QStringLiteral("SEM GTIN");
        it.cEANTrib = it.cEAN;
        it.xProd = textonfe(r.text(QStringLiteral("descricao")), 120);
        it.NCM = t.NCM;
        const QString cest = extraidigitos(t.CEST);
        // CEST goes out only with exactly seven digits; anything else leaves it empty.
        it.CEST = cest.size() == 7 ? cest : QString();
        // cBenef goes only to emitters with crt 1 or more.
        if (cfg.crt >= 1) it.cBenef = textonfe(r.text(QStringLiteral("cBenef")), 10);
        it.CFOP = cfop(t.CFOP);
        it.uCom = textonfe(r.text(QStringLiteral("un")), 6);
        if (it.uCom.isEmpty()) it.uCom = QStringLiteral("UN");
        it.uTrib = t.UN_Trib.isEmpty() ? it.uCom : textonfe(t.UN_Trib, 6);
        it.qCom = r.decimal(QStringLiteral("qtde")).rounded(4, RoundingMode::HalfEven);
        it.vUnCom = r.decimal(QStringLiteral("valor"));
        // Qtde_trib is the number of tax units in one sale unit: qCom 2 with Qtde_trib 12 gives
        // qTrib 24, and vUnCom 6.00 gives vUnTrib 0.50. Zero or less keeps the sale units.
        if (t.Qtde_trib > Decimal()) {
            it.qTrib = (it.qCom * t.Qtde_trib).rounded(4, RoundingMode::HalfEven);
            it.vUnTrib = it.vUnCom / t.Qtde_trib;
        } else {
            it.qTrib = it.qCom;
            it.vUnTrib = it.vUnCom;
        }
        // Quantity times price is rounded to four places before cents: 3 × 1.999 = 5.997.
        it.vProd = dinheiro((it.qCom * it.vUnCom).rounded(4, RoundingMode::HalfEven));
        const QString serie = r.text(QStringLiteral("serie")).trimmed();
        if (!serie.isEmpty()) it.infAdProd = textonfe(QStringLiteral("Nro.Série ") + serie, 500);
        const QString anp = r.text(QStringLiteral("codigo_anp")).trimmed();
        // A product with a fuel code gets the fuel group; a description shorter than two
        // characters, as when the code is not in the anp table, becomes "GENERICO". The consuming
        // state is the customer's when the address has one, else the emitter's.
        if (!anp.isEmpty()) {
            auto desc = m.banco().scalar(QStringLiteral("SELECT descricao FROM anp WHERE codigo=?"), {anp});
            if (!desc) return fail(desc.error());
            Combustivel c;
            c.cProdANP = anp;
            c.descANP = textonfe(desc.value().toString(), 95);
            if (c.descANP.size() < 2) c.descANP = QStringLiteral("GENERICO");
            const QString ufCliente = m.nfe.dest && m.nfe.dest->ender ? m.nfe.dest->ender->UF : QString();
            c.UFCons = ufCliente.isEmpty() ? QString::fromLatin1(m.cfg.uf->sigla) : ufCliente;
            it.comb = c;
        }
        // The item's discount comes from its percent (cupom1.desconto, or the sale's percent when the
        // general discount was given as one), in money.
        m.descontosProprios << dinheiro(closing::vl_descontos_geral_item(
            r.decimal(QStringLiteral("qtde")), it.vUnCom, r.decimal(QStringLiteral("desconto")), taxaGeral));
        // Appended together with the discount above and the Linha below, keeping the three lists
        // aligned.
        m.nfe.det << it;
        linhas << Linha{Tipo::Produto, t, r, r.integer(QStringLiteral("produto"))};
    }

    // Each cupom3 row becomes one item of quantity 1 whose unit value is the row's quantity times
    // value: 2 × 15.00 gives one item of 30.00.
    if (cfg.NFCe_Servicos_forma == 0) {
        auto servicos = m.banco().rows(
            QStringLiteral("SELECT * FROM cupom3 WHERE numero=? ORDER BY codigo,descricao"), {m.venda});
        if (!servicos) return fail(servicos.error());
        for (const store::Row& r : servicos.value()) {
            // The classification comes from the NCM configured for services and is read again for
            // every row.
            auto dados = dadosclassificacao(m.banco(), cfg, cfg.NFCe_NCM_Servicos);
            if (!dados) return fail(dados.error());
            Item it;
            it.cProd = QStringLiteral("CFOP5949");
            it.cEAN = it.cEANTrib = QStringLiteral("SEM GTIN");
            it.xProd = QStringLiteral("Outros Serviços Não Tributados pelo ICMS");
            it.NCM = dados->NCM;
            it.CFOP = QStringLiteral("5949");
            // A benefit code of Rio Grande do Sul: it means nothing to the other states.
            if (cfg.crt >= 1 && m.cfg.uf->codigo == 43) it.cBenef = QStringLiteral("RS052999");
            it.uCom = it.uTrib = QStringLiteral("UN");
            it.qCom = it.qTrib = 1;
            // The unit value is not rounded; only vProd is taken to cents.
            it.vUnCom = it.vUnTrib = r.decimal(QStringLiteral("qtde")) * r.decimal(QStringLiteral("valor"));
            it.vProd = dinheiro(it.vUnCom);
            // Services and expenses have no discount of their own; they receive only a share of
            // the sale's remaining discount.
            m.descontosProprios << Decimal();
            m.nfe.det << it;
            linhas << Linha{Tipo::Servico, dados.value(), {}, 0};
        }
    }

    // Expenses come from cupom4 and keep their own quantity and unit value, unlike services.
    if (cfg.NFCe_Despesas_forma == 0) {
        auto despesas = m.banco().rows(
            QStringLiteral("SELECT * FROM cupom4 WHERE numero=? ORDER BY codigo,descricao"), {m.venda});
        if (!despesas) return fail(despesas.error());
        for (const store::Row& r : despesas.value()) {
            auto dados = dadosclassificacao(m.banco(), cfg, cfg.NFCe_NCM_Despesas);
            if (!dados) return fail(dados.error());
            const TDados_NCM& t = dados.value();
            Item it;
            const qint64 codigo = r.integer(QStringLiteral("codigo"));
            // A code of zero or less becomes "D1".
            it.cProd = codigo > 0 ? QString::number(codigo) : QStringLiteral("D1");
            // The layout has no empty GTIN any more: "SEM GTIN" says there is none.
            it.cEAN = it.cEANTrib = QStringLiteral("SEM GTIN");
            it.xProd = textonfe(r.text(QStringLiteral("descricao")), 120);
            it.NCM = t.NCM;
            const QString cest = extraidigitos(t.CEST);
            it.CEST = cest.size() == 7 ? cest : QString();
            it.CFOP = cfop(t.CFOP);
            it.uCom = textonfe(r.text(QStringLiteral("un")), 6);
            if (it.uCom.isEmpty()) it.uCom = QStringLiteral("UN");
            it.uTrib = it.uCom;
            it.qCom = it.qTrib = r.decimal(QStringLiteral("qtde")).rounded(4, RoundingMode::HalfEven);
            it.vUnCom = it.vUnTrib = r.decimal(QStringLiteral("valor"));
            // Unlike products, no four-place rounding before cents.
            it.vProd = dinheiro(it.qCom * it.vUnCom);
            m.descontosProprios << Decimal();
            m.nfe.det << it;
            linhas << Linha{Tipo::Despesa, t, {}, 0};
        }
    }

    // A sale whose every line was left out of the document cannot be emitted.
    if (m.nfe.det.isEmpty())
        return fail(QStringLiteral("A venda %1 não tem itens para a NFC-e.").arg(m.venda));

    // The sale's whole discount (the items' own and the general one on the total) is what the document
    // takes off: the items' own discounts first, the rest shared by the items' net values, the last item
    // taking the cents that the sharing leaves.
    const Decimal alvo = dinheiro(m.cupom.decimal(QStringLiteral("desconto")) +
                                  m.cupom.decimal(QStringLiteral("arredondamento")));
    // The items' own discounts are summed, and their values net of those discounts weight the
    // sharing of the rest.
    Decimal proprios;
    Decimal pesoTotal;
    for (int i = 0; i < m.nfe.det.size(); ++i) {
        proprios += m.descontosProprios[i];
        pesoTotal += m.nfe.det[i].vProd - m.descontosProprios[i];
    }
    // Example: a total discount of 10.00 with 4.00 own leaves 6.00; items netting 60.00 and 40.00
    // get 3.60 and, as the last, 6.00 − 3.60 = 2.40. A negative rest lowers the items' discounts
    // instead.
    const Decimal resto = alvo - proprios;
    Decimal repartido;
    for (int i = 0; i < m.nfe.det.size(); ++i) {
        Item& it = m.nfe.det[i];
        Decimal parte;
        if (!resto.isZero() && pesoTotal > Decimal()) {
            const bool ultimo = i == m.nfe.det.size() - 1;
            // The last item takes whatever the rounded shares left, so the shares add up exactly
            // to the rest.
            parte = ultimo ? resto - repartido
                           : dinheiro(resto * (it.vProd - m.descontosProprios[i]) / pesoTotal);
            repartido += parte;
        }
        it.vDesc = m.descontosProprios[i] + parte;
        // One item whose discount ends below zero or above its own value fails the whole document.
        if (it.vDesc.isNegative() || it.vDesc > it.vProd)
            return fail(QStringLiteral("O desconto da venda %1 (R$ %2) não cabe nos itens da NFC-e.")
                            .arg(m.venda)
                            .arg(dinheiroTexto(alvo)));
    }
    // A remaining discount with no positive weight to share it by cannot be placed on any item.
    if (!resto.isZero() && !(pesoTotal > Decimal()))
        return fail(QStringLiteral("O desconto da venda %1 (R$ %2) não cabe nos itens da NFC-e.")
                        .arg(m.venda)
                        .arg(dinheiroTexto(alvo)));

    // Freight and charges of the sale go on the first item.
    Item& primeiro = m.nfe.det.first();
    // Freight is rounded to three places and then to cents.
    primeiro.vFrete =
        dinheiro(m.cupom.decimal(QStringLiteral("vl_frete")).rounded(3, RoundingMode::HalfEven));
    primeiro.vOutro = dinheiro(m.cupom.decimal(QStringLiteral("encargos")));
    if (m.homologacao()) primeiro.xProd = SemValorFiscalItem;

    // Taxes, on the item's value net of its discount.
    for (int i = 0; i < m.nfe.det.size(); ++i) {
        Item& it = m.nfe.det[i];
        // Items are numbered from 1 in the order built above.
        it.nItem = i + 1;
        const Linha& l = linhas[i];
        const TDados_NCM& t = l.dados;
        // ICMS excepted, the taxes are computed on this net value.
        const Decimal liquido = it.vProd - it.vDesc;
        switch (l.tipo) {
        case Tipo::Produto:
            it.icms = icmsProduto(m, t, &l.produto, it);
            it.pis = pisCofins(t.CST_PIS_COFINS, t.aliquota_PIS, liquido);
            it.cofins = pisCofins(t.CST_PIS_COFINS, t.aliquota_COFINS, liquido);
            it.vTotTrib = aproximado(liquido, t.IBPT_Total_tributos);
            // A failure in montareforma ends the assembly with its status.
            if (m.reforma) {
                if (auto s = montareforma(m, it, l.codigo, it.qCom,
                                          l.produto.decimal(QStringLiteral("Qtde_Trib")));
                    !s)
                    return s;
            }
            break;
        case Tipo::Servico:
            // Services get only the CST, with no base or value: 900 for a Simples emitter, 00
            // otherwise.
            it.icms.simples = cfg.crt == 0;
            it.icms.orig = QStringLiteral("0");
            it.icms.cst = it.icms.simples ? QStringLiteral("900") : QStringLiteral("00");
            // With CST 07 pisCofins fills no base, rate or value.
            it.pis = pisCofins(QStringLiteral("07"), {}, {});
            it.cofins = pisCofins(QStringLiteral("07"), {}, {});
            // When the classification has no approximate rate, the configured national rate is
            // used.
            it.vTotTrib = aproximado(liquido, t.IBPT_Total_tributos.isZero() ? cfg.tributos_nacionais
                                                                             : t.IBPT_Total_tributos);
            break;
        case Tipo::Despesa:
            // Without a product row an expense gets origin 0 and no retained substitution values.
            it.icms = icmsProduto(m, t, nullptr, it);
            it.pis = pisCofins(QStringLiteral("07"), {}, {});
            it.cofins = pisCofins(QStringLiteral("07"), {}, {});
            it.vTotTrib = aproximado(liquido, t.IBPT_Total_tributos.isZero() ? cfg.tributos_nacionais
                                                                             : t.IBPT_Total_tributos);
            break;
        }
    }
    return {};
}

} // namespace quelvo::fiscal
