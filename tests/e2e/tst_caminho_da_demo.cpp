// The demo road of the README: a working folder made by "quelvoctl demo", the tax authority simulator
// started as "quelvoctl sefaz", the cashier's log-in and a first sale by the README's keys in the demo's
// quick entry mode, its NFC-e authorised by the simulator, and the receipt and the DANFCe on the roll of
// the printer on the screen; then a sale with the simulator stopped, issued in contingency.
#include "app/programa.h"
#include "common/clock.h"
#include "common/qtdialogs.h"
#include "e2e_driver.h"
#include "fiscal/simulator_link.h"
#include "printing/tfrmbobina.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace quelvo;
using namespace quelvo::e2e;

namespace {

const QString Principal = QStringLiteral("Tfrmprinc");
const QString Item = QStringLiteral("edtref");
const QString Fim = QStringLiteral("Tfrmfimg");
const QString FimDeVenda = QStringLiteral("Tfrmfimvenda");
const QString Cpf = QStringLiteral("Tfrmcpfcupom");
const QString CpfDoConsumidor = QStringLiteral("52998224725");

quint16 portaLivre() {
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

} // namespace

class TestCaminhoDaDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void entraComoCaixa();
    void primeiraVendaPelasTeclas();
    void producaoNuncaVaiAoSimulador();
    void simuladorParadoEmiteEmContingencia();

private:
    qint64 conta(const QString& sql, const QVariantList& valores = {}) {
        auto v = m_programa->ctx().banco().scalar(sql, valores);
        return v ? v.value().toLongLong() : -1;
    }
    qint64 contaLocal(const QString& sql) {
        auto v = m_programa->ctx().dblocal().scalar(sql);
        return v ? v.value().toLongLong() : -1;
    }
    printing::Tfrmbobina& bobina() { return m_programa->bobina(); }

    QTemporaryDir m_dir;
    QString m_pasta;
    QProcess m_simulador;
    SystemClock m_relogio;
    QtDialogs m_dialogs{m_relogio};
    std::unique_ptr<Programa> m_programa;
    qint64 m_venda = 0;
};

void TestCaminhoDaDemo::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_pasta = m_dir.filePath(QStringLiteral("demo"));
    QProcess demo;
    demo.start(QStringLiteral(QUELVOCTL), {QStringLiteral("demo"), m_pasta});
    QVERIFY(demo.waitForFinished(120000));
    QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
    QVERIFY(QFileInfo::exists(QDir(m_pasta).filePath(QStringLiteral("Schemas/nfe_v4.00.xsd"))));

    // The demo's simulator port may be taken on a machine running tests at once: a free one here.
    const quint16 porta = portaLivre();
    QVERIFY(porta > 0);
    QVERIFY(fiscal::gravaligacaosimulador(m_pasta, QUrl(QStringLiteral("https://127.0.0.1:%1").arg(porta)),
                                          QStringLiteral("simulador-sefaz/ca.pem"))
                .ok());
    m_simulador.setProcessChannelMode(QProcess::MergedChannels);
    m_simulador.start(QStringLiteral(QUELVOCTL), {QStringLiteral("sefaz"), m_pasta});
    QVERIFY(m_simulador.waitForStarted());
    QByteArray saida;
    QTRY_VERIFY2_WITH_TIMEOUT((saida += m_simulador.readAll()).contains("https://127.0.0.1:"), saida.constData(),
                              15000);
    QVERIFY(QString::fromUtf8(saida).startsWith(QStringLiteral("SIMULAÇÃO")));
}

void TestCaminhoDaDemo::cleanupTestCase() {
    m_dialogs.setParent(nullptr);
    m_programa.reset();
    if (m_simulador.state() != QProcess::NotRunning) {
        m_simulador.kill();
        m_simulador.waitForFinished();
    }
}

// The README's cashier signs in and opens the shift with Enter.
void TestCaminhoDaDemo::entraComoCaixa() {
    Programa::Opcoes opcoes;
    opcoes.conexao = QStringLiteral("demo");
    auto p = Programa::abre(m_pasta, m_relogio, m_dialogs,
                            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")}, opcoes);
    QVERIFY2(p, qPrintable(p.error()));
    m_programa = std::move(p.value());
    m_dialogs.setParent(&m_programa->janela());
    m_programa->janela().show();
    Roteiro r;
    r.entra(QStringLiteral("Tfrmsenha"), QStringLiteral("caixa"), QStringLiteral("edtuser"))
        .entra(QStringLiteral("Tfrmsenha"), QStringLiteral("1111"), QStringLiteral("edtsenha"))
        .tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return)
        .espera(Principal, Item);
    QVERIFY2(r.roda(30000), qPrintable(r.erro()));
    QVERIFY(m_programa->ctx().turno().turno_aberto);

    // On a 1366 x 768 checkout screen every entry of the toolbar shows, none behind its overflow.
    Tfrmprinc& janela = m_programa->janela();
    QVERIFY(janela.minimumSizeHint().height() <= 768 - 40);
    janela.resize(1366, 768 - 40);
    QTest::qWait(50);
    int botoes = 0;
    for (QToolBar* barra : janela.findChildren<QToolBar*>())
        for (QToolButton* b : barra->findChildren<QToolButton*>()) {
            if (b->objectName() == u"qt_toolbar_ext_button") {
                QVERIFY2(!b->isVisible(), "the toolbar overflows");
                continue;
            }
            ++botoes;
            QVERIFY2(b->isVisible() && barra->rect().contains(b->geometry()), qPrintable(b->objectName()));
        }
    QCOMPARE(botoes, 21);
}

