// The terminal's fiscal module as the screens reach it (ctx.fiscal()), against the tax authority double:
// a recorded sale issued through the sale-finished screen's path and authorised, its record, file and
// sale row; the authority unreachable and the note issued offline, then sent by the pending-work run;
// and a terminal whose fiscal settings are missing, which answers plainly at the first document.
#include "app/context.h"
#include "fiscal/nfce_records.h"
#include "fiscal/sefaz.h"
#include "fiscal/tdmacbr.h"
#include "nfce_fixture.h"
#include "printing/sale_finished.h"
#include "sefaz_double.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::fiscal;
using quelvo::test::SefazDouble;

// Each test starts from a fresh shop and authority double made in init. It installs the module
// with instala, pointing it at either the double or a closed port. cleanup then uninstalls the
// module and destroys the module, the double and the shop, in that order.
class TestTdmacbr : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole run. The store's client certificates and the double's server
    // certificates are written into m_pasta and shared by every test.
    void initTestCase();
    void init();
    void cleanup();
    void authorisedThroughSaleFinished_data();
    void authorisedThroughSaleFinished();
    void automaticEmissionAfterSale();
    void unreachableGoesOfflineThenPendingRunSends();
    void offlineRetriedWhileRunningAndWarned();
    void terminalWithoutFiscalSettings();

private:
    void instala(const QUrl& base);
    bool registraVenda(qint64 venda);
    // Built from the port of the running double, so it is only valid after init has started
    // m_duble.
    QUrl doDuble() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_duble->porta())); }
    // Reads the first column of the first row as an integer. It serves both for counts and for
    // single values such as a sale's nfce_numero; a NULL there reads as 0 through toLongLong.
    qint64 contagem(const QString& sql, const QVariantList& v = {}) {
        return m_loja->banco().scalar(sql, v).value().toLongLong();
    }

    // Holds the generated certificates for the whole run. terminalWithoutFiscalSettings also
    // points the PFX setting at a file name inside it that is never created.
    QTemporaryDir m_pasta;
    test::CertificadosDeTeste m_certs;
    test::CertificadosServidor m_servidor;
    std::unique_ptr<test::LojaFiscal> m_loja;
    std::unique_ptr<SefazDouble> m_duble;
    std::unique_ptr<Tdmacbr> m_modulo;
    QList<QByteArray> m_impressos; // the XML each DANFCe was printed from
};

void TestTdmacbr::initTestCase() {
    QString why;
    QVERIFY2(test::geraCertificados(m_pasta.path(), test::CnpjLoja, &m_certs, &why), qPrintable(why));
    QVERIFY2(test::geraCertificadosServidor(m_pasta.path(), &m_servidor, &why), qPrintable(why));
}

void TestTdmacbr::init() {
    m_loja = std::make_unique<test::LojaFiscal>();
    QString why;
    QVERIFY2(m_loja->prepara(QStringLiteral("sqlite"), m_certs, &why), qPrintable(why));
    // On for every test; the unreachable-authority tests expect emitenfce to succeed offline
    // instead of failing.
    QVERIFY(m_loja->configura("NFCE_Emitir_Contingencia", true));
    // Short waits: the double answers at once, and a dead address must not hold the test.
    ConfNF conf;
    conf.IntervaloTentativas = 10;
    conf.TimeOut = 2000;
    // The settings are written to the terminal's work folder before any test calls instala, so
    // every module built afterwards runs against them.
    QVERIFY(gravaconfnf(m_loja->ctx->workDir(), conf).ok());
    m_duble = std::make_unique<SefazDouble>();
    // Ties the double's timestamps to the shop's test clock, so clock.advance in
    // offlineRetriedWhileRunningAndWarned moves both sides together.
    m_duble->relogio = [this] { return m_loja->clock.now(); };
    QVERIFY2(m_duble->inicia(m_servidor, m_certs.certPem, test::pastaEsquemas(), test::CscTeste, &why), qPrintable(why));
    // m_impressos is emptied here, so counts such as the single print in
    // automaticEmissionAfterSale cover only the current test.
    m_impressos.clear();
}

