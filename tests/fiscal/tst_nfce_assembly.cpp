// The NFC-e of recorded sales: golden documents (compared before the signature), each checked against the
// official schemas with xmllint and its signature verified with xmlsec1; the refusals of sales that do
// not add up; the number, key and reform rules.
#include "fiscal/nfce.h"
#include "fiscal/qrcode.h"
#include "nfce_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

// The document indented, one element a line, for golden files a person can read and diff.
QByteArray indentado(const QByteArray& xml) {
    // Rebuilds the document from reader events into a fresh writer, so the golden file depends
    // only on the elements, attributes and non-blank text, never on the spacing the builder
    // emitted.
    QByteArray saida;
    QXmlStreamReader r(xml);
    QXmlStreamWriter w(&saida);
    w.setAutoFormatting(true);
    // One space per nesting level, enough for a line diff to point at the changed element.
    w.setAutoFormattingIndent(1);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            w.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            w.writeStartElement(r.name().toString());
            // Every namespace declaration on an element is written back as the default namespace;
            // attributes are copied by qualified name.
            for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
                w.writeDefaultNamespace(ns.namespaceUri().toString());
            for (const QXmlStreamAttribute& a : r.attributes())
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace-only text between tags is dropped so it does not mix with the writer's
            // own line breaks and indentation; text with any other character is kept as written.
            if (!r.isWhitespace()) w.writeCharacters(r.text().toString());
            break;
        // Comments, processing instructions and DTD events are not carried into the indented copy.
        default:
            break;
        }
    }
    return saida;
}

// Runs an external tool with stdout and stderr merged, so the text handed back for a failure
// message holds whatever the tool printed. `*codigo` is the exit code, or -1 when the tool crashed
// or did not end within 60 s.
QString rodaProcesso(const QString& programa, const QStringList& args, int* codigo) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    // waitForFinished also returns false when the program never started, so a tool that cannot be
    // launched is reported as not finishing, with code -1.
    if (!p.waitForFinished(60000)) {
        *codigo = -1;
        return QStringLiteral("%1 did not finish").arg(programa);
    }
    *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// Text of the first `<nome>…</nome>` element whose content has no '<' and whose tag has no
// attributes; an empty string when there is none, which is how the tests check that an element
// such as vTroco is absent.
QString tag(const QByteArray& xml, const char* nome) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1StringView(nome)));
    return re.match(QString::fromUtf8(xml)).captured(1);
}

} // namespace

// Builds NFC-e documents from sales recorded in a fresh test shop and checks them against golden
// files, the official schema (xmllint) and signature verification (xmlsec1). Certificates and the
// shared XML services are set up once in initTestCase.
class TestNfceAssembly : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenDocuments_data();
    void goldenDocuments();
    void productMissingFromRegister();
    void paymentsAgainstTotal_data();
    void paymentsAgainstTotal();
    void servicesKeptOutOfTheDocument();
    void consumerIdentification();
    void reformOnlyFrom2026();
    void numberDrawnAndKeyKept();
    void invalidFieldIsNamed();
    void offlineContingencyQrCode();
    void taxDataPrecedence();
    void technicalResponsible_data();
    void technicalResponsible();
    void normalRegimeIcms_data();
    void normalRegimeIcms();

private:
    // A shop on `engine`; null (test skipped) when the engine is not available.
    std::unique_ptr<test::LojaFiscal> loja(const QString& engine = QStringLiteral("sqlite"));
    // Options shared by the tests: a fixed numeric code generator keeps cNF, and so the key and
    // golden files, the same on every run. `servicos` points at the fixture's XML services.
    // Passing 0 as the number lets the assembly draw the next one from `sistema.numero_nfce`, as
    // productMissingFromRegister and numberDrawnAndKeyKept rely on.
    OpcoesNFCe opcoes(qint64 numero) {
        OpcoesNFCe o;
        o.numero = numero;
        o.verProc = QStringLiteral("Z.V. v.1.0.0.0");
        o.geradorCodigo = [] { return quint32(48213570); };
        o.servicos = m_xml.get();
        return o;
    }
    void confereAssinatura(const QByteArray& xml, const QString& nome);
    void confereEsquema(const QByteArray& xml, const QString& nome);

    // Holds the generated certificates and every file handed to xmllint or xmlsec1, plus the
    // `.actual.xml` written when a golden comparison fails.
    QTemporaryDir m_pasta;
    test::CertificadosDeTeste m_certs;
    // Created in initTestCase; opcoes() hands out this raw pointer, so it must outlive every
    // montanfce call that uses it.
    std::unique_ptr<ServicosXml> m_xml;
};

// Both external tools are required up front; without them the whole case fails instead of each
// test failing later inside rodaProcesso.
void TestNfceAssembly::initTestCase() {
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty(),
             "xmlsec1 is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty(),
             "xmllint is not installed");
    QString why;
    // Certificates are issued for the test shop's CNPJ, the one the documents are signed for and
    // that xmlsec1 later trusts through `certPem`.
    QVERIFY2(test::geraCertificados(m_pasta.path(), test::CnpjLoja, &m_certs, &why), qPrintable(why));
    m_xml = std::make_unique<ServicosXml>();
    QVERIFY2(m_xml->status().ok(), qPrintable(m_xml->status().error()));
}

