// The roll form of the DANFCe as lines of text, laid out in the divisions of the official manual.
#include "common/formats.h"
#include "common/text.h"
#include "fiscal/danfce.h"

namespace quelvo::fiscal {

namespace {

QString valor(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

QString quantidade(Decimal v) {
    // Three decimals, or the four the document may carry (0,2468 KG), so the line multiplies out.
    const Decimal tres = v.rounded(3, RoundingMode::HalfEven);
    return formatPtBr(v, tres == v ? 3 : 4, RoundingMode::HalfEven);
}

QString unitario(Decimal v) {
    // Unit values keep the decimals the document gives beyond the cents, up to four.
    const Decimal dois = v.rounded(2, RoundingMode::HalfEven);
    if (dois == v) return valor(v);
    const Decimal tres = v.rounded(3, RoundingMode::HalfEven);
    return formatPtBr(v, tres == v ? 3 : 4, RoundingMode::HalfEven);
}

QString mascara(const QString& digitos, const QString& modelo) {
    // "##.###" style masks; a text of another length goes as it is.
    if (digitos.size() != modelo.count(u'#')) return digitos;
    QString s;
    int i = 0;
    for (QChar c : modelo)
        s += c == u'#' ? digitos.at(i++) : c;
    return s;
}

QString cnpj(const QString& d) {
    return mascara(d, QStringLiteral("##.###.###/####-##"));
}
QString cpf(const QString& d) {
    return mascara(d, QStringLiteral("###.###.###-##"));
}

QString dataHora(const QDateTime& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// Breaks a text into lines of at most `largura` characters at blanks; a word longer than a line is cut.
QStringList quebra(const QString& texto, int largura) {
    QStringList linhas;
    QString atual;
    const QStringList palavras = texto.simplified().split(u' ', Qt::SkipEmptyParts);
    for (QString p : palavras) {
        while (p.size() > largura) {
            if (!atual.isEmpty()) {
                const int cabe = largura - int(atual.size()) - 1;
                if (cabe > 0) {
                    atual += u' ' + p.left(cabe);
                    p = p.mid(cabe);
                }
                linhas << atual;
                atual.clear();
                continue;
            }
            linhas << p.left(largura);
            p = p.mid(largura);
        }
        if (p.isEmpty()) continue;
        if (atual.isEmpty())
            atual = p;
        else if (atual.size() + 1 + p.size() <= largura)
            atual += u' ' + p;
        else {
            linhas << atual;
            atual = p;
        }
    }
    if (!atual.isEmpty()) linhas << atual;
    return linhas;
}

// An address broken only after "/", "." or "?" when it is longer than a line: never inside a word.
QStringList quebraurl(const QString& url, int largura) {
    QStringList linhas;
    QString resto = url.trimmed();
    while (resto.size() > largura) {
        int corte = -1;
        for (int i = largura - 1; i > 0; --i)
            if (resto[i] == u'/' || resto[i] == u'.' || resto[i] == u'?') {
                corte = i + 1;
                break;
            }
        if (corte <= 0) corte = largura; // one word longer than the line: nothing else to do
        linhas << resto.left(corte);
        resto = resto.mid(corte);
    }
    if (!resto.isEmpty()) linhas << resto;
    return linhas;
}

// The text on the left and the value on the right of one line (the value wins when both do not fit).
QString justifica(const QString& esquerda, const QString& direita, int largura) {
    const int espaco = largura - int(esquerda.size()) - int(direita.size());
    if (espaco >= 1) return esquerda + espacos(espaco) + direita;
    return esquerda.left(qMax(0, largura - int(direita.size()) - 1)) + u' ' + direita;
}

QString juntaEndereco(const DanfceEndereco& e) {
    QStringList partes;
    QString rua = e.xLgr.trimmed();
    if (!e.nro.trimmed().isEmpty()) rua += QStringLiteral(", ") + e.nro.trimmed();
    if (!e.xCpl.trimmed().isEmpty()) rua += u' ' + e.xCpl.trimmed();
    for (const QString& p : {rua, e.xBairro.trimmed(), e.xMun.trimmed(), e.UF.trimmed()})
        if (!p.isEmpty()) partes << p;
    return partes.join(QStringLiteral(", "));
}

class Montagem {
public:
    explicit Montagem(int colunas) : n(qMax(20, colunas)) {}

    void texto(const QString& t, bool negrito = false) {
        for (const QString& l : quebra(t, n))
            linhas.append({l, negrito, false});
    }
    void centro(const QString& t, bool negrito = false) {
        for (const QString& l : quebra(t, n))
            linhas.append({alinhado(l), negrito, false});
    }
    // The parts on one line when they fit, otherwise each part on its own.
    void centroPartes(const QStringList& partes, bool negrito = false) {
        const QString junto = partes.join(u' ');
        if (junto.size() <= n) {
            centro(junto, negrito);
            return;
        }
        for (const QString& p : partes)
            centro(p, negrito);
    }
    void par(const QString& e, const QString& d, bool negrito = false) {
        linhas.append({justifica(e, d, n), negrito, false});
    }
    void separador() { linhas.append({QString(n, u'-'), false, false}); }
    void dupla() { linhas.append({QString(n, u'='), false, false}); }
    void qr() { linhas.append({QString(), false, true}); }

    const int n;
    QList<LinhaDanfce> linhas;

private:
    // Centred with blanks on the left only, so no line carries trailing blanks.
    QString alinhado(const QString& l) const { return espacos((n - int(l.size())) / 2) + l; }
};

// An offline note authorised later prints as authorised (its protocol, nothing pending); one still
// waiting says so, with the copy it is.
void contingencia(Montagem& f, const DanfceModelo& m, bool viaEstabelecimento) {
    f.dupla();
    f.centro(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), true);
    if (!m.autorizada()) {
        f.centro(QStringLiteral("Pendente de autorização"), true);
        f.centro(viaEstabelecimento ? QStringLiteral("Via do Estabelecimento") : QStringLiteral("Via do Consumidor"),
                 true);
    }
    f.dupla();
}

} // namespace

QString descricaotpag(const QString& tPag, const QString& xPag) {
    const int codigo = tPag.toInt();
    switch (codigo) {
    case 1:
        return QStringLiteral("Dinheiro");
    case 2:
        return QStringLiteral("Cheque");
    case 3:
        return QStringLiteral("Cartão de Crédito");
    case 4:
        return QStringLiteral("Cartão de Débito");
    case 5:
        return QStringLiteral("Crédito Loja");
    case 10:
        return QStringLiteral("Vale Alimentação");
    case 11:
        return QStringLiteral("Vale Refeição");
    case 12:
        return QStringLiteral("Vale Presente");
    case 13:
        return QStringLiteral("Vale Combustível");
    case 15:
        return QStringLiteral("Boleto Bancário");
    case 16:
        return QStringLiteral("Depósito Bancário");
    case 17:
        return QStringLiteral("Pagamento Instantâneo (PIX)");
    case 18:
        return QStringLiteral("Transferência bancária, Carteira Digital");
    case 19:
        return QStringLiteral("Programa de fidelidade, Cashback, Crédito Virtual");
    case 20:
        return QStringLiteral("Pagamento Instantâneo (PIX) - Estático");
    case 21:
        return QStringLiteral("Crédito em Loja");
    case 22:
        return QStringLiteral("Pagamento Eletrônico não Informado");
    case 90:
        return QStringLiteral("Sem pagamento");
    default:
        return xPag.trimmed().isEmpty() ? QStringLiteral("Outros") : xPag.trimmed();
    }
}

QString chaveformatada(const QString& chave) {
    QStringList blocos;
    for (int i = 0; i < chave.size(); i += 4)
        blocos << chave.mid(i, 4);
    return blocos.join(u' ');
}

QList<LinhaDanfce> danfcelinhas(const DanfceModelo& m, int colunas, bool viaEstabelecimento) {
    Montagem f(colunas);
    const int n = f.n;

    // I: header
    QString id = m.emitCPF.isEmpty() ? QStringLiteral("CNPJ: ") + cnpj(m.emitCNPJ)
                                     : QStringLiteral("CPF: ") + cpf(m.emitCPF);
    if (!m.emitIE.isEmpty()) id += QStringLiteral(" IE: ") + m.emitIE;
    f.centro(id);
    f.centro(m.emitNome, true);
    f.centro(juntaEndereco(m.emitEndereco));
    f.centro(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), true);
    if (m.contingencia()) contingencia(f, m, viaEstabelecimento);

