// The NFC-e files of a terminal whose store is remote: written to and read from the shop's "xml/nfce"
// through our file service on loopback, byte for byte, with a missing file told apart from a failed read.
#include "app/context.h"
#include "common/clock.h"
#include "fiscal/nfce_records.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "network/file_service.h"
#include "network/service_credentials.h"
#include "tools/fileservice.h"
#include "work_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
}

// What must come back exactly as it went: an authorised nfeProc as the authority's signature covers
// it, and a document with what a text channel tends to spoil (CR LF, tabs, accents, entities, a CDATA
// end, the envelope's own closing tag, trailing blanks).
QList<QPair<QByteArray, QByteArray>> documentos() {
    QList<QPair<QByteArray, QByteArray>> d;
    const QByteArray real = le(QStringLiteral(
        QUELVO_SAMPLES_DIR "/nfce/nfce65-nfeProc-v3.10-PR-prod-2017-NFCeProd1.xml"));
    d.append({QByteArray("nfeProc assinado"), real});
    d.append(
        {QByteArray("texto arriscado"),
         QByteArray(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nfeProc "
             "versao=\"4.00\">\r\n\t<xNome>Jos\xc3\xa9 "
             "&amp; Filhos &lt;Ltda&gt; "
             "\xe2\x82\xac</xNome>\n<infCpl><![CDATA[a]]>;</texto>&#13;%20+</infCpl>"
             "<Signature><SignatureValue>QUJD+/=\r\nREVG</SignatureValue></Signature></nfeProc>\r\n  ")});
    return d;
}

} // namespace

class TestNfceArquivosRemotos : public QObject {
    Q_OBJECT

