// The DANFCe from real NFC-e documents: reading the XML, the roll text against golden files, the
// contingency and homologation texts, and the ESC/POS bytes with the QR code.
#include "fiscal/danfce.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <qrencode.h>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

QString amostras() {
    return QStringLiteral(QUELVO_SAMPLES_DIR);
}

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The RS document sent online, joined to the authority's protocol: the authorised nfeProc.
QByteArray nfeProcRS() {
    QByteArray nfe = le(amostras() + QStringLiteral("/nfce/nfce65-tpEmis1-online-RS-hom-2021.xml"));
    const QByteArray resposta =
        le(amostras() + QStringLiteral("/sefaz/retEnviNFe-cStat104-protNFe100-NFCe-SVRS-hom-2021.soap.xml"));
    const qsizetype ini = resposta.indexOf("<protNFe");
    const qsizetype fim = resposta.indexOf("</protNFe>");
    if (nfe.isEmpty() || ini < 0 || fim < 0) return {};
    if (nfe.startsWith("<?xml")) nfe = nfe.mid(nfe.indexOf("?>") + 2);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\">" +
           nfe + resposta.mid(ini, fim - ini + 10) + "</nfeProc>";
}

QByteArray contingenciaBA() {
    return le(amostras() + QStringLiteral("/nfce/nfce65-tpEmis9-offline-BA-hom-2018-signed.xml"));
}

QByteArray documento(const QString& nome) {
    if (nome == u"rs_autorizada") return nfeProcRS();
    if (nome == u"ba_contingencia") return contingenciaBA();
    return {};
}

#define AMOSTRA(var, nome)                                                                                   \
    const QByteArray var = documento(QStringLiteral(nome));                                                  \
    QVERIFY2(!var.isEmpty(), nome)

DanfceModelo modelo(const QByteArray& xml) {
    auto m = lenfce(xml);
    if (!m) qFatal("%s", qPrintable(m.error()));
    return m.value();
}

// The lines as one text, for notices that a narrow roll breaks into lines.
QString corrido(const QStringList& linhas) {
    QStringList partes;
    for (const QString& l : linhas)
        partes << l.trimmed();
    return partes.join(u' ');
}

int conta(const QStringList& linhas, const QString& texto) {
    int n = 0;
    for (const QString& l : linhas)
        n += l.contains(texto) ? 1 : 0;
    return n;
}

} // namespace

class TestDanfce : public QObject {
    Q_OBJECT

private slots:
    void leNfeProcAutorizada();
    void leContingencia();
    void recusaOQueNaoEhNfce_data();
    void recusaOQueNaoEhNfce();
    void textoDaBobina_data();
    void textoDaBobina();
    void mensagensFiscais();
    void consumidorIdentificado();
    void larguraDaBobina_data();
    void larguraDaBobina();
    void qrNativo();
    void qrEmImagem();
    void documentoEscpos();
    void quarentaColunasComQrEmImagem();
};

