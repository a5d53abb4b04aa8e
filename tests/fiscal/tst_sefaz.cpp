// The NFC-e on its way to the authority (a double on loopback that wants our client certificate and
// checks schema, signature and QR code): authorization and records, offline contingency and its later
// sending, a lost answer settled by a query, a duplicate, cancellation, and the inutilization of a gap.
#include "doubles/network_web_service.h"
#include "sefaz_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::fiscal;
using quelvo::test::SefazDouble;

class TestSefaz : public QObject, protected test::SefazFixture {
    Q_OBJECT

private slots:
    void initTestCase_data() { motores(); }
    void initTestCase() { preparaCertificados(); }
    void init() { abreLoja(); }
    void cleanup() { fechaLoja(); }
    void authorisedSale();
    void authorisedCopiedToWebService_data();
    void authorisedCopiedToWebService();
    void unreachableGoesOfflineThenPendingRunSends();
    void lostAnswerSettledByQuery();
    void duplicateResolvedByQuery();
    void cancellation();
    void gapInutilized();
    void protocolKeptOnNotFound();
};

void TestSefaz::authorisedSale() {
    auto e = emite(301, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    QCOMPARE(e.ret.cStat, 100u);
    QVERIFY(!e.ret.nProt.isEmpty());
    QCOMPARE(m_duble->autorizadas.value(e.doc.chave), e.ret.nProt);
    auto row = m_loja->banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    QVERIFY(row.ok() && !row->isEmpty());
    QVERIFY(row->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(!row->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QCOMPARE(row->text(QStringLiteral("NFCE_protocolo")), e.ret.nProt);
    QCOMPARE(row->text(QStringLiteral("nfce_chave")), e.doc.chave);
    QCOMPARE(row->integer(QStringLiteral("NFCE_Numero_da_Venda")), 301);
    QCOMPARE(row->text(QStringLiteral("arquivo_XML_Enviado")), e.doc.chave + QStringLiteral(".xml"));
    const qint64 numero = row->integer(QStringLiteral("numero"));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce1 WHERE numero=?"), {numero}), 1);
    // The payment is recorded under the shop's method, as the manager's totals group it.
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce2 WHERE numero=? AND forma=?"),
                      {numero, QStringLiteral("DINHEIRO")}),
             1);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND cStat=100 AND obs=?"),
                      {numero, obsTransmissaoNormal()}),
             1);
    // The stored file is the signed document byte for byte, with the authority's protocol.
    auto xml = carreganfce(*m_loja->ctx, numero);
    QVERIFY(xml.ok());
    QVERIFY(xml->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
    QVERIFY(xml->contains(semdeclaracao(e.doc.xml)));
    QVERIFY(xml->contains("<nProt>" + e.ret.nProt.toLatin1() + "</nProt>"));
    QCOMPARE(m_duble->recebidos, QStringList{QStringLiteral("enviNFe")});
}

// With a store-network web service known, each authorised document is also uploaded to it under its
// place in the shop's folder; a service that refuses it leaves the record as it is.
void TestSefaz::authorisedCopiedToWebService_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("aceito") << 200;
    QTest::newRow("recusado") << 500;
}

void TestSefaz::authorisedCopiedToWebService() {
    QFETCH(int, status);
    test::ServicoRedeDuble servico;
    servico.statusUpload = status;
    const QString endereco = test::loopbackProprio(
        [&servico](const QString& e) { return servico.iniciaWeb(QHostAddress(e), 19016); }, 20);
    if (endereco.isEmpty()) QSKIP("Nenhum endereço de loopback livre na porta 19016.");
    m_loja->ctx->venda().host_qfx_ws = endereco;

    auto e = emite(302, doDuble());
    QCOMPARE(e.ret.cStat, 100u);
    QCOMPARE(servico.uploads.size(), 1);
    const QJsonObject corpo = QJsonDocument::fromJson(servico.uploads.first()).object();
    QCOMPARE(corpo.value(QStringLiteral("chave")).toString(),
             QDir(m_loja->ctx->pastadados()).filePath(QStringLiteral("xml/nfce/") + e.doc.chave + QStringLiteral(".xml")));
    auto numero = m_loja->banco().scalar(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    QVERIFY(numero.ok());
    auto xml = carreganfce(*m_loja->ctx, numero->toLongLong());
    QVERIFY(xml.ok());
    QCOMPARE(QByteArray::fromBase64(corpo.value(QStringLiteral("dados")).toString().toLatin1()), xml.value());
    // The local copy made for the upload is gone.
    QVERIFY(QDir(QDir(m_loja->ctx->workDir()).filePath(QStringLiteral("temp")))
                .entryList({QStringLiteral("nfce_*")}, QDir::Files)
                .isEmpty());
    QVERIFY(m_loja->banco().scalar(QStringLiteral("SELECT NFCe_Transmitida FROM nfce WHERE nfce_numero=?"), {e.doc.nNF})
                ->toBool());
}

void TestSefaz::unreachableGoesOfflineThenPendingRunSends() {
    QTcpServer fechado;
    QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
    const QUrl morto(QStringLiteral("https://127.0.0.1:%1").arg(fechado.serverPort()));
    fechado.close();
    auto e = emite(302, morto);
    QCOMPARE(e.ret.retorno, 1);
    QCOMPARE(e.ret.cStat, 9999u);
    QCOMPARE(e.doc.tpEmis, 9);
    QCOMPARE(e.doc.chave.mid(34, 1), QStringLiteral("9"));
    auto t = transmissor(doDuble());
    QVERIFY(t.contingenciaspendentes());
    t.processapendencias();
    QVERIFY(m_duble->autorizadas.contains(e.doc.chave));
    QVERIFY(!t.contingenciaspendentes());
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_chave=? AND NFCe_Transmitida IS TRUE"), {e.doc.chave}),
             1);
    QVERIFY(QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(e.doc.chave + QStringLiteral(".xml"))));
}

