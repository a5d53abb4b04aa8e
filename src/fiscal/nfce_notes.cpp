// Transport and the additional information (infCpl, contributor fields) of the document.
#include "fiscal/nfce_assembly_p.h"

#include "customers/documents.h"
#include "common/text.h"
#include "fiscal/nfce_xml.h"

namespace quelvo::fiscal {

// Only indPres 4 fills the carrier, with the shop's own data from the system row; any other
// presence gets modFrete 9 and nothing else.
Status montatransporte(Montagem& m) {
    Transporte& t = m.nfe.transp;
    if (m.nfe.ide.indPres != 4) {
        t.modFrete = 9;
        return {};
    }
    // Home delivery in the shop's own vehicles: own transport on the sender's account, the shop as the
    // carrier.
    const store::Row& s = m.cfg.sistema;
    t.modFrete = 3;
    t.transportadora = true;
    // The shop's CNPJ as bareDocument returns it.
    t.CNPJ = bareDocument(s.text(QStringLiteral("cnpj")));
    t.xNome = textonfe(s.text(QStringLiteral("razao")), 60);
    t.IE = extraidigitos(s.text(QStringLiteral("ie")));
    t.xEnder = textonfe(s.text(QStringLiteral("endereco")), 60);
    t.xMun = textonfe(s.text(QStringLiteral("cidade")), 60);
    t.UF = QString::fromLatin1(m.cfg.uf->sigla);
    return {};
}

// infCpl is built by appending trimmed, non-blank parts each followed by a space: the approximate
// taxes, four configured notes, the delivery, the sale's ids and the seller; the result is cut to
// 5000 characters.
Status montainfadic(Montagem& m) {
    QString texto;
    const auto parte = [&texto](const QString& p) {
        if (!p.trimmed().isEmpty()) texto += p.trimmed() + u' ';
    };
    // The tax line appears only when the document's approximate total is above zero.
    if (m.nfe.total.vTotTrib > Decimal())
        texto += QStringLiteral("Vl.Aproximado tributos R$ ") + dinheiroTexto(m.nfe.total.vTotTrib) +
                 QStringLiteral(" Fonte : IBPT ");
    const ConfigNF& c = m.cfg.confignf;
    for (const QString& obs : {c.obs1, c.obs2, c.obs3, c.obs4})
        parte(obs);

    auto entrega = m.banco().firstRow(QStringLiteral("SELECT * FROM cupom10 WHERE numero=?"), {m.venda});
    if (!entrega) return fail(entrega.error());
    // A sale without a cupom10 row has no delivery part.
    if (!entrega->isEmpty()) {
        const store::Row& e = entrega.value();
        const QStringList campos = {
            e.text(QStringLiteral("enderecoentrega")), e.text(QStringLiteral("bairroentrega")),
            e.text(QStringLiteral("cidadeentrega")), e.text(QStringLiteral("obsentrega"))};
        // The "Entrega " heading is written only when at least one delivery field has text.
        if (!campos.join(QString()).trimmed().isEmpty()) {
            texto += QStringLiteral("Entrega ");
            for (const QString& campo : campos)
                parte(campo);
        }
    }

    auto ids = m.banco().firstRow(QStringLiteral("SELECT * FROM cupom9 WHERE numero=?"), {m.venda});
    if (!ids) return fail(ids.error());
    // Up to three description/id pairs; a pair is written only when its id has text.
    for (int n = 1; n <= 3 && !ids->isEmpty(); ++n) {
        const QString id = ids->text(QStringLiteral("id%1").arg(n)).trimmed();
        if (!id.isEmpty()) parte(ids->text(QStringLiteral("descricao_id%1").arg(n)).trimmed() + u' ' + id);
    }

    const qint64 vendedor = m.cupom.integer(QStringLiteral("vendedor"));
    // The seller is named only when it differs from the attendant.
    if (vendedor != m.cupom.integer(QStringLiteral("atendente"))) {
        auto nome = m.banco().scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {vendedor});
        if (!nome) return fail(nome.error());
        parte(QStringLiteral("Vendedor %1 %2").arg(vendedor).arg(nome.value().toString().trimmed()));
    }
    m.nfe.infCpl = textonfe(texto, 5000);

    // Contributor fields of the PIX payments: each transaction integrated, and a mark for one that was not.
    // The layout takes ten entries at most.
    const qsizetype cabem = m.pixNaoIntegrado ? 4 : 5;
    for (qsizetype i = 0; i < m.nsus.size() && i < cabem; ++i) {
        m.nfe.obsCont << ObsCont{QStringLiteral("tPix"), QStringLiteral("0")};
        m.nfe.obsCont << ObsCont{QStringLiteral("idPix"), m.nsus[i]};
    }
    if (m.pixNaoIntegrado) m.nfe.obsCont << ObsCont{QStringLiteral("tPix"), QStringLiteral("1")};
    return {};
}

} // namespace quelvo::fiscal
