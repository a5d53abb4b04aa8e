// The NFC-e records: the rows of a document, its log and its files.
#include "fiscal/nfce_records.h"

#include "app/context.h"
#include "fiscal/danfce.h"
#include "network/data_files.h"
#include "network/web_service.h"
#include "store/counters.h"
#include "store/journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quelvo::fiscal {

namespace {

// Rejects empty names, names with either path separator and names starting with a dot, which
// includes "..", so a name stays a plain file name.
bool nomesimples(const QString& nome) {
    return !nome.isEmpty() && !nome.contains(u'/') && !nome.contains(u'\\') && nome != u".." && !nome.startsWith(u'.');
}

const QString PastaXmlNfce = QStringLiteral("xml/nfce");

QVariant texto(const QString& s) { return s.isNull() ? QVariant(QString()) : QVariant(s); }

// The payment's name as the manager's totals and the back office group them: the shop's method; the kind's
// name for a document read back from its XML, which does not carry the method.
QString nomedaforma(const Pagamento& p) {
    // The shop's method name when the payment carries one; otherwise the kind's description from
    // descricaotpag.
    return p.forma.isEmpty() ? descricaotpag(p.tPag, p.xPag) : p.forma;
}

// The product code recorded for an item: cProd is the code itself, or the product's reference.
qint64 codigoproduto(store::Database& banco, const QString& cProd) {
    // A numeric cProd is the code itself; otherwise the product is found by its reference, and a
    // failed or empty lookup gives 0.
    bool ok = false;
    const qint64 n = cProd.toLongLong(&ok);
    if (ok)
        return n;
    auto c = banco.scalar(QStringLiteral("SELECT codigo FROM produtos WHERE ref=?"), {cProd});
    return c ? c.value().toLongLong() : 0;
}

} // namespace

// The path is always returned; the folder is created only when the file service is local.
QString pastaxmlnfce(TerminalContext& ctx) {
    const QString pasta = QDir(ctx.pastadados()).filePath(PastaXmlNfce);
    // With a remote store the folder may well exist only on the server: nothing is made here for it.
    if (network::ServicoArquivos::doTerminal(ctx).local)
        QDir().mkpath(pasta);
    return pasta;
}

// The name is checked before the file service writes it into the NFC-e XML folder.
Status gravaxmlnfce(TerminalContext& ctx, const QString& nome, const QByteArray& xml) {
    if (!nomesimples(nome))
        return fail(QStringLiteral("Nome de arquivo XML inválido: %1").arg(nome));
    return network::gravaarquivodados(network::ServicoArquivos::doTerminal(ctx), PastaXmlNfce, nome, xml);
}

// A missing file is an empty optional, not an error; lexmlnfce turns it into one.
Result<std::optional<QByteArray>> procuraxmlnfce(TerminalContext& ctx, const QString& nome) {
    if (!nomesimples(nome))
        return fail(QStringLiteral("Nome de arquivo XML inválido: %1").arg(nome));
    return network::learquivodados(network::ServicoArquivos::doTerminal(ctx), PastaXmlNfce, nome);
}

// Only the local write can fail this call; a copy to the network service, when a host is set, is
// logged if it does not go through.
Status gravaxmlautorizado(TerminalContext& ctx, const QString& chave, const QByteArray& xml) {
    const QString nome = arquivoautorizado(chave);
    if (auto s = gravaxmlnfce(ctx, nome, xml); !s)
        return s;
    const QString host = ctx.venda().host_qfx_ws.trimmed();
    if (host.isEmpty())
        return {};
    // The service takes a file: a local copy in the working folder's temp, sent and then removed.
    network::ServicoRede servico;
    servico.host = host;
    const QString local = QDir(ctx.workDir()).filePath(QStringLiteral("temp/nfce_") + nome);
    QDir().mkpath(QFileInfo(local).path());
    // QSaveFile writes the temporary copy in full on commit, so a partial write is never sent.
    QSaveFile f(local);
    bool enviado = false;
    QString motivo;
    if (f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size() && f.commit()) {
        const QString remoto = QDir(ctx.pastadados()).filePath(QStringLiteral("xml/nfce/") + nome);
        auto r = network::enviaarquivoservico(servico.baseUpload(), remoto, local);
        // The copy counts as sent only when the call succeeded and the service accepted it.
        enviado = r.ok() && r.value();
        motivo = r.ok() ? QStringLiteral("recusado pelo serviço") : r.error();
    } else {
        motivo = f.errorString();
    }
    // The temporary copy is removed whether or not it was sent.
    QFile::remove(local);
    if (!enviado)
        ctx.registralog(QStringLiteral("XML DA NFCE %1 NÃO ENVIADO AO SERVIÇO DE REDE: %2").arg(nome, motivo));
    return {};
}