void TestTdmacbr::cleanup() {
    // Anything the double logged as a problem fails the test that caused it. The check is skipped
    // when init failed before the double existed.
    if (m_duble)
        QVERIFY2(m_duble->problemas.isEmpty(), qPrintable(m_duble->problemas.join(u'\n')));
    // The context holds only the raw pointer given in instala, so it is cleared before m_modulo is
    // destroyed on the next line.
    if (m_loja && m_loja->ctx) m_loja->ctx->instalaFiscal(nullptr);
    m_modulo.reset();
    m_duble.reset();
    m_loja.reset();
}

// Builds a new module on each call and installs it in the context, replacing any earlier one. The
// offline tests call it a second time to switch from the dead address to the double in the middle
// of a test.
void TestTdmacbr::instala(const QUrl& base) {
    Tdmacbr::Opcoes o;
    o.enderecoBase = base;
    // Only the test CA is trusted for the double's server certificate.
    o.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
    o.pausaComunicacaoMs = 10;
    m_modulo = std::make_unique<Tdmacbr>(o);
    // Printing is replaced: the XML each DANFCe would be printed from is recorded, and an empty
    // Status is returned.
    m_modulo->impressao = [this](TerminalContext&, const QByteArray& xml, QWidget*) {
        m_impressos << xml;
        return Status{};
    };
    m_loja->ctx->instalaFiscal(m_modulo.get());
}

// Records a one-item sale of 25.90 paid in cash. The chain of && stops at the first row that fails
// to be written, and the result is then false.
bool TestTdmacbr::registraVenda(qint64 venda) {
    return m_loja->venda(venda, 1, "25.90", "25.90") && m_loja->item(venda, 1, 1, "1", "25.90") &&
           m_loja->pagamento(venda, 1, QStringLiteral("DINHEIRO"), "25.90");
}

// ultima is set as the terminal's last-sale number. "000301" names sale 301 itself, so the typed
// CPF should reach the note; "000300" names another sale, so the note carries no CPF.
void TestTdmacbr::authorisedThroughSaleFinished_data() {
    QTest::addColumn<QString>("ultima");
    QTest::addColumn<bool>("comCpf");
    // The consumer's CPF typed at the closing goes on the note of that sale only.
    QTest::newRow("sale just recorded") << QStringLiteral("000301") << true;
    QTest::newRow("sale opened from the history") << QStringLiteral("000300") << false;
}

