// Checking a document against the official schemas with libxml2, and naming the field of a fault.
#include "fiscal/xml_services_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace quelvo::fiscal {

namespace {

const QString ArquivoEsquema = QStringLiteral("nfe_v4.00.xsd");

struct Falha {
    QString campo;
    QString mensagem;
};

// The element's path from the root, with the position among equal siblings where there are several:
// "NFe/infNFe/det[2]/prod/NCM".
QString caminho(xmlNodePtr no) {
    QStringList partes;
    for (xmlNodePtr n = no; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        QString nome = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        int posicao = 0;
        int iguais = 0;
        for (xmlNodePtr i = n->parent ? n->parent->children : nullptr; i; i = i->next) {
            if (i->type != XML_ELEMENT_NODE || !xmlStrEqual(i->name, n->name)) continue;
            ++iguais;
            if (i == n) posicao = iguais;
        }
        if (iguais > 1) nome += QStringLiteral("[%1]").arg(posicao);
        partes.prepend(nome);
    }
    return partes.join(u'/');
}

void coleta(void* dados, xmlErrorPtr erro) {
    auto* falhas = static_cast<QList<Falha>*>(dados);
    if (!erro || falhas->size() >= 10) return;
    Falha f;
    if (erro->node && static_cast<xmlNodePtr>(erro->node)->type == XML_ELEMENT_NODE)
        f.campo = caminho(static_cast<xmlNodePtr>(erro->node));
    f.mensagem = QString::fromUtf8(erro->message ? erro->message : "").trimmed();
    f.mensagem.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    falhas->append(f);
}

void ignora(void*, xmlErrorPtr) {}

QString campoLegivel(const QString& caminho) {
    QString c = caminho;
    c.remove(QRegularExpression(QStringLiteral("^NFe/(infNFe/)?")));
    const auto item = QRegularExpression(QStringLiteral("^det(?:\\[(\\d+)\\])?/")).match(c);
    if (item.hasMatch())
        return QStringLiteral("%1 (item %2)")
            .arg(c, item.captured(1).isEmpty() ? QStringLiteral("1") : item.captured(1));
    return c;
}

} // namespace

Status ServicosXml::valida(const QByteArray& xml, const QString& pastaSchemas) {
    xmlSchemaPtr esquema = nullptr;
    if (auto it = d->esquemas.find(pastaSchemas); it != d->esquemas.end()) {
        esquema = it->second;
    } else {
        const QString arquivo = QDir(pastaSchemas).filePath(ArquivoEsquema);
        if (!QFileInfo::exists(arquivo))
            return fail(QStringLiteral("Os esquemas da NFC-e não foram encontrados (%1).").arg(arquivo));
        xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData());
        if (!leitor)
            return fail(QStringLiteral("Os esquemas da NFC-e não puderam ser lidos (%1).").arg(arquivo));
        xmlSchemaSetParserStructuredErrors(leitor, ignora, nullptr);
        esquema = xmlSchemaParse(leitor);
        xmlSchemaFreeParserCtxt(leitor);
        if (!esquema)
            return fail(QStringLiteral("Os esquemas da NFC-e não puderam ser lidos (%1).").arg(arquivo));
        d->esquemas.emplace(pastaSchemas, esquema);
    }

    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "nfe.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return fail(QStringLiteral("A NFC-e não é um XML bem formado."));
    xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(esquema);
    QList<Falha> falhas;
    xmlSchemaSetValidStructuredErrors(validador, coleta, &falhas);
    const int resultado = xmlSchemaValidateDoc(validador, doc);
    xmlSchemaFreeValidCtxt(validador);
    xmlFreeDoc(doc);
    if (resultado == 0) return {};
    if (falhas.isEmpty())
        return fail(
            QStringLiteral("A NFC-e não passou na validação dos esquemas (código %1).").arg(resultado));
    const Falha& f = falhas.first();
    if (f.campo.isEmpty())
        return fail(QStringLiteral("A NFC-e não passou na validação dos esquemas: %1").arg(f.mensagem));
    return fail(
        QStringLiteral("A NFC-e tem um campo inválido: %1. %2").arg(campoLegivel(f.campo), f.mensagem));
}

} // namespace quelvo::fiscal