// A shop that cannot be prepared is only skipped (null) when the reason is that the engine's
// server is missing; any other failure aborts the whole run with qFatal.
std::unique_ptr<test::LojaFiscal> TestNfceAssembly::loja(const QString& engine) {
    auto l = std::make_unique<test::LojaFiscal>();
    QString why;
    if (!l->prepara(engine, m_certs, &why)) {
        if (!l->semServidor()) qFatal("the shop could not be prepared: %s", qPrintable(why));
        return nullptr;
    }
    return l;
}

// Verifies the enveloped signature of the signed XML: the test certificate is the only trusted
// one, and `--id-attr:Id` on infNFe in the NF-e namespace lets the signature's reference to the
// element's Id resolve. Exit code 0 means verified; otherwise xmlsec1's output is the failure
// message.
void TestNfceAssembly::confereAssinatura(const QByteArray& xml, const QString& nome) {
    const QString arquivo = QDir(m_pasta.path()).filePath(nome + QStringLiteral("-assinado.xml"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    int codigo = 0;
    const QString saida = rodaProcesso(QStringLiteral("xmlsec1"),
                                       {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                                        m_certs.certPem, QStringLiteral("--id-attr:Id"),
                                        QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), arquivo},
                                       &codigo);
    QVERIFY2(codigo == 0, qPrintable(saida));
}

// Validates the signed document against the v4.00 schema from the test schema folder; xmllint's
// output becomes the failure message.
void TestNfceAssembly::confereEsquema(const QByteArray& xml, const QString& nome) {
    const QString arquivo = QDir(m_pasta.path()).filePath(nome + QStringLiteral("-esquema.xml"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    int codigo = 0;
    const QString saida = rodaProcesso(QStringLiteral("xmllint"),
                                       {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        test::pastaEsquemas() + QStringLiteral("/nfe_v4.00.xsd"), arquivo},
                                       &codigo);
    QVERIFY2(codigo == 0, qPrintable(saida));
}

// Each row names a sale number that picks a case in goldenDocuments' switch and a golden file
// `nfce_<nome>.xml`. "cash pg" shares the sqlite golden file, so the two engines must produce the
// same document.
void TestNfceAssembly::goldenDocuments_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint64>("venda");
    QTest::newRow("cash") << QStringLiteral("sqlite") << QStringLiteral("dinheiro") << qint64(101);
    QTest::newRow("cash pg") << QStringLiteral("pg") << QStringLiteral("dinheiro") << qint64(101);
    QTest::newRow("card") << QStringLiteral("sqlite") << QStringLiteral("cartao") << qint64(102);
    QTest::newRow("pix") << QStringLiteral("sqlite") << QStringLiteral("pix") << qint64(103);
    QTest::newRow("consumer cpf") << QStringLiteral("sqlite") << QStringLiteral("consumidor_cpf")
                                  << qint64(104);
    QTest::newRow("no consumer") << QStringLiteral("sqlite") << QStringLiteral("sem_consumidor")
                                 << qint64(105);
    QTest::newRow("service line") << QStringLiteral("sqlite") << QStringLiteral("servico") << qint64(106);
    QTest::newRow("delivery") << QStringLiteral("sqlite") << QStringLiteral("entrega") << qint64(107);
    QTest::newRow("discount") << QStringLiteral("sqlite") << QStringLiteral("desconto") << qint64(108);
    QTest::newRow("ibs cbs") << QStringLiteral("sqlite") << QStringLiteral("ibscbs") << qint64(109);
}

// Each case records a sale, its items and payments with amounts that add up, then assembles it
// with the sale number as the NFC-e number and checks numbering, key, QR code prefix, layout,
// golden file, schema and signature.
void TestNfceAssembly::goldenDocuments() {
    QFETCH(QString, engine);
    QFETCH(QString, nome);
    QFETCH(qint64, venda);
    auto l = loja(engine);
    QUELVO_REQUIRE_DB(l, QStringLiteral("PostgreSQL is not available"));
    bool ok = false;
    switch (venda) {
    // 2 × 25.90 + 10 × 0.35 = 51.80 + 3.50 = 55.30; paid 60.00, so 4.70 of change.
    case 101: // cash with change; the default consumer has no CPF
        ok = l->venda(101, 1, "55.30", "55.30") && l->item(101, 1, 1, "2", "25.90") &&
             l->item(101, 2, 3, "10", "0.35") && l->pagamento(101, 1, QStringLiteral("DINHEIRO"), "60.00");
        break;
    // 3 × 8.99 + 2 × 54.00 = 26.97 + 108.00 = 134.97, paid in full by card with the acquirer's
    // CNPJ, brand, authorisation and NSU.
    case 102: // card of an integrated terminal, to a company; goods under tax substitution
        ok = l->venda(102, 3, "134.97", "134.97") && l->item(102, 1, 2, "3", "8.99") &&
             l->item(102, 2, 5, "2", "54.00") &&
             l->pagamento(102, 1, QStringLiteral("CARTAO CREDITO"), "134.97",
                          {{"tpIntegra", 1},
                           {"CNPJ", QStringLiteral("01.027.058/0001-91")},
                           {"tBand", 1},
                           {"cAut", QStringLiteral("654321")},
                           {"NSU", QStringLiteral("000123")}});
        break;
    // 0.735 × 42.90 = 31.5315, recorded as 31.53; the two PIX payments 20.00 + 11.53 make it up.
    case 103: // an integrated PIX and one of a plain terminal; a weighed item
        ok = l->venda(103, 1, "31.53", "31.53") && l->item(103, 1, 4, "0.735", "42.90") &&
             l->pagamento(103, 1, QStringLiteral("PIX"), "20.00",
                          {{"tpIntegra", 1},
                           {"evento", 9},
                           {"NSU", QStringLiteral("E18236120202603101430s0A1B2C3D4E5")}}) &&
             l->pagamento(103, 2, QStringLiteral("PIX MAQUININHA"), "11.53", {{"tpIntegra", 2}});
        break;
    case 104: // a registered consumer with CPF and address; an identifier; a seller who is not the attendant
        ok = l->venda(104, 2, "25.90", "25.90", "0", "0", "0", "0", "0", 1) &&
             l->item(104, 1, 1, "1", "25.90") && l->pagamento(104, 1, QStringLiteral("DINHEIRO"), "25.90") &&
             test::insere(l->banco(), "cupom9",
                          {{"numero", 104},
                           {"id1", QStringLiteral("ABC1D23")},
                           {"descricao_id1", QStringLiteral("Placa")}});
        break;
    // 4 × 0.35 = 1.40; customer 999 and "VALE DA CASA" both lie outside the shop's tables.
    case 105: // a customer that is not in the register; a method outside the payment table
        ok = l->venda(105, 999, "1.40", "1.40") && l->item(105, 1, 3, "4", "0.35") &&
             l->pagamento(105, 1, QStringLiteral("VALE DA CASA"), "1.40");
        break;
    // Product 25.90 plus service 30.00 gives the sale's 55.90.
    case 106: // a service charged with a product
        ok = l->venda(106, 1, "25.90", "55.90", "0", "0", "30.00") && l->item(106, 1, 1, "1", "25.90") &&
             l->servico(106, 7, QStringLiteral("INSTALACAO"), "1", "30.00") &&
             l->pagamento(106, 1, QStringLiteral("DINHEIRO"), "55.90");
        break;
    // 6 × 8.99 = 53.94, plus 2.00 and 7.50 gives 63.44.
    case 107: // home delivery with freight and charges
        ok = l->venda(107, 2, "53.94", "63.44", "0", "0", "0", "2.00", "7.50") &&
             l->item(107, 1, 2, "6", "8.99") && l->entrega(107, 2) &&
             l->pagamento(107, 1, QStringLiteral("DINHEIRO"), "63.44");
        break;
    // 2 × 25.90 less 10 % is 51.80 − 5.18; 54.00 less 5 % is 54.00 − 2.70; 105.80 − 7.88 (both
    // item discounts) − 0.35 = 97.57.
    case 108: // item discounts in percent and a general discount on the total; a debit card outside TEF
        ok = l->venda(108, 1, "105.80", "97.57", "7.88", "0.35") && l->item(108, 1, 1, "2", "25.90", "10") &&
             l->item(108, 2, 5, "1", "54.00", "5") &&
             l->pagamento(108, 1, QStringLiteral("CARTAO DEBITO"), "97.57");
        break;
    // 25.90 less 10 % (2.59) plus 54.00 gives 79.90 − 2.59 = 77.31; 80.00 paid.
    case 109: // the tax reform's groups (IBS/CBS on the rice's value less its discount in money; IS,
              // reduction and deferral on the beer)
        ok = l->configura("aliqfixasreformatrib2026", true) && l->venda(109, 1, "79.90", "77.31", "2.59") &&
             l->item(109, 1, 1, "1", "25.90", "10") && l->item(109, 2, 5, "1", "54.00") &&
             l->pagamento(109, 1, QStringLiteral("DINHEIRO"), "80.00");
        break;
    }
    // Also false when the sale number matches no case, since `ok` starts false.
    QVERIFY(ok);

    // With the number equal to the sale number, the cupom row must afterwards record that same
    // NFC-e number.
    auto r = montanfce(*l->ctx, venda, opcoes(venda));
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(l->banco()
                 .scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {venda})
                 .value()
                 .toLongLong(),
             venda);
    QVERIFY(chavevalida(r->chave));
    QVERIFY(r->xml.contains("<infNFeSupl><qrCode>https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" +
                            r->chave.toLatin1() + "|2|2|1|"));
    // One line from the root on: the authority refuses line breaks between the tags.
    QVERIFY(!r->xml.mid(r->xml.indexOf("<NFe")).contains('\n'));
    // The CSC is only used to hash the QR code and must never be written into the document.
    QVERIFY(!r->xml.contains(test::CscTeste.toLatin1()));

    // The document before the signature against its golden file.
    const QString golden = QStringLiteral(QUELVO_FISCAL_GOLDEN "/nfce_%1.xml").arg(nome);
    const QByteArray atual = indentado(r->xmlSemAssinatura);
    // With QUELVO_UPDATE_GOLDEN set, sqlite rows overwrite their golden file first, so the
    // comparison that follows passes for them; the pg row still compares against what sqlite
    // wrote.
    if (qEnvironmentVariableIsSet("QUELVO_UPDATE_GOLDEN") && engine == u"sqlite") {
        QFile g(golden);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(atual);
    }
    QFile g(golden);
    QVERIFY2(g.open(QIODevice::ReadOnly), qPrintable(golden));
    const QByteArray esperado = g.readAll();
    // On a mismatch the indented output is saved in the temporary folder so it can be diffed
    // against the golden file.
    if (atual != esperado) {
        const QString fora = QDir(m_pasta.path()).filePath(nome + QStringLiteral(".actual.xml"));
        QFile a(fora);
        if (a.open(QIODevice::WriteOnly)) a.write(atual);
        QFAIL(qPrintable(QStringLiteral("%1 differs from %2").arg(fora, golden)));
    }

    // Schema and signature are checked on the signed, single-line document, not on the indented
    // copy.
    confereEsquema(r->xml, nome);
    confereAssinatura(r->xml, nome);
}

// Product 77 is not in the register: 25.90 + 4.10 = 30.00 is recorded, but assembly must refuse
// it, name the product and leave both the system counter and the sale's NFC-e number untouched.
void TestNfceAssembly::productMissingFromRegister() {
    auto l = loja();
    QVERIFY(l->venda(201, 1, "30.00", "30.00") && l->item(201, 1, 1, "1", "25.90") &&
            l->item(201, 2, 77, "1", "4.10") && l->pagamento(201, 1, QStringLiteral("DINHEIRO"), "30.00"));
    auto r = montanfce(*l->ctx, 201, opcoes(0));
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(u"produto 77") && r.error().contains(u"cadastro"), qPrintable(r.error()));
    // Refused before any number was spent.
    QCOMPARE(l->banco().scalar(QStringLiteral("SELECT numero_nfce FROM sistema")).value().toLongLong(), 0);
    QVERIFY(
        l->banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=201")).value().isNull());
}

// The sale is 98.50; `troco` is the vTroco text expected, empty meaning no vTroco element, and a
// non-empty `mensagem` means assembly must be refused with that text.
void TestNfceAssembly::paymentsAgainstTotal_data() {
    QTest::addColumn<QString>("pago");
    QTest::addColumn<QString>("troco");    // empty: refused
    QTest::addColumn<QString>("mensagem"); // part of the refusal
    // 100.00 − 98.50 = 1.50 of change.
    QTest::newRow("change") << QStringLiteral("100.00") << QStringLiteral("1.50") << QString();
    QTest::newRow("exact") << QStringLiteral("98.50") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("98.00") << QString() << QStringLiteral("não cobrem");
}

void TestNfceAssembly::paymentsAgainstTotal() {
    QFETCH(QString, pago);
    QFETCH(QString, troco);
    QFETCH(QString, mensagem);
    auto l = loja();
    // 5 × 19.70 = 98.50
    QVERIFY(l->venda(202, 1, "98.50", "98.50") && l->item(202, 1, 4, "5", "19.70") &&
            l->pagamento(202, 1, QStringLiteral("DINHEIRO"), pago.toLatin1().constData()));
    auto r = montanfce(*l->ctx, 202, opcoes(202));
    if (!mensagem.isEmpty()) {
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(mensagem), qPrintable(r.error()));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error()));
    // The payment stays what was paid; the change is what it exceeds the total by.
    QCOMPARE(tag(r->xml, "vPag"), pago);
    QCOMPARE(tag(r->xml, "vTroco"), troco);
    QCOMPARE(tag(r->xml, "vNF"), QStringLiteral("98.50"));
}

