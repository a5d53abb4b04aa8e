// montanfce: from a recorded sale to a numbered, signed NFC-e with its QR code, checked against the schemas.
#include "fiscal/nfce_assembly_p.h"

#include "app/context.h"
#include "fiscal/nfce_xml.h"
#include "fiscal/qrcode.h"
#include "store/counters.h"

namespace quelvo::fiscal {

Status montadocumento(Montagem& m) {
    auto entrega = m.banco().scalar(QStringLiteral("SELECT COUNT(*) FROM cupom12 WHERE numero=?"), {m.venda});
    if (!entrega) return fail(entrega.error());
    m.nfe.ide.indPres = entrega.value().toLongLong() > 0 ? 4 : 1;
    for (auto passo : {montaemitente, montadestinatario, montaitens, montatransporte}) {
        if (auto s = passo(m); !s) return s;
    }
    totalizanfce(m.nfe);
    if (auto s = montapagamentos(m); !s) return s;
    return montainfadic(m);
}

Result<NFCeMontada> montanfce(TerminalContext& ctx, qint64 venda, const OpcoesNFCe& opcoes) {
    if (venda <= 0) return fail(QStringLiteral("Nenhuma venda foi indicada para a NFC-e."));
    std::unique_ptr<ServicosXml> proprios;
    ServicosXml* xml = opcoes.servicos;
    if (!xml) {
        proprios = std::make_unique<ServicosXml>();
        xml = proprios.get();
    }
    if (!xml->status()) return fail(xml->status().error());

    auto cfg = configuranfce(ctx);
    if (!cfg) return fail(cfg.error());
    store::Database& banco = ctx.banco();
    auto cupom = banco.firstRow(QStringLiteral("SELECT * FROM cupom WHERE numero=?"), {venda});
    if (!cupom) return fail(cupom.error());
    if (cupom->isEmpty()) return fail(QStringLiteral("A venda %1 não foi encontrada.").arg(venda));
    if (cupom->boolean(QStringLiteral("estornado")))
        return fail(QStringLiteral("A venda %1 foi estornada: não se emite NFC-e para ela.").arg(venda));

    Montagem m{.ctx = ctx, .cfg = cfg.value(), .opcoes = opcoes, .venda = venda, .cupom = cupom.value()};
    const QDateTime agora = ctx.clock().now();
    m.emissao = agora.addMSecs(-agora.time().msec());
    // The reform's groups from 2026 on, and only when the emitter turned them on.
    m.reforma = m.emissao.date().year() >= 2026 && m.cfg.confignf.aliqfixasreformatrib2026;
    if (auto s = montadocumento(m); !s) return fail(s.error());

    qint64 nNF = opcoes.numero;
    if (nNF < 1) {
        auto proximo = store::proximonumeronfce(banco, true);
        if (!proximo) return fail(proximo.error());
        nNF = proximo.value();
    }
    if (nNF < 1 || nNF > 999'999'999)
        return fail(QStringLiteral("O número %1 não serve para uma NFC-e.").arg(nNF));
    {
        store::Transaction tx(banco);
        if (!tx.status()) return fail(tx.status().error());
        if (auto s =
                banco.execute(QStringLiteral("UPDATE cupom SET nfce_numero=? WHERE numero=?"), {nNF, venda});
            !s)
            return fail(s.error());
        if (auto s = tx.commit(); !s) return fail(s.error());
    }
    if (auto s = montaide(m, nNF); !s) return fail(s.error());

    NFCeMontada r;
    r.xmlSemAssinatura = xmlnfce(m.nfe);
    auto assinado = xml->assina(r.xmlSemAssinatura, *m.cfg.certificado);
    if (!assinado) return fail(assinado.error());

    const Ide& ide = m.nfe.ide;
    const QString parametros = ide.tpEmis == 9
                                   ? parametrosoffline(m.nfe.chave, m.cfg.ambiente, ide.dhEmi.date().day(),
                                                       m.nfe.total.vNF, assinado->digestValue, m.cfg.idCsc)
                                   : parametrosonline(m.nfe.chave, m.cfg.ambiente, m.cfg.idCsc);
    r.urlQrCode = urlqrcode(m.cfg.uf->urlQrCode(m.cfg.ambiente), parametros, m.cfg.csc);
    r.urlChave = m.cfg.uf->urlChave(m.cfg.ambiente);
    auto completo = xml->incluisupl(assinado->xml, r.urlQrCode, r.urlChave);
    if (!completo) return fail(completo.error());
    // An invalid document never leaves the terminal; the message names the field.
    if (auto s = xml->valida(completo.value(), m.cfg.pastaSchemas); !s) return fail(s.error());

    r.xml = completo.value();
    r.chave = m.nfe.chave;
    r.nNF = nNF;
    r.serie = ide.serie;
    r.tpEmis = ide.tpEmis;
    r.ambiente = m.cfg.ambiente;
    r.digestValue = assinado->digestValue;
    r.documento = std::move(m.nfe);
    return r;
}

} // namespace quelvo::fiscal
