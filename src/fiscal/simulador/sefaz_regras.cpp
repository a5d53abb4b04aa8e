// The simulator's own checks: schemas, key, QR code and the authority's rules for an NFC-e.
#include "fiscal/simulador/sefaz_regras.h"

#include "common/decimal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace quelvo::simulador {

namespace {

// Keeps only the first message libxml2 reports, trimmed, in the QString passed as user data. Later
// errors are ignored because the string is no longer empty.
void primeiroErro(void* dados, xmlErrorPtr erro) {
    auto* texto = static_cast<QString*>(dados);
    if (erro && texto->isEmpty())
        *texto = QString::fromUtf8(erro->message ? erro->message : "").trimmed();
}

// Swallows schema-parsing errors, so a broken schema shows up only in valida's return value.
void semErro(void*, xmlErrorPtr) {}

// The document and its XPath context with the NFe namespace as "n".
class Leitura {
public:
    // XML_PARSE_NONET keeps the parser from fetching anything over the network, and errors and
    // warnings are silenced. A failed parse leaves m_doc and m_ctx null, which ok() reports.
    explicit Leitura(const QByteArray& xml) {
        m_doc = xmlReadMemory(xml.constData(), int(xml.size()), "nfe.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (m_doc) {
            m_ctx = xmlXPathNewContext(m_doc);
            // Every expression must use these prefixes: "n" for NFe elements and "ds" for
            // signature elements. Unprefixed names match only elements that have no namespace.
            xmlXPathRegisterNs(m_ctx, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
            xmlXPathRegisterNs(m_ctx, BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
        }
    }
    ~Leitura() {
        if (m_ctx) xmlXPathFreeContext(m_ctx);
        if (m_doc) xmlFreeDoc(m_doc);
    }
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;
    bool ok() const { return m_ctx; }

    // The texts of the nodes an expression selects.
    QStringList textos(const char* expr, xmlNodePtr em = nullptr) const {
        QStringList l;
        // The context node is reset on every call. A relative expression such as "n:qCom" is read
        // from em, while an absolute one ignores it. Callers must check ok() first, because m_ctx
        // is dereferenced here.
        m_ctx->node = em ? em : xmlDocGetRootElement(m_doc);
        xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST expr, m_ctx);
        if (o && o->nodesetval)
            for (int i = 0; i < o->nodesetval->nodeNr; ++i) {
                // xmlNodeGetContent gives the joined text of the node and all its descendants, or
                // an attribute's value, and that text must be freed with xmlFree.
                xmlChar* c = xmlNodeGetContent(o->nodesetval->nodeTab[i]);
                l << QString::fromUtf8(reinterpret_cast<const char*>(c));
                xmlFree(c);
            }
        xmlXPathFreeObject(o);
        return l;
    }
    // Gives an empty string when nothing matches, because value(0) on an empty list returns a
    // default QString.
    QString texto(const char* expr, xmlNodePtr em = nullptr) const { return textos(expr, em).value(0); }
    // Always evaluates from the root, so only absolute expressions make sense here. The returned
    // nodes belong to m_doc and stay valid only while this Leitura lives.
    QList<xmlNodePtr> nos(const char* expr) const {
        QList<xmlNodePtr> l;
        m_ctx->node = xmlDocGetRootElement(m_doc);
        xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST expr, m_ctx);
        if (o && o->nodesetval)
            for (int i = 0; i < o->nodesetval->nodeNr; ++i)
                l << o->nodesetval->nodeTab[i];
        xmlXPathFreeObject(o);
        return l;
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

// A missing or unparsable number counts as zero, so an absent total such as vST adds nothing to
// the sums below.
Decimal valor(const QString& s) {
    return Decimal::parse(s).value_or(Decimal{});
}

// Within one cent: the authorities' tolerance for products and sums.
bool difere(Decimal a, Decimal b) {
    // Two values differ only when they are strictly more than 0.01 apart, so a gap of exactly one
    // cent still passes.
    return (a - b).abs() > Decimal::parse(u"0.01").value();
}

// Weights cycle from 2 up to pesoMax, starting at the rightmost character, and each character
// counts as its code minus 48. For "1234" with pesoMax 9: 4·2+3·3+2·4+1·5 = 30, 30 % 11 = 8, so
// the digit is 11−8 = 3. Remainders 0 and 1 give 0.
int dvmod11(QStringView s, int pesoMax) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        soma += (s[i].unicode() - 48) * peso;
        peso = peso == pesoMax ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Accepts only ASCII digits and capital letters. Lower case, spaces and punctuation fail, so
// callers must pass bare keys and CNPJs.
bool alfanumerico(QStringView s) {
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

Recusa recusa(int cStat) {
    return {cStat, motivosefaz(cStat)};
}

} // namespace

// Codes that have no case here, such as 465 or 128, fall to the bare "Rejeição", so callers that
// need another text supply it themselves.
QByteArray motivosefaz(int cStat) {
    switch (cStat) {
    case 100: return "Autorizado o uso da NF-e";
    case 101: return "Cancelamento de NF-e homologado";
    case 102: return "Inutilização de número homologado";
    case 103: return "Lote recebido com sucesso";
    case 104: return "Lote processado";
    case 105: return "Lote em processamento";
    case 108: return "Serviço Paralisado Momentaneamente (curto prazo)";
    case 109: return "Serviço Paralisado sem Previsão";
    case 110: return "Uso Denegado";
    case 135: return "Evento registrado e vinculado a NF-e";
    case 150: return "Autorizado o uso da NF-e, autorização fora de prazo";
    case 155: return "Cancelamento homologado fora de prazo";
    case 204: return "Rejeição: Duplicidade de NF-e";
    case 205: return "Rejeição: NF-e está denegada na base de dados da SEFAZ";
    case 208: return "Rejeição: CNPJ do destinatário inválido";
    case 213: return "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital";
    case 215: return "Rejeição: Falha no schema XML";
    case 217: return "Rejeição: NF-e não consta na base de dados da SEFAZ";
    case 225: return "Rejeição: Falha no Schema XML do lote de NFe";
    case 237: return "Rejeição: CPF do destinatário inválido";
    case 241: return "Rejeição: Um número da faixa já foi utilizado";
    case 252: return "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
    case 256: return "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ";
    case 297: return "Rejeição: Assinatura difere do calculado";
    case 397: return "Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal";
    case 464: return "Rejeição: Código de Hash no QR-Code difere do calculado";
    case 489: return "Rejeição: CNPJ informado inválido (DV ou zeros)";
    case 502: return "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes";
    case 539: return "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso";
    case 562: return "Rejeição: Código Numérico informado na Chave de Acesso difere do Código Numérico da NF-e";
    case 573: return "Rejeição: Duplicidade de Evento";
    case 610: return "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF";
    case 629: return "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade Comercial";
    case 703: return "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
    case 704: return "Rejeição: NFC-e com Data-Hora de emissão atrasada";
    case 750: return "Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Código)";
    case 767: return "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal";
    default: return "Rejeição";
    }
}

EsquemasSimulador::EsquemasSimulador(QString pasta) : m_pasta(std::move(pasta)) {}

EsquemasSimulador::~EsquemasSimulador() {
    for (auto& [arquivo, esquema] : m_esquemas)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(esquema));
}

QString EsquemasSimulador::valida(const QByteArray& xml, const QString& raiz) {
    // The root schema is looked for in the folder itself first. If it is absent there, every
    // subfolder is tried in name order, and the last subfolder that holds it wins.
    QString arquivo = QDir(m_pasta).filePath(raiz);
    if (!QFileInfo::exists(arquivo)) {
        const QDir base(m_pasta);
        for (const QString& pacote : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (QFileInfo::exists(QDir(base.filePath(pacote)).filePath(raiz)))
                arquivo = QDir(base.filePath(pacote)).filePath(raiz);
    }
    // Schemas are cached by resolved path for the object's whole life. A schema that fails to load
    // is not cached, so it is tried again on the next call.
    auto it = m_esquemas.find(arquivo);
    if (it == m_esquemas.end()) {
        xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData());
        if (!leitor) return QStringLiteral("esquema %1 ausente").arg(raiz);
        xmlSchemaSetParserStructuredErrors(leitor, semErro, nullptr);
        xmlSchemaPtr e = xmlSchemaParse(leitor);
        xmlSchemaFreeParserCtxt(leitor);
        if (!e) return QStringLiteral("esquema %1 ilegível").arg(raiz);
        it = m_esquemas.emplace(arquivo, e).first;
    }
    // The document is parsed on every call, and a malformed document is reported before any
    // validation starts.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "doc.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return QStringLiteral("XML mal formado");
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(it->second));
    QString erro;
    xmlSchemaSetValidStructuredErrors(v, primeiroErro, &erro);
    // Zero means valid, a positive value means schema faults and a negative value means an
    // internal libxml2 failure. The first recorded message is preferred, otherwise the code itself
    // is shown.
    const int r = xmlSchemaValidateDoc(v, doc);
    xmlSchemaFreeValidCtxt(v);
    xmlFreeDoc(doc);
    if (r == 0) return {};
    return erro.isEmpty() ? QStringLiteral("inválido (%1)").arg(r) : erro;
}

int dvchave(QStringView chave43) {
    // Returns -1 for a wrong length or for any character other than a digit or capital letter, and
    // -1 never equals a character's value minus 48 at the caller.
    if (chave43.size() != 43 || !alfanumerico(chave43)) return -1;
    return dvmod11(chave43, 9);
}

bool cnpjvalido(QStringView cnpj) {
    // The first 12 positions may be letters or digits, and the last two must be digits. Only the
    // all-zero CNPJ is refused outright; other repeated-digit numbers go through the normal check.
    if (cnpj.size() != 14 || !alfanumerico(cnpj.first(12))) return false;
    for (QChar c : cnpj.last(2))
        if (!c.isDigit()) return false;
    if (cnpj == u"00000000000000") return false;
    const int d1 = dvmod11(cnpj.first(12), 9);
    // The second digit uses the same weights over the 12 characters plus the first digit, 13
    // characters in all, so the weights wrap from 9 back to 2.
    const int d2 = dvmod11(QString(cnpj.first(12).toString() + QString::number(d1)), 9);
    return cnpj[12].unicode() - 48 == d1 && cnpj[13].unicode() - 48 == d2;
}

bool cpfvalido(QStringView cpf) {
    if (cpf.size() != 11) return false;
    for (QChar c : cpf)
        if (!c.isDigit()) return false;
    // A number made of one repeated digit, such as 11111111111, passes both digit formulas, so it
    // is refused first.
    if (cpf.count(cpf[0]) == 11) return false;
    // Weights run from n+1 down to 2 over the first n digits, and a result of 10 counts as 0. For
    // 11144477735, the first sum is 162 and 1620 % 11 = 3, which matches the tenth digit. The
    // second sum is 204 and 2040 % 11 = 5, which matches the eleventh.
    const auto digito = [&](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (cpf[i].unicode() - 48) * (n + 1 - i);
        const int r = (soma * 10) % 11;
        return r == 10 ? 0 : r;
    };
    return digito(9) == cpf[9].unicode() - 48 && digito(10) == cpf[10].unicode() - 48;
}

Recusa conferenfce(const QByteArray& nfe, const ContextoRegras& ctx) {
    const Leitura x(nfe);
    // A document that cannot be parsed is answered with 225 before any rule is tried.
    if (!x.ok()) return recusa(225);
    const char* ide = "/n:NFe/n:infNFe/n:ide/";
    const auto campo = [&](const char* caminho) { return x.texto(caminho); };
    const auto doIde = [&](const char* nome) { return x.texto((QByteArray(ide) + "n:" + nome).constData()); };

    // Environment.
    const QString tpAmb = doIde("tpAmb");
    // A missing tpAmb reads as 0 and fails against the served environment.
    if (tpAmb.toInt() != ctx.tpAmb) return recusa(252);

    // The access key: its check digit, then each part against the fields it is made of.
    const QString id = campo("/n:NFe/n:infNFe/@Id");
    // The Id is "NFe" followed by the 44-character key: cUF (2), year and month (4), CNPJ (14),
    // model (2), series (3), number (9), emission type (1), numeric code (8) and check digit (1).
    const QString chave = id.mid(3);
    if (!id.startsWith(u"NFe") || chave.size() != 44 || dvchave(QStringView(chave).first(43)) != chave[43].unicode() - 48)
        return recusa(502);
    const QDateTime dhEmi = QDateTime::fromString(doIde("dhEmi"), Qt::ISODate);
    const QString cnpjEmit = campo("/n:NFe/n:infNFe/n:emit/n:CNPJ");
    // Each field is padded on the left with zeros to its width in the key, so nNF "123" becomes
    // "000000123". The year and month come from dhEmi, so an unparsable dhEmi makes this
    // comparison fail with 502 before the date rule (703) is reached.
    const QString partes = doIde("cUF").rightJustified(2, u'0') + dhEmi.toString(QStringLiteral("yyMM")) +
                           cnpjEmit.rightJustified(14, u'0') + doIde("mod").rightJustified(2, u'0') +
                           doIde("serie").rightJustified(3, u'0') + doIde("nNF").rightJustified(9, u'0') +
                           doIde("tpEmis");
    if (chave.left(35) != partes || chave.mid(43, 1) != doIde("cDV")) return recusa(502);
    if (chave.mid(35, 8) != doIde("cNF")) return recusa(562);

    // The emitter is the certificate's holder (same CNPJ base).
    if (!cnpjvalido(cnpjEmit)) return recusa(489);
    // Only the first eight characters, the CNPJ base, must match the certificate's CNPJ.
    if (cnpjEmit.left(8) != ctx.cnpjCertificado.left(8)) return recusa(213);

    // The moment of emission: five minutes either way online; offline notes within a day.
    const int tpEmis = doIde("tpEmis").toInt();
    // secsTo gives agora minus dhEmi. An emission more than 300 s in the future gives 703. One
    // older than 300 s, or older than 24 h when tpEmis is 9, gives 704.
    if (!dhEmi.isValid() || dhEmi.secsTo(ctx.agora) < -300) return recusa(703);
    if (dhEmi.secsTo(ctx.agora) > (tpEmis == 9 ? 24 * 3600 : 300)) return recusa(704);

    // The QR code: key and environment of the document, then its hash over the CSC.
    const QString qr = campo("/n:NFe/n:infNFeSupl/n:qrCode");
    // The parameters are the text between "?p=" and the last '|', and the hash is the text after
    // that bar.
    const qsizetype p = qr.indexOf(QStringLiteral("?p="));
    const qsizetype barra = qr.lastIndexOf(u'|');
    if (p < 0 || barra < p) return recusa(397);
    const QString parametros = qr.mid(p + 3, barra - p - 3);
    const QStringList par = parametros.split(u'|');
    // The first three parameters must be the key, "2" and the document's own tpAmb.
    if (par.value(0) != chave || par.value(1) != u"2" || par.value(2) != tpAmb) return recusa(397);
    if (tpEmis == 9) {
        const QString vNF = campo("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vNF");
        const QString digest = campo("/n:NFe/ds:Signature/ds:SignedInfo/ds:Reference/ds:DigestValue");
        // When tpEmis is 9 there are seven parameters. The fourth must be dhEmi's day, the fifth
        // must equal the note's total as a number, and the sixth must be the hex of the
        // DigestValue text, compared without regard to case.
        if (par.size() != 7 || par[3] != dhEmi.toString(QStringLiteral("dd")) || valor(par[4]) != valor(vNF) ||
            par[5].compare(QString::fromLatin1(digest.toLatin1().toHex()), Qt::CaseInsensitive) != 0)
            return recusa(397);
    } else if (par.size() != 4) {
        return recusa(397);
    }
    // The expected hash is the upper-case hex SHA-1 of the parameters with the CSC appended, and
    // it is compared with the QR code's tail case-sensitively.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((parametros + ctx.csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    if (qr.mid(barra + 1) != hash) return recusa(464);

    // The consumer's document.
    const QString cpf = campo("/n:NFe/n:infNFe/n:dest/n:CPF");
    const QString cnpjDest = campo("/n:NFe/n:infNFe/n:dest/n:CNPJ");
    // An absent CPF or CNPJ skips its check, while a present one must pass its check digits.
    if (!cpf.isEmpty() && !cpfvalido(cpf)) return recusa(237);
    if (!cnpjDest.isEmpty() && !cnpjvalido(cnpjDest)) return recusa(208);

    // Items: the product's value is its quantity times its unit value.
    for (xmlNodePtr det : x.nos("/n:NFe/n:infNFe/n:det/n:prod")) {
        // Each item's fields are read relative to its prod node.
        const Decimal q = valor(x.texto("n:qCom", det));
        const Decimal u = valor(x.texto("n:vUnCom", det));
        if (difere(valor(x.texto("n:vProd", det)), q * u)) return recusa(629);
    }

    // The total.
    const auto tot = [&](const char* nome) {
        return valor(x.texto((QByteArray("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:") + nome).constData()));
    };
    const Decimal vNF = tot("vNF");
    // Absent totals count as zero through valor, so only the fields a note carries take part in
    // the formula.
    const Decimal formula = tot("vProd") - tot("vDesc") - tot("vICMSDeson") + tot("vST") + tot("vFCPST") +
                            tot("vFrete") + tot("vSeg") + tot("vOutro") + tot("vII") + tot("vIPI") +
                            tot("vIPIDevol");
    if (difere(vNF, formula)) return recusa(610);

    // Payments cover the total (the change given back is not payment).
    Decimal pago;
    bool semPagamento = false;
    // Every detPag's vPag is summed, then the change is taken off. Paying 50 for a 45 note with 5
    // change leaves 45.
    for (const QString& v : x.textos("/n:NFe/n:infNFe/n:pag/n:detPag/n:vPag"))
        pago += valor(v);
    // Any tPag of "90" turns off the payment comparison for the whole note.
    for (const QString& t : x.textos("/n:NFe/n:infNFe/n:pag/n:detPag/n:tPag"))
        semPagamento = semPagamento || t == u"90";
    pago -= valor(campo("/n:NFe/n:infNFe/n:pag/n:vTroco"));
    if (!semPagamento && difere(pago, vNF)) return recusa(767);

    // From R$ 10.000,00 the consumer must be identified.
    const bool identificado = !cpf.isEmpty() || !cnpjDest.isEmpty() ||
                              !x.textos("/n:NFe/n:infNFe/n:dest/n:idEstrangeiro").isEmpty();
    // The limit is inclusive: a total of exactly 10000 also needs a CPF, CNPJ or idEstrangeiro.
    if (vNF >= Decimal::fromInt(10000) && !identificado) return recusa(750);
    return {};
}

} // namespace quelvo::simulador