// Reads the file through procuraxmlnfce and turns a missing file into an error.
Result<QByteArray> lexmlnfce(TerminalContext& ctx, const QString& nome) {
    auto xml = procuraxmlnfce(ctx, nome);
    if (!xml)
        return fail(xml.error());
    if (!xml->has_value())
        return fail(QStringLiteral("Arquivo XML da NFCe não encontrado: %1").arg(nome));
    return std::move(**xml);
}

// The XML is stored first, then every database change is written to a journal file and only then
// executed. A record with the same NFC-e number is replaced in place; otherwise a new one is
// numbered. Returns the record's key.
Result<qint64> gravanfce(TerminalContext& ctx, const NFCeMontada& doc, qint64 venda, const QString& protocolo,
                         const QByteArray& xmlAutorizado) {
    store::Database& banco = ctx.banco();
    const bool autorizada = !protocolo.isEmpty();
    const QString arquivo = autorizada ? arquivoautorizado(doc.chave) : arquivonaoenviado(doc.nNF);
    if (auto s = autorizada ? gravaxmlautorizado(ctx, doc.chave, xmlAutorizado) : gravaxmlnfce(ctx, arquivo, doc.xml);
        !s)
        return fail(s.error());

    const QDateTime agora = ctx.clock().now();
    // The journal name joins the time to the millisecond with the number padded to nine digits:
    // 123 becomes "000000123".
    auto j = store::journalPath(ctx.workDir(), QStringLiteral("NFCe_%1_%2.txt")
                                                   .arg(agora.toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                                                   .arg(doc.nNF, 9, 10, QLatin1Char('0')));
    if (!j)
        return fail(j.error());
    store::Journal journal(j.value(), doc.chave);

    // The newest record with this NFC-e number is reused, so emitting the same number again
    // replaces its rows.
    auto existente = banco.scalar(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=? ORDER BY numero DESC"),
                                  {doc.nNF});
    if (!existente)
        return fail(existente.error());
    qint64 chaveRegistro = existente.value().isNull() ? 0 : existente.value().toLongLong();

    // Without a sale, or when the sale has no positive customer code, customer 1 is recorded.
    qint64 cliente = 1;
    if (venda > 0) {
        auto c = banco.scalar(QStringLiteral("SELECT codigo FROM cupom WHERE numero=?"), {venda});
        if (c && !c.value().isNull() && c.value().toLongLong() > 0)
            cliente = c.value().toLongLong();
    }
    const DocumentoNFCe& d = doc.documento;
    // The PIS and COFINS bases are summed from the items.
    Decimal basePis, baseCofins;
    for (const Item& i : d.det) {
        basePis += i.pis.vBC;
        baseCofins += i.cofins.vBC;
    }
    // Without a valid emission time the current time is recorded.
    const QDateTime emissao = d.ide.dhEmi.isValid() ? d.ide.dhEmi : agora;
    // The order must match both the UPDATE's SET list and the INSERT's columns after numero; the
    // ST base and value are recorded as zero.
    const QVariantList campos = {doc.nNF,
                                 emissao.date(),
                                 emissao.time().toString(QStringLiteral("HH:mm:ss")),
                                 cliente,
                                 texto(d.dest ? d.dest->xNome : QString()),
                                 d.total.vProd.toVariant(),
                                 d.total.vDesc.toVariant(),
                                 d.total.vBC.toVariant(),
                                 d.total.vICMS.toVariant(),
                                 Decimal().toVariant(),
                                 Decimal().toVariant(),
                                 d.total.vSeg.toVariant(),
                                 d.total.vOutro.toVariant(),
                                 basePis.toVariant(),
                                 d.total.vPIS.toVariant(),
                                 baseCofins.toVariant(),
                                 d.total.vCOFINS.toVariant(),
                                 autorizada,
                                 doc.tpEmis == 9,
                                 venda,
                                 texto(protocolo),
                                 doc.chave,
                                 autorizada ? arquivo : QString(),
                                 arquivonaoenviado(doc.nNF)};
    // A replaced record has its item and payment rows deleted before the update, so none from the
    // earlier version remain.
    if (chaveRegistro > 0) {
        journal.add(QStringLiteral("DELETE FROM nfce1 WHERE numero=?"), {chaveRegistro});
        journal.add(QStringLiteral("DELETE FROM nfce2 WHERE numero=?"), {chaveRegistro});
        QVariantList v = campos;
        v << chaveRegistro;
        journal.add(QStringLiteral(
                        "UPDATE nfce SET nfce_numero=?,nfce_data_emissao=?,nfce_hora_emissao=?,destinatario_codigo=?,"
                        "destinatario_nome=?,total_vl_prod=?,total_vl_desconto=?,total_base_icms=?,total_vl_icms=?,"
                        "total_base_st=?,total_vl_st=?,total_vl_seguro=?,total_vl_despesas=?,total_base_pis=?,"
                        "total_vl_pis=?,total_base_cofins=?,total_vl_cofins=?,NFCe_Transmitida=?,"
                        "NFCE_Emitida_em_Contingencia=?,NFCE_Numero_da_Venda=?,NFCE_protocolo=?,NFCE_chave=?,"
                        "arquivo_XML_Enviado=?,arquivo_XML_nao_Enviado=? WHERE numero=?"),
                    v);
    } else {
        // A new key comes from the NFC-e counter.
        auto novo = store::proximonumero(banco, store::Counter::NFCe);
        if (!novo)
            return fail(novo.error());
        chaveRegistro = novo.value();
        QVariantList v{chaveRegistro};
        v << campos;
        journal.add(QStringLiteral(
                        "INSERT INTO nfce (numero,nfce_numero,nfce_data_emissao,nfce_hora_emissao,destinatario_codigo,"
                        "destinatario_nome,total_vl_prod,total_vl_desconto,total_base_icms,total_vl_icms,total_base_st,"
                        "total_vl_st,total_vl_seguro,total_vl_despesas,total_base_pis,total_vl_pis,total_base_cofins,"
                        "total_vl_cofins,NFCe_Transmitida,NFCE_Emitida_em_Contingencia,NFCE_Numero_da_Venda,"
                        "NFCE_protocolo,NFCE_chave,arquivo_XML_Enviado,arquivo_XML_nao_Enviado) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v);
    }
    for (const Item& i : d.det) {
        // The discount as a percent of the unit price: vDesc 2.00 on vUnCom 10.00 gives 20; a zero
        // price gives 0.
        const Decimal percentual = i.vUnCom == Decimal() ? Decimal() : (i.vDesc / i.vUnCom * Decimal::fromInt(100));
        // The unit value before discount: vProd 30.00 for 3 units gives 10.00; zero quantity gives
        // 0.
        const Decimal liquido = i.qCom == Decimal() ? Decimal() : (i.vProd / i.qCom);
        journal.add(QStringLiteral("INSERT INTO nfce1 (numero,cfop,codigo,ref,descricao,un,barra,cst_csosn,ncm,cst_pis,"
                                   "cst_cofins,qtde,valor_bruto_unitario,desconto_percentual,desconto_valor,"
                                   "valor_liquido_unitario,aliquota_icms,aliquota_pis,aliquota_cofins,vBCSTRet,"
                                   "vICMSSTRet,pST) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {chaveRegistro, i.CFOP, codigoproduto(banco, i.cProd), i.cProd, i.xProd, i.uCom, i.cEAN,
                     i.icms.cst, i.NCM, i.pis.CST, i.cofins.CST, i.qCom.toVariant(), i.vUnCom.toVariant(),
                     percentual.toVariant(), i.vDesc.toVariant(), liquido.toVariant(), i.icms.pICMS.toVariant(),
                     i.pis.aliquota.toVariant(), i.cofins.aliquota.toVariant(), i.icms.vBCSTRet.toVariant(),
                     i.icms.vICMSSTRet.toVariant(), i.icms.pST.toVariant()});
    }
    for (const Pagamento& p : d.pag)
        journal.add(QStringLiteral("INSERT INTO nfce2 (numero,forma,valor) VALUES (?,?,?)"),
                    {chaveRegistro, texto(nomedaforma(p)), p.vPag.toVariant()});
    // The journal is completed on disk before any statement runs.
    if (auto s = journal.finish(); !s)
        return fail(s.error());
    if (auto s = journal.execute(banco); !s)
        return fail(s.error());
    return chaveRegistro;
}

// One row in nfce4 per call, inside a transaction; the reason, note and protocol are cut to 200,
// 100 and 50 characters.
Status lognfce(TerminalContext& ctx, qint64 numero, int cStat, const QString& xMotivo, const QString& obs,
               const QString& protocolo) {
    const QDateTime agora = ctx.clock().now();
    store::Transaction t(ctx.banco());
    if (!t.status())
        return t.status();
    if (auto s = ctx.banco().execute(
            QStringLiteral("INSERT INTO nfce4 (numero,data,hora,cStat,cMotivo,obs,protocolo) VALUES (?,?,?,?,?,?,?)"),
            {numero, agora.date(), agora.time().toString(QStringLiteral("HH:mm:ss")), cStat, xMotivo.left(200),
             obs.left(100), texto(protocolo.left(50))});
        !s)
        return s;
    return t.commit();
}

Result<store::Row> linhanfce(TerminalContext& ctx, qint64 numero) {
    return ctx.banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE numero=?"), {numero});
}

// The authorized file's name is preferred; without one, the not-sent file is read.
Result<QByteArray> carreganfce(TerminalContext& ctx, qint64 numero) {
    auto r = linhanfce(ctx, numero);
    if (!r)
        return fail(r.error());
    if (r->isEmpty())
        return fail(QStringLiteral("NFCe não encontrada: %1").arg(numero));
    const QString enviado = r->text(QStringLiteral("arquivo_XML_Enviado")).trimmed();
    return lexmlnfce(ctx, enviado.isEmpty() ? r->text(QStringLiteral("arquivo_XML_nao_Enviado")).trimmed() : enviado);
}

} // namespace quelvo::fiscal
