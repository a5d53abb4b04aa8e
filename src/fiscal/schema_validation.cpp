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
    // Namespaces ("{http://...}") only: a pattern's own "{41}" says what the value lacks.
    f.mensagem.remove(QRegularExpression(QStringLiteral("\\{[a-z]+:[^}]*\\}")));
    falhas->append(f);
}

void ignora(void*, xmlErrorPtr) {}

// What is checked and how its faults are told: the root schema, the document's name in the messages, and
// the part of a field's path that every field of the document shares.
struct Documento {
    QString raiz;
    QString nome;         // "A NFC-e", "O pedido de cancelamento da NFC-e", ...
    QString esquemas;     // "da NFC-e", "do cancelamento da NFC-e", ...
    QString prefixo;      // dropped from the field's path
    bool itens = false;   // fields under det are named with their item
    bool pacotes = false; // the root may sit in a package folder inside or beside the configured one
};

const Documento NFe{QStringLiteral("nfe_v4.00.xsd"),
                    QStringLiteral("A NFC-e"),
                    QStringLiteral("da NFC-e"),
                    QStringLiteral("^NFe/(infNFe/)?"),
                    true,
                    false};
const Documento Cancelamento{QStringLiteral("envEventoCancNFe_v1.00.xsd"),
                             QStringLiteral("O pedido de cancelamento da NFC-e"),
                             QStringLiteral("do cancelamento da NFC-e"),
                             QStringLiteral("^envEvento/(evento/)?(infEvento/)?"),
                             false,
                             true};
const Documento Substituicao{QStringLiteral("envEventoCancSubst_v1.00.xsd"),
                             QStringLiteral("O pedido de cancelamento por substituição da NFC-e"),
                             QStringLiteral("do cancelamento por substituição da NFC-e"),
                             QStringLiteral("^envEvento/(evento/)?(infEvento/)?"),
                             false,
                             true};
const Documento Inutilizacao{QStringLiteral("inutNFe_v4.00.xsd"),
                             QStringLiteral("O pedido de inutilização da NFC-e"),
                             QStringLiteral("da inutilização da NFC-e"),
                             QStringLiteral("^inutNFe/(infInut/)?"),
                             false,
                             true};

QString campoLegivel(const Documento& doc, const QString& caminho) {
    QString c = caminho;
    c.remove(QRegularExpression(doc.prefixo));
    const auto item = QRegularExpression(QStringLiteral("^det(?:\\[(\\d+)\\])?/")).match(c);
    if (doc.itens && item.hasMatch())
        return QStringLiteral("%1 (item %2)")
            .arg(c, item.captured(1).isEmpty() ? QStringLiteral("1") : item.captured(1));
    return c;
}

// The root schema of a document: in the configured folder, or (for the event packages, published apart
// from the NFe's) in the first folder inside it or beside it that holds it. Where it should be when
// nowhere.
QString localizaEsquema(const Documento& doc, const QString& pastaSchemas) {
    const QDir base(pastaSchemas);
    const QString proprio = base.filePath(doc.raiz);
    if (!doc.pacotes || QFileInfo::exists(proprio)) return proprio;
    const QDir acima = QFileInfo(base.absolutePath()).dir();
    for (const QDir& onde : {base, acima}) {
        for (const QString& pacote : onde.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString arquivo = QDir(onde.filePath(pacote)).filePath(doc.raiz);
            if (QFileInfo::exists(arquivo)) return arquivo;
        }
    }
    return proprio;
}

Status validaContra(ServicosXml::Estado& e, const QByteArray& xml, const QString& pastaSchemas,
                    const Documento& d0) {
    const QString arquivo = localizaEsquema(d0, pastaSchemas);
    xmlSchemaPtr esquema = nullptr;
    if (auto it = e.esquemas.find(arquivo); it != e.esquemas.end()) {
        esquema = it->second;
    } else {
        if (!QFileInfo::exists(arquivo))
            return fail(
                QStringLiteral("Os esquemas %1 não foram encontrados (%2).").arg(d0.esquemas, arquivo));
        xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData());
        if (!leitor)
            return fail(
                QStringLiteral("Os esquemas %1 não puderam ser lidos (%2).").arg(d0.esquemas, arquivo));
        xmlSchemaSetParserStructuredErrors(leitor, ignora, nullptr);
        esquema = xmlSchemaParse(leitor);
        xmlSchemaFreeParserCtxt(leitor);
        if (!esquema)
            return fail(
                QStringLiteral("Os esquemas %1 não puderam ser lidos (%2).").arg(d0.esquemas, arquivo));
        e.esquemas.emplace(arquivo, esquema);
    }

    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "documento.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return fail(QStringLiteral("%1 não é um XML bem formado.").arg(d0.nome));
    xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(esquema);
    QList<Falha> falhas;
    xmlSchemaSetValidStructuredErrors(validador, coleta, &falhas);
    const int resultado = xmlSchemaValidateDoc(validador, doc);
    xmlSchemaFreeValidCtxt(validador);
    xmlFreeDoc(doc);
    if (resultado == 0) return {};
    if (falhas.isEmpty())
        return fail(QStringLiteral("%1 não passou na validação dos esquemas (código %2).")
                        .arg(d0.nome)
                        .arg(resultado));
    const Falha& f = falhas.first();
    if (f.campo.isEmpty())
        return fail(QStringLiteral("%1 não passou na validação dos esquemas: %2").arg(d0.nome, f.mensagem));
    return fail(QStringLiteral("%1 tem um campo inválido: %2. %3")
                    .arg(d0.nome, campoLegivel(d0, f.campo), f.mensagem));
}

} // namespace

Status ServicosXml::valida(const QByteArray& xml, const QString& pastaSchemas) {
    return validaContra(*d, xml, pastaSchemas, NFe);
}

Status ServicosXml::validacancelamento(const QByteArray& xml, const QString& pastaSchemas) {
    return validaContra(*d, xml, pastaSchemas, Cancelamento);
}

Status ServicosXml::validasubstituicao(const QByteArray& xml, const QString& pastaSchemas) {
    return validaContra(*d, xml, pastaSchemas, Substituicao);
}

Status ServicosXml::validainutilizacao(const QByteArray& xml, const QString& pastaSchemas) {
    return validaContra(*d, xml, pastaSchemas, Inutilizacao);
}

} // namespace quelvo::fiscal
