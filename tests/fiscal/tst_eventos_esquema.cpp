// The cancellation and inutilization requests checked against their official schemas before they leave:
// a good request passes, a broken one is refused naming its field, and missing schemas are said so.
#include "fiscal/xml_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

// Both packages are read from the folder the build provides.
const QString Esquemas = QStringLiteral(QUELVO_SCHEMAS_DIR);
// The NFe's package, as the terminal is configured; the event's package is published apart, inside it.
const QString PacoteNFe = Esquemas;
const QString PacoteCancelamento = Esquemas + QStringLiteral("/Evento_Canc_PL_v1.01");

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray elemento(const QByteArray& xml, const QByteArray& nome) {
    // The opening tag is searched with a trailing space, so only an element carrying attributes is
    // found; the first opening and first closing tag are used.
    const qsizetype a = xml.indexOf("<" + nome + " ");
    const qsizetype b = xml.indexOf("</" + nome + ">");
    // The length runs to the end of the closing tag: 3 counts the characters "<", "/" and ">"
    // around the name, so "ab" closes with five characters; either tag missing gives an empty
    // array.
    return a < 0 || b < 0 ? QByteArray() : xml.mid(a, b + nome.size() + 3 - a);
}

// A real signed cancellation request of São Paulo's homologation, out of its SOAP envelope.
QByteArray cancelamento() {
    return elemento(
        le(QStringLiteral(QUELVO_SAMPLES_DIR "/sefaz/"
                                            "envEvento-110111-cancelamento-SP-hom-2017.request.soap.xml")),
        "envEvento");
}

// An inutilization request as the terminal writes it, closed by that request's signature (the schema
// checks the signature's form, not its value).
QByteArray inutilizacao() {
    return "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
           "Id=\"ID35264182736500017165001000000007000000007\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
           "<cUF>35</cUF><ano>26</ano><CNPJ>41827365000171</CNPJ><mod>65</mod><serie>1</serie><nNFIni>7</"
           "nNFIni>"
           "<nNFFin>7</nNFFin><xJust>FALHA NO GERENCIAMENTO DA SEQUENCIA</xJust></infInut>" +
           elemento(cancelamento(), "Signature") + "</inutNFe>";
}

bool copia(const QString& de, const QString& para) {
    // Only top-level files are copied, so the cancellation package's subfolder inside the schemas
    // folder stays behind and the "nenhum" arrangement truly lacks it.
    if (!QDir().mkpath(para)) return false;
    // Packages laid flat share the signature's schema: the first copy stays.
    for (const QString& f : QDir(de).entryList(QDir::Files))
        if (!QFileInfo::exists(QDir(para).filePath(f)) &&
            !QFile::copy(QDir(de).filePath(f), QDir(para).filePath(f)))
            return false;
    return true;
}

} // namespace

class TestEventosEsquema : public QObject {
    Q_OBJECT

    ServicosXml m_xml;

private slots:
    void initTestCase() {
        // On failure, prints the schemas folder that was searched.
        QVERIFY2(QFileInfo::exists(PacoteCancelamento + QStringLiteral("/envEventoCancNFe_v1.00.xsd")),
                 qPrintable(Esquemas));
        QVERIFY(m_xml.status().ok());
        QVERIFY(cancelamento().contains("<Signature"));
    }

