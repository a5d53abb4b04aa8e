// The authority's answers one by one and what the terminal makes of them: a denial, batches taken for
// later processing, a stopped service, SOAP faults, hangs, slow and lost answers, the duplicate number of
// a contingency note, the query's outcomes and the inutilization's.
#include "sefaz_fixture.h"
#include "store/counters.h"

#include <QFile>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::fiscal;
using quelvo::test::SefazDouble;

namespace {

// One scripted answer of the double.
struct Passo {
    ServicoSefaz servico;
    int cStat = 0;
    SefazDouble::Modo modo = SefazDouble::Modo::Normal;
    int atrasoMs = 0;
};
using Roteiro = QList<Passo>;

Passo envio(int cStat, SefazDouble::Modo modo = SefazDouble::Modo::Normal, int atrasoMs = 0) {
    return {ServicoSefaz::Autorizacao, cStat, modo, atrasoMs};
}
Passo recibo(int cStat) {
    return {ServicoSefaz::RetAutorizacao, cStat};
}
Passo consulta(SefazDouble::Modo modo) {
    return {ServicoSefaz::ConsultaProtocolo, 0, modo};
}

QStringList pedidos(std::initializer_list<const char*> nomes) {
    QStringList l;
    for (const char* n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Roteiro)
Q_DECLARE_METATYPE(quelvo::test::SefazDouble::Modo)

class TestSefazRespostas : public QObject, protected test::SefazFixture {
    Q_OBJECT

private slots:
    void initTestCase_data() { motores(); }
    void initTestCase() { preparaCertificados(); }
    void init() { abreLoja(); }
    void cleanup() { fechaLoja(); }

    void answerToTheDocument_data();
    void answerToTheDocument();
    void denialSpendsTheNumber();
    void retriesWithinTheLimit_data();
    void retriesWithinTheLimit();
    void hangOrLateAnswerQueriedFirst_data();
    void hangOrLateAnswerQueriedFirst();
    void contingencyNoteMeetsItsAuthorisedNumber_data();
    void contingencyNoteMeetsItsAuthorisedNumber();
    void pendingQueryOutcomes_data();
    void pendingQueryOutcomes();
    void inutilizationAnswers_data();
    void inutilizationAnswers();

private:
    void segue(const Roteiro& r) {
        for (const Passo& p : r)
            m_duble->planeja(p.servico, {p.cStat, p.modo, p.atrasoMs});
    }
    // The keys the double holds authorised for document number `nNF`.
    QStringList autorizadasDoNumero(qint64 nNF) const {
        QStringList l;
        for (const QString& k : m_duble->autorizadas.keys())
            if (numerodachave(k).toLongLong() == nNF) l << k;
        return l;
    }
    QByteArray arquivo(const QString& nome) {
        QFile f(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void TestSefazRespostas::answerToTheDocument_data() {
    QTest::addColumn<Roteiro>("roteiro");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("retorno");
    QTest::addColumn<uint>("cStat");
    QTest::addColumn<QStringList>("recebidos");

    const QStringList lote = pedidos({"enviNFe", "consReciNFe"});
    QTest::newRow("150 late authorisation")
        << Roteiro{envio(150)} << true << 0 << 100u << pedidos({"enviNFe"});
    QTest::newRow("103 then 104 authorised") << Roteiro{envio(103)} << true << 0 << 100u << lote;
    QTest::newRow("103, 105 still processing, then 104")
        << Roteiro{envio(103), recibo(105)} << true << 0 << 100u
        << pedidos({"enviNFe", "consReciNFe", "consReciNFe"});
    // The batch was processed; the document in it was not authorised.
    QTest::newRow("103 then 104 with protocol 225")
        << Roteiro{envio(103), recibo(225)} << true << 4 << 225u << lote;
    QTest::newRow("108 offline allowed") << Roteiro{envio(108)} << true << 1 << 9999u << pedidos({"enviNFe"});
    QTest::newRow("109 offline not allowed")
        << Roteiro{envio(109)} << false << 6 << 9999u << pedidos({"enviNFe"});
}

void TestSefazRespostas::answerToTheDocument() {
    QFETCH(Roteiro, roteiro);
    QFETCH(bool, offline);
    QFETCH(int, retorno);
    QFETCH(uint, cStat);
    QFETCH(QStringList, recebidos);
    m_cfg->confignf.NFCE_Emitir_Contingencia = offline;
    segue(roteiro);
    auto e = emite(501, doDuble());
    QCOMPARE(e.ret.retorno, retorno);
    QCOMPARE(e.ret.cStat, cStat);
    QCOMPARE(m_duble->recebidos, recebidos);

    const store::Row r = linha(e.doc.nNF);
    QVERIFY(!r.isEmpty());
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_numero=?"), {e.doc.nNF}), 1);
    QCOMPARE(r.text(QStringLiteral("nfce_chave")), e.doc.chave);
    const bool autorizada = retorno == 0;
    QCOMPARE(r.boolean(QStringLiteral("NFCe_Transmitida")), autorizada);
    QCOMPARE(autorizadasDoNumero(e.doc.nNF), autorizada ? QStringList{e.doc.chave} : QStringList{});
    if (autorizada) {
        const QString nProt = m_duble->autorizadas.value(e.doc.chave);
        QCOMPARE(r.text(QStringLiteral("NFCE_protocolo")), nProt);
        QVERIFY(arquivo(arquivoautorizado(e.doc.chave)).contains("<nProt>" + nProt.toLatin1() + "</nProt>"));
    } else {
        QVERIFY(r.text(QStringLiteral("NFCE_protocolo")).isEmpty());
        QVERIFY(!QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(arquivoautorizado(e.doc.chave))));
    }
    // Offline only when the service is stopped and the setting allows it.
    QCOMPARE(e.doc.tpEmis, retorno == 1 ? 9 : 1);
    QCOMPARE(r.boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")), retorno == 1);
    if (retorno == 6) QCOMPARE(e.ret.xMotivo, QStringLiteral("Nota não enviada - Sem comunicação"));
    QVERIFY(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=?"),
                     {r.integer(QStringLiteral("numero"))}) >= 1);
}

void TestSefazRespostas::denialSpendsTheNumber() {
    segue({envio(110)});
    auto e = emite(502, doDuble());
    QCOMPARE(e.ret.retorno, 5);
    QCOMPARE(e.ret.cStat, 110u);
    QCOMPARE(e.ret.xMotivo, QStringLiteral("Uso Denegado"));
    QVERIFY(!e.ret.nProt.isEmpty());
    QCOMPARE(e.ret.nProt, m_duble->denegadas.value(e.doc.chave));
    QVERIFY(e.ret.mensagem.contains(QStringLiteral("110 - Uso Denegado")));
    // No offline note and no second sending for a denied document.
    QCOMPARE(e.doc.tpEmis, 1);
    QCOMPARE(m_duble->recebidos, pedidos({"enviNFe"}));

    const store::Row r = linha(e.doc.nNF);
    QVERIFY(r.boolean(QStringLiteral("NFCe_Denegada")));
    QVERIFY(r.boolean(QStringLiteral("NFCe_Arquivada")));
    QVERIFY(!r.boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QCOMPARE(r.text(QStringLiteral("NFCE_protocolo")), e.ret.nProt);
    QCOMPARE(r.text(QStringLiteral("arquivo_XML_Enviado")), arquivoautorizado(e.doc.chave));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND cStat=110"),
                      {r.integer(QStringLiteral("numero"))}),
             1);
    // The signed document as it was sent, with the denial's protocol.
    const QByteArray xml = arquivo(arquivoautorizado(e.doc.chave));
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
    QVERIFY(xml.contains(semdeclaracao(e.doc.xml)));
    QVERIFY(xml.contains("<nProt>" + e.ret.nProt.toLatin1() + "</nProt><cStat>110</cStat>"));

    // The pending run leaves the number alone, and the next sale takes the next number.
    transmissor(doDuble()).processapendencias();
    QCOMPARE(m_duble->recebidos, pedidos({"enviNFe"}));
    auto seguinte = emite(503, doDuble());
    QCOMPARE(seguinte.ret.retorno, 0);
    QCOMPARE(seguinte.doc.nNF, e.doc.nNF + 1);
    QVERIFY(linha(e.doc.nNF).boolean(QStringLiteral("NFCe_Denegada")));
}

void TestSefazRespostas::retriesWithinTheLimit_data() {
    QTest::addColumn<SefazDouble::Modo>("modo");
    QTest::addColumn<QStringList>("recebidos");
    QTest::addColumn<QString>("xMotivo");
    // Two extra attempts: three sendings at most.
    QTest::newRow("SOAP fault") << SefazDouble::Modo::Falha << pedidos({"enviNFe", "enviNFe", "enviNFe"})
                                << QStringLiteral(
                                       "A SEFAZ respondeu com erro (HTTP 500): Erro interno do servidor");
    // Each sending after a dropped connection waits for the key's query.
    QTest::newRow("reset connection, offline not allowed")
        << SefazDouble::Modo::Reinicia
        << pedidos({"enviNFe", "consSitNFe", "enviNFe", "consSitNFe", "enviNFe", "consSitNFe"})
        << QStringLiteral("Nota não enviada - Sem comunicação");
}

void TestSefazRespostas::retriesWithinTheLimit() {
    QFETCH(SefazDouble::Modo, modo);
    QFETCH(QStringList, recebidos);
    QFETCH(QString, xMotivo);
    m_cfg->comunicacao.retentativas = 2;
    m_cfg->confignf.NFCE_Emitir_Contingencia = false;
    for (int i = 0; i < 6; ++i)
        m_duble->planeja(ServicoSefaz::Autorizacao, {0, modo, 0});
    auto e = emite(504, doDuble());
    QCOMPARE(e.ret.retorno, 6);
    QCOMPARE(e.ret.xMotivo, xMotivo);
    QCOMPARE(m_duble->recebidos, recebidos);
    QVERIFY(m_duble->autorizadas.isEmpty());
    const store::Row r = linha(e.doc.nNF);
    QVERIFY(!r.boolean(QStringLiteral("NFCe_Transmitida")));
    QCOMPARE(r.text(QStringLiteral("arquivo_XML_nao_Enviado")), arquivonaoenviado(e.doc.nNF));
    // Every attempt is on record.
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce4 WHERE numero=? AND obs=?"),
                      {r.integer(QStringLiteral("numero")), obsTransmissaoNormal()}),
             3);
    if (modo == SefazDouble::Modo::Falha) {
        // The cashier is shown the authority's message.
        const QStringList vistas =
            m_loja->dialogs.mensagens.filter(QStringLiteral("Erro ! | Observe a mensagem abaixo !"));
        QCOMPARE(vistas.size(), 3);
        QVERIFY(vistas.last().contains(xMotivo));
    }
}

void TestSefazRespostas::hangOrLateAnswerQueriedFirst_data() {
    QTest::addColumn<SefazDouble::Modo>("modo");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("retorno");
    QTest::addColumn<QStringList>("recebidos");
    const QStringList consultada = pedidos({"enviNFe", "consSitNFe"});
    // Hang and reset: nothing reached the authority; its query says so.
    QTest::newRow("hang, offline allowed") << SefazDouble::Modo::Trava << true << 1 << consultada;
    QTest::newRow("reset, offline allowed") << SefazDouble::Modo::Reinicia << true << 1 << consultada;
    QTest::newRow("hang, offline not allowed")
        << SefazDouble::Modo::Trava << false << 0 << pedidos({"enviNFe", "consSitNFe", "enviNFe"});
    // A slow answer: the authority authorised the document and the query brings its protocol.
    QTest::newRow("slow answer, offline allowed") << SefazDouble::Modo::Lento << true << 0 << consultada;
}

void TestSefazRespostas::hangOrLateAnswerQueriedFirst() {
    QFETCH(SefazDouble::Modo, modo);
    QFETCH(bool, offline);
    QFETCH(int, retorno);
    QFETCH(QStringList, recebidos);
    m_cfg->confignf.NFCE_Emitir_Contingencia = offline;
    m_duble->planeja(ServicoSefaz::Autorizacao, {0, modo, m_cfg->comunicacao.TimeOut + 1000});
    auto e = emite(505, doDuble());
    QCOMPARE(e.ret.retorno, retorno);
    QCOMPARE(m_duble->recebidos, recebidos);
    QCOMPARE(e.doc.tpEmis, retorno == 1 ? 9 : 1);
    QCOMPARE(linha(e.doc.nNF).boolean(QStringLiteral("NFCe_Transmitida")), retorno == 0);
    if (retorno == 0) QCOMPARE(autorizadasDoNumero(e.doc.nNF), QStringList{e.doc.chave});
    if (retorno != 1) return;
    // The offline note, under a number of its own, goes at the pending run; the first number, unknown to
    // the authority, is inutilized.
    m_duble->recebidos.clear();
    auto t = transmissor(doDuble());
    QVERIFY(t.contingenciaspendentes());
    t.processapendencias();
    QCOMPARE(m_duble->recebidos, pedidos({"enviNFe", "consSitNFe", "inutNFe"}));
    QVERIFY(m_duble->inutilizados.contains(e.doc.nNF - 1));
    QCOMPARE(autorizadasDoNumero(e.doc.nNF), QStringList{e.doc.chave});
    QVERIFY(!t.contingenciaspendentes());
}

void TestSefazRespostas::contingencyNoteMeetsItsAuthorisedNumber_data() {
    QTest::addColumn<bool>("chegou"); // whether the first sending reached the authority
    QTest::newRow("first authorised, answer lost") << true;
    QTest::newRow("first never arrived") << false;
}

void TestSefazRespostas::contingencyNoteMeetsItsAuthorisedNumber() {
    QFETCH(bool, chegou);
    // The answer is lost (after the authority authorised the document, or before anything reached it);
    // so is the query's. The sale goes out offline under a number of its own.
    segue({envio(0, chegou ? SefazDouble::Modo::PerdeResposta : SefazDouble::Modo::Reinicia),
           consulta(SefazDouble::Modo::Reinicia)});
    const qint64 primeiro = store::proximonumeronfce(m_loja->banco(), false).value() + 1;
    auto e = emite(506, doDuble());
    QCOMPARE(e.ret.retorno, 1);
    QCOMPARE(e.doc.tpEmis, 9);
    QCOMPARE(e.doc.nNF, primeiro + 1);
    QCOMPARE(m_loja->banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=506")).value().toLongLong(),
             e.doc.nNF);
    const QStringList original = autorizadasDoNumero(primeiro);
    QCOMPARE(original.size(), chegou ? 1 : 0);
    const QString chavePrimeira = linha(primeiro).text(QStringLiteral("nfce_chave"));
    QVERIFY(!linha(primeiro).boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));

