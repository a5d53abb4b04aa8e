// The network web service requests against a loopback stand-in: company and address lookups, the
// upload, and a service that is not there.
#include "doubles/network_web_service.h"
#include "network/protocol.h"
#include "network/web_service.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::network;

namespace {

// The clock always answers the time it was given, so the test can rebuild the key that a request
// carried.
struct RelogioFixo : Clock {
    QDateTime agora;
    QDateTime now() const override { return agora; }
};

} // namespace

class TestWebService : public QObject {
    Q_OBJECT

    ServicoRede servico(const test::ServicoRedeDuble& d) {
        // Both lookups go to the loopback double, the participant one on its participant port and
        // the CEP one on its web port. The CEP key keeps ServicoRede's default, which the cep test
        // rebuilds from a fresh ServicoRede to predict the request body.
        ServicoRede s;
        s.host = QStringLiteral("127.0.0.1");
        s.portaParticipante = d.portaPart();
        s.portaCep = d.portaWeb();
        return s;
    }

private slots:
    void chaves() {
        // Worked example: at 09:05:07.042 on 15 March 2024 the decoded key reads the milliseconds
        // 042, then 09, 05 and 07, the tag QFXWS, the year 2024, the day 15 and the month 03.
        const QDateTime t(QDate(2024, 3, 15), QTime(9, 5, 7, 42));
        QCOMPARE(QByteArray::fromBase64(chaveparticipante(t, QStringLiteral("QFXWS")).toLatin1()),
                 QByteArray("042090507QFXWS20241503"));
        // One millisecond later gives another key, so the milliseconds take part in it.
        QVERIFY(chaveparticipante(t, QStringLiteral("QFXWS")) !=
                chaveparticipante(t.addMSecs(1), QStringLiteral("QFXWS")));
    }

