// Writing the NFC-e groups as XML in the order of the layout's schema.
#include "fiscal/nfce_xml.h"

#include <QCryptographicHash>
#include <QXmlStreamWriter>

namespace quelvo::fiscal {

namespace {

const QString NsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Quantities with four decimals; unit values with as many decimals as they carry (two at least).
QString quantidade(Decimal v) {
    return decimalnfe(v, 4);
}

// Trailing zeros after the second decimal dropped: "12.50", "0.123456".
QString enxuto(Decimal v, int casas) {
    QString s = v.toPlain(casas);
    while (s.endsWith(u'0') && s.size() - s.indexOf(u'.') > 3)
        s.chop(1);
    return s;
}

QString unitario(Decimal v) {
    return enxuto(v, Decimal::Places);
}

class Escritor {
public:
    explicit Escritor(QByteArray* saida) : w(saida) { w.setAutoFormatting(false); }

    void abre(const char* tag) { w.writeStartElement(QString::fromLatin1(tag)); }
    void fecha() { w.writeEndElement(); }
    void campo(const char* tag, const QString& valor) { w.writeTextElement(QString::fromLatin1(tag), valor); }
    void campo(const char* tag, qint64 valor) { campo(tag, QString::number(valor)); }
    // Optional fields are left out when empty.
    void opcional(const char* tag, const QString& valor) {
        if (!valor.isEmpty()) campo(tag, valor);
    }
    void dinheiro(const char* tag, Decimal valor) { campo(tag, decimalnfe(valor, 2)); }
    // Optional money that the layout accepts only when not zero.
    void dinheiroSeHouver(const char* tag, Decimal valor) {
        if (!valor.rounded(2, RoundingMode::HalfEven).isZero()) dinheiro(tag, valor);
    }
    // Rates with two to four decimals.
    void taxa(const char* tag, Decimal valor) { campo(tag, enxuto(valor, 4)); }
    void atributo(const char* nome, const QString& valor) {
        w.writeAttribute(QString::fromLatin1(nome), valor);
    }