    // The pending run sends the offline note, then settles the first number.
    m_duble->recebidos.clear();
    auto t = transmissor(doDuble());
    t.processapendencias();
    QCOMPARE(m_duble->recebidos, chegou ? pedidos({"enviNFe", "consSitNFe", "envEvento"})
                                        : pedidos({"enviNFe", "consSitNFe", "inutNFe"}));
    QCOMPARE(autorizadasDoNumero(e.doc.nNF), QStringList{e.doc.chave});
    QVERIFY(linha(e.doc.nNF).boolean(QStringLiteral("NFCe_Transmitida")));
    const store::Row r = linha(primeiro);
    if (chegou) {
        // Cancelled in favour of the offline note: one authorised note for the sale.
        QCOMPARE(m_duble->substituidas.value(chavePrimeira), e.doc.chave);
        QVERIFY(m_duble->canceladas.contains(chavePrimeira));
        QVERIFY(r.boolean(QStringLiteral("nfce_cancelada")));
        QVERIFY(arquivo(arquivocancelamento(chavePrimeira)).contains("<chNFeRef>" + e.doc.chave.toLatin1() + "</chNFeRef>"));
    } else {
        QVERIFY(m_duble->inutilizados.contains(primeiro));
        QVERIFY(r.boolean(QStringLiteral("NFCE_Numero_Inutilizado")));
    }
    // Nothing left to do.
    QVERIFY(!t.contingenciaspendentes());
    m_duble->recebidos.clear();
    t.processapendencias();
    QVERIFY(m_duble->recebidos.isEmpty());
}

