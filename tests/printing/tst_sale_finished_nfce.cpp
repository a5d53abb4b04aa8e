// The invoice keys of the sale-finished screen against a scripted fiscal module: issuing with a number
// the sale only reserved, never a second document for a sale, the reset and its refusals, the sale
// pointed at its invoice before the DANFCe is printed, and a terminal without a fiscal module.
#include "printing/sale_finished.h"
#include "text_printing_fixture.h"

using namespace quelvo;
using namespace quelvo::printing;
using namespace quelvo::test;

namespace {

// A fiscal module that answers from a script and records what it was asked.
struct FiscalRoteirizado : ModuloFiscal {
    // Looked up by situacaonfce; QHash::value gives a default-constructed SituacaoNfce for a
    // number with no entry, and prepara adds no entry for SemRegistro.
    QHash<qint64, SituacaoNfce> notas; // by document number
    // Every emitenfce call returns this unchanged, so a test sets it before the session issues.
    NfceEmitida proxima;               // what the next issue comes to
    // Stays a default Status unless a test sets it; issueAndPrint sets a failure so that every
    // DANFCe print fails.
    Status impressao;                  // what printing the DANFCe comes to

    // Each emitenfce call appends one pair, so a test can check that nothing was issued, or that
    // exactly one issue used the reserved number.
    QList<std::pair<qint64, qint64>> emissoes; // (sale, reserved number)
    // The numbers passed to imprimedanfce and arquivadenegada, in call order.
    QList<qint64> danfces, denegadas;

    // Copies the scripted record and writes the asked number into nfce_numero, so even a number
    // with no record comes back carrying n.
    Result<SituacaoNfce> situacaonfce(TerminalContext&, qint64 n) override {
        SituacaoNfce s = notas.value(n);
        s.nfce_numero = n;
        return s;
    }
    // The call is logged before the scripted answer is returned, so it is recorded even when that
    // answer is a failure.
    Result<NfceEmitida> emitenfce(TerminalContext&, qint64 venda, qint64 reservado) override {
        emissoes << std::pair{venda, reservado};
        return proxima;
    }
    Status arquivadenegada(TerminalContext&, qint64 numero) override {
        denegadas << numero;
        return {};
    }
    Status imprimedanfce(TerminalContext&, qint64 numero, QWidget*) override {
        danfces << numero;
        return impressao;
    }
    // The e-mail calls succeed without being recorded; these tests only read the e-mail key's
    // enabled state.
    Status emailnfce(TerminalContext&, qint64, QWidget*) override { return {}; }
    Status emailnfe(TerminalContext&, qint64, QWidget*) override { return {}; }
    Status emailanexos(TerminalContext&, const QString&, const QStringList&, const QStringList&,
                       QWidget*) override {
        return {};
    }
};

// A found record whose own numero, 900, is separate from the invoice number it is keyed by. Only a
// transmitted record gets an XML file name. The contingency flag is set independently of
// transmission.
SituacaoNfce nota(bool transmitida, bool contingencia) {
    SituacaoNfce s;
    s.encontrada = true;
    s.numero = 900;
    s.NFCe_Transmitida = transmitida;
    s.NFCE_Emitida_em_Contingencia = contingencia;
    s.arquivo_XML_Enviado =
        transmitida ? QStringLiteral("35240212345678000195650010000000771000000771.xml") : QString();
    return s;
}

// Maps the scripted return code to a cStat: 0 gives 100, 1 gives 9999, 5 gives 110, and anything
// else gives 539. That is why the denied row (5) expects 110 in its message and the rejected row
// (4) expects 539. Document 901 is what the DANFCe and archive calls receive, while nNF is the
// invoice number the sale is pointed at.
NfceEmitida emitida(int retorno, qint64 nNF) {
    NfceEmitida e;
    e.retorno.retorno = retorno;
    e.retorno.cStat = retorno == 0 ? 100 : retorno == 1 ? 9999 : retorno == 5 ? 110 : 539;
    e.retorno.xMotivo = QStringLiteral("motivo");
    e.retorno.mensagem = {QStringLiteral("linha da SEFAZ")};
    e.nNF = nNF;
    e.numero = 901;
    return e;
}

} // namespace

// How the sale's invoice number stands in the fiscal records.
enum Registro { SemRegistro, Autorizada, Contingencia, Rejeitada };
// Lets QTest data columns carry Registro values.
Q_DECLARE_METATYPE(Registro)

class TestSaleFinishedNfce : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot fills the table that the slot of the same name then runs once per row.
    void reset_data();
    void reset();
    void issueWithoutPrinting_data();
    void issueWithoutPrinting();
    void issueAndPrint_data();
    void issueAndPrint();
    void withoutFiscalModule();