    void pedidos_data() {
        QTest::addColumn<bool>("inutilizar");
        QTest::addColumn<QByteArray>("de");
        QTest::addColumn<QByteArray>("para");
        QTest::addColumn<QString>("erro"); // empty: valid
        // Each row replaces "de" with "para" in the base request; an empty "para" deletes that
        // text, and an empty "de" leaves the request as it is.
        QTest::newRow("cancelamento") << false << QByteArray() << QByteArray() << QString();
        QTest::newRow("cancelamento sem fuso no momento")
            << false << QByteArray("16:52:50-03:00") << QByteArray("16:52:50")
            << QStringLiteral("O pedido de cancelamento da NFC-e tem um campo inválido: dhEvento.");
        QTest::newRow("cancelamento com justificativa curta")
            << false << QByteArray("Apenas um teste para ver como e montada a mensagem")
            << QByteArray("curta")
            << QStringLiteral("O pedido de cancelamento da NFC-e tem um campo inválido: detEvento/xJust.");
        QTest::newRow("cancelamento sem protocolo")
            << false << QByteArray("<nProt>135150001686732</nProt>") << QByteArray()
            << QStringLiteral("O pedido de cancelamento da NFC-e tem um campo inválido: detEvento/");
        QTest::newRow("cancelamento sem assinatura")
            << false << elemento(cancelamento(), "Signature") << QByteArray()
            << QStringLiteral("O pedido de cancelamento da NFC-e tem um campo inválido: evento.");
        QTest::newRow("inutilização") << true << QByteArray() << QByteArray() << QString();
        QTest::newRow("inutilização com o ano inteiro")
            << true << QByteArray("<ano>26</ano>") << QByteArray("<ano>2026</ano>")
            << QStringLiteral("O pedido de inutilização da NFC-e tem um campo inválido: ano.");
        QTest::newRow("inutilização com CNPJ formatado")
            << true << QByteArray("<CNPJ>41827365000171</CNPJ>")
            << QByteArray("<CNPJ>41.827.365/0001-71</CNPJ>")
            << QStringLiteral("O pedido de inutilização da NFC-e tem um campo inválido: CNPJ.");
        QTest::newRow("inutilização de outro modelo")
            << true << QByteArray("<mod>65</mod>") << QByteArray("<mod>59</mod>")
            << QStringLiteral("O pedido de inutilização da NFC-e tem um campo inválido: mod.");
        // Removing a closing tag breaks the XML itself, which is reported before any schema check.
        QTest::newRow("inutilização mal formada")
            << true << QByteArray("</xJust>") << QByteArray()
            << QStringLiteral("O pedido de inutilização da NFC-e não é um XML bem formado.");
    }
    void pedidos() {
        QFETCH(bool, inutilizar);
        QFETCH(QByteArray, de);
        QFETCH(QByteArray, para);
        QFETCH(QString, erro);
        QByteArray xml = inutilizar ? inutilizacao() : cancelamento();
        if (!de.isEmpty()) {
            // Confirms the text is present, so the replacement cannot silently do nothing and
            // leave a valid request.
            QVERIFY(xml.contains(de));
            xml.replace(de, para);
        }
        const Status s =
            inutilizar ? m_xml.validainutilizacao(xml, PacoteNFe) : m_xml.validacancelamento(xml, PacoteNFe);
        if (erro.isEmpty()) {
            QVERIFY2(s.ok(), qPrintable(s.error()));
        } else {
            QVERIFY(!s.ok());
            // Only the start of the message is compared, leaving room for details the validator
            // appends.
            QVERIFY2(s.error().startsWith(erro), qPrintable(s.error()));
        }
    }

    // The event's package is found flat in the configured folder, in a folder inside it, or beside it;
    // nowhere, the message says what is missing and where it was looked for.
    void pastasDosEsquemas_data() {
        QTest::addColumn<QString>("arranjo");
        QTest::newRow("tudo numa pasta") << QStringLiteral("junto");
        QTest::newRow("pacote dentro") << QStringLiteral("dentro");
        QTest::newRow("pacote ao lado") << QStringLiteral("lado");
        QTest::newRow("sem o pacote") << QStringLiteral("nenhum");
    }
    void pastasDosEsquemas() {
        QFETCH(QString, arranjo);
        QTemporaryDir raiz;
        const QString schemas = raiz.filePath(QStringLiteral("trabalho/Schemas"));
        // Every arrangement starts with the NFe package's files in trabalho/Schemas; only the
        // place of the cancellation package varies.
        QVERIFY(copia(PacoteNFe, schemas));
        if (arranjo == u"junto")
            QVERIFY(copia(PacoteCancelamento, schemas));
        else if (arranjo == u"dentro")
            QVERIFY(copia(PacoteCancelamento, schemas + QStringLiteral("/Evento_Canc_PL_v1.01")));
        else if (arranjo == u"lado")
            QVERIFY(
                copia(PacoteCancelamento, raiz.filePath(QStringLiteral("trabalho/Evento_Canc_PL_v1.01"))));

        // A fresh ServicosXml, so nothing found with the shared schemas folder carries over.
        ServicosXml xml;
        const Status s = xml.validacancelamento(cancelamento(), schemas);
        if (arranjo == u"nenhum")
            QCOMPARE(s.error(),
                     QStringLiteral("Os esquemas do cancelamento da NFC-e não foram encontrados (%1).")
                         .arg(schemas + QStringLiteral("/envEventoCancNFe_v1.00.xsd")));
        else
            QVERIFY2(s.ok(), qPrintable(s.error()));
        // The inutilization's schema belongs to the NFe's package.
        QVERIFY(xml.validainutilizacao(inutilizacao(), schemas).ok());
        // An empty schemas folder has no inutilization schema, and the message gives the path it
        // looked for.
        const QString vazia = raiz.filePath(QStringLiteral("vazia/Schemas"));
        QVERIFY(QDir().mkpath(vazia));
        QCOMPARE(xml.validainutilizacao(inutilizacao(), vazia).error(),
                 QStringLiteral("Os esquemas da inutilização da NFC-e não foram encontrados (%1).")
                     .arg(vazia + QStringLiteral("/inutNFe_v4.00.xsd")));
    }
};

QTEST_GUILESS_MAIN(TestEventosEsquema)
#include "tst_eventos_esquema.moc"
