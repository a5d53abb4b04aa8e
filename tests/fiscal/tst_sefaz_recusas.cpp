// What a strict authority refuses: documents with one defect each, signed again so that only the defect
// is wrong, sent the way the terminal sends them; the double answers each with the authority's code.
#include "sefaz_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

// A document taken apart to be changed: the NFe without its supplement and signature, and its QR code.
struct Nota {
    QByteArray xml;
    QString enderecoQr;
    QStringList parametros;
    QString hash; // set: written instead of the right hash
};
using Defeito = std::function<void(Nota&)>;

// The `n`-th element `tag`'s text replaced.
void troca(QByteArray& xml, const char* tag, const QByteArray& novo, int n = 0) {
    const QRegularExpression re(QStringLiteral("<%1>[^<]*</%1>").arg(QString::fromLatin1(tag)));
    auto it = re.globalMatch(QString::fromUtf8(xml));
    for (int i = 0; it.hasNext(); ++i) {
        const auto m = it.next();
        if (i != n) continue;
        const QByteArray antes = xml.left(QString::fromUtf8(xml).left(m.capturedStart()).toUtf8().size());
        const QByteArray depois = xml.mid(antes.size() + m.captured().toUtf8().size());
        xml = antes + "<" + tag + ">" + novo + "</" + tag + ">" + depois;
        return;
    }
    QFAIL(tag);
}
QByteArray texto(const QByteArray& xml, const char* tag) {
    return textoxml(xml, QString::fromLatin1(tag)).toUtf8();
}
QString sha1(const QString& s) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}
// Modulus 11, weights 2 to 9 from the right, over character values minus 48.
int dv(const QString& k) {
    int soma = 0, peso = 2;
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += (k[i].unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma % 11 < 2 ? 0 : 11 - soma % 11;
}
// The key written again from the fields it is made of, as a program that builds it right would.
void rechaveia(Nota& n) {
    const QByteArray& x = n.xml;
    const QString k43 = QString::fromUtf8(texto(x, "cUF") + texto(x, "dhEmi").mid(2, 2) + texto(x, "dhEmi").mid(5, 2) +
                                          texto(x, "CNPJ") + "65" + texto(x, "serie").rightJustified(3, '0') +
                                          texto(x, "nNF").rightJustified(9, '0') + texto(x, "tpEmis") + texto(x, "cNF"));
    const QString chave = k43 + QString::number(dv(k43));
    n.xml.replace(QRegularExpression(QStringLiteral("Id=\"NFe[0-9A-Z]{44}\"")).match(QString::fromUtf8(n.xml)).captured().toUtf8(),
                  "Id=\"NFe" + chave.toLatin1() + "\"");
    troca(n.xml, "cDV", QByteArray::number(dv(k43)));
    n.parametros[0] = chave;
}

} // namespace

Q_DECLARE_METATYPE(Defeito)

class TestSefazRecusas : public QObject, protected test::SefazFixture {
    Q_OBJECT

private slots:
    void initTestCase_data() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    }
    void initTestCase() { preparaCertificados(); }
    void init() { abreLoja(); }
    void cleanup() { fechaLoja(); }

    void defectiveDocumentRefused_data();
    void defectiveDocumentRefused();
};