// With services kept out, the payment is cut by the service's 30.00: 60.00 − 30.00 = 30.00 for a
// 25.90 document, and 30.00 − 25.90 leaves the same 4.10 of change.
void TestNfceAssembly::servicesKeptOutOfTheDocument() {
    auto l = loja();
    // The emitter keeps services out of the NFC-e: the sale's 55.90 was paid with 60.00 (change 4.10);
    // the document is worth 25.90, paid 30.00 with the same change.
    QVERIFY(l->configura("NFCe_Servicos_forma", 1));
    QVERIFY(l->venda(203, 1, "25.90", "55.90", "0", "0", "30.00") && l->item(203, 1, 1, "1", "25.90") &&
            l->servico(203, 7, QStringLiteral("INSTALACAO"), "1", "30.00") &&
            l->pagamento(203, 1, QStringLiteral("DINHEIRO"), "60.00"));
    auto r = montanfce(*l->ctx, 203, opcoes(203));
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r->documento.det.size(), 1);
    QCOMPARE(tag(r->xml, "vNF"), QStringLiteral("25.90"));
    QCOMPARE(tag(r->xml, "vPag"), QStringLiteral("30.00"));
    QCOMPARE(tag(r->xml, "vTroco"), QStringLiteral("4.10"));

    // A document worth more than the sale (here the sale's total lost the products) does not add up.
    QVERIFY(l->banco().execute(QStringLiteral("UPDATE cupom SET total=20 WHERE numero=203")).ok());
    auto maior = montanfce(*l->ctx, 203, opcoes(203));
    QVERIFY(!maior.ok());
    QVERIFY2(maior.error().contains(u"maior que o total da venda"), qPrintable(maior.error()));
}