void TestDanfce::leNfeProcAutorizada() {
    AMOSTRA(xml, "rs_autorizada");
    const DanfceModelo m = modelo(xml);
    QCOMPARE(m.chave, QStringLiteral("43211105730928000145650010000002401717268120"));
    QCOMPARE(m.nNF, 240);
    QCOMPARE(m.serie, 1);
    QCOMPARE(m.tpAmb, 2);
    QVERIFY(!m.contingencia());
    QVERIFY(m.autorizada());
    QCOMPARE(m.nProt, QStringLiteral("143210000624926"));
    QCOMPARE(m.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
             QStringLiteral("11/11/2021 19:02:28"));
    QCOMPARE(m.dhEmi.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), QStringLiteral("11/11/2021 18:56:55"));
    QCOMPARE(m.emitCNPJ, QStringLiteral("42530613000180"));
    QCOMPARE(m.emitEndereco.xMun, QStringLiteral("Venâncio Aires"));
    QCOMPARE(m.itens.size(), 1);
    QCOMPARE(m.itens.at(0).vProd, Decimal(1));
    QCOMPARE(m.vNF, Decimal(1));
    QCOMPARE(m.vTotTrib, Decimal::parse(u"0.30").value());
    QCOMPARE(m.pagamentos.size(), 1);
    QCOMPARE(m.pagamentos.at(0).tPag, QStringLiteral("01"));
    QVERIFY(m.qrCode.startsWith(QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=4321")));
    QCOMPARE(m.urlChave, QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta"));
    QVERIFY(m.infAdFisco.contains(QStringLiteral("NÃO GERA DIREITO A CRÉDITO")));

    // The same document before its protocol came back is not authorised.
    const DanfceModelo semProtocolo =
        modelo(le(amostras() + QStringLiteral("/nfce/nfce65-tpEmis1-online-RS-hom-2021.xml")));
    QVERIFY(!semProtocolo.autorizada());
    QCOMPARE(semProtocolo.chave, m.chave);
}

void TestDanfce::leContingencia() {
    AMOSTRA(xml, "ba_contingencia");
    const DanfceModelo m = modelo(xml);
    QCOMPARE(m.tpEmis, 9);
    QVERIFY(m.contingencia());
    QVERIFY(!m.autorizada());
    QCOMPARE(m.xJust, QStringLiteral("PROBLEMAS TECNICOS"));
    QCOMPARE(m.itens.size(), 2);
    QCOMPARE(m.itens.at(1).vUnCom, Decimal::parse(u"53.78").value());
    QCOMPARE(m.vNF, Decimal(150));
    QCOMPARE(m.pagamentos.at(0).tPag, QStringLiteral("04"));
    QVERIFY(m.qrCode.contains(QStringLiteral("|2|2|01|150.00|")));
}

void TestDanfce::recusaOQueNaoEhNfce_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("vazio") << QByteArray();
    QTest::newRow("não é XML") << QByteArray("NFe 240 autorizada");
    QTest::newRow("XML cortado") << QByteArray("<NFe><infNFe Id=\"NFe1\"><ide><mod>65</mod>");
    QTest::newRow("sem infNFe") << QByteArray("<retEnviNFe><cStat>104</cStat></retEnviNFe>");
    QTest::newRow("NF-e modelo 55") << QByteArray(
        "<NFe><infNFe Id=\"NFe1\"><ide><mod>55</mod><nNF>1</nNF></ide></infNFe></NFe>");
}

void TestDanfce::recusaOQueNaoEhNfce() {
    QFETCH(QByteArray, xml);
    const auto m = lenfce(xml);
    QVERIFY(!m);
    QVERIFY(!m.error().isEmpty());
}

// The golden files are the roll form as the shop's customer reads it; QUELVO_UPDATE_GOLDEN=1 writes them
// again after a deliberate change of layout.
void TestDanfce::textoDaBobina_data() {
    QTest::addColumn<QString>("amostra");
    QTest::addColumn<int>("colunas");
    QTest::newRow("autorizada 80 mm") << QStringLiteral("rs_autorizada") << 48;
    QTest::newRow("autorizada 58 mm") << QStringLiteral("rs_autorizada") << 32;
    QTest::newRow("contingência 80 mm") << QStringLiteral("ba_contingencia") << 48;
    QTest::newRow("contingência 42 colunas") << QStringLiteral("ba_contingencia") << 42;
}

void TestDanfce::textoDaBobina() {
    QFETCH(QString, amostra);
    QFETCH(int, colunas);
    const QByteArray xml = documento(amostra);
    QVERIFY(!xml.isEmpty());
    const QStringList linhas = danfcetexto(modelo(xml), colunas);
    for (const QString& l : linhas) {
        QVERIFY2(l.size() <= colunas, qPrintable(l));
        QVERIFY2(!l.endsWith(u' '), qPrintable(l));
    }
    const QString texto = linhas.join(u'\n') + u'\n';
    const QString arquivo =
        QStringLiteral(QUELVO_FISCAL_GOLDEN "/danfce_%1_%2.txt").arg(amostra).arg(colunas);
    if (qEnvironmentVariableIsSet("QUELVO_UPDATE_GOLDEN")) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    const QString esperado = QString::fromUtf8(le(arquivo));
    QVERIFY2(!esperado.isEmpty(), qPrintable(arquivo));
    QCOMPARE(texto, esperado);
}

void TestDanfce::mensagensFiscais() {
    AMOSTRA(autorizada, "rs_autorizada");
    AMOSTRA(offline, "ba_contingencia");
    const QString homologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL");

    // Contingency: the two-line notice below the header and again below the identification, and no
    // protocol.
    const QStringList c = danfcetexto(modelo(offline), 48);
    QCOMPARE(conta(c, QStringLiteral("EMITIDA EM CONTINGÊNCIA")), 2);
    QCOMPARE(conta(c, QStringLiteral("Pendente de autorização")), 2);
    const int primeira = c.indexOf(QRegularExpression(QStringLiteral(".*EMITIDA EM CONTINGÊNCIA.*")));
    QVERIFY(primeira < c.indexOf(QRegularExpression(QStringLiteral("^Código Descrição"))));
    QVERIFY(c.lastIndexOf(QRegularExpression(QStringLiteral(".*EMITIDA EM CONTINGÊNCIA.*"))) >
            c.indexOf(QRegularExpression(QStringLiteral(".*NFC-e nº 000165439 Série 001.*"))));
    QCOMPARE(conta(c, QStringLiteral("Protocolo de autorização")), 0);
    QCOMPARE(corrido(c).count(homologacao), 1);

    // Authorised: the protocol; no contingency notice.
    const QStringList a = danfcetexto(modelo(autorizada), 48);
    QCOMPARE(conta(a, QStringLiteral("Protocolo de autorização: 143210000624926")), 1);
    QCOMPARE(conta(a, QStringLiteral("Data de autorização: 11/11/2021 19:02:28")), 1);
    QCOMPARE(conta(a, QStringLiteral("CONTINGÊNCIA")), 0);
    QCOMPARE(corrido(a).count(homologacao), 1);

    // Production: no homologation text.
    QByteArray producao = autorizada;
    producao.replace("<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
    const DanfceModelo p = modelo(producao);
    QCOMPARE(p.tpAmb, 1);
    QCOMPARE(conta(danfcetexto(p, 48), QStringLiteral("HOMOLOGAÇÃO")), 0);
}

void TestDanfce::consumidorIdentificado() {
    AMOSTRA(xml, "rs_autorizada");
    QCOMPARE(conta(danfcetexto(modelo(xml), 48), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")), 1);
    QByteArray comCpf = xml;
    comCpf.replace(
        "<det nItem=\"1\">",
        "<dest><CPF>12345678909</CPF><xNome>MARIA APARECIDA SOUZA</xNome><enderDest><xLgr>Av. Brasil"
        "</xLgr><nro>1500</nro><xBairro>Jardim</xBairro><xMun>Campinas</xMun><UF>SP</UF></enderDest>"
        "<indIEDest>9</indIEDest></dest><det nItem=\"1\">");
    const QStringList t = danfcetexto(modelo(comCpf), 48);
    QCOMPARE(conta(t, QStringLiteral("CONSUMIDOR CPF: 123.456.789-09")), 1);
    QCOMPARE(conta(t, QStringLiteral("MARIA APARECIDA SOUZA")), 1);
    QCOMPARE(conta(t, QStringLiteral("Av. Brasil, 1500, Jardim, Campinas, SP")), 1);
    QCOMPARE(conta(t, QStringLiteral("NÃO IDENTIFICADO")), 0);
}

void TestDanfce::larguraDaBobina_data() {
    QTest::addColumn<qint64>("largura");
    QTest::addColumn<int>("efetiva");
    QTest::addColumn<int>("colunas");
    QTest::newRow("sem largura: 280") << qint64(0) << 280 << 48;
    QTest::newRow("abaixo de 150") << qint64(149) << 280 << 48;
    QTest::newRow("58 mm") << qint64(200) << 200 << 32;
    QTest::newRow("80 mm") << qint64(302) << 302 << 48;
}

void TestDanfce::larguraDaBobina() {
    QFETCH(qint64, largura);
    QFETCH(int, efetiva);
    QFETCH(int, colunas);
    QCOMPARE(larguradanfce(largura), efetiva);
    QCOMPARE(colunasdanfce(larguradanfce(largura)), colunas);
}

void TestDanfce::qrNativo() {
    const QString url = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=4321|2|2|1|75FF");
    const QByteArray b = qrcodeescpos(url, QrNaImpressora::Nativo, 5);
    // model 2, module 5 dots, correction M, the data stored with its length, then printed
    const QByteArray dados = url.toUtf8();
    const int n = int(dados.size()) + 3;
    QVERIFY(b.startsWith(QByteArray::fromHex("1d286b040031413200")));
    QVERIFY(b.contains(QByteArray::fromHex("1d286b0300314305")));
    QVERIFY(b.contains(QByteArray::fromHex("1d286b0300314531")));
    QVERIFY(b.contains(QByteArray("\x1d(k", 3) + char(n & 0xFF) + char(n >> 8) + "1P0" + dados));
    QVERIFY(b.endsWith(QByteArray::fromHex("1d286b0300315130")));
    QVERIFY(qrcodeescpos(url, QrNaImpressora::Nenhum).isEmpty());
    QVERIFY(qrcodeescpos(QString(), QrNaImpressora::Nativo).isEmpty());
}

// The raster image read back dot by dot is the QR symbol libqrencode makes of the same text.
void TestDanfce::qrEmImagem() {
    const QString url =
        QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx?p=2918|2|2|01|150.00");
    const int modulo = 4;
    const QByteArray b = qrcodeescpos(url, QrNaImpressora::Imagem, modulo);
    QVERIFY(b.startsWith(QByteArray("\x1dv0\x00", 4)));
    const int bytesPorLinha = uchar(b.at(4)) | (uchar(b.at(5)) << 8);
    const int altura = uchar(b.at(6)) | (uchar(b.at(7)) << 8);
    QCOMPARE(b.size(), 8 + bytesPorLinha * altura);

    QRcode* qr = QRcode_encodeString8bit(url.toUtf8().constData(), 0, QR_ECLEVEL_M);
    QVERIFY(qr);
    const int margem = 2;
    QCOMPARE(altura, (qr->width + 2 * margem) * modulo);
    const auto ponto = [&](int x, int y) {
        return (uchar(b.at(8 + y * bytesPorLinha + x / 8)) >> (7 - x % 8)) & 1;
    };
    bool igual = true;
    for (int my = -margem; my < qr->width + margem && igual; ++my)
        for (int mx = -margem; mx < qr->width + margem; ++mx) {
            const bool preto =
                my >= 0 && mx >= 0 && my < qr->width && mx < qr->width && (qr->data[my * qr->width + mx] & 1);
            const int x = (mx + margem) * modulo + 1, y = (my + margem) * modulo + 1;
            if (ponto(x, y) != int(preto)) {
                igual = false;
                break;
            }
        }
    QRcode_free(qr);
    QVERIFY(igual);
}

void TestDanfce::documentoEscpos() {
    AMOSTRA(xml, "rs_autorizada");
    const DanfceModelo m = modelo(xml);
    printing::ModeloImpressora epson;
    epson.inicializar = QByteArray("\x1b@", 2);
    epson.ativa_negrito = QByteArray("\x1b"
                                     "E\x01",
                                     3);
    epson.desativa_negrito = QByteArray("\x1b"
                                        "E\x00",
                                        3);
    epson.guilhotina = QByteArray("\x1dV\x01", 3);
    epson.pagina = printing::PaginaDeCodigo(QStringLiteral("CP850"));

    const QByteArray nativo = danfceescpos(m, epson, 48, QrNaImpressora::Nativo, 3);
    QVERIFY(nativo.startsWith(epson.inicializar));
    QVERIFY(nativo.endsWith(QByteArray("\r\n\r\n\r\n") + epson.guilhotina));
    // Text in the model's code page, bold lines between its sequences; the dash the page lacks as "-".
    const QByteArray homologacao =
        epson.pagina.codifica(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO -"));
    const qsizetype onde = nativo.indexOf(homologacao + epson.desativa_negrito);
    QVERIFY(onde > 0);
    QVERIFY(nativo.lastIndexOf(epson.ativa_negrito, onde) > nativo.lastIndexOf("\r\n", onde));
    // The QR code centred, as the printer's own command with the document's text.
    const QByteArray qr = qrcodeescpos(m.qrCode, QrNaImpressora::Nativo, 5);
    QVERIFY(nativo.contains(QByteArray("\x1b"
                                       "a\x01",
                                       3) +
                            qr + "\r\n" +
                            QByteArray("\x1b"
                                       "a\x00",
                                       3)));

    const QByteArray imagem = danfceescpos(m, epson, 32, QrNaImpressora::Imagem, 0);
    QVERIFY(imagem.contains(qrcodeescpos(m.qrCode, QrNaImpressora::Imagem, 4)));
    QVERIFY(!imagem.contains("\x1d(k"));

    const QByteArray texto = danfceescpos(m, printing::ModeloImpressora{}, 48, QrNaImpressora::Nenhum, 0);
    QVERIFY(!texto.contains('\x1b') && !texto.contains('\x1d'));
    QVERIFY(texto.contains("Consulte pela Chave de Acesso em"));
}

// A plain-text printer model of 40 columns: the form at its width, the QR code as a raster image, the
// address whole, a quantity with its four decimals and an en dash shown as "-" (golden bytes).
void TestDanfce::quarentaColunasComQrEmImagem() {
    AMOSTRA(xml, "rs_autorizada");
    DanfceModelo m = modelo(xml);
    QVERIFY(!m.itens.isEmpty());
    m.itens[0].qCom = Decimal::parse(u"0.2468").value();
    m.itens[0].uCom = QStringLiteral("KG");
    m.infCpl = QStringLiteral("Troca em 7 dias – guarde este cupom");
    m.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    const printing::ModeloImpressora texto; // no sequences, 40 columns
    const int colunas = colunasescpos(texto, 280);
    QCOMPARE(colunas, 40);
    const QrNaImpressora qr = qrdomodelo(2);
    QCOMPARE(qr, QrNaImpressora::Imagem);
    const QByteArray b = danfceescpos(m, texto, colunas, qr, 0);
    QVERIFY(b.contains(qrcodeescpos(m.qrCode, QrNaImpressora::Imagem, 4)));
    QVERIFY(b.contains("0,2468 KG x "));
    QVERIFY(b.contains("Troca em 7 dias - guarde este cupom"));
    // Every line within the width; the consultation address on its own lines, whole when they are put
    // together again (broken only after "/", "." or "?").
    QString junto;
    for (const QString& l : danfcetexto(m, colunas)) {
        QVERIFY2(l.size() <= 40, qPrintable(l));
        junto += l.trimmed();
    }
    QVERIFY(junto.contains(m.urlChave));
    const QStringList linhas = danfcetexto(m, colunas);
    const auto inicio = std::find_if(linhas.begin(), linhas.end(),
                                     [](const QString& l) { return l.trimmed().startsWith(QStringLiteral("https://")); });
    QVERIFY(inicio != linhas.end());
    QVERIFY2(inicio->endsWith(u'/') || inicio->endsWith(u'.'), qPrintable(*inicio));
    const QString arquivo = QStringLiteral(QUELVO_FISCAL_GOLDEN "/danfce_rs_autorizada_40_qr_imagem.bin");
    if (qEnvironmentVariableIsSet("QUELVO_UPDATE_GOLDEN")) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    const QByteArray esperado = le(arquivo);
    QVERIFY2(!esperado.isEmpty(), qPrintable(arquivo));
    QVERIFY(b == esperado);
}

QTEST_GUILESS_MAIN(TestDanfce)
#include "tst_danfce.moc"