    // II: items
    f.separador();
    f.texto(QStringLiteral("Código Descrição"), true);
    if (n >= 40)
        f.par(QStringLiteral("  Qtde Un x Valor unit."), QStringLiteral("Valor total"), true);
    else
        f.par(QStringLiteral("  Qtde Un x Vl.Unit."), QStringLiteral("Vl.Total"), true);
    f.separador();
    for (const DanfceItem& i : m.itens) {
        f.texto(i.cProd + u' ' + i.xProd);
        f.par(QStringLiteral("  ") + quantidade(i.qCom) + u' ' + i.uCom + QStringLiteral(" x ") +
                  unitario(i.vUnCom),
              valor(i.vProd));
    }

    // III: totals and payments
    f.separador();
    f.par(QStringLiteral("Qtde. total de itens"), QString::number(m.itens.size()));
    f.par(QStringLiteral("Valor total R$"), valor(m.vProd));
    const bool ajustes = !m.acrescimos().isZero() || !m.vDesc.isZero();
    if (!m.acrescimos().isZero()) f.par(QStringLiteral("Acréscimos R$"), valor(m.acrescimos()));
    if (!m.vDesc.isZero()) f.par(QStringLiteral("Desconto R$"), valor(-m.vDesc));
    if (ajustes) f.par(QStringLiteral("Valor a Pagar R$"), valor(m.vNF), true);
    f.par(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const DanfcePagamento& p : m.pagamentos)
        f.par(descricaotpag(p.tPag, p.xPag), valor(p.vPag));
    f.par(QStringLiteral("Troco R$"), valor(m.vTroco));