void TestSefazRespostas::pendingQueryOutcomes_data() {
    QTest::addColumn<int>("memoria"); // what the double holds for the key: 100, 101, 110 or nothing (217)
    QTest::addColumn<bool>("consultaFalha");
    QTest::addColumn<bool>("vendaGravada");
    QTest::addColumn<QStringList>("recebidos");
    QTest::addColumn<QStringList>("marcas"); // the nfce flags that end up true

    const QString transmitida = QStringLiteral("NFCe_Transmitida");
    QTest::newRow("100 authorised, sale recorded")
        << 100 << false << true << pedidos({"consSitNFe"}) << QStringList{transmitida};
    QTest::newRow("100 authorised, sale never written")
        << 100 << false << false << pedidos({"consSitNFe", "envEvento"})
        << QStringList{transmitida, QStringLiteral("nfce_cancelada")};
    QTest::newRow("101 cancelled") << 101 << false << true << pedidos({"consSitNFe"})
                                   << QStringList{transmitida, QStringLiteral("nfce_cancelada")};
    QTest::newRow("110 denied") << 110 << false << true << pedidos({"consSitNFe"})
                                << QStringList{transmitida, QStringLiteral("NFCe_Denegada"),
                                               QStringLiteral("NFCe_Arquivada")};
    QTest::newRow("217 not found") << 217 << false << true << pedidos({"consSitNFe", "inutNFe"})
                                   << QStringList{QStringLiteral("NFCE_Numero_Inutilizado")};
    // A query without answer settles nothing, and never leads to inutilization.
    QTest::newRow("query fails") << 217 << true << true << pedidos({"consSitNFe"}) << QStringList{};
}