void TestSefaz::lostAnswerSettledByQuery() {
    m_duble->planeja(ServicoSefaz::Autorizacao, {0, SefazDouble::Modo::PerdeResposta, 0});
    auto e = emite(303, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    QCOMPARE(e.ret.nProt, m_duble->autorizadas.value(e.doc.chave));
    // One sending only: the query found the note before anything went again.
    QCOMPARE(m_duble->recebidos, (QStringList{QStringLiteral("enviNFe"), QStringLiteral("consSitNFe")}));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCe_Transmitida IS TRUE")), 1);
}

void TestSefaz::duplicateResolvedByQuery() {
    // The authority already has this very document (an earlier sending whose answer never came).
    NFCeMontada d = monta(304);
    m_duble->autorizadas.insert(d.chave, QStringLiteral("135260000009999"));
    auto t = transmissor(doDuble());
    auto ret = t.transmitenfce(d, 304, {});
    QCOMPARE(ret.retorno, 0);
    QCOMPARE(ret.nProt, QStringLiteral("135260000009999"));
    QCOMPARE(m_duble->recebidos, (QStringList{QStringLiteral("enviNFe"), QStringLiteral("consSitNFe")}));
}

void TestSefaz::cancellation() {
    auto e = emite(305, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    auto t = transmissor(doDuble());
    const qint64 numero = contagem(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    QVERIFY(t.cancelanfce(numero, QStringLiteral("CLIENTE DESISTIU DA COMPRA")));
    QVERIFY(m_duble->canceladas.contains(e.doc.chave));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE numero=? AND nfce_cancelada IS TRUE AND arquivo_XML_Cancelamento=?"),
                      {numero, QStringLiteral("canc-") + e.doc.chave + QStringLiteral(".xml")}),
             1);
    QVERIFY(QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(QStringLiteral("canc-") + e.doc.chave + QStringLiteral(".xml"))));
    // Asked again: already cancelled, nothing sent.
    QVERIFY(t.cancelanfce(numero, QStringLiteral("CLIENTE DESISTIU DA COMPRA")));
    QCOMPARE(m_duble->recebidos.count(QStringLiteral("envEvento")), 1);
}

void TestSefaz::gapInutilized() {
    // Notes 1, 3 and 6 of yesterday; 4 belongs to a recorded sale whose note is still to be written.
    for (qint64 n : {1, 3, 6})
        QVERIFY(test::insere(m_loja->banco(), "nfce",
                             {{"numero", n}, {"nfce_numero", n}, {"nfce_data_emissao", QDate(2026, 3, 9)},
                              {"nfce_hora_emissao", QStringLiteral("10:00:00")}, {"NFCe_Transmitida", true}}));
    QVERIFY(m_loja->venda(404, 1, "1", "1"));
    QVERIFY(m_loja->banco().execute(QStringLiteral("UPDATE cupom SET nfce_numero=4 WHERE numero=404")).ok());
    m_loja->banco().execute(QStringLiteral("UPDATE sistema SET NFCe_Numero_sequencial=10"));
    auto t = transmissor(doDuble());
    t.processapendencias();
    QCOMPARE(m_duble->inutilizados, (QSet<qint64>{2, 5}));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCE_Numero_Inutilizado IS TRUE")), 2);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_numero=4")), 0);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE obs=?"), {obsInutilizacao()}), 2);
}

// An authorised note the authority later says it does not know (217) keeps its protocol and its number:
// the answer is logged, nothing else changes, and the pending run does not inutilize it.
void TestSefaz::protocolKeptOnNotFound() {
    auto e = emite(306, doDuble());
    QCOMPARE(e.ret.retorno, 0);
    const qint64 numero = contagem(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero=?"), {e.doc.nNF});
    m_duble->autorizadas.remove(e.doc.chave);
    auto t = transmissor(doDuble());
    t.consultanfce(numero);
    const QString protegida = QStringLiteral(
        "SELECT COUNT(*) FROM nfce WHERE numero=? AND NFCe_Transmitida IS TRUE AND NFCE_protocolo=? "
        "AND NFCE_Numero_Inutilizado IS NOT TRUE");
    QCOMPARE(contagem(protegida, {numero, e.ret.nProt}), 1);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND cStat=217"), {numero}), 1);

    // A row whose flag was lost on the way is still the authorised note it was.
    QVERIFY(m_loja->banco().execute(QStringLiteral("UPDATE nfce SET NFCe_Transmitida=? WHERE numero=?"),
                                    {false, numero}));
    t.processapendencias();
    QVERIFY(m_duble->inutilizados.isEmpty());
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE numero=? AND NFCE_protocolo=? AND "
                                     "NFCE_Numero_Inutilizado IS NOT TRUE"),
                      {numero, e.ret.nProt}),
             1);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND cStat=217"), {numero}), 2);
}

QTEST_GUILESS_MAIN(TestSefaz)
#include "tst_sefaz.moc"
