// The signature of the requests other than the document itself (events, inutilization): the same
// enveloped XML-DSig as the NFC-e, over the element named by the request.
#include "fiscal/sefaz.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QScopeGuard>

namespace quelvo::fiscal {

namespace {

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

QByteArray modelo(const QByteArray& id) {
    return QByteArrayLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                             "<Reference URI=\"#") +
           id +
           QByteArrayLiteral("\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                             "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                             "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
}

xmlNodePtr procura(xmlNodePtr n, const char* nome) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(nome)))
            return n;
        if (xmlNodePtr f = procura(n->children, nome))
            return f;
    }
    return nullptr;
}

void juntaLinhas(xmlNodePtr n) {
    if (!n)
        return;
    xmlChar* conteudo = xmlNodeGetContent(n);
    if (!conteudo)
        return;
    QByteArray s(reinterpret_cast<const char*>(conteudo));
    xmlFree(conteudo);
    s.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    xmlNodeSetContent(n, x(s.constData()));
}

} // namespace

Result<QByteArray> assinaelemento(ServicosXml& servicos, const QByteArray& xml, const char* elemento,
                                  const CertificadoA1& certificado) {
    if (!servicos.status())
        return fail(servicos.status().error());
    const auto falha = [](const QString& passo) {
        return fail(QStringLiteral("O pedido não pôde ser assinado: %1.").arg(passo));
    };
    // The template goes in as the last child of the element that holds `elemento`.
    const QByteArray nome = QByteArray(elemento);
    const qsizetype inicio = xml.indexOf("<" + nome);
    const qsizetype fimElemento = xml.indexOf("</" + nome + ">");
    const qsizetype a = inicio < 0 ? -1 : xml.indexOf("Id=\"", inicio);
    const qsizetype b = a < 0 ? -1 : xml.indexOf('"', a + 4);
    if (inicio < 0 || fimElemento < 0 || a < 0 || b < 0)
        return falha(QStringLiteral("o pedido não tem %1 com Id").arg(QString::fromLatin1(elemento)));
    const QByteArray id = xml.mid(a + 4, b - a - 4);
    QByteArray comModelo = xml;
    comModelo.insert(fimElemento + nome.size() + 3, modelo(id));

    xmlDocPtr doc = xmlReadMemory(comModelo.constData(), int(comModelo.size()), "pedido.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return falha(QStringLiteral("o XML não pôde ser lido"));
    const auto libertaDoc = qScopeGuard([doc] { xmlFreeDoc(doc); });
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr alvo = procura(raiz, elemento);
    xmlAttrPtr atributoId = alvo ? xmlHasProp(alvo, x("Id")) : nullptr;
    if (!atributoId || !xmlAddID(nullptr, doc, x(id.constData()), atributoId))
        return falha(QStringLiteral("o Id não pôde ser registrado"));
    xmlNodePtr assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    if (!assinatura)
        return falha(QStringLiteral("o modelo da assinatura não foi encontrado"));
    const QByteArray& chaveDer = certificado.chavePrivadaDer();
    const QByteArray& certDer = certificado.certificadoDer();
    xmlSecKeyPtr chave =
        xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(chaveDer.constData()),
                                     static_cast<xmlSecSize>(chaveDer.size()), xmlSecKeyDataFormatDer, nullptr, nullptr, nullptr);
    if (!chave)
        return falha(QStringLiteral("a chave privada do certificado não pôde ser usada"));
    if (xmlSecCryptoAppKeyCertLoadMemory(chave, reinterpret_cast<const xmlSecByte*>(certDer.constData()),
                                         static_cast<xmlSecSize>(certDer.size()), xmlSecKeyDataFormatCertDer) < 0) {
        xmlSecKeyDestroy(chave);
        return falha(QStringLiteral("o certificado não pôde ser usado"));
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    if (!ctx) {
        xmlSecKeyDestroy(chave);
        return falha(QStringLiteral("a assinatura não pôde ser preparada"));
    }
    const auto libera = qScopeGuard([ctx] { xmlSecDSigCtxDestroy(ctx); });
    ctx->signKey = chave;
    if (xmlSecDSigCtxSign(ctx, assinatura) < 0 || ctx->status != xmlSecDSigStatusSucceeded)
        return falha(QStringLiteral("o cálculo da assinatura falhou"));
    juntaLinhas(procura(assinatura, "SignatureValue"));
    juntaLinhas(procura(assinatura, "X509Certificate"));
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(buf), n);
    xmlFree(buf);
    return saida.trimmed();
}

} // namespace quelvo::fiscal