void TestSefazRespostas::pendingQueryOutcomes() {
    QFETCH(int, memoria);
    QFETCH(bool, consultaFalha);
    QFETCH(bool, vendaGravada);
    QFETCH(QStringList, recebidos);
    QFETCH(QStringList, marcas);
    // A note recorded before its sending, whose answer never came.
    const NFCeMontada doc = monta(507);
    auto g = gravanfce(*m_loja->ctx, doc, 507);
    QVERIFY2(g.ok(), qPrintable(g.error()));
    if (!vendaGravada)
        QVERIFY(m_loja->banco().execute(QStringLiteral("DELETE FROM cupom WHERE numero=507")).ok());
    const QString nProt = QStringLiteral("135260000004242");
    if (memoria == 100 || memoria == 101) m_duble->autorizadas.insert(doc.chave, nProt);
    if (memoria == 101) m_duble->canceladas.insert(doc.chave);
    if (memoria == 110) m_duble->denegadas.insert(doc.chave, nProt);
    if (consultaFalha) m_duble->planeja(ServicoSefaz::ConsultaProtocolo, {0, SefazDouble::Modo::Falha, 0});

    transmissor(doDuble()).processapendencias();
    QCOMPARE(m_duble->recebidos, recebidos);
    auto r = m_loja->banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE numero=?"), {g.value()});
    QVERIFY(r.ok() && !r->isEmpty());
    for (const char* campo : {"NFCe_Transmitida", "nfce_cancelada", "NFCe_Denegada", "NFCe_Arquivada",
                              "NFCE_Numero_Inutilizado"}) {
        const QString c = QString::fromLatin1(campo);
        QVERIFY2(r->boolean(c) == marcas.contains(c), campo);
    }
    QCOMPARE(r->text(QStringLiteral("NFCE_protocolo")), memoria == 217 ? QString() : nProt);
    if (memoria == 100 || memoria == 110) {
        const QByteArray xml = arquivo(arquivoautorizado(doc.chave));
        QVERIFY(xml.contains(semdeclaracao(doc.xml)));
        QVERIFY(xml.contains("<nProt>" + nProt.toLatin1() + "</nProt>"));
    }
}

