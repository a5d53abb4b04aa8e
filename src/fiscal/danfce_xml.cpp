// Reading an NFC-e XML into what its DANFCe shows.
#include "fiscal/danfce.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace quelvo::fiscal {

namespace {

Decimal numero(const QString& texto) {
    return Decimal::parse(texto.trimmed()).value_or(Decimal());
}

QDateTime dataHora(const QString& texto) {
    return QDateTime::fromString(texto.trimmed(), Qt::ISODate);
}

void endereco(DanfceEndereco& e, const QString& tag, const QString& v) {
    if (tag == u"xLgr")
        e.xLgr = v;
    else if (tag == u"nro")
        e.nro = v;
    else if (tag == u"xCpl")
        e.xCpl = v;
    else if (tag == u"xBairro")
        e.xBairro = v;
    else if (tag == u"xMun")
        e.xMun = v;
    else if (tag == u"UF")
        e.UF = v;
    else if (tag == u"CEP")
        e.CEP = v;
    else if (tag == u"fone")
        e.fone = v;
}

} // namespace

Result<DanfceModelo> lenfce(const QByteArray& xml) {
    DanfceModelo m;
    QXmlStreamReader r(xml);
    QStringList pilha; // names of the open elements
    bool temInfNFe = false;
    QString modelo;
    const auto dentro = [&pilha](QStringView nome) { return pilha.contains(nome.toString()); };
    const auto pai = [&pilha]() { return pilha.size() >= 2 ? pilha.at(pilha.size() - 2) : QString(); };

    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            pilha << nome;
            if (nome == u"infNFe") {
                temInfNFe = true;
                m.chave = r.attributes().value(QStringLiteral("Id")).toString().remove(QStringLiteral("NFe"));
            } else if (nome == u"det" && dentro(u"infNFe")) {
                m.itens.append(DanfceItem{});
            } else if (nome == u"detPag") {
                m.pagamentos.append(DanfcePagamento{});
            }
            continue;
        }
        if (r.isEndElement()) {
            if (!pilha.isEmpty()) pilha.removeLast();
            continue;
        }
        if (!r.isCharacters() || r.isWhitespace() || pilha.isEmpty()) continue;

        const QString tag = pilha.last();
        const QString v = r.text().toString();
        const QString p = pai();
        if (dentro(u"protNFe")) {
            if (tag == u"nProt")
                m.nProt = v;
            else if (tag == u"dhRecbto")
                m.dhRecbto = dataHora(v);
            else if (tag == u"cStat")
                m.cStat = v.toInt();
            else if (tag == u"xMsg")
                m.xMsg = v;
            else if (tag == u"chNFe" && m.chave.isEmpty())
                m.chave = v;
        } else if (dentro(u"infNFeSupl")) {
            if (tag == u"qrCode")
                m.qrCode = v.trimmed();
            else if (tag == u"urlChave")
                m.urlChave = v.trimmed();
        } else if (!dentro(u"infNFe")) {
            continue;
        } else if (p == u"ide") {
            if (tag == u"mod")
                modelo = v;
            else if (tag == u"nNF")
                m.nNF = v.toLongLong();
            else if (tag == u"serie")
                m.serie = v.toInt();
            else if (tag == u"dhEmi")
                m.dhEmi = dataHora(v);
            else if (tag == u"tpAmb")
                m.tpAmb = v.toInt();
            else if (tag == u"tpEmis")
                m.tpEmis = v.toInt();
            else if (tag == u"dhCont")
                m.dhCont = dataHora(v);
            else if (tag == u"xJust")
                m.xJust = v;
        } else if (p == u"emit") {
            if (tag == u"CNPJ")
                m.emitCNPJ = v;
            else if (tag == u"CPF")
                m.emitCPF = v;
            else if (tag == u"xNome")
                m.emitNome = v;
            else if (tag == u"xFant")
                m.emitFantasia = v;
            else if (tag == u"IE")
                m.emitIE = v;
        } else if (p == u"enderEmit") {
            endereco(m.emitEndereco, tag, v);
        } else if (p == u"dest") {
            if (tag == u"CNPJ")
                m.destCNPJ = v;
            else if (tag == u"CPF")
                m.destCPF = v;
            else if (tag == u"idEstrangeiro")
                m.destIdEstrangeiro = v;
            else if (tag == u"xNome")
                m.destNome = v;
        } else if (p == u"enderDest") {
            endereco(m.destEndereco, tag, v);
        } else if (p == u"prod" && !m.itens.isEmpty()) {
            DanfceItem& i = m.itens.last();
            if (tag == u"cProd")
                i.cProd = v;
            else if (tag == u"xProd")
                i.xProd = v;
            else if (tag == u"uCom")
                i.uCom = v;
            else if (tag == u"qCom")
                i.qCom = numero(v);
            else if (tag == u"vUnCom")
                i.vUnCom = numero(v);
            else if (tag == u"vProd")
                i.vProd = numero(v);
            else if (tag == u"vDesc")
                i.vDesc = numero(v);
            else if (tag == u"vFrete")
                i.vFrete = numero(v);
            else if (tag == u"vSeg")
                i.vSeg = numero(v);
            else if (tag == u"vOutro")
                i.vOutro = numero(v);
        } else if (p == u"ICMSTot") {
            if (tag == u"vProd")
                m.vProd = numero(v);
            else if (tag == u"vDesc")
                m.vDesc = numero(v);
            else if (tag == u"vFrete")
                m.vFrete = numero(v);
            else if (tag == u"vSeg")
                m.vSeg = numero(v);
            else if (tag == u"vOutro")
                m.vOutro = numero(v);
            else if (tag == u"vNF")
                m.vNF = numero(v);
            else if (tag == u"vTotTrib")
                m.vTotTrib = numero(v);
        } else if (p == u"detPag" && !m.pagamentos.isEmpty()) {
            DanfcePagamento& g = m.pagamentos.last();
            if (tag == u"tPag")
                g.tPag = v;
            else if (tag == u"xPag")
                g.xPag = v;
            else if (tag == u"vPag")
                g.vPag = numero(v);
        } else if (p == u"pag") {
            if (tag == u"vTroco") m.vTroco = numero(v);
        } else if (p == u"infAdic") {
            if (tag == u"infAdFisco")
                m.infAdFisco = v;
            else if (tag == u"infCpl")
                m.infCpl = v;
        }
    }
    if (r.hasError())
        return fail(
            QStringLiteral("XML da NFC-e inválido: %1 (linha %2)").arg(r.errorString()).arg(r.lineNumber()));
    if (!temInfNFe) return fail(QStringLiteral("O arquivo não contém uma NFC-e (infNFe não encontrado)."));
    if (modelo != u"65") return fail(QStringLiteral("O documento não é uma NFC-e (modelo %1).").arg(modelo));
    return m;
}

} // namespace quelvo::fiscal