void TestTdmacbr::authorisedThroughSaleFinished() {
    QFETCH(QString, ultima);
    QFETCH(bool, comCpf);
    instala(doDuble());
    QVERIFY(registraVenda(301));
    TerminalContext& ctx = *m_loja->ctx;
    ctx.venda().Venda_Numero_Ultima = ultima;
    // The CPF is typed in both rows; only ultima decides whether it is used.
    ctx.venda().ECF_CPF_CNPJ_Cliente = QStringLiteral("529.982.247-25");

    // Key I of the sale-finished screen: issue without printing, and the sale pointed at its note.
    printing::SessaoFimVenda sessao(ctx, printing::FimDeVenda{.numero_cupom = 301});
    sessao.ativa();
    QVERIFY(sessao.nfceSemImprimir().fechar);
    QVERIFY2(m_loja->dialogs.mensagens.isEmpty(), qPrintable(m_loja->dialogs.mensagens.join(u'\n')));

    // The note is looked up by the sale it belongs to. Its number nNF and its key drive every
    // check below.
    auto row = m_loja->banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"), {301});
    QVERIFY(row.ok() && !row->isEmpty());
    const qint64 nNF = row->integer(QStringLiteral("nfce_numero"));
    const QString chave = row->text(QStringLiteral("nfce_chave"));
    QVERIFY(nNF > 0);
    QVERIFY(row->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(!row->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    // The protocol stored for the note must be the one the double issued for that key.
    QCOMPARE(m_duble->autorizadas.value(chave), row->text(QStringLiteral("NFCE_protocolo")));
    QCOMPARE(row->text(QStringLiteral("arquivo_XML_Enviado")), chave + QStringLiteral(".xml"));
    QVERIFY(QFile::exists(QDir(pastaxmlnfce(ctx)).filePath(chave + QStringLiteral(".xml"))));
    QCOMPARE(contagem(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=301")), nNF);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=301 AND tem_nfce IS TRUE AND nfce_numero=?"),
                      {nNF}),
             1);
    QCOMPARE(sessao.nfce_numero(), nNF);
    QVERIFY(sessao.NFCe_Emitida());

    // Looked up by nNF. The status's numero is the nfce row's own numero, which carreganfce and
    // imprimedanfce take instead of nNF.
    auto s = ctx.fiscal().situacaonfce(ctx, nNF);
    QVERIFY(s.ok());
    QVERIFY(s->documentoEmitido());
    QCOMPARE(s->numero, row->integer(QStringLiteral("numero")));
    QCOMPARE(s->arquivo_XML_Enviado, chave + QStringLiteral(".xml"));

    auto xml = carreganfce(ctx, s->numero);
    QVERIFY(xml.ok());
    // Only the digits of the typed CPF appear: "529.982.247-25" becomes 52998224725.
    QCOMPARE(xml->contains("<CPF>52998224725</CPF>"), comCpf);

    // A second issue for the sale is refused; the DANFCe is printed from the stored, authorised XML.
    QVERIFY(!sessao.nfceSemImprimir().fechar);
    // The refused second issue sent nothing: the double still holds exactly one enviNFe.
    QCOMPARE(m_duble->recebidos.count(QStringLiteral("enviNFe")), 1);
    QVERIFY(ctx.fiscal().imprimedanfce(ctx, s->numero, nullptr).ok());
    // The printed bytes must be exactly the stored XML, with no newly built note.
    QCOMPARE(m_impressos, QList<QByteArray>{xml.value()});
    QVERIFY(!ctx.fiscal().contingenciaspendentes(ctx));
    // Mail is not set up on this terminal: said plainly.
    auto mail = ctx.fiscal().emailnfce(ctx, s->numero, nullptr);
    QVERIFY(!mail.ok());
    QCOMPARE(mail.error(), Tdmacbr::mensagemEmail());
}

void TestTdmacbr::automaticEmissionAfterSale() {
    instala(doDuble());
    QVERIFY(registraVenda(302));
    TerminalContext& ctx = *m_loja->ctx;
    // Turns on automatic issue. With operando_venda set, ativa is expected to offer key N, and
    // nfce then issues and prints in one step.
    QVERIFY(ctx.dblocal().execute(QStringLiteral("UPDATE path SET ZV_Emitir_NFCe_Automatico=?"), {true}).ok());
    printing::SessaoFimVenda sessao(ctx, printing::FimDeVenda{.numero_cupom = 302, .operando_venda = true});
    const QList<QChar> teclas = sessao.ativa();
    QVERIFY(teclas.contains(u'N'));
    sessao.nfce(nullptr);
    const qint64 nNF = contagem(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=302"));
    QVERIFY(nNF > 0);
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE nfce_numero=? AND NFCe_Transmitida IS TRUE"), {nNF}),
             1);
    QCOMPARE(m_impressos.size(), 1);
    // The printed XML carries a protocol, so it was printed after authorisation.
    QVERIFY(m_impressos.first().contains("<nProt>"));
    QVERIFY(sessao.emailNfceHabilitado());
}

void TestTdmacbr::unreachableGoesOfflineThenPendingRunSends() {
    // Listening on port 0 obtains a free local port. Closing it at once leaves an address where
    // connections are refused.
    QTcpServer fechado;
    QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
    const QUrl morto(QStringLiteral("https://127.0.0.1:%1").arg(fechado.serverPort()));
    fechado.close();
    instala(morto);
    QVERIFY(registraVenda(303));
    TerminalContext& ctx = *m_loja->ctx;

    auto e = ctx.fiscal().emitenfce(ctx, 303, 0);
    QVERIFY2(e.ok(), qPrintable(e.error()));
    // The values expected for a note issued offline while the authority cannot be reached.
    QCOMPARE(e->retorno.retorno, 1);
    QCOMPARE(e->retorno.cStat, 9999u);
    QVERIFY(e->numero > 0);
    auto s = ctx.fiscal().situacaonfce(ctx, e->nNF);
    QVERIFY(s.ok());
    QVERIFY(s->NFCE_Emitida_em_Contingencia && !s->NFCe_Transmitida);
    QVERIFY(s->documentoEmitido());
    QVERIFY(ctx.fiscal().contingenciaspendentes(ctx));
    // The double was never addressed, so it received nothing.
    QVERIFY(m_duble->recebidos.isEmpty());

    // Back online: the pending-work run (at start-up, or the window's panel) sends it.
    instala(doDuble());
    QVERIFY(ctx.fiscal().processapendencias(ctx).ok());
    QVERIFY(!ctx.fiscal().contingenciaspendentes(ctx));
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE numero=? AND NFCe_Transmitida IS TRUE"), {e->numero}),
             1);
    QCOMPARE(m_duble->autorizadas.size(), 1);
}