// Covers when the consumer's document is asked for, how an invalid CPF is refused, and the cases
// that require an identified consumer.
void TestNfceAssembly::consumerIdentification() {
    auto l = loja();
    QVERIFY(l->venda(204, 1, "25.90", "25.90") && l->item(204, 1, 1, "1", "25.90") &&
            l->pagamento(204, 1, QStringLiteral("DINHEIRO"), "25.90"));
    // The default consumer has no CPF: the identification is asked, and its answer used.
    OpcoesNFCe o = opcoes(204);
    int perguntas = 0;
    // Counts calls so that exactly one question is shown to have been asked for the whole
    // assembly.
    o.documentoConsumidor = [&perguntas] {
        ++perguntas;
        return QStringLiteral("529.982.247-25");
    };
    auto r = montanfce(*l->ctx, 204, o);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(perguntas, 1);
    // The CPF goes in as digits only; in homologation the name is replaced by the fixed test text,
    // and indIEDest is 9.
    QVERIFY(r->xml.contains(
        "<dest><CPF>52998224725</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
        "FISCAL</xNome><indIEDest>9</indIEDest></dest>"));

    // Same sale assembled again; the check digits of 111.222.333-44 do not match, so the CPF is
    // refused.
    o.documentoConsumidor = [] { return QStringLiteral("111.222.333-44"); };
    auto invalido = montanfce(*l->ctx, 204, o);
    QVERIFY(!invalido.ok());
    QVERIFY2(invalido.error().contains(u"inválido"), qPrintable(invalido.error()));

    // A delivery needs the consumer identified.
    QVERIFY(l->venda(205, 1, "25.90", "25.90") && l->item(205, 1, 1, "1", "25.90") && l->entrega(205, 1) &&
            l->pagamento(205, 1, QStringLiteral("DINHEIRO"), "25.90"));
    // opcoes() sets no consumer callback, so the delivery's consumer stays unidentified and
    // assembly is refused, naming the delivery.
    auto entrega = montanfce(*l->ctx, 205, opcoes(205));
    QVERIFY(!entrega.ok());
    QVERIFY2(entrega.error().contains(u"entrega"), qPrintable(entrega.error()));

    // From R$ 10.000,00 the consumer must be identified, in the register or not: 12.500,00 without a
    // document is refused, with one it carries the consumer.
    QVERIFY(l->venda(206, 99, "12500.00", "12500.00") && l->item(206, 1, 1, "1", "12500.00") &&
            l->pagamento(206, 1, QStringLiteral("DINHEIRO"), "12500.00"));
    // 12,500.00 is over the 10,000.00 limit: an empty answer is refused with the limit in the
    // message, and a valid CPF is accepted.
    OpcoesNFCe alto = opcoes(206);
    alto.documentoConsumidor = [] { return QString(); };
    auto semDocumento = montanfce(*l->ctx, 206, alto);
    QVERIFY(!semDocumento.ok());
    QVERIFY2(semDocumento.error().contains(u"10.000,00"), qPrintable(semDocumento.error()));
    alto.documentoConsumidor = [] { return QStringLiteral("529.982.247-25"); };
    auto comDocumento = montanfce(*l->ctx, 206, alto);
    QVERIFY2(comDocumento.ok(), qPrintable(comDocumento.error()));
    QVERIFY(comDocumento->xml.contains("<dest><CPF>52998224725</CPF>"));
}