// Quick entry: each code and Enter adds its line at once and the item field takes the next scan; the
// offers need no release. F5, "d" for cash, F12; E prints the receipt and N issues the NFC-e.
void TestCaminhoDaDemo::primeiraVendaPelasTeclas() {
    if (!m_programa) QSKIP("the terminal did not start");
    Roteiro r;
    for (const char* codigo : {"7891037000001", "MER0101"})
        r.entra(Principal, QString::fromLatin1(codigo), Item).espera(Principal, Item);
    r.digita(Principal, QStringLiteral("3*"), Item)
        .entra(Principal, QStringLiteral("7891074000002"), Item)
        .espera(Principal, Item)
        .entra(Principal, QStringLiteral("2000010006762"), Item)
        .espera(Principal, Item)
        .entra(Principal, QStringLiteral("7893921000012"), Item)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QVERIFY(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")) >= 5);
    QCOMPARE(contaLocal(QStringLiteral("SELECT SUM(qtde) FROM venda WHERE codigo=2")), 3);

    Roteiro fecha;
    fecha.tecla(Principal, Qt::Key_F5, Item)
        .digita(Fim, QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(Fim, Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(FimDeVenda, Qt::Key_E)
        .tecla(FimDeVenda, Qt::Key_N)
        .entra(Cpf, CpfDoConsumidor, QStringLiteral("edtcpf"))
        .tecla(FimDeVenda, Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(fecha.roda(), qPrintable(fecha.erro()));

    m_venda = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QVERIFY(m_venda > 0);
    auto nfce = m_programa->ctx().banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"),
                                                    {m_venda});
    QVERIFY(nfce && !nfce->isEmpty());
    QVERIFY(nfce->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(!nfce->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QVERIFY(!nfce->text(QStringLiteral("NFCE_protocolo")).trimmed().isEmpty());
    const QString chave = nfce->text(QStringLiteral("nfce_chave"));
    QCOMPARE(chave.mid(20, 2), QStringLiteral("65"));

    // The authorised document is kept with the simulator's protocol.
    bool guardado = false;
    for (QDirIterator it(m_pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext() && !guardado;) {
        QFile f(it.next());
        const QByteArray xml = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        guardado = xml.contains("<nfeProc") && xml.contains(chave.toLatin1()) &&
                   xml.contains(nfce->text(QStringLiteral("NFCE_protocolo")).toLatin1()) &&
                   xml.contains("<dest><CPF>" + CpfDoConsumidor.toLatin1() + "</CPF>");
    }
    QVERIFY2(guardado, "no nfeProc with the protocol and the consumer's CPF in the working folder");

    // The roll on the screen holds the receipt and the DANFCe, with its QR code and the homologation
    // notice, each job ending in a cut.
    QTRY_VERIFY(bobina().isVisible());
    const QString texto = bobina().texto();
    QVERIFY2(texto.contains(QStringLiteral("COMPROVANTE DE VENDA")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Documento Auxiliar da Nota Fiscal de")));
    QVERIFY(texto.contains(QStringLiteral("HOMOLOGA")));
    // The key prints in groups of four, wrapped at the roll's 40 columns.
    QString compacto = texto;
    compacto.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(compacto.contains(chave), qPrintable(texto));
    int qr = 0, cortes = 0;
    for (const printing::LinhaBobina& l : bobina().linhas()) {
        if (l.tipo == printing::LinhaBobina::Tipo::QrCode && l.texto.contains(chave)) ++qr;
        if (l.tipo == printing::LinhaBobina::Tipo::Corte) ++cortes;
    }
    QCOMPARE(qr, 1);
    QVERIFY(cortes >= 2);
    QCOMPARE(bobina().colunas(), 40);
}

// A terminal switched to production while linked to the simulator sends nothing and says why.
void TestCaminhoDaDemo::producaoNuncaVaiAoSimulador() {
    if (!m_programa) QSKIP("the terminal did not start");
    auto& ctx = m_programa->ctx();
    QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE confignf SET operacao=1")).ok());
    const Status s = m_programa->tdmacbr().processapendencias(ctx);
    QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE confignf SET operacao=0")).ok());
    QVERIFY(!s);
    QVERIFY2(s.error().contains(QStringLiteral("simulador da SEFAZ")), qPrintable(s.error()));
}

// With the simulator stopped, the next sale's NFC-e is issued offline and the DANFCe says so.
void TestCaminhoDaDemo::simuladorParadoEmiteEmContingencia() {
    if (!m_programa) QSKIP("the terminal did not start");
    m_simulador.kill();
    QVERIFY(m_simulador.waitForFinished());
    Roteiro r;
    r.entra(Principal, QStringLiteral("7891037000001"), Item)
        .espera(Principal, Item)
        .tecla(Principal, Qt::Key_F5, Item)
        .digita(Fim, QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(Fim, Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(FimDeVenda, Qt::Key_N)
        .tecla(Cpf, Qt::Key_Escape, QStringLiteral("edtcpf"))
        .tecla(FimDeVenda, Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    const qint64 venda = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QVERIFY(venda > m_venda);
    auto nfce = m_programa->ctx().banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"),
                                                    {venda});
    QVERIFY(nfce && !nfce->isEmpty());
    QVERIFY(nfce->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QVERIFY(!nfce->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(bobina().texto().contains(QStringLiteral("EMITIDA EM CONTING")));
}

QTEST_MAIN(TestCaminhoDaDemo)
#include "tst_caminho_da_demo.moc"