    // IV: query by access key
    f.separador();
    f.centro(QStringLiteral("Consulte pela Chave de Acesso em"), true);
    for (const QString& l : quebraurl(m.urlChave, n))
        f.centro(l);
    // The key's blocks are kept whole: as many as fit on a line.
    const QStringList blocos = chaveformatada(m.chave).split(u' ', Qt::SkipEmptyParts);
    QString linha;
    for (const QString& b : blocos) {
        if (!linha.isEmpty() && linha.size() + 1 + b.size() > n) {
            f.centro(linha);
            linha.clear();
        }
        linha += linha.isEmpty() ? b : u' ' + b;
    }
    if (!linha.isEmpty()) f.centro(linha);

    // VI: consumer
    f.separador();
    if (!m.destCNPJ.isEmpty())
        f.centro(QStringLiteral("CONSUMIDOR CNPJ: ") + cnpj(m.destCNPJ), true);
    else if (!m.destCPF.isEmpty())
        f.centro(QStringLiteral("CONSUMIDOR CPF: ") + cpf(m.destCPF), true);
    else if (!m.destIdEstrangeiro.isEmpty())
        f.centro(QStringLiteral("CONSUMIDOR Id. Estrangeiro: ") + m.destIdEstrangeiro, true);
    else
        f.centro(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), true);
    if (!m.destNome.isEmpty()) f.centro(m.destNome);
    if (const QString e = juntaEndereco(m.destEndereco); !e.isEmpty()) f.centro(e);

    // VII: number and protocol
    f.separador();
    f.centroPartes(
        {QStringLiteral("NFC-e nº %1 Série %2").arg(zeros(m.nNF, 9), zeros(m.serie, 3)), dataHora(m.dhEmi)},
        true);
    if (m.autorizada()) {
        f.centroPartes({QStringLiteral("Protocolo de autorização:"), m.nProt});
        f.centroPartes({QStringLiteral("Data de autorização:"), dataHora(m.dhRecbto)});
    }

    // VIII: fiscal messages
    if (m.contingencia()) contingencia(f, m, viaEstabelecimento);
    if (m.homologacao())
        f.centroPartes(
            {QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO –"), QStringLiteral("SEM VALOR FISCAL")},
            true);
    if (!m.infAdFisco.trimmed().isEmpty()) f.centro(m.infAdFisco);
    if (!m.xMsg.trimmed().isEmpty()) f.centro(m.xMsg);

    // V: QR code
    if (!m.qrCode.isEmpty()) f.qr();

    // IX: the shop's messages
    if (!m.vTotTrib.isZero() || !m.infCpl.trimmed().isEmpty()) f.separador();
    if (!m.vTotTrib.isZero())
        f.texto(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") +
                valor(m.vTotTrib));
    if (!m.infCpl.trimmed().isEmpty()) f.texto(m.infCpl);
    return f.linhas;
}

QStringList danfcetexto(const DanfceModelo& m, int colunas) {
    QStringList texto;
    for (const LinhaDanfce& l : danfcelinhas(m, colunas))
        if (!l.qrcode) texto << l.texto;
    return texto;
}

int larguradanfce(qint64 largura) {
    return largura < 150 ? 280 : int(largura);
}

int colunasdanfce(int largura) {
    return largura < 240 ? 32 : 48;
}

} // namespace quelvo::fiscal