void TestTdmacbr::offlineRetriedWhileRunningAndWarned() {
    QTcpServer fechado;
    QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
    const QUrl morto(QStringLiteral("https://127.0.0.1:%1").arg(fechado.serverPort()));
    fechado.close();
    instala(morto);
    QVERIFY(registraVenda(304));
    TerminalContext& ctx = *m_loja->ctx;
    auto e = ctx.fiscal().emitenfce(ctx, 304, 0);
    QVERIFY2(e.ok(), qPrintable(e.error()));
    QCOMPARE(e->retorno.retorno, 1);

    // Within three hours nothing is said; after them the operator is told, with the 24-hour limit.
    m_loja->clock.advance(2 * 3600);
    QVERIFY(m_modulo->avisocontingencia(ctx).isEmpty());
    m_loja->clock.advance(2 * 3600);
    const QString aviso = m_modulo->avisocontingencia(ctx);
    QVERIFY2(aviso.contains(QStringLiteral("24 horas")) && aviso.contains(QStringLiteral("10/03/2026 14:30")),
             qPrintable(aviso));
    // The retry while the authority is still away sends nothing; once it answers, the note goes.
    QCOMPARE(m_modulo->enviacontingencias(ctx), 0);
    instala(doDuble());
    QCOMPARE(m_modulo->enviacontingencias(ctx), 1);
    // The retry sent exactly one request, the enviNFe of that note.
    QCOMPARE(m_duble->recebidos, QStringList{QStringLiteral("enviNFe")});
    QVERIFY(m_modulo->avisocontingencia(ctx).isEmpty());
    QVERIFY(!ctx.fiscal().contingenciaspendentes(ctx));
}

void TestTdmacbr::terminalWithoutFiscalSettings() {
    // Sale 304 is used again; init builds a fresh shop, so it does not clash with
    // offlineRetriedWhileRunningAndWarned.
    QVERIFY(registraVenda(304));
    TerminalContext& ctx = *m_loja->ctx;
    QVERIFY(ctx.dblocal().execute(QStringLiteral("UPDATE path SET Pasta_arquivo_PFX=?"),
                                  {QDir(m_pasta.path()).filePath(QStringLiteral("nao-existe.pfx"))})
                .ok());
    instala(doDuble());
    auto e = ctx.fiscal().emitenfce(ctx, 304, 0);
    QVERIFY(!e.ok());
    QVERIFY(!e.error().isEmpty());
    auto cfg = configuranfce(ctx);
    QVERIFY(!cfg.ok());
    // The module returns configuranfce's own error unchanged, so the operator sees the
    // configuration message.
    QCOMPARE(e.error(), cfg.error());
    QVERIFY(!ctx.fiscal().processapendencias(ctx).ok());
    // Nothing was issued, so nothing is pending.
    QVERIFY(!ctx.fiscal().contingenciaspendentes(ctx));

    // No confignf row at all: the configuration's own message, nothing numbered or recorded.
    QVERIFY(m_loja->banco().execute(QStringLiteral("DELETE FROM confignf")).ok());
    auto sem = ctx.fiscal().emitenfce(ctx, 304, 0);
    QVERIFY(!sem.ok());
    auto semCfg = configuranfce(ctx);
    QVERIFY(!semCfg.ok());
    QCOMPARE(sem.error(), semCfg.error());
    // Refused before numbering: there is no nfce row and the sale has no note number.
    QCOMPARE(contagem(QStringLiteral("SELECT COUNT(*) FROM nfce")), 0);
    QVERIFY(m_loja->banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=304")).value().isNull());
    QVERIFY(m_duble->recebidos.isEmpty());
}

// No GUI application is created; the fiscal calls receive nullptr as their parent widget.
QTEST_GUILESS_MAIN(TestTdmacbr)
#include "tst_tdmacbr.moc"