void TestSefazRecusas::defectiveDocumentRefused_data() {
    QTest::addColumn<Defeito>("defeito");
    QTest::addColumn<bool>("contingencia");
    QTest::addColumn<int>("horas");       // between the signing and the sending
    QTest::addColumn<bool>("quebraAssinatura");
    QTest::addColumn<int>("cStat");
    const auto nada = Defeito([](Nota&) {});

    QTest::newRow("wrong key check digit") << Defeito([](Nota& n) {
        const QString id = QRegularExpression(QStringLiteral("Id=\"NFe([0-9]{44})\"")).match(QString::fromUtf8(n.xml)).captured(1);
        const QString errada = id.left(43) + QString::number((id[43].digitValue() + 1) % 10);
        n.xml.replace(id.toLatin1(), errada.toLatin1());
        n.parametros[0] = errada;
    }) << false << 0 << false << 502;
    QTest::newRow("cNF differs from the key")
        << Defeito([](Nota& n) { troca(n.xml, "cNF", "13572468"); }) << false << 0 << false << 562;
    QTest::newRow("vNF breaks the formula") << Defeito([](Nota& n) {
        troca(n.xml, "vNF", "26.90");
        troca(n.xml, "vPag", "26.90");
    }) << false << 0 << false << 610;
    QTest::newRow("short payment") << Defeito([](Nota& n) { troca(n.xml, "vPag", "20.00"); }) << false << 0 << false << 767;
    QTest::newRow("dhEmi ten minutes late")
        << Defeito([](Nota& n) { troca(n.xml, "dhEmi", "2026-03-10T14:20:00-03:00"); }) << false << 0 << false << 704;
    QTest::newRow("dhEmi ten minutes ahead")
        << Defeito([](Nota& n) { troca(n.xml, "dhEmi", "2026-03-10T14:40:00-03:00"); }) << false << 0 << false << 703;
    QTest::newRow("QR with another key") << Defeito([](Nota& n) {
        const QString k43 = n.parametros[0].left(25) + QStringLiteral("000000999") + n.parametros[0].mid(34, 9);
        n.parametros[0] = k43 + QString::number(dv(k43));
    }) << false << 0 << false << 397;
    QTest::newRow("QR of production") << Defeito([](Nota& n) { n.parametros[2] = QStringLiteral("1"); })
                                      << false << 0 << false << 397;
    QTest::newRow("QR hash wrong") << Defeito([](Nota& n) { n.hash = QString(40, u'A'); }) << false << 0 << false << 464;
    QTest::newRow("emitter is not the certificate's") << Defeito([](Nota& n) {
        troca(n.xml, "CNPJ", "11222333000181");
        rechaveia(n);
    }) << false << 0 << false << 213;
    QTest::newRow("consumer CPF with a wrong check digit") << Defeito([](Nota& n) {
        const QByteArray dest = "<dest><CPF>52998224726</CPF><xNome>MARIA</xNome><indIEDest>9</indIEDest></dest>";
        const qsizetype a = n.xml.indexOf("<dest>");
        if (a >= 0)
            n.xml.replace(a, n.xml.indexOf("</dest>") + 7 - a, dest);
        else
            n.xml.insert(n.xml.indexOf("</emit>") + 7, dest);
    }) << false << 0 << false << 237;
    QTest::newRow("12.500,00 unidentified") << Defeito([](Nota& n) {
        n.xml.replace(">25.90<", ">12500.00<");
        n.xml.replace(">25.9000000000<", ">12500.0000000000<");
    }) << false << 0 << false << 750;
    QTest::newRow("production sent to homologation")
        << Defeito([](Nota& n) { troca(n.xml, "tpAmb", "1"); }) << false << 0 << false << 252;
    QTest::newRow("vProd is not qCom x vUnCom")
        << Defeito([](Nota& n) { troca(n.xml, "vUnCom", "20.0000000000"); }) << false << 0 << false << 629;
    QTest::newRow("batch fails its schema")
        << Defeito([](Nota& n) { troca(n.xml, "natOp", ""); }) << false << 0 << false << 225;
    QTest::newRow("signature broken") << nada << false << 0 << true << 297;
    QTest::newRow("contingency note three days old") << nada << true << 72 << false << 704;
    QTest::newRow("contingency note of yesterday") << nada << true << 20 << false << 100;
}

void TestSefazRecusas::defectiveDocumentRefused() {
    QFETCH(Defeito, defeito);
    QFETCH(bool, contingencia);
    QFETCH(int, horas);
    QFETCH(bool, quebraAssinatura);
    QFETCH(int, cStat);
    NFCeMontada doc = monta(601);
    if (contingencia) {
        fiscal::OpcoesNFCe o = opcoes(doc.nNF);
        o.contingenciaDesde = m_loja->clock.now();
        auto c = fiscal::montanfce(*m_loja->ctx, 601, o);
        QVERIFY2(c.ok(), qPrintable(c.error()));
        doc = c.value();
    }
    // Taken apart, changed, signed again.
    Nota n;
    const QString qr = textoxml(doc.xml, u"qrCode");
    n.enderecoQr = qr.left(qr.indexOf(QStringLiteral("?p=")));
    n.parametros = qr.mid(qr.indexOf(QStringLiteral("?p=")) + 3).section(u'|', 0, -2).split(u'|');
    n.xml = doc.xml;
    n.xml.remove(n.xml.indexOf("<infNFeSupl>"), n.xml.indexOf("</Signature>") + 12 - n.xml.indexOf("<infNFeSupl>"));
    defeito(n);
    if (QTest::currentTestFailed()) return;
    auto assinado = m_xml->assina(n.xml, *m_cfg->certificado);
    QVERIFY2(assinado.ok(), qPrintable(assinado.error()));
    if (contingencia) n.parametros[5] = QString::fromLatin1(assinado->digestValue.toLatin1().toHex());
    const QString p = n.parametros.join(u'|');
    const QString url = n.enderecoQr + QStringLiteral("?p=") + p + u'|' + (n.hash.isEmpty() ? sha1(p + test::CscTeste) : n.hash);
    auto completo = m_xml->incluisupl(assinado->xml, url, textoxml(doc.xml, u"urlChave"));
    QVERIFY2(completo.ok(), qPrintable(completo.error()));
    doc.xml = completo.value();
    if (quebraAssinatura) doc.xml.replace("<xProd>", "<xProd>X");
    m_loja->clock.advance(horas * 3600);

    auto t = transmissor(doDuble());
    const TRetorno_NFe_Sefaz ret = t.transmitenfce(doc, 601, {});
    QVERIFY2(int(ret.cStat) == cStat, qPrintable(QStringLiteral("%1 %2 / %3").arg(ret.cStat).arg(ret.xMotivo, m_duble->problemas.join(u';'))));
    QCOMPARE(ret.retorno, cStat == 100 ? 0 : 4);
    QCOMPARE(m_duble->autorizadas.size(), cStat == 100 ? 1 : 0);
    if (cStat != 100) QCOMPARE(m_duble->problemas.size(), 1);
    m_duble->problemas.clear();
}

QTEST_GUILESS_MAIN(TestSefazRecusas)
#include "tst_sefaz_recusas.moc"