// The reform groups depend on the emission moment: one minute before 2026 they are absent, one
// minute into 2026 they appear, and with the setting off they are absent again.
void TestNfceAssembly::reformOnlyFrom2026() {
    auto l = loja();
    QVERIFY(l->configura("aliqfixasreformatrib2026", true));
    QVERIFY(l->venda(206, 1, "25.90", "25.90") && l->item(206, 1, 1, "1", "25.90") &&
            l->pagamento(206, 1, QStringLiteral("DINHEIRO"), "25.90"));
    l->clock.set(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 0), QTimeZone(-3 * 3600)));
    auto em2025 = montanfce(*l->ctx, 206, opcoes(206));
    QVERIFY2(em2025.ok(), qPrintable(em2025.error()));
    QVERIFY(!em2025->xml.contains("IBSCBS"));
    QVERIFY(!em2025->xml.contains("cMunFGIBS"));
    QVERIFY(!em2025->xml.contains("vNFTot"));

    l->clock.set(QDateTime(QDate(2026, 1, 1), QTime(0, 1, 0), QTimeZone(-3 * 3600)));
    auto em2026 = montanfce(*l->ctx, 206, opcoes(206));
    QVERIFY2(em2026.ok(), qPrintable(em2026.error()));
    QVERIFY(em2026->xml.contains("<cMunFGIBS>3509502</cMunFGIBS>"));
    QVERIFY(em2026->xml.contains("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib>"));
    // With the setting off, none in 2026 either.
    QVERIFY(l->configura("aliqfixasreformatrib2026", false));
    // The result is dereferenced without checking ok(); this assembly is expected to succeed as
    // the two before it did.
    QVERIFY(!montanfce(*l->ctx, 206, opcoes(206))->xml.contains("IBSCBS"));
}