    QXmlStreamWriter w;
};

void endereco(Escritor& x, const Endereco& e, bool emitente) {
    x.campo("xLgr", e.xLgr);
    x.campo("nro", e.nro);
    x.opcional("xCpl", e.xCpl);
    x.campo("xBairro", e.xBairro);
    x.campo("cMun", e.cMun);
    x.campo("xMun", e.xMun);
    x.campo("UF", e.UF);
    if (emitente || !e.CEP.isEmpty()) x.campo("CEP", e.CEP);
    x.campo("cPais", QStringLiteral("1058"));
    x.campo("xPais", QStringLiteral("BRASIL"));
    x.opcional("fone", e.fone);
}

void ide(Escritor& x, const Ide& i) {
    x.abre("ide");
    x.campo("cUF", i.cUF);
    x.campo("cNF", i.cNF);
    x.campo("natOp", i.natOp);
    x.campo("mod", 65);
    x.campo("serie", i.serie);
    x.campo("nNF", i.nNF);
    x.campo("dhEmi", dataHora(i.dhEmi));
    x.campo("tpNF", 1);
    x.campo("idDest", 1);
    x.campo("cMunFG", i.cMunFG);
    if (i.cMunFGIBS) x.campo("cMunFGIBS", i.cMunFG);
    x.campo("tpImp", 4);
    x.campo("tpEmis", i.tpEmis);
    x.campo("cDV", i.cDV);
    x.campo("tpAmb", int(i.tpAmb));
    x.campo("finNFe", 1);
    x.campo("indFinal", 1);
    x.campo("indPres", i.indPres);
    x.campo("indIntermed", 0);
    x.campo("procEmi", 0);
    x.campo("verProc", i.verProc);
    if (i.dhCont.isValid()) {
        x.campo("dhCont", dataHora(i.dhCont));
        x.campo("xJust", i.xJust);
    }
    x.fecha();
}

void emitente(Escritor& x, const Emitente& e) {
    x.abre("emit");
    x.campo("CNPJ", e.CNPJ);
    x.campo("xNome", e.xNome);
    x.opcional("xFant", e.xFant);
    x.abre("enderEmit");
    endereco(x, e.ender, true);
    x.fecha();
    x.campo("IE", e.IE);
    x.campo("CRT", e.CRT);
    x.fecha();
}

void destinatario(Escritor& x, const Destinatario& d) {
    x.abre("dest");
    if (!d.CNPJ.isEmpty())
        x.campo("CNPJ", d.CNPJ);
    else
        x.campo("CPF", d.CPF);
    x.opcional("xNome", d.xNome);
    if (d.ender) {
        x.abre("enderDest");
        endereco(x, *d.ender, false);
        x.fecha();
    }
    x.campo("indIEDest", 9);
    x.opcional("email", d.email);
    x.fecha();
}

void icms(Escritor& x, const Icms& i) {
    x.abre("ICMS");
    const QString& c = i.cst;
    const auto retido = [&] {
        x.dinheiro("vBCSTRet", i.vBCSTRet);
        x.taxa("pST", i.pST);
        x.dinheiro("vICMSSTRet", i.vICMSSTRet);
        x.taxa("pRedBCEfet", i.pRedBCEfet);
        x.dinheiro("vBCEfet", i.vBCEfet);
        x.taxa("pICMSEfet", i.pICMSEfet);
        x.dinheiro("vICMSEfet", i.vICMSEfet);
    };
    const auto propria = [&](bool reducao) {
        x.campo("modBC", 3);
        if (reducao) x.taxa("pRedBC", i.pRedBC);
        x.dinheiro("vBC", i.vBC);
        x.taxa("pICMS", i.pICMS);
        x.dinheiro("vICMS", i.vICMS);
    };
    const auto st = [&] {
        x.campo("modBCST", 3);
        x.dinheiro("vBCST", Decimal());
        x.taxa("pICMSST", Decimal());
        x.dinheiro("vICMSST", Decimal());
    };
    if (i.simples) {
        const auto grupo = [&](const char* nome) {
            x.abre(nome);
            x.campo("orig", i.orig);
            x.campo("CSOSN", c);
        };
        if (c == u"101") {
            grupo("ICMSSN101");
            x.taxa("pCredSN", Decimal());
            x.dinheiro("vCredICMSSN", Decimal());
        } else if (c == u"201") {
            grupo("ICMSSN201");
            st();
            x.taxa("pCredSN", Decimal());
            x.dinheiro("vCredICMSSN", Decimal());
        } else if (c == u"202" || c == u"203") {
            grupo("ICMSSN202");
            st();
        } else if (c == u"500") {
            grupo("ICMSSN500");
            retido();
        } else if (c == u"900") {
            grupo("ICMSSN900");
        } else {
            // 102, 103, 300, 400 (and anything else, which the schema check then names).
            grupo("ICMSSN102");
        }
        x.fecha();
        x.fecha();
        return;
    }
    const auto grupo = [&](const char* nome) {
        x.abre(nome);
        x.campo("orig", i.orig);
        x.campo("CST", c);
    };
    if (c == u"00") {
        grupo("ICMS00");
        propria(false);
    } else if (c == u"10") {
        grupo("ICMS10");
        propria(false);
        st();
    } else if (c == u"20") {
        grupo("ICMS20");
        propria(true);
    } else if (c == u"30") {
        grupo("ICMS30");
        st();
    } else if (c == u"40" || c == u"41" || c == u"50") {
        grupo("ICMS40");
    } else if (c == u"51") {
        grupo("ICMS51");
    } else if (c == u"60") {
        grupo("ICMS60");
        retido();
    } else if (c == u"70") {
        grupo("ICMS70");
        propria(true);
        st();
    } else {
        grupo("ICMS90");
    }
    x.fecha();
    x.fecha();
}

void pisCofins(Escritor& x, const char* tributo, const PisCofins& p) {
    const QString nome = QString::fromLatin1(tributo);
    const QByteArray aliquota = (u'p' + nome).toLatin1();
    const QByteArray valor = (u'v' + nome).toLatin1();
    x.abre(tributo);
    const int cst = p.CST.toInt();
    const auto grupo = [&](const char* sufixo) {
        x.w.writeStartElement(nome + QString::fromLatin1(sufixo));
        x.campo("CST", p.CST);
    };
    if (cst == 1 || cst == 2) {
        grupo("Aliq");
        x.dinheiro("vBC", p.vBC);
        x.taxa(aliquota.constData(), p.aliquota);
        x.dinheiro(valor.constData(), p.valor);
    } else if (cst == 3) {
        grupo("Qtde");
        x.campo("qBCProd", quantidade(Decimal()));
        x.campo("vAliqProd", quantidade(Decimal()));
        x.dinheiro(valor.constData(), p.valor);
    } else if (cst >= 4 && cst <= 9) {
        grupo("NT");
    } else {
        grupo("Outr");
        x.dinheiro("vBC", p.vBC);
        x.taxa(aliquota.constData(), p.aliquota);
        x.dinheiro(valor.constData(), p.valor);
    }
    x.fecha();
    x.fecha();
}

void esfera(Escritor& x, const char* grupo, const char* aliquota, const char* valor, const EsferaIbsCbs& e) {
    x.abre(grupo);
    x.taxa(aliquota, e.aliquota);
    if (e.pDif) {
        x.abre("gDif");
        x.taxa("pDif", *e.pDif);
        x.dinheiro("vDif", e.vDif);
        x.fecha();
    }
    if (e.vDevTrib) {
        x.abre("gDevTrib");
        x.dinheiro("vDevTrib", *e.vDevTrib);
        x.fecha();
    }
    if (e.pRedAliq) {
        x.abre("gRed");
        x.taxa("pRedAliq", *e.pRedAliq);
        x.taxa("pAliqEfet", e.pAliqEfet);
        x.fecha();
    }
    x.dinheiro(valor, e.valor);
    x.fecha();
}

void item(Escritor& x, const Item& i) {
    x.abre("det");
    x.atributo("nItem", QString::number(i.nItem));
    x.abre("prod");
    x.campo("cProd", i.cProd);
    x.campo("cEAN", i.cEAN);
    x.campo("xProd", i.xProd);
    x.campo("NCM", i.NCM);
    x.opcional("CEST", i.CEST);
    x.opcional("cBenef", i.cBenef);
    x.campo("CFOP", i.CFOP);
    x.campo("uCom", i.uCom);
    x.campo("qCom", quantidade(i.qCom));
    x.campo("vUnCom", unitario(i.vUnCom));
    x.dinheiro("vProd", i.vProd);
    x.campo("cEANTrib", i.cEANTrib);
    x.campo("uTrib", i.uTrib);
    x.campo("qTrib", quantidade(i.qTrib));
    x.campo("vUnTrib", unitario(i.vUnTrib));
    x.dinheiroSeHouver("vFrete", i.vFrete);
    x.dinheiroSeHouver("vSeg", i.vSeg);
    x.dinheiroSeHouver("vDesc", i.vDesc);
    x.dinheiroSeHouver("vOutro", i.vOutro);
    x.campo("indTot", 1);
    if (i.comb) {
        x.abre("comb");
        x.campo("cProdANP", i.comb->cProdANP);
        x.campo("descANP", i.comb->descANP);
        x.campo("UFCons", i.comb->UFCons);
        x.fecha();
    }
    x.fecha();

    x.abre("imposto");
    x.dinheiro("vTotTrib", i.vTotTrib);
    icms(x, i.icms);
    pisCofins(x, "PIS", i.pis);
    pisCofins(x, "COFINS", i.cofins);
    if (i.is) {
        const ImpostoSeletivo& s = *i.is;
        x.abre("IS");
        x.campo("CSTIS", s.CSTIS);
        x.campo("cClassTribIS", s.cClassTribIS);
        x.dinheiro("vBCIS", s.vBCIS);
        x.taxa("pIS", s.pIS);
        x.taxa("pISEspec", s.pISEspec);
        x.campo("uTrib", s.uTrib);
        x.campo("qTrib", quantidade(s.qTrib));
        x.dinheiro("vIS", s.vIS);
        x.fecha();
    }
    if (i.ibscbs) {
        const IbsCbs& t = *i.ibscbs;
        x.abre("IBSCBS");
        x.campo("CST", t.CST);
        x.campo("cClassTrib", t.cClassTrib);
        x.abre("gIBSCBS");
        x.dinheiro("vBC", t.vBC);
        esfera(x, "gIBSUF", "pIBSUF", "vIBSUF", t.uf);
        esfera(x, "gIBSMun", "pIBSMun", "vIBSMun", t.mun);
        x.dinheiro("vIBS", t.vIBS());
        esfera(x, "gCBS", "pCBS", "vCBS", t.cbs);
        x.fecha();
        x.fecha();
    }
    x.fecha();
    x.opcional("infAdProd", i.infAdProd);
    x.fecha();
}

void totais(Escritor& x, const Totais& t) {
    x.abre("total");
    x.abre("ICMSTot");
    x.dinheiro("vBC", t.vBC);
    x.dinheiro("vICMS", t.vICMS);
    x.dinheiro("vICMSDeson", Decimal());
    x.dinheiro("vFCP", Decimal());
    x.dinheiro("vBCST", Decimal());
    x.dinheiro("vST", Decimal());
    x.dinheiro("vFCPST", Decimal());
    x.dinheiro("vFCPSTRet", Decimal());
    x.dinheiro("vProd", t.vProd);
    x.dinheiro("vFrete", t.vFrete);
    x.dinheiro("vSeg", t.vSeg);
    x.dinheiro("vDesc", t.vDesc);
    x.dinheiro("vII", Decimal());
    x.dinheiro("vIPI", Decimal());
    x.dinheiro("vIPIDevol", Decimal());
    x.dinheiro("vPIS", t.vPIS);
    x.dinheiro("vCOFINS", t.vCOFINS);
    x.dinheiro("vOutro", t.vOutro);
    x.dinheiro("vNF", t.vNF);
    x.dinheiro("vTotTrib", t.vTotTrib);
    x.fecha();
    if (t.temIS) {
        x.abre("ISTot");
        x.dinheiro("vIS", t.vIS);
        x.fecha();
    }
    if (t.temIbsCbs) {
        x.abre("IBSCBSTot");
        x.dinheiro("vBCIBSCBS", t.vBCIBSCBS);
        x.abre("gIBS");
        x.abre("gIBSUF");
        x.dinheiro("vDif", t.vDifUF);
        x.dinheiro("vDevTrib", t.vDevTribUF);
        x.dinheiro("vIBSUF", t.vIBSUF);
        x.fecha();
        x.abre("gIBSMun");
        x.dinheiro("vDif", t.vDifMun);
        x.dinheiro("vDevTrib", t.vDevTribMun);
        x.dinheiro("vIBSMun", t.vIBSMun);
        x.fecha();
        x.dinheiro("vIBS", t.vIBS);
        x.dinheiro("vCredPres", Decimal());
        x.dinheiro("vCredPresCondSus", Decimal());
        x.fecha();
        x.abre("gCBS");
        x.dinheiro("vDif", t.vDifCBS);
        x.dinheiro("vDevTrib", t.vDevTribCBS);
        x.dinheiro("vCBS", t.vCBS);
        x.dinheiro("vCredPres", Decimal());
        x.dinheiro("vCredPresCondSus", Decimal());
        x.fecha();
        x.fecha();
    }
    if (t.temIS || t.temIbsCbs) x.dinheiro("vNFTot", t.vNFTot);
    x.fecha();
}

void transporte(Escritor& x, const Transporte& t) {
    x.abre("transp");
    x.campo("modFrete", t.modFrete);
    if (t.transportadora) {
        x.abre("transporta");
        x.opcional("CNPJ", t.CNPJ);
        x.opcional("xNome", t.xNome);
        x.opcional("IE", t.IE);
        x.opcional("xEnder", t.xEnder);
        x.opcional("xMun", t.xMun);
        x.opcional("UF", t.UF);
        x.fecha();
    }
    x.fecha();
}

void pagamentos(Escritor& x, const QList<Pagamento>& pag, Decimal vTroco) {
    x.abre("pag");
    for (const Pagamento& p : pag) {
        x.abre("detPag");
        x.campo("tPag", p.tPag);
        x.opcional("xPag", p.xPag);
        x.dinheiro("vPag", p.vPag);
        if (p.tpIntegra != 0) {
            x.abre("card");
            x.campo("tpIntegra", p.tpIntegra);
            x.opcional("CNPJ", p.CNPJ);
            x.opcional("tBand", p.tBand);
            x.opcional("cAut", p.cAut);
            x.fecha();
        }
        x.fecha();
    }
    x.dinheiroSeHouver("vTroco", vTroco);
    x.fecha();
}

// The hash ties the CSRT to this very key: SHA-1 of the CSRT followed by the key, in Base64.
void responsavel(Escritor& x, const RespTec& r, const QString& chave) {
    x.abre("infRespTec");
    x.campo("CNPJ", r.CNPJ);
    x.campo("xContato", r.xContato);
    x.campo("email", r.email);
    x.campo("fone", r.fone);
    if (!r.idCSRT.isEmpty() && !r.CSRT.isEmpty()) {
        x.campo("idCSRT", r.idCSRT);
        x.campo(
            "hashCSRT",
            QString::fromLatin1(
                QCryptographicHash::hash((r.CSRT + chave).toUtf8(), QCryptographicHash::Sha1).toBase64()));
    }
    x.fecha();
}

} // namespace

QString dataHora(const QDateTime& momento) {
    const int segundos = momento.offsetFromUtc();
    const int minutos = qAbs(segundos) / 60;
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (segundos < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString textonfe(const QString& texto, int maximo) {
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0xFF && c.unicode() != 0x7F &&
            !(c.unicode() >= 0x80 && c.unicode() < 0xA0)) {
            s += c;
            continue;
        }
        if (c.isSpace()) {
            s += u' ';
            continue;
        }
        // Outside Latin-1: the plain letter of an accented one; anything else goes.
        for (const QChar b : QString(c).normalized(QString::NormalizationForm_KD))
            if (b.unicode() >= 0x20 && b.unicode() < 0x7F) s += b;
    }
    s = s.simplified();
    if (s.size() > maximo) s = s.left(maximo).trimmed();
    return s;
}

QString decimalnfe(Decimal valor, int casas) {
    return valor.toPlain(casas);
}

QByteArray xmlnfce(const DocumentoNFCe& nfe) {
    QByteArray saida;
    Escritor x(&saida);
    x.w.writeStartDocument();
    x.w.writeStartElement(QStringLiteral("NFe"));
    x.w.writeDefaultNamespace(NsNFe);
    x.abre("infNFe");
    x.atributo("versao", QStringLiteral("4.00"));
    x.atributo("Id", QStringLiteral("NFe") + nfe.chave);
    ide(x, nfe.ide);
    emitente(x, nfe.emitente);
    if (nfe.dest) destinatario(x, *nfe.dest);
    for (const QString& doc : nfe.autXML) {
        x.abre("autXML");
        x.campo(doc.size() == 14 ? "CNPJ" : "CPF", doc);
        x.fecha();
    }
    for (const Item& i : nfe.det)
        item(x, i);
    totais(x, nfe.total);
    transporte(x, nfe.transp);
    pagamentos(x, nfe.pag, nfe.vTroco);
    if (!nfe.infCpl.isEmpty() || !nfe.obsCont.isEmpty()) {
        x.abre("infAdic");
        x.opcional("infCpl", nfe.infCpl);
        for (const ObsCont& o : nfe.obsCont) {
            x.abre("obsCont");
            x.atributo("xCampo", o.xCampo);
            x.campo("xTexto", o.xTexto);
            x.fecha();
        }
        x.fecha();
    }
    if (nfe.infRespTec) responsavel(x, *nfe.infRespTec, nfe.chave);
    x.fecha(); // infNFe
    x.fecha(); // NFe
    x.w.writeEndDocument();
    return saida;
}

} // namespace quelvo::fiscal
