// The payments group (pag/detPag) from the sale's settlement lines, balanced against the document's total.
#include "fiscal/nfce_assembly_p.h"

#include "customers/documents.h"
#include "app/context.h"
#include "common/text.h"
#include "fiscal/nfce_xml.h"

namespace quelvo::fiscal {

namespace {

// The card brand of cupom2.tBand as the layout codes it.
QString bandeira(qint64 tBand) {
    switch (tBand) {
    case 1:
        return QStringLiteral("02"); // Mastercard
    case 2:
        return QStringLiteral("03"); // American Express
    case 3:
        return QStringLiteral("04"); // Sorocred
    case 4:
        return QStringLiteral("05"); // Diners
    case 5:
        return QStringLiteral("06"); // Elo
    case 6:
        return QStringLiteral("07"); // Hipercard
    case 7:
        return QStringLiteral("08"); // Aura
    case 8:
        return QStringLiteral("09"); // Cabal
    case 9:
        return QStringLiteral("99"); // others
    default:
        return tBand >= 0 && tBand < 9 ? QStringLiteral("01") : QStringLiteral("99"); // Visa
    }
}

// The payment institution of a PIX taken through the method's event: 7, or 9 with the terminal's provider.
QString instituicaoPix(int evento, qint64 psp) {
    if (evento == 7) return QStringLiteral("31872495000172");
    if (evento != 9) return {};
    static constexpr const char* Provedores[] = {
        nullptr,          "00000000000191", "60701190000104", "90400888000142", "01181521000155",
        "02038232000164", "08561701000101", "09089356000207", "60746948000112", "00641418000188",
        "00416968000101", "05463212000129", "57040040000184", "01027058000191", "10573521000191",
        "44815065000160", "92702067000196"};
    if (psp >= 1 && psp <= 16) return QString::fromLatin1(Provedores[psp]);
    return QStringLiteral("37422117000173");
}

bool semPagamentoAgora(const QString& tPag) {
    return tPag == u"90" || tPag == u"91";
}

bool exigeCartao(const QString& tPag) {
    return tPag == u"03" || tPag == u"04" || tPag == u"17";
}

} // namespace

Status montapagamentos(Montagem& m) {
    auto linhas =
        m.banco().rows(QStringLiteral("SELECT * FROM cupom2 WHERE numero=? ORDER BY dup"), {m.venda});
    if (!linhas) return fail(linhas.error());
    if (linhas->isEmpty())
        return fail(QStringLiteral("A venda %1 não tem pagamentos registrados: a NFC-e não pode ser emitida.")
                        .arg(m.venda));
    const Decimal vNF = m.nfe.total.vNF;
    // One payment only for the goods of a service order, when the emitter wants it so: it pays the
    // document's own total.
    const bool unico =
        m.cupom.decimal(QStringLiteral("servicos")) > Decimal() && m.cfg.confignf.NFCe_pag_igual_prod_os;
    const qint64 psp = m.ctx.path().integer(QStringLiteral("pix_psp_atual"));

    QList<Pagamento> pag;
    for (const store::Row& r : linhas.value()) {
        const QString forma = r.text(QStringLiteral("forma")).trimmed();
        auto fp = formapagnfce(m.banco(), forma);
        if (!fp) return fail(fp.error());
        Pagamento p;
        p.forma = forma;
        p.tPag = fp->tPag;
        if (p.tPag == u"99") {
            p.xPag = textonfe(forma, 60);
            if (p.xPag.size() < 2) p.xPag = QStringLiteral("OUTROS");
        }
        p.vPag = unico ? vNF : dinheiro(r.decimal(QStringLiteral("valor")));
        if (semPagamentoAgora(p.tPag)) p.vPag = Decimal();
        const qint64 tpIntegra = unico ? 0 : r.integer(QStringLiteral("tpIntegra"));
        p.tpIntegra = tpIntegra == 1 || tpIntegra == 2 ? int(tpIntegra) : 0;
        p.cAut = textonfe(r.text(QStringLiteral("cAut")), 128);
        const QString cnpj = bareDocument(r.text(QStringLiteral("CNPJ")));
        if (p.tpIntegra == 1 && cnpj.size() == 14) p.CNPJ = cnpj;
        if (p.tPag == u"17") {
            if (p.tpIntegra == 1) {
                const QString nsu = textonfe(r.text(QStringLiteral("NSU")), 60);
                if (!nsu.isEmpty()) m.nsus << nsu;
                if (p.cAut.isEmpty()) p.cAut = nsu;
                if (p.CNPJ.isEmpty())
                    p.CNPJ = instituicaoPix(
                        fp->evento ? fp->evento : int(r.integer(QStringLiteral("evento"))), psp);
            } else {
                m.pixNaoIntegrado = true;
            }
        }
        if ((p.tPag == u"03" || p.tPag == u"04") && !r.isNull(QStringLiteral("tBand")))
            p.tBand = bandeira(r.integer(QStringLiteral("tBand")));
        // Cards and PIX always carry the card group; a line recorded without the kind of integration was
        // paid outside it.
        if (exigeCartao(p.tPag) && p.tpIntegra == 0) p.tpIntegra = 2;
        if (p.tpIntegra == 0) {
            p.cAut.clear();
            p.CNPJ.clear();
            p.tBand.clear();
        }
        pag << p;
        if (unico) break;
    }

    m.nfe.vTroco = Decimal();
    if (!unico) {
        // What the sale charged beyond the document (services or expenses the emitter keeps out of the
        // NFC-e) was paid by the sale's lines but not for this document: it comes off the last lines.
        // The document can never be worth more than the sale.
        if (!m.cupom.isNull(QStringLiteral("total"))) {
            const Decimal total = dinheiro(m.cupom.decimal(QStringLiteral("total")));
            Decimal fora = total - vNF;
            if (fora.isNegative())
                return fail(
                    QStringLiteral("O total da NFC-e (R$ %1) é maior que o total da venda %2 (R$ %3): a nota "
                                   "não confere com a venda e não foi emitida.")
                        .arg(dinheiroTexto(vNF))
                        .arg(m.venda)
                        .arg(dinheiroTexto(total)));
            for (qsizetype i = pag.size() - 1; i >= 0 && fora > Decimal(); --i) {
                const Decimal parte = qMin(fora, pag[i].vPag);
                pag[i].vPag -= parte;
                fora -= parte;
                if (pag[i].vPag.isZero() && !semPagamentoAgora(pag[i].tPag)) pag.removeAt(i);
            }
        }
        Decimal soma;
        bool posterior = false;
        for (const Pagamento& p : pag) {
            soma += p.vPag;
            posterior = posterior || semPagamentoAgora(p.tPag);
        }
        // Payments are never raised to meet the total: a shortfall is a sale that does not add up.
        if (soma < vNF && !posterior)
            return fail(QStringLiteral(
                            "Os pagamentos da venda %1 (R$ %2) não cobrem o total da NFC-e (R$ %3): a nota "
                            "não foi emitida.")
                            .arg(m.venda)
                            .arg(dinheiroTexto(soma), dinheiroTexto(vNF)));
        if (soma > vNF) m.nfe.vTroco = soma - vNF;
        if (pag.isEmpty()) {
            Pagamento p;
            p.tPag = QStringLiteral("90");
            pag << p;
        }
    }
    m.nfe.pag = pag;
    return {};
}

} // namespace quelvo::fiscal