    void participante() {
        test::ServicoRedeDuble d;
        QVERIFY(d.inicia());
        RelogioFixo relogio;
        relogio.agora = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7, 42));
        TCadastro_cliente r;
        r.nome = QStringLiteral("ANTES");
        // Unknown company: the record is left alone.
        QVERIFY(!consultaparticipante(servico(d), relogio, QStringLiteral("11222333000181"), r));
        QCOMPARE(r.nome, QStringLiteral("ANTES"));

        // The name carries &, < and > to check that they come back unchanged, and the IE is
        // written with dots.
        d.participante = {{QStringLiteral("codigo"), QStringLiteral("x")},
                          {QStringLiteral("cnpj"), QStringLiteral("11222333000181")},
                          {QStringLiteral("xNome"), QStringLiteral("Açougue & Cia <Ltda>")},
                          {QStringLiteral("xMun"), QStringLiteral("São Paulo")},
                          {QStringLiteral("UF"), QStringLiteral("SP")},
                          {QStringLiteral("IE"), QStringLiteral("110.042.490.114")}};
        QVERIFY(consultaparticipante(servico(d), relogio, QStringLiteral("11222333000181"), r));
        // The code "x" is not a number and lands as 0.
        QCOMPARE(r.codigo, 0);
        QCOMPARE(r.nome, QStringLiteral("Açougue & Cia <Ltda>"));
        QCOMPARE(r.cidade, QStringLiteral("São Paulo"));
        QCOMPARE(r.ie, QStringLiteral("110042490114"));
        // The double's last request is read back to check its tags. The clock is fixed, so the key
        // it carried can be rebuilt exactly.
        const QString pedido = d.pedidosPart.last();
        QCOMPARE(valortag(QStringLiteral("tpreq"), pedido), QStringLiteral("PART"));
        QCOMPARE(valortag(QStringLiteral("cnpj"), pedido), QStringLiteral("11222333000181"));
        QCOMPARE(valortag(QStringLiteral("chave"), pedido),
                 chaveparticipante(relogio.agora, QStringLiteral("QFXWS")));
    }

    void cep() {
        test::ServicoRedeDuble d;
        QVERIFY(d.inicia());
        // An empty CEP gives an undefined address, and no request reaches the double.
        QVERIFY(!consultacepservico(servico(d), QString(), QStringLiteral("SP")).definido);
        QCOMPARE(d.consultasCep.size(), 0);

        d.endereco = QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                                 {QStringLiteral("xLgr"), QStringLiteral("Rua A")},
                                 {QStringLiteral("xMun"), QStringLiteral("Santos")},
                                 {QStringLiteral("UF"), QStringLiteral("SP")},
                                 {QStringLiteral("CEP"), QStringLiteral("11010000")},
                                 {QStringLiteral("latitude"), QStringLiteral("-23.9")}};
        const TEndereco e = consultacepservico(servico(d), QStringLiteral("11010000"), QStringLiteral("SP"));
        QVERIFY(e.definido);
        QCOMPARE(e.logradouro, QStringLiteral("Rua A"));
        QCOMPARE(e.cidade, QStringLiteral("Santos"));
        QCOMPARE(e.latitude, QStringLiteral("-23.9"));
        // The body is JSON with the CEP, the state wrapped in a uf tag, and the key derived from
        // the default CEP key.
        QCOMPARE(d.consultasCep.last(),
                 QStringLiteral("{\"cep\":\"11010000\",\"uf\":\"<uf>SP</uf>\",\"chave\":\"%1\"}")
                     .arg(chavecep(ServicoRede{}.chaveCep)));
        // A state of XX goes out as an empty uf value.
        consultacepservico(servico(d), QStringLiteral("11010000"), QStringLiteral("XX"));
        QVERIFY(d.consultasCep.last().contains(QStringLiteral("\"uf\":\"\"")));

        // A status other than OK leaves the address undefined, even though a reply arrived.
        d.endereco = QJsonObject{{QStringLiteral("status"), QStringLiteral("FALHA")}};
        QVERIFY(!consultacepservico(servico(d), QStringLiteral("11010000"), QStringLiteral("SP")).definido);
    }

    void upload() {
        test::ServicoRedeDuble d;
        QVERIFY(d.inicia());
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("nfce.xml"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content holds a two-byte UTF-8 character, so the later check shows that the bytes
        // travel unchanged through base64.
        f.write("<NFe>\xc3\xa9</NFe>");
        f.close();
        const QString base = servico(d).baseUpload();
        auto r = enviaarquivoservico(
            base, QStringLiteral("35240311222333000181650010000000011000000011-nfe.xml"), arquivo);
        QVERIFY(r.ok() && r.value());
        // The dados member holds the file's bytes in base64, and decoding it must give back
        // exactly what was written.
        const QJsonObject corpo = QJsonDocument::fromJson(d.uploads.last()).object();
        QCOMPARE(QByteArray::fromBase64(corpo.value(QStringLiteral("dados")).toString().toLatin1()),
                 QByteArray("<NFe>\xc3\xa9</NFe>"));
        // The key is the first member of the JSON body.
        QVERIFY(d.uploads.last().startsWith("{\"chave\":"));
        // Once the double answers 500 the upload is reported as not accepted. A file that does not
        // exist gives the same answer.
        d.statusUpload = 500;
        QVERIFY(!enviaarquivoservico(base, QStringLiteral("x.xml"), arquivo).value());
        QVERIFY(!enviaarquivoservico(base, QStringLiteral("x.xml"), dir.filePath(QStringLiteral("nada.xml")))
                     .value());
    }

    // The service list names the web service's host; anything else falls back to the configured one.
    void listaDeServicos_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QString>("esperado");
        // The host is padded with spaces, and the expected value is trimmed.
        const QByteArray boa = "<?xml version=\"1.0\"?><servicos><versao>2</versao><host> 10.1.2.3 </host></servicos>";
        QTest::newRow("host da lista") << 200 << boa << QStringLiteral("10.1.2.3");
        // A 404 ignores the body and falls back. The fallback is passed with padding too and comes
        // back trimmed.
        QTest::newRow("lista ausente") << 404 << boa << QStringLiteral("reserva.local");
        QTest::newRow("sem host") << 200 << QByteArray("<servicos><versao>2</versao></servicos>")
                                  << QStringLiteral("reserva.local");
        QTest::newRow("host vazio") << 200 << QByteArray("<servicos><host></host></servicos>")
                                    << QStringLiteral("reserva.local");
        // Text that is not well-formed XML also falls back.
        QTest::newRow("não é XML") << 200 << QByteArray("<html><body><p>erro") << QStringLiteral("reserva.local");
    }
    void listaDeServicos() {
        QFETCH(int, status);
        QFETCH(QByteArray, lista);
        QFETCH(QString, esperado);
        test::ServicoRedeDuble d;
        QVERIFY(d.inicia());
        d.statusLista = status;
        d.listaServicos = lista;
        // The double serves the list from its web port.
        const QString url = QStringLiteral("http://127.0.0.1:%1/servicos.xml").arg(d.portaWeb());
        QCOMPARE(hostdoservico(url, QStringLiteral(" reserva.local ")), esperado);
    }

    // A service that is not there: the lookups give nothing, the upload reports the failure.
    void servicoAusente() {
        // Listening on port 0 takes a free port from the system. Closing it at once leaves a port
        // where nothing answers, so every request is refused.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        const quint16 porta = s.serverPort();
        s.close();
        ServicoRede rede;
        rede.host = QStringLiteral("127.0.0.1");
        rede.portaParticipante = porta;
        rede.portaCep = porta;
        RelogioFixo relogio;
        relogio.agora = QDateTime::currentDateTime();
        TCadastro_cliente r;
        QVERIFY(!consultaparticipante(rede, relogio, QStringLiteral("11222333000181"), r));
        QVERIFY(!consultacepservico(rede, QStringLiteral("11010000"), QStringLiteral("SP")).definido);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("a.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Unlike the 500 answer, an unreachable service makes the result itself fail.
        QVERIFY(!enviaarquivoservico(rede.baseUpload(), QStringLiteral("a.xml"), f.fileName()).ok());
        QCOMPARE(hostdoservico(QStringLiteral("http://127.0.0.1:%1/servicos.xml").arg(porta), QStringLiteral("r")),
                 QStringLiteral("r"));
        // An empty list address falls straight back to the given host.
        QCOMPARE(hostdoservico(QString(), QStringLiteral("r")), QStringLiteral("r"));
    }
};

QTEST_GUILESS_MAIN(TestWebService)
#include "tst_web_service.moc"