// Counter at 41 gives number 42, stored on both the system row and the sale. The cNF comes from
// the system generator and must pass codigonumericovalido for number 42 and sale 207.
void TestNfceAssembly::numberDrawnAndKeyKept() {
    auto l = loja();
    QVERIFY(l->venda(207, 1, "25.90", "25.90") && l->item(207, 1, 1, "1", "25.90") &&
            l->pagamento(207, 1, QStringLiteral("DINHEIRO"), "25.90"));
    QVERIFY(l->banco().execute(QStringLiteral("UPDATE sistema SET numero_nfce=41")).ok());
    OpcoesNFCe o = opcoes(0);
    o.geradorCodigo = {}; // the system's random code
    // Null here makes montanfce start its own XML services while the fixture's are still alive.
    o.servicos = nullptr; // the call starts its own XML services while the test's are alive
    auto r = montanfce(*l->ctx, 207, o);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r->nNF, 42);
    QCOMPARE(l->banco().scalar(QStringLiteral("SELECT numero_nfce FROM sistema")).value().toLongLong(), 42);
    QCOMPARE(l->banco()
                 .scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=207"))
                 .value()
                 .toLongLong(),
             42);
    const QString cNF = codigodachave(r->chave);
    QVERIFY(codigonumericovalido(cNF, 42, 207));
    QCOMPARE(tag(r->xml, "cNF"), cNF);

    // Recorded with its key, number 42 built again keeps the key's code.
    QVERIFY(test::insere(l->banco(), "nfce", {{"numero", 1}, {"nfce_numero", 42}, {"nfce_chave", r->chave}}));
    auto denovo = montanfce(*l->ctx, 207, opcoes(42));
    QVERIFY2(denovo.ok(), qPrintable(denovo.error()));
    QCOMPARE(denovo->chave, r->chave);
}

void TestNfceAssembly::invalidFieldIsNamed() {
    auto l = loja();
    QVERIFY(l->venda(208, 1, "25.90", "25.90") && l->item(208, 1, 1, "1", "25.90") &&
            l->pagamento(208, 1, QStringLiteral("DINHEIRO"), "25.90"));
    // A product with a benefit code the layout does not accept, for an emitter of the normal regime.
    QVERIFY(l->configura("crt", 2));
    QVERIFY(l->banco().execute(QStringLiteral("UPDATE produtos SET cBenef='SP1' WHERE codigo=1")).ok());
    auto r = montanfce(*l->ctx, 208, opcoes(208));
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(u"det/prod/cBenef (item 1)"), qPrintable(r.error()));
    // Secrets never reach a message or the local settings file.
    QVERIFY(!r.error().contains(test::CscTeste));
    QVERIFY(!r.error().contains(m_certs.senha));
    // The local settings file of the shop's folder is read back to check that neither the CSC nor
    // the certificate password was written there.
    QFile conf(arquivoconfnf(l->dir()));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray texto = conf.readAll();
    QVERIFY(!texto.contains(test::CscTeste.toUtf8()) && !texto.contains(m_certs.senha.toUtf8()));
}

void TestNfceAssembly::offlineContingencyQrCode() {
    auto l = loja();
    QVERIFY(l->venda(209, 1, "25.90", "25.90") && l->item(209, 1, 1, "1", "25.90") &&
            l->pagamento(209, 1, QStringLiteral("DINHEIRO"), "25.90"));
    OpcoesNFCe o = opcoes(209);
    // Contingency began 600 s before the fiscal moment, which gives dhCont 14:20 against the 14:30
    // emission and emission type 9.
    o.contingenciaDesde = test::momentoFiscal().addSecs(-600);
    auto r = montanfce(*l->ctx, 209, o);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r->tpEmis, 9);
    // In the 44-digit key, 2 (UF) + 4 (year/month) + 14 (CNPJ) + 2 (model) + 3 (series) + 9
    // (number) = 34 digits come before the emission type, so index 34 holds it.
    QCOMPARE(r->chave.mid(34, 1), QStringLiteral("9"));
    QVERIFY(r->xml.contains("<tpEmis>9</tpEmis>"));
    QVERIFY(r->xml.contains(
        "<dhCont>2026-03-10T14:20:00-03:00</dhCont><xJust>FALHA NA COMUNICACAO COM A SEFAZ</xJust>"));
    // Day, total and the signature's digest in the QR code, hashed with the CSC.
    const QString parametros = r->chave + QStringLiteral("|2|2|10|25.90|") +
                               QString::fromLatin1(r->digestValue.toLatin1().toHex()) + QStringLiteral("|1");
    QCOMPARE(r->urlQrCode, QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") +
                               parametros + u'|' + hashqrcode(parametros, test::CscTeste));
    // The reported digest must equal the one inside the signed XML, so the QR code refers to the
    // signature actually written.
    QCOMPARE(tag(r->xml, "DigestValue"), r->digestValue);
    confereAssinatura(r->xml, QStringLiteral("contingencia"));
}