private:
    // The shop with sale 101 holding invoice number `reservado` (0: none) in the state `registro`.
    bool prepara(LojaImpressao& loja, FiscalRoteirizado& fiscal, qint64 reservado, Registro registro) {
        QString why;
        if (!loja.prepara(QStringLiteral("sqlite"), &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // The context keeps only a pointer, so the FiscalRoteirizado must stay alive while the
        // session uses it.
        loja.ctx->instalaFiscal(&fiscal);
        // The reservation goes straight into the cupom row of sale 101; a reservado of 0 leaves
        // the sale without a number.
        if (reservado > 0 &&
            !loja.ctx->banco().execute(QStringLiteral("UPDATE cupom SET nfce_numero=? WHERE numero=101"),
                                       {reservado}))
            return false;
        // The record is keyed by the reserved number. Rejeitada yields a found record that is
        // neither transmitted nor issued in contingency.
        if (registro != SemRegistro)
            fiscal.notas.insert(reservado, nota(registro == Autorizada, registro == Contingencia));
        return true;
    }
    // True only when the count is exactly 2: a row left unmarked, a row carrying another number,
    // or a failed query all give false.
    bool linhasMarcadas(LojaImpressao& loja, qint64 nNF) {
        auto n = loja.ctx->banco().scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM cupom1 WHERE numero=101 AND tem_nfce IS TRUE AND nfce_numero=?"),
            {nNF});
        return n && n.value().toInt() == 2;
    }
};

void TestSaleFinishedNfce::reset_data() {
    QTest::addColumn<Registro>("registro");
    QTest::addColumn<qint64>("atendente");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<bool>("resetada");
    const QString existe = QStringLiteral(
        "A NFCe desta receita foi autorizada ou emitida em contingência e não pode ser resetada ! | * * *");
    // A reset goes through only when the number has no record, or when its record was neither
    // transmitted nor issued in contingency.
    QTest::newRow("reserved, never used") << SemRegistro << qint64(1) << QString() << true;
    QTest::newRow("rejected, not transmitted") << Rejeitada << qint64(1) << QString() << true;
    QTest::newRow("authorised") << Autorizada << qint64(1) << existe << false;
    QTest::newRow("issued in contingency") << Contingencia << qint64(1) << existe << false;
    // Operator code 2 is refused with the right-246 message before the record state matters; here
    // the record state is SemRegistro, which would otherwise reset.
    QTest::newRow("without right 246")
        << SemRegistro << qint64(2) << QStringLiteral("(246) Não autorizado ! | * * *") << false;
}

void TestSaleFinishedNfce::reset() {
    QFETCH(Registro, registro);
    QFETCH(qint64, atendente);
    QFETCH(QString, mensagem);
    QFETCH(bool, resetada);
    LojaImpressao loja;
    FiscalRoteirizado fiscal;
    // Every row reserves invoice number 77 and differs only in how the fiscal module records it.
    QVERIFY(prepara(loja, fiscal, 77, registro));
    loja.ctx->operador().atendenteCodigo = atendente;
    // The scripted confirmation answers yes to the question the reset asks.
    loja.dialogs.respostas = {true};

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    s.ativa();
    s.resetaNfce();
    // A reset clears the sale's invoice number to 0, and every refusal leaves it at 77.
    QCOMPARE(loja.nfceDaVenda(VendaDinheiro), resetada ? 0 : 77);
    if (resetada) {
        QCOMPARE(loja.dialogs.mensagens,
                 QStringList{QStringLiteral("A NFCe definida para esta receita será resetada ! | * * *")});
        // Once the number is cleared, the e-mail key has no invoice to send and is disabled.
        QVERIFY(!s.emailNfceHabilitado());
    } else {
        QCOMPARE(loja.dialogs.mensagens, QStringList{mensagem});
    }
}

void TestSaleFinishedNfce::issueWithoutPrinting_data() {
    QTest::addColumn<qint64>("reservado");
    QTest::addColumn<Registro>("registro");
    QTest::addColumn<qint64>("nNF");
    QTest::addColumn<bool>("emite");
    // With nothing reserved, the sale takes whatever number the module returns, here 78. A
    // reserved 77 is passed through to emitenfce and comes back as the number.
    QTest::newRow("no number yet") << qint64(0) << SemRegistro << qint64(78) << true;
    QTest::newRow("reserved by the card payment, never used")
        << qint64(77) << SemRegistro << qint64(77) << true;
    // An existing authorised or contingency record blocks issuing before the fiscal module is
    // called.
    QTest::newRow("authorised") << qint64(77) << Autorizada << qint64(77) << false;
    QTest::newRow("issued in contingency") << qint64(77) << Contingencia << qint64(77) << false;
}

