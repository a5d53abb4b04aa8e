// The signature of the requests other than the document itself (events, inutilization): the same
// enveloped XML-DSig as the NFC-e, over the element named by the request.
#include "fiscal/sefaz.h"
#include "fiscal/xmldsig_p.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <QScopeGuard>

namespace quelvo::fiscal {

namespace {

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

xmlNodePtr procura(xmlNodePtr n, const char* nome) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(nome)))
            return n;
        if (xmlNodePtr f = procura(n->children, nome))
            return f;
    }
    return nullptr;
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
    comModelo.insert(fimElemento + nome.size() + 3, modeloAssinatura(id));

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
    if (const QString passo = calculaAssinatura(assinatura, certificado); !passo.isEmpty()) return falha(passo);
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(buf), n);
    xmlFree(buf);
    return saida.trimmed();
}

} // namespace quelvo::fiscal