    QTemporaryDir m_raiz;
    QString m_servidor; // the shop's data folder, on the store's server
    QHostAddress m_endereco;
    std::unique_ptr<tools::ServicoArquivos> m_servico;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(14, 30), QTimeZone(-3 * 3600))};
    test::ScriptedDialogs m_dialogs;

    struct Terminal {
        test::PastaDeTrabalho pasta;
        std::unique_ptr<TerminalContext> ctx;
    };

    // The file service listens on its own port 12003; each run takes a loopback address of its own so
    // that it meets nobody else's service there.
    bool iniciaServico() {
        const QString endereco = test::loopbackProprio([this](const QString& e) {
            auto cred = network::preparacredenciais(m_raiz.filePath(QStringLiteral("servidor/credenciais")));
            if (!cred) return false;
            auto s = std::make_unique<tools::ServicoArquivos>(m_servidor, *cred);
            if (!s->escuta(QHostAddress(e), 12003).ok()) return false;
            m_servico = std::move(s);
            return true;
        });
        m_endereco = QHostAddress(endereco);
        return !endereco.isEmpty();
    }

    // A terminal on a remote store (PostgreSQL) whose server is `host`, with the data folder `dados`; or,
    // when `remoto` is false, a terminal on its own SQLite store. Nothing (and `why`) when the engine is
    // not there.
    std::unique_ptr<Terminal> terminal(bool remoto, const QString& dados, const QString& host, QString* why) {
        auto t = std::make_unique<Terminal>();
        if (!t->pasta.prepara(remoto ? QStringLiteral("pg") : QStringLiteral("sqlite"), why)) return nullptr;
        {
            auto local = store::Database::openSqlite(store::localStoreFile(t->pasta.path()),
                                                     test::connectionName(QStringLiteral("path")));
            if (!local || !local.value()->execute(QStringLiteral("UPDATE path SET dados=?,hostserver=?"),
                                                  {dados, host})) {
                *why = QStringLiteral("path row not written");
                return nullptr;
            }
        }
        // The terminal pins the service's certificate and keeps its key, as "quelvoctl init" records them.
        if (remoto) {
            if (auto p = network::gravaprotecao(t->pasta.path(), m_raiz.filePath(QStringLiteral("servidor/credenciais")));
                !p) {
                *why = p.error();
                return nullptr;
            }
        }
        auto tdm = store::Tdm::open(t->pasta.path(), test::connectionName(QStringLiteral("arquivos")));
        if (!tdm) {
            *why = tdm.error();
            return nullptr;
        }
        t->ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), m_clock, m_dialogs,
            TerminalIdentity{QStringLiteral("caixa-02"), QStringLiteral("10.0.0.8")});
        return t;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_raiz.isValid());
        m_servidor = m_raiz.filePath(QStringLiteral("servidor/dados"));
        QVERIFY(QDir().mkpath(m_servidor));
    }

    void init() {
        if (!m_servico) QVERIFY2(iniciaServico(), "no loopback address took the file service's port 12003");
    }

    // Written and read back identical, wherever the shop's folder is: only on the server, on the server
    // and mounted here at the same path, on this computer as the store's server, or on this disk with a
    // store of its own.
    void gravaELe_data() {
        QTest::addColumn<QString>("onde");
        QTest::newRow("pasta só no servidor") << QStringLiteral("servidor");
        QTest::newRow("pasta montada neste terminal") << QStringLiteral("montada");
        QTest::newRow("servidor é este computador") << QStringLiteral("este");
        QTest::newRow("banco local") << QStringLiteral("local");
    }
    void gravaELe() {
        QFETCH(QString, onde);
        QString why;
        auto t = terminal(onde != u"local", onde == u"montada" ? m_servidor : QStringLiteral("dados"),
                          onde == u"este" ? QString() : m_endereco.toString(), &why);
        QUELVO_REQUIRE_DB(t, why);
        TerminalContext& ctx = *t->ctx;
        const QString daqui = QDir(ctx.pastadados()).filePath(QStringLiteral("xml/nfce"));
        const bool noServidor = onde == u"servidor" || onde == u"montada";
        const QString guardado = noServidor ? m_servidor + QStringLiteral("/xml/nfce") : daqui;

        // The same name twice: the second document replaces the first, as a note recorded again does.
        const QString nome = QStringLiteral("nfce-%1.xml").arg(onde);
        for (const auto& [rotulo, xml] : documentos()) {
            const Status g = gravaxmlnfce(ctx, nome, xml);
            QVERIFY2(g.ok(), qPrintable(QString::fromUtf8(rotulo) + QStringLiteral(": ") + g.error()));
            QCOMPARE(le(guardado + u'/' + nome), xml);
            auto lido = lexmlnfce(ctx, nome);
            QVERIFY2(lido.ok(), qPrintable(lido.error()));
            QCOMPARE(lido.value(), xml);
        }
        if (onde == u"servidor") QVERIFY(!QFile::exists(daqui + u'/' + nome));
    }

    // A terminal on PostgreSQL starts (its file-server probe is answered at once) while slow clients
    // hold connections to the service, one trickling a byte at a time.
    void partidaComClienteLento() {
        QString why;
        auto t = terminal(true, QStringLiteral("dados"), m_endereco.toString(), &why);
        QUELVO_REQUIRE_DB(t, why);
        std::vector<std::unique_ptr<QTcpSocket>> lentos;
        for (int i = 0; i < 5; ++i) {
            lentos.push_back(std::make_unique<QTcpSocket>());
            lentos.back()->connectToHost(m_endereco, 12003);
        }
        QTRY_VERIFY(std::all_of(lentos.begin(), lentos.end(),
                                [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }));
        lentos.front()->write("\x16");
        QTest::qWait(200);
        lentos.front()->write("\x03");
        QElapsedTimer relogio;
        relogio.start();
        const Status partida = network::verificaservidorarquivos(network::ServicoArquivos::doTerminal(*t->ctx));
        QVERIFY2(partida.ok(), qPrintable(partida.error()));
        QVERIFY2(relogio.elapsed() < 1000, qPrintable(QString::number(relogio.elapsed())));
    }

    // A file that is not there is no failure; a file that cannot be read, or a service that does not
    // answer, is one, and a write that did not reach the shop is never reported as done.
    void ausenteOuFalha() {
        QString why;
        auto t = terminal(true, QStringLiteral("dados"), m_endereco.toString(), &why);
        QUELVO_REQUIRE_DB(t, why);
        TerminalContext& ctx = *t->ctx;

        auto ausente = procuraxmlnfce(ctx, QStringLiteral("nfce-404.xml"));
        QVERIFY2(ausente.ok(), qPrintable(ausente.error()));
        QVERIFY(!ausente->has_value());
        auto exigido = lexmlnfce(ctx, QStringLiteral("nfce-404.xml"));
        QVERIFY(!exigido.ok());
        QCOMPARE(exigido.error(), QStringLiteral("Arquivo XML da NFCe não encontrado: nfce-404.xml"));

        // A folder where the file should be: the service finds it but cannot read it.
        QVERIFY(QDir().mkpath(m_servidor + QStringLiteral("/xml/nfce/nfce-500.xml")));
        QVERIFY(!procuraxmlnfce(ctx, QStringLiteral("nfce-500.xml")).ok());

        // Bytes that are no UTF-8 text would not come back the same through the service: refused.
        QVERIFY(!gravaxmlnfce(ctx, QStringLiteral("nfce-501.xml"), QByteArray("<NFe>\xe9\xff</NFe>")).ok());
        QVERIFY(!QFile::exists(m_servidor + QStringLiteral("/xml/nfce/nfce-501.xml")));

        QVERIFY(gravaxmlnfce(ctx, QStringLiteral("nfce-502.xml"), "<NFe/>").ok());
        m_servico.reset(); // the server goes down
        auto semServico = procuraxmlnfce(ctx, QStringLiteral("nfce-502.xml"));
        QVERIFY(!semServico.ok());
        QVERIFY(!procuraxmlnfce(ctx, QStringLiteral("nfce-404.xml")).ok());
        QVERIFY(!gravaxmlnfce(ctx, QStringLiteral("nfce-503.xml"), "<NFe/>").ok());
        QVERIFY(!QFile::exists(m_servidor + QStringLiteral("/xml/nfce/nfce-503.xml")));
        QVERIFY(!QFile::exists(QDir(ctx.pastadados()).filePath(QStringLiteral("xml/nfce/nfce-503.xml"))));
    }
};

QTEST_GUILESS_MAIN(TestNfceArquivosRemotos)
#include "tst_nfce_arquivos_remotos.moc"