// The product's own columns win over its classification, which wins over the tax-substitution
// defaults; a code that is only an NCM takes its classification; an unknown code takes the
// emitter's defaults.
void TestNfceAssembly::taxDataPrecedence() {
    auto l = loja();
    auto cfg = carregaconfignf(l->banco());
    QVERIFY(cfg.ok());
    // The soft drink: the ST defaults (it has a CEST), then its classification, then its own values.
    QVERIFY(l->banco()
                .execute(QStringLiteral(
                    "UPDATE produtos SET cstpis_cofins='49',CFOP='403',pis=1.65 WHERE codigo=2"))
                .ok());
    // "2" is looked up as a product code; its NCM and CEST come from the product's register entry.
    auto produto = dadosncm(l->banco(), cfg.value(), QStringLiteral("2"));
    QVERIFY2(produto.ok(), qPrintable(produto.error()));
    QCOMPARE(produto->NCM, QStringLiteral("22021000"));
    QCOMPARE(produto->CEST, QStringLiteral("0300700"));
    QCOMPARE(produto->ICMS_CST_CSOSN, QStringLiteral("500")); // the classification's, equal to the ST default
    QCOMPARE(produto->CST_PIS_COFINS, QStringLiteral("49"));  // the product's, over the classification's 04
    QCOMPARE(produto->CFOP, QStringLiteral("403"));           // the product's, over the ST default 405
    // Decimal units are millionths here: 1'650'000 units equal the 1.65 written into `pis` above.
    QCOMPARE(produto->aliquota_PIS, Decimal::fromUnits(1'650'000));
    QCOMPARE(produto->aliquota_ICMS, Decimal(18));
    QCOMPARE(produto->IBPT_Total_tributos, Decimal::fromUnits(28'500'000));
    // An NCM that is no product code: the classification over the defaults.
    auto ncm = dadosncm(l->banco(), cfg.value(), QStringLiteral("10063021"));
    QVERIFY(ncm.ok());
    QCOMPARE(ncm->CFOP, QStringLiteral("102"));
    QCOMPARE(ncm->IBPT_Total_tributos, Decimal::fromUnits(11'200'000));
    QCOMPARE(ncm->descricao, QStringLiteral("ARROZ SEMIBRANQUEADO"));
    // Neither: the emitter's defaults and the NCM of nothing.
    auto nada = dadosncm(l->banco(), cfg.value(), QStringLiteral("ABC"));
    QVERIFY(nada.ok());
    QCOMPARE(nada->NCM, QStringLiteral("00000000"));
    QCOMPARE(nada->CST_PIS_COFINS, QStringLiteral("07"));
    QCOMPARE(nada->IBPT_Total_tributos, Decimal::fromUnits(12'500'000));
    QCOMPARE(nada->IBPT_ibpt_aliq_est, Decimal::fromUnits(12'500'000));
}

// Each row sets the product's ICMS CST and the classification's base reduction, then gives the
// ICMS group expected in the document.
void TestNfceAssembly::normalRegimeIcms_data() {
    QTest::addColumn<QString>("cst");
    QTest::addColumn<QString>("reducao");
    QTest::addColumn<QByteArray>("grupo");
    // 25,90 at 18 %: 4,662 is 4,66.
    QTest::newRow("CST 00 at 18 %") << QStringLiteral("000") << QStringLiteral("0")
                                    << QByteArray("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>25.90</vBC>"
                                                  "<pICMS>18.00</pICMS><vICMS>4.66</vICMS></ICMS00>");
    // A third off the base: 17,267 is 17,27, and 18 % of it 3,1086 is 3,11.
    QTest::newRow("CST 20 with a reduction")
        << QStringLiteral("020") << QStringLiteral("33.33")
        << QByteArray("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>17.27</vBC>"
                      "<pICMS>18.00</pICMS><vICMS>3.11</vICMS></ICMS20>");
    // CST 40 carries no base, rate or value, so its totals are zero.
    QTest::newRow("CST 40 exempt") << QStringLiteral("040") << QStringLiteral("0")
                                   << QByteArray("<ICMS40><orig>0</orig><CST>40</CST></ICMS40>");
}

