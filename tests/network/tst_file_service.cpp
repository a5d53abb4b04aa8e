// The file service end to end on loopback: our service on a scratch data folder, the terminal's
// requests against it, the built-in server of an upload, and a dead server at start-up.
#include "network/file_service.h"
#include "network/protocol.h"
#include "tools/fileservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::network;

namespace {

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
}

bool grava(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

// A port nobody listens on: taken and let go.
quint16 portaMorta() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// An NFC-e-like document: markup, accents, CR LF and an ampersand, as a signature sees them.
const QByteArray Documento =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<NFe><infNFe Id=\"NFe35\"><xNome>Jos\xc3\xa9 &amp; Filhos "
    "Ltda</xNome><texto>a</texto></infNFe><Signature>QUJD+/=</Signature></NFe>\r\n";

} // namespace

class TestFileService : public QObject {
    Q_OBJECT

    QTemporaryDir m_raiz;
    QString m_dados; // the service's data folder
    QString m_fora;  // a folder beside it that must stay out of reach
    QString m_trabalho;
    std::unique_ptr<tools::ServicoArquivos> m_servico;

    ServicoArquivos remoto() const {
        ServicoArquivos s;
        s.local = false;
        s.host = QStringLiteral("127.0.0.1");
        s.porta = m_servico->porta();
        s.workDir = m_trabalho;
        s.portaEmbutido = 0; // any free port: the request tells the service which
        return s;
    }
    ServicoArquivos local() const {
        ServicoArquivos s;
        s.local = true;
        s.pastadados = m_dados;
        s.workDir = m_trabalho;
        return s;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_raiz.isValid());
        m_dados = m_raiz.filePath(QStringLiteral("dados"));
        m_fora = m_raiz.filePath(QStringLiteral("fora"));
        m_trabalho = m_raiz.filePath(QStringLiteral("trabalho"));
        QVERIFY(QDir().mkpath(m_dados + QStringLiteral("/xml/nfce")));
        QVERIFY(QDir().mkpath(m_trabalho));
        QVERIFY(grava(m_fora + QStringLiteral("/segredo.txt"), "segredo"));
        QVERIFY(QFile::link(m_fora, m_dados + QStringLiteral("/atalho")));
        m_servico = std::make_unique<tools::ServicoArquivos>(m_dados);
        QVERIFY(m_servico->escuta(QHostAddress::LocalHost, 0).ok());
    }

    void escapes() {
        const QString texto = QString::fromUtf8(Documento) + QStringLiteral("</texto>&#;&lt;");
        const QString envelope = requisicao({{QStringLiteral("texto"), texto}});
        QCOMPARE(valortag(QStringLiteral("texto"), envelope), texto);
        QCOMPARE(lecorpoFormulario(corpoFormulario(envelope)), envelope);
    }

    void confinamento_data() {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("subpasta com barra invertida")
            << QStringLiteral("\\xml\\nfce") << QStringLiteral("a.xml") << true;
        QTest::newRow("subpasta com barra") << QStringLiteral("xml/nfce") << QStringLiteral("a.xml") << true;
        QTest::newRow("a própria pasta") << QString() << QStringLiteral("a.txt") << true;
        QTest::newRow("subindo") << QStringLiteral("..\\fora") << QStringLiteral("segredo.txt") << false;
        QTest::newRow("subindo no meio")
            << QStringLiteral("xml/../../fora") << QStringLiteral("segredo.txt") << false;
        QTest::newRow("caminho absoluto") << QStringLiteral("/etc") << QStringLiteral("passwd") << false;
        QTest::newRow("letra de unidade") << QStringLiteral("C:\\dados") << QStringLiteral("a.txt") << false;
        QTest::newRow("UNC") << QStringLiteral("\\\\servidor\\dados") << QStringLiteral("a.txt") << false;
        QTest::newRow("nome com pasta") << QString() << QStringLiteral("../fora/segredo.txt") << false;
        QTest::newRow("nome subindo") << QString() << QStringLiteral("..") << false;
        QTest::newRow("ligação para fora")
            << QStringLiteral("atalho") << QStringLiteral("segredo.txt") << false;
    }
    void confinamento() {
        QFETCH(QString, pasta);
        QFETCH(QString, arquivo);
        QFETCH(bool, aceito);
        QCOMPARE(arquivoconfinado(m_dados, pasta, arquivo).has_value(), aceito);
    }

    // A traversal sent to our service is refused, whatever the request, and nothing outside is touched.
    void servicoRecusaCaminhoParaFora() {
        const ServicoArquivos s = remoto();
        const QString fora = QStringLiteral("..\\fora");
        auto texto = lertextodados(s, fora, QStringLiteral("segredo.txt"));
        QVERIFY(!texto);
        QVERIFY2(texto.error().contains(QStringLiteral("Caminho recusado")), qPrintable(texto.error()));
        QVERIFY(!gravatextodados(s, QStringLiteral("x"), fora, QStringLiteral("segredo.txt")));
        QVERIFY(!gravatextodados(s, QStringLiteral("x"), QStringLiteral("/tmp"),
                                 QStringLiteral("quelvo_invasor.txt")));
        QVERIFY(!pastaexiste(s, QStringLiteral("C:\\")));
        QVERIFY(!buscaarquivo(s, QStringLiteral("atalho"), QStringLiteral("segredo.txt")).ok());
        QCOMPARE(le(m_fora + QStringLiteral("/segredo.txt")), QByteArray("segredo"));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/quelvo_invasor.txt")));
        QVERIFY(!QFile::exists(m_trabalho + QStringLiteral("/temp/segredo.txt")));
    }

    // Both forms behave alike: the remote one through our service, the local one on the disk.
    void textos_data() {
        QTest::addColumn<bool>("pelaRede");
        QTest::newRow("servidor") << true;
        QTest::newRow("local") << false;
    }
    void textos() {
        QFETCH(bool, pelaRede);
        const ServicoArquivos s = pelaRede ? remoto() : local();
        const QString nome = pelaRede ? QStringLiteral("remoto.xml") : QStringLiteral("local.xml");
        QVERIFY(servidorativo(s));
        QVERIFY(pastaexiste(s, QString()));
        QVERIFY(pastaexiste(s, QStringLiteral("\\xml\\nfce")));
        QVERIFY(!pastaexiste(s, QStringLiteral("nada")));

        // Written and read back byte for byte: the document's own markup, CR LF and accents survive.
        QVERIFY(gravatextodados(s, QString::fromUtf8(Documento), QStringLiteral("\\xml\\nfce"), nome));
        QCOMPARE(le(m_dados + QStringLiteral("/xml/nfce/") + nome), Documento);
        auto lido = lertextodados(s, QStringLiteral("xml/nfce"), nome);
        QVERIFY(lido && lido->has_value());
        QCOMPARE(lido->value().toUtf8(), Documento);

        // A missing file is no failure, and differs from one.
        auto faltando = lertextodados(s, QStringLiteral("xml"), QStringLiteral("nada.txt"));
        QVERIFY(faltando);
        QVERIFY(!faltando->has_value());
        QCOMPARE(letextodados(s, QStringLiteral("xml"), QStringLiteral("nada.txt")), QString());

        // Download into the working folder's temp.
        auto copiado = buscaarquivo(s, QStringLiteral("xml/nfce"), nome);
        QVERIFY2(copiado.ok(), qPrintable(copiado.error()));
        QVERIFY(copiado.value());
        QCOMPARE(le(m_trabalho + QStringLiteral("/temp/") + nome), Documento);
        auto ausente = buscaarquivo(s, QStringLiteral("xml/nfce"), QStringLiteral("nada.xml"));
        QVERIFY(ausente.ok());
        QVERIFY(!ausente.value());
    }

    // A file that exists but cannot be read is a failure, not an empty text.
    void leituraFalhaNaoEhArquivoAusente() {
        const QString pasta = m_dados + QStringLiteral("/ilegivel.txt");
        QVERIFY(QDir().mkpath(pasta)); // a folder where a file is expected: it opens, but reads nothing
        for (const ServicoArquivos& s : {remoto(), local()}) {
            auto r = lertextodados(s, QString(), QStringLiteral("ilegivel.txt"));
            QVERIFY(!r.ok());
        }
    }

    void upload_data() {
        QTest::addColumn<bool>("pelaRede");
        QTest::newRow("servidor") << true;
        QTest::newRow("local") << false;
    }
    void upload() {
        QFETCH(bool, pelaRede);
        const ServicoArquivos s = pelaRede ? remoto() : local();
        QByteArray foto(300000, '\0');
        for (int i = 0; i < foto.size(); ++i)
            foto[i] = char(i * 7);
        const QString origem = m_trabalho + QStringLiteral("/foto cliente.jpg");
        QVERIFY(grava(origem, foto));
        const QString nome = pelaRede ? QStringLiteral("c1.jpg") : QStringLiteral("c2.jpg");
        QVERIFY(enviaarquivodados(s, QStringLiteral("imagens"), nome, origem));
        QCOMPARE(le(m_dados + QStringLiteral("/imagens/") + nome), foto);
        QVERIFY(
            !enviaarquivodados(s, QStringLiteral("imagens"), nome, m_trabalho + QStringLiteral("/nada.jpg")));
        QVERIFY(!enviaarquivodados(s, QStringLiteral("../fora"), nome, origem));
    }

    // The built-in server answers one request of its address for its file, then stops, on every path.
    void servidorEmbutido_data() {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<bool>("entrega");
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        auto download = [](const QString& a) {
            return requisicao(
                {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), a}});
        };
        QTest::newRow("o arquivo") << download(arquivo) << true;
        QTest::newRow("com barras invertidas") << download(QString(arquivo).replace(u'/', u'\\')) << true;
        QTest::newRow("outro arquivo") << download(m_fora + QStringLiteral("/segredo.txt")) << false;
        QTest::newRow("subindo a partir dele")
            << download(arquivo + QStringLiteral("/../../fora/segredo.txt")) << false;
        QTest::newRow("outro tipo") << requisicao({{QStringLiteral("tpreq"), QStringLiteral("RECTXT")},
                                                   {QStringLiteral("arquivo"), arquivo}})
                                    << false;
        QTest::newRow("sem envelope") << QStringLiteral("arquivo=") + arquivo << false;
    }
    void servidorEmbutido() {
        QFETCH(QString, pedido);
        QFETCH(bool, entrega);
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        QVERIFY(grava(arquivo, "conteudo"));
        ServidorEmbutido servidor(arquivo, QHostAddress::LocalHost);
        QVERIFY(servidor.inicia(0).ok());
        const QString url = QStringLiteral("http://127.0.0.1:%1/?%2")
                                .arg(servidor.porta())
                                .arg(QString::fromLatin1(corpoFormulario(pedido)));
        ClienteHttp cliente;
        cliente.tempolimite = 2000;
        auto r = cliente.get(url);
        QCOMPARE(r.ok() && r->corpo == "conteudo", entrega);
        QVERIFY(!servidor.ativo());
        QVERIFY(!cliente.get(url).ok());
    }

    // Another machine gets nothing, and the server goes on waiting for the file service.
    void servidorEmbutidoSoParaOServidor() {
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        QVERIFY(grava(arquivo, "conteudo"));
        ServidorEmbutido servidor(arquivo, QHostAddress(QStringLiteral("192.0.2.10")));
        QVERIFY(servidor.inicia(0).ok());
        const QString pedido = requisicao(
            {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), arquivo}});
        ClienteHttp cliente;
        cliente.tempolimite = 2000;
        auto r = cliente.get(QStringLiteral("http://127.0.0.1:%1/?%2")
                                 .arg(servidor.porta())
                                 .arg(QString::fromLatin1(corpoFormulario(pedido))));
        QVERIFY(!r.ok());
        QVERIFY(servidor.ativo());
    }

    // A store server that does not answer ends start-up fast, with the file server's message.
    void servidorMortoNaPartida_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<quint16>("porta");
        QTest::newRow("porta fechada") << QStringLiteral("127.0.0.1") << portaMorta();
        // Accepts connections but never answers: only the time-out ends the wait.
        QTest::newRow("calado") << QStringLiteral("127.0.0.1") << quint16(0);
        QTest::newRow("nome desconhecido")
            << QStringLiteral("servidor-que-nao-existe.invalid") << PortaServicoArquivos;
    }
    void servidorMortoNaPartida() {
        QFETCH(QString, host);
        QFETCH(quint16, porta);
        QTcpServer calado;
        if (porta == 0) {
            QVERIFY(calado.listen(QHostAddress::LocalHost, 0));
            porta = calado.serverPort();
        }
        ServicoArquivos s;
        s.local = false;
        s.host = host;
        s.porta = porta;
        QElapsedTimer relogio;
        relogio.start();
        const Status r = verificaservidorarquivos(s);
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), QStringLiteral("O servidor de arquivos não está ativo !"));
        QVERIFY2(relogio.elapsed() < 5500, qPrintable(QString::number(relogio.elapsed())));
    }

    void pastaDeDadosAusenteNaPartida() {
        ServicoArquivos s = local();
        s.pastadados = m_raiz.filePath(QStringLiteral("sem_dados"));
        QCOMPARE(verificaservidorarquivos(s).error(),
                 QStringLiteral("A pasta de dados não existe no servidor !"));
        QVERIFY(verificaservidorarquivos(remoto()).ok());
        QVERIFY(verificaservidorarquivos(local()).ok());
    }
};

QTEST_GUILESS_MAIN(TestFileService)
#include "tst_file_service.moc"
