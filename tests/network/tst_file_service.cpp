// The file service end to end on loopback: our service on a scratch data folder, the terminal's
// requests against it, the built-in server of an upload, and a dead server at start-up.
#include "network/file_service.h"
#include "network/protocol.h"
#include "network/service_credentials.h"
#include "tools/fileservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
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
    CredenciaisServico m_credenciais;
    QString m_endereco; // a loopback address of this run's own
    std::unique_ptr<tools::ServicoArquivos> m_servico;

    ServicoArquivos remoto() const {
        ServicoArquivos s;
        s.local = false;
        s.host = m_endereco;
        s.porta = m_servico->porta();
        s.workDir = m_trabalho;
        s.impressao = impressaodigital(m_credenciais.certificado);
        s.chave = m_credenciais.chave;
        return s;
    }

    // A TLS connection to the service, as any peer could open it (no pinning on this side).
    std::unique_ptr<QSslSocket> conecta() const {
        auto s = std::make_unique<QSslSocket>();
        s->setPeerVerifyMode(QSslSocket::VerifyNone);
        s->connectToHostEncrypted(m_endereco, m_servico->porta());
        return s;
    }
    // A raw request over TLS: what came back (empty when the connection was just closed).
    // The service runs on this thread: every wait below lets its events run.
    QByteArray pedidoBruto(const QByteArray& texto, int espera = 3000) const {
        auto s = conecta();
        if (!QTest::qWaitFor([&] { return s->isEncrypted(); }, espera)) return {};
        s->write(texto);
        QByteArray r;
        (void)QTest::qWaitFor(
            [&] {
                r += s->readAll();
                return s->state() != QAbstractSocket::ConnectedState;
            },
            espera);
        return r + s->readAll();
    }
    static QByteArray post(const QByteArray& corpo, const QByteArray& chave) {
        QByteArray r = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n";
        if (!chave.isEmpty()) r += QByteArray(CabecalhoChave) + ": " + chave + "\r\n";
        return r + "\r\n" + corpo;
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
        // Links standing at a file's own name: one dangling (its target outside does not exist yet),
        // one to a file outside.
        QVERIFY(QFile::link(m_fora + QStringLiteral("/criado.txt"), m_dados + QStringLiteral("/pendente.txt")));
        QVERIFY(QFile::link(m_fora + QStringLiteral("/segredo.txt"), m_dados + QStringLiteral("/segredo.txt")));
        auto c = preparacredenciais(m_raiz.filePath(QStringLiteral("credenciais")));
        QVERIFY2(c, qPrintable(c.error()));
        m_credenciais = *c;
        QVERIFY(somentedono(m_raiz.filePath(QStringLiteral("credenciais/servico.chave"))));
        QVERIFY(somentedono(m_raiz.filePath(QStringLiteral("credenciais/servico.key"))));
        // An address of its own in 127/8, so a service a demo left on 127.0.0.1 is never what answers.
        const quint32 n = 0x7f000000u | (quint32(QCoreApplication::applicationPid() % 250 + 2) << 8) | 7u;
        m_endereco = QHostAddress(n).toString();
        m_servico = std::make_unique<tools::ServicoArquivos>(m_dados, m_credenciais);
        QVERIFY(m_servico->escuta(QHostAddress(m_endereco), 0).ok());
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
        // A link at the file's own name is never followed: not to read, not to write, dangling or not.
        QVERIFY(!lertextodados(s, QString(), QStringLiteral("segredo.txt")).ok());
        QVERIFY(!buscaarquivo(s, QString(), QStringLiteral("segredo.txt")).ok());
        QVERIFY(!gravatextodados(s, QStringLiteral("x"), QString(), QStringLiteral("pendente.txt")));
        QVERIFY(!gravatextodados(s, QStringLiteral("x"), QString(), QStringLiteral("segredo.txt")));
        QVERIFY(!QFile::exists(m_fora + QStringLiteral("/criado.txt")));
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
        QVERIFY(!enviaarquivodados(s, QString(), QStringLiteral("pendente.txt"), origem));
        QVERIFY(!QFile::exists(m_fora + QStringLiteral("/criado.txt")));
    }

    // The built-in server answers one request of its address for its file, then stops, on every path.
    // It is as protected as the service: TLS with its own certificate, the key, POST.
    void servidorEmbutido_data() {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<bool>("entrega");
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        auto download = [](const QString& a) {
            return requisicao(
                {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), a}});
        };
        const QByteArray chave = m_credenciais.chave;
        QTest::newRow("o arquivo") << download(arquivo) << chave << true;
        QTest::newRow("com barras invertidas") << download(QString(arquivo).replace(u'/', u'\\')) << chave << true;
        QTest::newRow("sem a chave") << download(arquivo) << QByteArray() << false;
        QTest::newRow("outra chave") << download(arquivo) << QByteArray(chave.size(), 'a') << false;
        QTest::newRow("outro arquivo") << download(m_fora + QStringLiteral("/segredo.txt")) << chave << false;
        QTest::newRow("subindo a partir dele")
            << download(arquivo + QStringLiteral("/../../fora/segredo.txt")) << chave << false;
        QTest::newRow("outro tipo") << requisicao({{QStringLiteral("tpreq"), QStringLiteral("RECTXT")},
                                                   {QStringLiteral("arquivo"), arquivo}})
                                    << chave << false;
        QTest::newRow("sem envelope") << QStringLiteral("arquivo=") + arquivo << chave << false;
    }
    void servidorEmbutido() {
        QFETCH(QString, pedido);
        QFETCH(QByteArray, chave);
        QFETCH(bool, entrega);
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        QVERIFY(grava(arquivo, "conteudo"));
        auto tls = configuracaoefemera();
        QVERIFY2(tls, qPrintable(tls.error()));
        ServidorEmbutido servidor(arquivo, QHostAddress::LocalHost);
        servidor.protege(*tls, m_credenciais.chave);
        QVERIFY(servidor.inicia(0).ok());
        QVERIFY(servidor.porta() >= 1024);
        const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(servidor.porta());
        ClienteHttp cliente;
        cliente.tempolimite = 2000;
        cliente.impressao = impressaodigital(tls->localCertificate());
        cliente.chave = chave;
        auto r = cliente.post(url, corpoFormulario(pedido));
        QCOMPARE(r.ok() && r->status == 200 && r->corpo == "conteudo", entrega);
        if (!chave.isEmpty() && chave == m_credenciais.chave) QVERIFY(!servidor.ativo());
        servidor.para();
        QVERIFY(!cliente.post(url, corpoFormulario(pedido)).ok());
    }

    // Another machine gets nothing, and the server goes on waiting for the file service.
    void servidorEmbutidoSoParaOServidor() {
        const QString arquivo = m_trabalho + QStringLiteral("/entrega.bin");
        QVERIFY(grava(arquivo, "conteudo"));
        auto tls = configuracaoefemera();
        QVERIFY(tls);
        ServidorEmbutido servidor(arquivo, QHostAddress(QStringLiteral("192.0.2.10")));
        servidor.protege(*tls, m_credenciais.chave);
        QVERIFY(servidor.inicia(0).ok());
        const QString pedido = requisicao(
            {{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("arquivo"), arquivo}});
        ClienteHttp cliente;
        cliente.tempolimite = 2000;
        cliente.impressao = impressaodigital(tls->localCertificate());
        cliente.chave = m_credenciais.chave;
        auto r = cliente.post(QStringLiteral("https://127.0.0.1:%1/").arg(servidor.porta()), corpoFormulario(pedido));
        QVERIFY(!r.ok());
        QVERIFY(servidor.ativo());
    }

    // Without the key, with another key, by GET, or to a peer whose certificate is not the pinned one:
    // nothing is read, nothing is written.
    void protecao_data() {
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<QByteArray>("impressao"); // empty: the service's own
        QTest::addColumn<bool>("porGet");
        QTest::newRow("sem chave") << QByteArray() << QByteArray() << false;
        QTest::newRow("chave errada") << QByteArray(64, '0') << QByteArray() << false;
        QTest::newRow("por GET") << m_credenciais.chave << QByteArray() << true;
        QTest::newRow("certificado não fixado") << m_credenciais.chave << QByteArray(64, 'a') << false;
    }
    void protecao() {
        QFETCH(QByteArray, chave);
        QFETCH(QByteArray, impressao);
        QFETCH(bool, porGet);
        ServicoArquivos s = remoto();
        s.chave = chave;
        if (!impressao.isEmpty()) s.impressao = impressao;
        const QString envio = requisicao({{QStringLiteral("tpreq"), QStringLiteral("ENVIO")},
                                          {QStringLiteral("arquivo"), QStringLiteral("invasor.txt")},
                                          {QStringLiteral("texto"), QStringLiteral("x")}});
        if (porGet) {
            const QByteArray get = "GET /?" + corpoFormulario(envio) + " HTTP/1.1\r\nHost: x\r\n" +
                                   QByteArray(CabecalhoChave) + ": " + chave + "\r\n\r\n";
            QVERIFY(pedidoBruto(get).startsWith("HTTP/1.1 405"));
        } else {
            if (chave.isEmpty() || impressao.isEmpty()) {
                // Sent by hand: the terminal's own client refuses to send without them.
                const QByteArray r = pedidoBruto(post(corpoFormulario(envio), chave));
                QVERIFY2(r.startsWith("HTTP/1.1 401"), r.constData());
            }
            QVERIFY(!s.chave.isEmpty() || !servidorativo(s));
            QVERIFY(!servidorativo(s));
            QVERIFY(!gravatextodados(s, QStringLiteral("x"), QString(), QStringLiteral("invasor.txt")));
            QVERIFY(!lertextodados(s, QStringLiteral("xml/nfce"), QStringLiteral("remoto.xml")).ok());
        }
        QVERIFY(!QFile::exists(m_dados + QStringLiteral("/invasor.txt")));
        QVERIFY(servidorativo(remoto()));
    }

    // Hostile peers do not stall the service: a slow client is cut at the deadline however steadily it
    // trickles, a body beyond the limit is refused before it is read, thousands of "&" cost one pass,
    // and beyond the connection cap a newcomer is closed at once. Meanwhile the terminal's start-up
    // probe is answered at once.
    void limites() {
        auto& srv = m_servico->servidor();
        const int prazoAntes = srv.prazo;
        const int maximoAntes = srv.maximoConexoes;
        srv.prazo = 1500;
        srv.maximoConexoes = 6;
        const auto volta = qScopeGuard([&] {
            srv.prazo = prazoAntes;
            srv.maximoConexoes = maximoAntes;
        });

        // A request of the right size, one byte every 100 ms: the silence timer never fires.
        auto lento = conecta();
        QTRY_VERIFY(lento->isEncrypted());
        const QByteArray aosPoucos = post(QByteArray(200, 'a'), m_credenciais.chave);
        QElapsedTimer relogio;
        relogio.start();
        qsizetype enviado = 0;
        QElapsedTimer probe;
        bool respondeuNoMeio = false;
        while (lento->state() == QAbstractSocket::ConnectedState && relogio.elapsed() < 10000) {
            if (enviado < aosPoucos.size()) lento->write(aosPoucos.mid(enviado++, 1));
            QTest::qWait(100);
            if (!respondeuNoMeio && relogio.elapsed() > 300) {
                probe.start();
                respondeuNoMeio = verificaservidorarquivos(remoto()).ok() && probe.elapsed() < 2000;
            }
        }
        // Cut at the deadline (1.5 s here; a machine under load gets some slack), not after minutes.
        QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(respondeuNoMeio);
        srv.prazo = prazoAntes; // the short deadline was for the slow client alone

        // Beyond the limit: refused on the declared length, and on the bytes themselves.
        const QByteArray grande = "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(srv.limite + 1) +
                                  "\r\n" + QByteArray(CabecalhoChave) + ": " + m_credenciais.chave + "\r\n\r\n";
        QVERIFY(pedidoBruto(grande).isEmpty());
        QVERIFY(pedidoBruto("POST / HTTP/1.1\r\nX: " + QByteArray(srv.limite + 10, 'x')).isEmpty());

        // 600 KB of lone "&" are read in one pass (the search for each one's ";" used to run to the
        // end: close to a minute), and such a text is stored as sent.
        const QString amps(600 * 1024, u'&');
        relogio.restart();
        QCOMPARE(desescapaxml(amps), amps);
        QVERIFY2(relogio.elapsed() < 1000, qPrintable(QString::number(relogio.elapsed())));
        const QString texto = QStringLiteral("&#x;&;&amp") + amps.left(1000);
        QVERIFY(gravatextodados(remoto(), texto, QString(), QStringLiteral("amp.txt")));
        QCOMPARE(le(m_dados + QStringLiteral("/amp.txt")), texto.toUtf8());

        // The connection cap: the ones within it wait their turn, the next is closed at once.
        std::vector<std::unique_ptr<QSslSocket>> ocupadas;
        for (int i = 0; i < srv.maximoConexoes; ++i) {
            ocupadas.push_back(conecta());
            QTRY_VERIFY(ocupadas.back()->isEncrypted());
        }
        QTRY_COMPARE(srv.conexoesAbertas(), srv.maximoConexoes);
        QTcpSocket demais;
        demais.connectToHost(m_endereco, m_servico->porta());
        relogio.restart();
        QTRY_VERIFY_WITH_TIMEOUT(demais.state() == QAbstractSocket::UnconnectedState, 2000);
        ocupadas.clear();
        QTRY_COMPARE(srv.conexoesAbertas(), 0);
        QVERIFY(servidorativo(remoto()));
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

    // A key file that others can read is refused, as ssh refuses such a private key.
    void chaveLegivelPorOutros() {
        const QString w = m_raiz.filePath(QStringLiteral("terminal-aberto"));
        QVERIFY(QDir().mkpath(w));
        QVERIFY(gravaprotecao(w, m_raiz.filePath(QStringLiteral("credenciais"))).ok());
        QVERIFY(leprotecao(w).ok());
        QVERIFY(QFile::setPermissions(w + QStringLiteral("/arquivos.chave"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(!leprotecao(w).ok());
        QVERIFY(QFile::setPermissions(m_raiz.filePath(QStringLiteral("credenciais/servico.key")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(!lecredenciais(m_raiz.filePath(QStringLiteral("credenciais"))).ok());
        QVERIFY(QFile::setPermissions(m_raiz.filePath(QStringLiteral("credenciais/servico.key")),
                                      QFile::ReadOwner | QFile::WriteOwner));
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