void TestSaleFinishedNfce::issueWithoutPrinting() {
    QFETCH(qint64, reservado);
    QFETCH(Registro, registro);
    QFETCH(qint64, nNF);
    QFETCH(bool, emite);
    LojaImpressao loja;
    FiscalRoteirizado fiscal;
    QVERIFY(prepara(loja, fiscal, reservado, registro));
    fiscal.proxima = emitida(0, nNF);

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    s.ativa();
    const Desfecho d = s.nfceSemImprimir();
    if (emite) {
        // Exactly one issue, carrying the reserved number (0 when none was reserved).
        QCOMPARE(fiscal.emissoes, (QList<std::pair<qint64, qint64>>{{VendaDinheiro, reservado}}));
        QVERIFY(d.fechar);
        QVERIFY(loja.dialogs.mensagens.isEmpty());
        QCOMPARE(loja.nfceDaVenda(VendaDinheiro), nNF);
        QVERIFY(linhasMarcadas(loja, nNF));
        QVERIFY(s.NFCe_Emitida());
        // This key issues without printing, so no DANFCe is requested.
        QVERIFY(fiscal.danfces.isEmpty());
    } else {
        QVERIFY(fiscal.emissoes.isEmpty());
        QVERIFY(!d.fechar);
        QCOMPARE(loja.dialogs.mensagens,
                 QStringList{QStringLiteral("Já foi emitida NFCe para esta receita ! | * * *")});
    }
}

void TestSaleFinishedNfce::issueAndPrint_data() {
    QTest::addColumn<int>("retorno");
    QTest::addColumn<bool>("marcada");
    QTest::addColumn<QStringList>("mensagens");
    // fail() makes the DANFCe print return this text; the dialog shows it with " | * * *"
    // appended.
    const QString falhaDanfce = QStringLiteral("Impressora da DANFCe fora de linha | * * *");
    // %1 receives the cStat that emitida derived from the row's return code.
    const QString naoTransmitida =
        QStringLiteral("Não foi possível transmitir a NFCe | %1 motivo | linha da SEFAZ");
    // Authorised (0) and contingency (1) both mark the sale with 80 despite the failed DANFCe;
    // denied (5) and rejected (4) leave it unmarked.
    QTest::newRow("authorised, DANFCe printer fails") << 0 << true << QStringList{falhaDanfce};
    QTest::newRow("contingency, DANFCe printer fails") << 1 << true << QStringList{falhaDanfce};
    QTest::newRow("denied") << 5 << false << QStringList{naoTransmitida.arg(110)};
    QTest::newRow("rejected") << 4 << false << QStringList{naoTransmitida.arg(539)};
}

// The sale points at its invoice even when the DANFCe cannot be printed, and the drawer still opens.
void TestSaleFinishedNfce::issueAndPrint() {
    QFETCH(int, retorno);
    QFETCH(bool, marcada);
    LojaImpressao loja;
    FiscalRoteirizado fiscal;
    QVERIFY(prepara(loja, fiscal, 0, SemRegistro));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    // With this setting on, d.fechar follows whether the invoice was issued, instead of the screen
    // always staying open.
    QVERIFY(loja.ajusta(QStringLiteral("ZV_Fechar_Tela_Documentos"), true));
    fiscal.proxima = emitida(retorno, 80);
    fiscal.impressao = fail(QStringLiteral("Impressora da DANFCe fora de linha"));
    QStringList titulos;

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    // Every row goes through both titles, failures included, so the screen never stays on
    // "Processando NFCe...".
    s.aoMudarTitulo = [&](const QString& t, bool) { titulos << t; };
    s.ativa();
    const Desfecho d = s.nfce(nullptr);
    QTEST(loja.dialogs.mensagens, "mensagens");
    QCOMPARE(titulos,
             (QStringList{QStringLiteral("Processando NFCe..."), QStringLiteral("RECEITA REALIZADA")}));
    QCOMPARE(loja.nfceDaVenda(VendaDinheiro), marcada ? 80 : 0);
    QCOMPARE(linhasMarcadas(loja, 80), marcada);
    QCOMPARE(d.fechar, marcada);
    // Only the denied return archives document 901; a rejection archives nothing.
    QCOMPARE(fiscal.denegadas, retorno == 5 ? QList<qint64>{901} : QList<qint64>{});
    if (marcada) {
        QCOMPARE(fiscal.danfces, QList<qint64>{901});
        QVERIFY(impressora.esperaTrabalhos(1));
        // A single job reaches the receipt printer, the same bytes drawerKick expects, so the
        // drawer opens although the DANFCe failed.
        QCOMPARE(impressora.trabalhos, QList<QByteArray>{QByteArray("\x1b\x70\x00\x19\xfa", 5)});
        QVERIFY(s.emailNfceHabilitado());
    }
}

// No instalaFiscal call here, so the session has no fiscal module. It refuses with a message,
// keeps the screen open, and leaves the sale without a number.
void TestSaleFinishedNfce::withoutFiscalModule() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    s.ativa();
    QVERIFY(!s.nfce(nullptr).fechar);
    QCOMPARE(loja.dialogs.mensagens,
             QStringList{QStringLiteral("Módulo fiscal não configurado neste terminal ! | * * *")});
    QCOMPARE(loja.nfceDaVenda(VendaDinheiro), 0);
}

QTEST_GUILESS_MAIN(TestSaleFinishedNfce)
#include "tst_sale_finished_nfce.moc"