// The classification row for the rice gets an 18 % rate and the row's reduction, while the product
// row gets the CST. An empty consumer answer keeps the 25.90 sale anonymous, which is below the
// identification limit.
void TestNfceAssembly::normalRegimeIcms() {
    QFETCH(QString, cst);
    QFETCH(QString, reducao);
    QFETCH(QByteArray, grupo);
    auto l = loja();
    // A shop in the normal regime; the rice at 18 % by its classification, its CST its own.
    QVERIFY(l->configura("crt", 2));
    QVERIFY(l->banco().execute(QStringLiteral("UPDATE cf SET IRS=18,RRS=? WHERE cf='10063021'"), {reducao}).ok());
    QVERIFY(l->banco().execute(QStringLiteral("UPDATE produtos SET CST_CSOSN_ICMS=? WHERE codigo=1"), {cst}).ok());
    QVERIFY(l->venda(207, 1, "25.90", "25.90") && l->item(207, 1, 1, "1", "25.90") &&
            l->pagamento(207, 1, QStringLiteral("DINHEIRO"), "25.90"));
    OpcoesNFCe o = opcoes(207);
    o.documentoConsumidor = [] { return QString(); };
    auto r = montanfce(*l->ctx, 207, o);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QVERIFY2(r->xml.contains(grupo), r->xml.constData());
    // The expected start of ICMSTot: the item's vBC element, then its vICMS element (+8 covers
    // "</vICMS>"). For CST 20 the slice starts after pRedBC, since vBC follows it. Without vICMS,
    // both totals are 0.00.
    const QByteArray icms = grupo.contains("<vICMS>") ? grupo.mid(grupo.indexOf("<vBC>"), grupo.indexOf("<pICMS>") - grupo.indexOf("<vBC>")) +
                                                            grupo.mid(grupo.indexOf("<vICMS>"), grupo.indexOf("</vICMS>") + 8 - grupo.indexOf("<vICMS>"))
                                                      : QByteArray("<vBC>0.00</vBC><vICMS>0.00</vICMS>");
    QVERIFY(r->xml.contains("<ICMSTot>" + icms));
    confereEsquema(r->xml, QStringLiteral("icms-") + cst);
}

// CNPJ and phone come formatted or as digits; a non-empty `idCsrt` also sets the CSRT; `erro` is a
// word the refusal must contain.
void TestNfceAssembly::technicalResponsible_data() {
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("fone");
    QTest::addColumn<QString>("idCsrt");
    QTest::addColumn<QString>("erro"); // what an incomplete setting names; empty when the note is built
    QTest::newRow("not set") << QString() << QString() << QString() << QString();
    QTest::newRow("set, no CSRT") << QStringLiteral("11.222.333/0001-81") << QStringLiteral("(19) 3232-4545")
                                  << QString() << QString();
    QTest::newRow("set, with CSRT") << QStringLiteral("11222333000181") << QStringLiteral("1932324545")
                                    << QStringLiteral("1") << QString();
    // A CNPJ without a phone is an incomplete setting and must name the phone field.
    QTest::newRow("phone missing") << QStringLiteral("11222333000181") << QString() << QString()
                                   << QStringLiteral("telefone");
}

// The technical responsible party goes into infRespTec when set, schema-valid with and without the CSRT,
// whose hash ties it to the key and which never appears itself; an incomplete setting names its field.
void TestNfceAssembly::technicalResponsible() {
    QFETCH(QString, cnpj);
    QFETCH(QString, fone);
    QFETCH(QString, idCsrt);
    QFETCH(QString, erro);
    // A fixed CSRT, so the expected hashCSRT can be computed from the key the assembly returns.
    const QString csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    auto l = loja();
    QVERIFY(l->venda(211, 1, "25.90", "25.90") && l->item(211, 1, 1, "1", "25.90") &&
            l->pagamento(211, 1, QStringLiteral("DINHEIRO"), "25.90"));
    // The CSRT is configured only for the row that has an id, so the other rows build infRespTec
    // without idCSRT and hashCSRT.
    QVERIFY(l->configura("RespTec_CNPJ", cnpj) && l->configura("RespTec_Fone", fone) &&
            l->configura("RespTec_Contato", QStringLiteral("SUPORTE QUELVO")) &&
            l->configura("RespTec_Email", QStringLiteral("suporte@quelvo.com.br")) &&
            l->configura("RespTec_idCSRT", idCsrt) &&
            l->configura("RespTec_CSRT", idCsrt.isEmpty() ? QString() : csrt));
    auto r = montanfce(*l->ctx, 211, opcoes(211));
    if (!erro.isEmpty()) {
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(erro), qPrintable(r.error()));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error()));
    // The CSRT itself must never appear in the document; only its hash does.
    QVERIFY(!r->xml.contains(csrt.toLatin1()));
    if (cnpj.isEmpty()) {
        QVERIFY(!r->xml.contains("infRespTec"));
    } else {
        // Punctuation is stripped from CNPJ and phone; the block must be followed directly by
        // `</infNFe>`, so infRespTec is infNFe's last child.
        QByteArray esperado = "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>SUPORTE QUELVO</xContato>"
                              "<email>suporte@quelvo.com.br</email><fone>1932324545</fone>";
        // An id of "1" is written as two digits, "01"; hashCSRT is base64 of the SHA-1 of the CSRT
        // followed by the 44-digit key.
        if (!idCsrt.isEmpty())
            esperado +=
                "<idCSRT>01</idCSRT><hashCSRT>" +
                QCryptographicHash::hash((csrt + r->chave).toUtf8(), QCryptographicHash::Sha1).toBase64() +
                "</hashCSRT>";
        esperado += "</infRespTec></infNFe>";
        QVERIFY2(r->xml.contains(esperado), r->xml.constData());
    }
    confereEsquema(r->xml, QStringLiteral("resptec"));
    confereAssinatura(r->xml, QStringLiteral("resptec"));
}

QTEST_GUILESS_MAIN(TestNfceAssembly)
#include "tst_nfce_assembly.moc"
