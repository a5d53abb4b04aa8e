// The enveloped XML signature of infNFe with xmlsec and OpenSSL, and the supplementary group after it.
#include "fiscal/xml_services_p.h"
#include "fiscal/xmldsig_p.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/list.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QScopeGuard>

namespace quelvo::fiscal {

namespace {

const xmlChar* x(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// The library's own complaints go nowhere: every failure comes back as this program's message.
void silencio(const char*, int, const char*, const char*, const char*, int, const char*) {}

struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() {
        if (doc) xmlFreeDoc(doc);
    }
};

xmlDocPtr le(const QByteArray& xml) {
    // Blanks are kept as they are: dropping or adding any would change what the signature covers.
    return xmlReadMemory(xml.constData(), int(xml.size()), "nfe.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

QByteArray grava(xmlDocPtr doc) {
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    QByteArray b(reinterpret_cast<const char*>(buf), n);
    xmlFree(buf);
    return b.trimmed();
}

xmlNodePtr filho(xmlNodePtr pai, const char* nome) {
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(nome))) return n;
    return nullptr;
}

// Base-64 written by the library in lines: the breaks are taken out of the nodes the signature does not
// cover (SignatureValue and the certificate).
void juntaLinhas(xmlNodePtr n) {
    xmlChar* conteudo = xmlNodeGetContent(n);
    if (!conteudo) return;
    QByteArray s(reinterpret_cast<const char*>(conteudo));
    xmlFree(conteudo);
    s.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    xmlNodeSetContent(n, x(s.constData()));
}

} // namespace

// The signature's template, written without any blank between the tags: the text of SignedInfo is
// signed as it stands, and the authority refuses line breaks inside the document.
QByteArray modeloAssinatura(const QByteArray& id) {
    return QByteArrayLiteral(
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"#") +
           id +
           QByteArrayLiteral(
               "\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
               "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
               "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
}

QString calculaAssinatura(xmlNodePtr assinatura, const CertificadoA1& certificado) {
    const QByteArray& chaveDer = certificado.chavePrivadaDer();
    const QByteArray& certDer = certificado.certificadoDer();
    xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(chaveDer.constData()), static_cast<xmlSecSize>(chaveDer.size()),
        xmlSecKeyDataFormatDer, nullptr, nullptr, nullptr);
    if (!chave) return QStringLiteral("a chave privada do certificado não pôde ser usada");
    // Only the signer's certificate goes into KeyInfo.
    if (xmlSecCryptoAppKeyCertLoadMemory(chave, reinterpret_cast<const xmlSecByte*>(certDer.constData()),
                                         static_cast<xmlSecSize>(certDer.size()),
                                         xmlSecKeyDataFormatCertDer) < 0) {
        xmlSecKeyDestroy(chave);
        return QStringLiteral("o certificado não pôde ser usado");
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    if (!ctx) {
        xmlSecKeyDestroy(chave);
        return QStringLiteral("a assinatura não pôde ser preparada");
    }
    const auto libera = qScopeGuard([ctx] { xmlSecDSigCtxDestroy(ctx); });
    ctx->signKey = chave; // owned by the context from here on
    if (xmlSecDSigCtxSign(ctx, assinatura) < 0 || ctx->status != xmlSecDSigStatusSucceeded)
        return QStringLiteral("o cálculo da assinatura falhou");
    if (xmlNodePtr valor = filho(assinatura, "SignatureValue")) juntaLinhas(valor);
    if (xmlNodePtr cert = filho(filho(filho(assinatura, "KeyInfo"), "X509Data"), "X509Certificate"))
        juntaLinhas(cert);
    return {};
}

ServicosXml::ServicosXml() : d(std::make_unique<Estado>()) {
    xmlInitParser();
    // Another holder already started xmlsec (its transforms are registered): this one uses it and leaves
    // the shutting down to that holder.
    if (xmlSecPtrListPtr ids = xmlSecTransformIdsGet();
        xmlSecPtrListIsValid(ids) && xmlSecPtrListGetSize(ids) > 0)
        return;
    if (xmlSecInit() < 0) {
        d->status = fail(QStringLiteral("A biblioteca de assinatura XML (xmlsec) não iniciou."));
        return;
    }
    if (xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
        xmlSecShutdown();
        d->status = fail(QStringLiteral("A biblioteca de assinatura XML (xmlsec com OpenSSL) não iniciou."));
        return;
    }
    xmlSecErrorsSetCallback(silencio);
    xmlSecSetDefaultLineFeed(x(""));
    d->xmlsecIniciado = true;
}

ServicosXml::~ServicosXml() {
    for (auto& [pasta, esquema] : d->esquemas)
        xmlSchemaFree(esquema);
    if (d->xmlsecIniciado) {
        xmlSecCryptoShutdown();
        xmlSecCryptoAppShutdown();
        xmlSecShutdown();
    }
}

const Status& ServicosXml::status() const {
    return d->status;
}

Result<XmlAssinado> ServicosXml::assina(const QByteArray& xml, const CertificadoA1& certificado) {
    if (!d->status) return fail(d->status.error());
    const auto falha = [](const QString& passo) {
        return fail(QStringLiteral("A NFC-e não pôde ser assinada: %1.").arg(passo));
    };
    // The template goes in as the last child of NFe.
    const QByteArray fim = QByteArrayLiteral("</NFe>");
    const qsizetype pos = xml.lastIndexOf(fim);
    const qsizetype a = xml.indexOf("Id=\"");
    const qsizetype b = a < 0 ? -1 : xml.indexOf('"', a + 4);
    if (pos < 0 || a < 0 || b < 0) return falha(QStringLiteral("o documento não tem infNFe com Id"));
    const QByteArray idInfNFe = xml.mid(a + 4, b - a - 4);
    QByteArray comModelo = xml;
    comModelo.insert(pos, modeloAssinatura(idInfNFe));

    Documento doc{le(comModelo)};
    if (!doc.doc) return falha(QStringLiteral("o XML do documento não pôde ser lido"));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.doc);
    xmlNodePtr infNFe = filho(raiz, "infNFe");
    xmlAttrPtr atributoId = infNFe ? xmlHasProp(infNFe, x("Id")) : nullptr;
    if (!atributoId) return falha(QStringLiteral("o documento não tem infNFe com Id"));
    // The reference "#NFe..." is found through the registered Id.
    if (!xmlAddID(nullptr, doc.doc, x(idInfNFe.constData()), atributoId))
        return falha(QStringLiteral("o Id de infNFe não pôde ser registrado"));
    xmlNodePtr assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    if (!assinatura) return falha(QStringLiteral("o modelo da assinatura não foi encontrado"));

    if (const QString passo = calculaAssinatura(assinatura, certificado); !passo.isEmpty()) return falha(passo);

    XmlAssinado r;
    if (xmlNodePtr digest = filho(filho(filho(assinatura, "SignedInfo"), "Reference"), "DigestValue")) {
        xmlChar* t = xmlNodeGetContent(digest);
        r.digestValue = QString::fromLatin1(reinterpret_cast<const char*>(t)).trimmed();
        xmlFree(t);
    }
    r.xml = grava(doc.doc);
    return r;
}

Result<QByteArray> ServicosXml::incluisupl(const QByteArray& xmlAssinado, const QString& qrCode,
                                           const QString& urlChave) {
    Documento doc{le(xmlAssinado)};
    if (!doc.doc) return fail(QStringLiteral("O XML assinado da NFC-e não pôde ser lido."));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.doc);
    xmlNodePtr assinatura = filho(raiz, "Signature");
    if (!assinatura) return fail(QStringLiteral("A NFC-e não está assinada."));
    xmlNodePtr supl = xmlNewDocNode(doc.doc, raiz->ns, x("infNFeSupl"), nullptr);
    // xmlNewTextChild escapes the text ("&" and "<" of an address).
    xmlNewTextChild(supl, raiz->ns, x("qrCode"), x(qrCode.toUtf8().constData()));
    xmlNewTextChild(supl, raiz->ns, x("urlChave"), x(urlChave.toUtf8().constData()));
    xmlAddPrevSibling(assinatura, supl);
    return grava(doc.doc);
}

} // namespace quelvo::fiscal