void TestSefazRespostas::inutilizationAnswers_data() {
    QTest::addColumn<int>("cStat");
    QTest::addColumn<SefazDouble::Modo>("modo");
    QTest::addColumn<bool>("feita");
    QTest::newRow("102 inutilized") << 0 << SefazDouble::Modo::Normal << true;
    QTest::newRow("256 inutilized before") << 256 << SefazDouble::Modo::Normal << true;
    // The number belongs to a document: nothing is inutilized.
    QTest::newRow("241 number already used") << 241 << SefazDouble::Modo::Normal << false;
    QTest::newRow("SOAP fault") << 0 << SefazDouble::Modo::Falha << false;
}

void TestSefazRespostas::inutilizationAnswers() {
    QFETCH(int, cStat);
    QFETCH(SefazDouble::Modo, modo);
    QFETCH(bool, feita);
    m_duble->planeja(ServicoSefaz::Inutilizacao, {cStat, modo, 0});
    auto t = transmissor(doDuble());
    QCOMPARE(t.inutilizanfce(7), feita);
    QCOMPARE(m_duble->recebidos, pedidos({"inutNFe"}));
    QCOMPARE(contagem(QStringLiteral(
                 "SELECT COUNT(*) FROM nfce WHERE nfce_numero=7 AND NFCE_Numero_Inutilizado IS TRUE")),
             feita ? 1 : 0);
    QCOMPARE(QFile::exists(QDir(pastaxmlnfce(*m_loja->ctx)).filePath(arquivoinutilizacao(7))), feita);
}

QTEST_GUILESS_MAIN(TestSefazRespostas)
#include "tst_sefaz_respostas.moc"
