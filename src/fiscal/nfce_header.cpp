// The identification of the document (ide, with its number and access key), the emitter and the consumer.
#include "fiscal/nfce_assembly_p.h"

#include "app/context.h"
#include "closing/consumer_id.h"
#include "common/formats.h"
#include "common/system.h"
#include "common/text.h"
#include "customers/documents.h"
#include "fiscal/nfce_xml.h"
#include "store/cities.h"

#include <QRegularExpression>

namespace quelvo::fiscal {

namespace {

// The first telephone of a text that may hold several ("(19) 3254-7781 / (19) 99812-4470"), when it has
// the 6 to 14 digits the layout accepts.
QString telefone(const QString& texto) {
    const QRegularExpression separadores(QStringLiteral("[/,;]"));
    const QString d = extraidigitos(texto.section(separadores, 0, 0));
    return d.size() >= 6 && d.size() <= 14 ? d : QString();
}

Result<qint64> municipio(store::Database& banco, const QString& cidade, const QString& uf,
                         const QString& de) {
    auto id = store::idcidade(banco, cidade, uf);
    if (!id) return fail(id.error());
    if (id.value() <= 0)
        return fail(QStringLiteral("O município %1 (%2/%3) não foi encontrado na tabela de municípios.")
                        .arg(de, cidade.trimmed(), uf.trimmed()));
    return id.value();
}

// infRespTec, when the technical responsible party's CNPJ is set. What is set must be whole: a group the
// schema refuses would cost every note, so an incomplete setting stops the note saying which field.
Status montaresponsavel(Montagem& m) {
    const ConfigNF& c = m.cfg.confignf;
    if (c.RespTec_CNPJ.isEmpty()) return {};
    const auto incompleto = [](const QString& campo) {
        return fail(
            QStringLiteral("O responsável técnico da NFC-e está incompleto na configuração: %1.").arg(campo));
    };
    RespTec r;
    r.CNPJ = bareDocument(c.RespTec_CNPJ);
    if (r.CNPJ.size() != 14) return incompleto(QStringLiteral("CNPJ com 14 dígitos"));
    r.xContato = textonfe(c.RespTec_Contato, 60);
    if (r.xContato.size() < 2) return incompleto(QStringLiteral("nome do contato"));
    r.email = c.RespTec_Email.trimmed();
    if (r.email.size() < 6 || r.email.size() > 60 || !r.email.contains(u'@'))
        return incompleto(QStringLiteral("e-mail"));
    r.fone = telefone(c.RespTec_Fone);
    if (r.fone.isEmpty()) return incompleto(QStringLiteral("telefone de 6 a 14 dígitos"));
    // The CSRT goes only with its identifier, given by the same state.
    if (c.RespTec_idCSRT.isEmpty() != c.RespTec_CSRT.isEmpty())
        return incompleto(QStringLiteral("identificador e código do CSRT"));
    if (!c.RespTec_idCSRT.isEmpty()) {
        r.idCSRT = extraidigitos(c.RespTec_idCSRT).rightJustified(2, u'0');
        if (r.idCSRT.size() != 2) return incompleto(QStringLiteral("identificador do CSRT com 2 dígitos"));
        r.CSRT = c.RespTec_CSRT;
    }
    m.nfe.infRespTec = r;
    return {};
}

} // namespace

store::Database& Montagem::banco() {
    return ctx.banco();
}

QString dinheiroTexto(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

Status montaemitente(Montagem& m) {
    const store::Row& s = m.cfg.sistema;
    const auto t = [&s](const char* campo) { return s.text(QString::fromLatin1(campo)).trimmed(); };
    Emitente& e = m.nfe.emitente;
    e.CNPJ = bareDocument(t("cnpj"));
    e.xNome = textonfe(t("razao"), 60);
    e.xFant = textonfe(t("fantasia"), 60);
    e.IE = extraidigitos(t("ie"));
    const int crt = m.cfg.confignf.crt;
    e.CRT = crt <= 0 ? 1 : crt == 1 ? 2 : 3;
    Endereco& a = e.ender;
    a.xLgr = textonfe(t("endereco"), 60);
    a.nro = textonfe(t("nro"), 60);
    if (a.nro.isEmpty()) a.nro = QStringLiteral("S/N");
    a.xCpl = textonfe(t("complemento"), 60);
    a.xBairro = textonfe(t("bairro"), 60);
    a.xMun = textonfe(t("cidade"), 60);
    a.UF = QString::fromLatin1(m.cfg.uf->sigla);
    a.CEP = extraidigitos(t("cep"));
    a.fone = telefone(t("telefone"));
    auto cMun = municipio(m.banco(), t("cidade"), a.UF, QStringLiteral("do emitente"));
    if (!cMun) return fail(cMun.error());
    a.cMun = cMun.value();

    // The technical responsible party (a customer of the register) may download the document's XML.
    if (const qint64 responsavel = s.integer(QStringLiteral("codigo_cliente_responsavel_tecnico"));
        responsavel > 0) {
        auto doc = m.banco().scalar(QStringLiteral("SELECT cnpj FROM cliente WHERE codigo=?"), {responsavel});
        if (!doc) return fail(doc.error());
        const QString d = extraidigitos(doc.value().toString());
        if (d.size() == 11 || d.size() == 14) m.nfe.autXML << d;
    }
    return montaresponsavel(m);
}

bool exigeconsumidor(Decimal vNF) {
    return closing::exigeconsumidor(vNF);
}

Status montadestinatario(Montagem& m) {
    const qint64 codigo = m.cupom.integer(QStringLiteral("codigo"));
    auto linha = m.banco().firstRow(QStringLiteral("SELECT * FROM cliente WHERE codigo=?"), {codigo});
    if (!linha) return fail(linha.error());
    const bool entrega = m.nfe.ide.indPres == 4;
    // The authorities refuse a note of R$ 10.000,00 or more whose consumer is not identified.
    const bool valorAlto = exigeconsumidor(m.cupom.decimal(QStringLiteral("total")));
    if (linha->isEmpty()) {
        if (entrega)
            return fail(
                QStringLiteral("A venda %1 é de entrega em domicílio e o cliente %2 não está no cadastro: a "
                               "NFC-e de entrega exige o consumidor identificado.")
                    .arg(m.venda)
                    .arg(codigo));
        if (!valorAlto) return {};
    }
    const store::Row c = linha.value();
    const auto t = [&c](const char* campo) { return c.text(QString::fromLatin1(campo)).trimmed(); };

    QString documento = bareDocument(t("cnpj"));
    if (documento.isEmpty() && m.opcoes.documentoConsumidor)
        documento = bareDocument(m.opcoes.documentoConsumidor());
    if (documento.isEmpty()) {
        if (entrega)
            return fail(QStringLiteral(
                            "A venda %1 é de entrega em domicílio: informe o CPF ou CNPJ do consumidor para "
                            "emitir a NFC-e.")
                            .arg(m.venda));
        if (valorAlto)
            return fail(QStringLiteral("A venda %1 é de R$ 10.000,00 ou mais: informe o CPF ou CNPJ do consumidor "
                                       "para emitir a NFC-e.")
                            .arg(m.venda));
        return {};
    }
    Destinatario d;
    if (documento.size() == 11 && isValidCpf(documento))
        d.CPF = documento;
    else if (documento.size() == 14 && isValidCnpj(documento))
        d.CNPJ = documento;
    else
        return fail(
            QStringLiteral("O CPF/CNPJ do consumidor (%1) é inválido: corrija-o antes de emitir a NFC-e.")
                .arg(documento));
    d.xNome = m.homologacao() ? SemValorFiscalDest : textonfe(t("nome"), 60);
    if (d.xNome.size() < 2) d.xNome.clear();
    d.email = textonfe(t("email_nfe"), 60);

    // The address goes only when it is whole enough for the layout.
    Endereco a;
    a.xLgr = textonfe(t("endereco"), 60);
    a.nro = textonfe(t("numero"), 60);
    a.xCpl = textonfe(t("complemento"), 60);
    a.xBairro = textonfe(t("bairro"), 60);
    a.xMun = textonfe(t("cidade"), 60);
    a.UF = t("uf").toUpper();
    const QString cep = extraidigitos(t("cep"));
    a.CEP = cep.size() == 8 ? cep : QString();
    a.fone = telefone(t("fone"));
    if (a.xLgr.size() >= 2 && a.xBairro.size() >= 2 && a.xMun.size() >= 2 && unidadefederada(a.UF)) {
        auto cMun = store::idcidade(m.banco(), t("cidade"), a.UF);
        if (!cMun) return fail(cMun.error());
        if (cMun.value() > 0) {
            a.cMun = cMun.value();
            if (a.nro.isEmpty()) a.nro = QStringLiteral("S/N");
            d.ender = a;
        }
    }
    // The note issued offline keeps its consumer here too: the authority's own DANFCe examples show an
    // offline note with the consumer identified, the consumer's document is read from this group (QR code
    // 3.00, the states' consumer programmes), and a delivery needs it.
    m.nfe.dest = d;
    return {};
}

Status montaide(Montagem& m, qint64 nNF) {
    Ide& i = m.nfe.ide;
    i.cUF = m.cfg.uf->codigo;
    i.natOp = QStringLiteral("VENDA");
    i.serie = m.cfg.serie;
    i.nNF = nNF;
    i.dhEmi = m.emissao;
    i.cMunFG = m.nfe.emitente.ender.cMun;
    i.cMunFGIBS = m.reforma;
    i.tpAmb = m.cfg.ambiente;
    i.verProc = textonfe(
        m.opcoes.verProc.isEmpty() ? QStringLiteral("Z.V. v.") + versaodoprograma() : m.opcoes.verProc, 20);
    if (m.opcoes.contingenciaDesde) {
        i.tpEmis = 9;
        i.dhCont = *m.opcoes.contingenciaDesde;
        i.xJust = textonfe(m.opcoes.justificativaContingencia, 256);
    }

    // A number built again keeps the numeric code of the key it had, so the authority never sees two
    // keys for one number.
    auto anterior = m.banco().scalar(QStringLiteral("SELECT nfce_chave FROM nfce WHERE nfce_numero=? AND "
                                                    "nfce_chave IS NOT NULL ORDER BY numero DESC"),
                                     {nNF});
    if (!anterior) return fail(anterior.error());
    const QString chaveAnterior = anterior.value().toString().trimmed();
    if (chavevalida(chaveAnterior) && seriedachave(chaveAnterior).toInt() == i.serie &&
        numerodachave(chaveAnterior).toLongLong() == nNF &&
        codigonumericovalido(codigodachave(chaveAnterior), nNF, m.venda))
        i.cNF = codigodachave(chaveAnterior);
    else
        i.cNF = geracodigonumerico(m.opcoes.geradorCodigo, nNF, m.venda);

    m.nfe.chave = montachave(i.cUF, i.dhEmi.date(), m.nfe.emitente.CNPJ, 65, i.serie, nNF, i.tpEmis, i.cNF);
    if (m.nfe.chave.size() != 44)
        return fail(QStringLiteral("A chave de acesso da NFC-e não pôde ser montada."));
    i.cDV = m.nfe.chave.right(1).toInt();
    return {};
}

} // namespace quelvo::fiscal
