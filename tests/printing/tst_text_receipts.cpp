// The 40-column documents of a recorded sale as the printer receives them: golden bytes at 40 and 48
// columns from a network printer on loopback, the drawer kick, a terminal without a printer model, and
// printers that cannot be reached.
#include "printing/sale_finished.h"
#include "printing/text_printing.h"
#include "text_printing_fixture.h"

using namespace quelvo;
using namespace quelvo::printing;
using namespace quelvo::test;

namespace {

// Selects which of the session's four printing methods imprime calls.
enum class Doc { Comprovante, Carne, Devolucao, Pagamentos };

Desfecho imprime(SessaoFimVenda& s, Doc doc) {
    switch (doc) {
    case Doc::Comprovante:
        return s.comprovante();
    case Doc::Carne:
        return s.carnepagamento();
    case Doc::Devolucao:
        return s.recibodevolucao();
    case Doc::Pagamentos:
        return s.comprovantespagamento();
    }
    // Reached only by a value outside the enum; it returns a default Desfecho.
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Doc)

class TestTextReceipts : public QObject {
    Q_OBJECT

private slots:
    // golden_data produces 2 engines × 5 cases × 2 widths = 20 rows.
    void golden_data();
    void golden();
    void drawerKick();
    void withoutModel();
    void dataIsText();
    void unreachablePrinter_data();
    void unreachablePrinter();
};

void TestTextReceipts::golden_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint64>("venda");
    QTest::addColumn<Doc>("doc");
    QTest::addColumn<int>("trabalhos");
    struct Caso {
        const char* nome;
        qint64 venda;
        Doc doc;
        int trabalhos;
    };
    const Caso casos[] = {
        {"venda_dinheiro", VendaDinheiro, Doc::Comprovante, 1},
        {"venda_parcelada", VendaParcelada, Doc::Comprovante, 1},
        {"carne", VendaParcelada, Doc::Carne, 1},
        {"devolucao", VendaDinheiro, Doc::Devolucao, 1},
        {"pagamentos", VendaTitulos, Doc::Pagamentos, 2},
    };
    for (const char* engine : {"sqlite", "pg"})
        for (const Caso& c : casos)
            for (int largura : {40, 48}) {
                // The golden file name is the case plus the width, e.g. "carne" and 48 give
                // "carne_48".
                const QString nome = QString::fromLatin1(c.nome) + u'_' + QString::number(largura);
                QTest::addRow("%s %s", engine, qPrintable(nome))
                    << QString::fromLatin1(engine) << nome << c.venda << c.doc << c.trabalhos;
            }
}

void TestTextReceipts::golden() {
    QFETCH(QString, engine);
    QFETCH(QString, nome);
    QFETCH(qint64, venda);
    QFETCH(Doc, doc);
    QFETCH(int, trabalhos);
    LojaImpressao loja;
    QString why;
    const bool pronta = loja.prepara(engine, &why);
    // The macro receives a null shop when preparation failed, together with the reason.
    QUELVO_REQUIRE_DB(pronta ? &loja : nullptr, why);
    ImpressoraDeRede impressora;
    // The "_48" suffix selects printer model 2 and every other name selects model 1, e.g.
    // "carne_48" uses 2 and "carne_40" uses 1.
    QVERIFY(loja.usa(impressora.endereco(), nome.endsWith(u"_48") ? 2 : 1));

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = venda, .operando_venda = false});
    // ativa returns an empty result when the sale loads without complaint.
    QVERIFY(s.ativa().isEmpty());
    const Desfecho d = imprime(s, doc);
    QVERIFY2(loja.dialogs.mensagens.isEmpty(), qPrintable(loja.dialogs.mensagens.join(u'\n')));
    // ZV_Fechar_Tela_Documentos is not set here, so even a successful print leaves the screen
    // open.
    QVERIFY(!d.fechar);
    QVERIFY(impressora.esperaTrabalhos(trabalhos));
    QCOMPARE(impressora.trabalhos.size(), trabalhos);
    QString diferenca;
    // The jobs are concatenated in arrival order before being compared, so two-job documents are
    // checked as one byte stream.
    QVERIFY2(confereGolden(nome, impressora.trabalhos.join(), &diferenca), qPrintable(diferenca));
}

void TestTextReceipts::drawerKick() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;

    auto com = impressora80mm(*loja.ctx, impressora.endereco(), 1);
    QVERIFY(com.ok());
    QVERIFY(abregaveta(*loja.ctx, com.value()).ok());
    QVERIFY(impressora.esperaTrabalhos(1));
    QCOMPARE(impressora.trabalhos.first(), QByteArray("\x1b\x70\x00\x19\xfa", 5));

    // A printer on a device file gets the same bytes.
    const QString dispositivo = loja.dir() + QStringLiteral("/lp0");
    // The device file must exist before a printer can be opened on it. It is created empty, so
    // reading it back shows only the bytes abregaveta wrote.
    QFile arquivo(dispositivo);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    auto lp = impressora80mm(*loja.ctx, dispositivo, 1);
    QVERIFY(lp.ok() && abregaveta(*loja.ctx, lp.value()).ok());
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QCOMPARE(arquivo.readAll(), QByteArray("\x1b\x70\x00\x19\xfa", 5));

    // A printer without a model has no drawer sequence: nothing goes out, and that is no failure.
    auto sem = impressora80mm(*loja.ctx, impressora.endereco(), 0);
    QVERIFY(sem.ok());
    QVERIFY(abregaveta(*loja.ctx, sem.value()).ok());
    // The wait gives any stray job time to arrive, so a count that stays at 1 means model 0 really
    // sent nothing.
    QTest::qWait(100);
    QCOMPARE(impressora.trabalhos.size(), 1);
}

void TestTextReceipts::withoutModel() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;
    // Model 0 is a printer without a model, so the job may contain no control bytes at all.
    QVERIFY(loja.usa(impressora.endereco(), 0));
    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaParcelada, .operando_venda = false});
    s.ativa();
    s.comprovante();
    QVERIFY(impressora.esperaTrabalhos(1));
    const QByteArray job = impressora.trabalhos.first();
    QVERIFY(job.endsWith("\r\n"));
    QList<qsizetype> separadores;
    // Dropping the final '\n' lets split yield only complete lines, each of which must end in
    // '\r'.
    for (const QByteArray& linha : job.chopped(1).split('\n')) {
        QVERIFY(linha.endsWith('\r'));
        const QByteArray texto = linha.chopped(1);
        // Every byte other than the line ending must be 0x20 or above; with no model there are no
        // command sequences.
        for (char c : texto)
            QVERIFY2(uchar(c) >= 0x20, qPrintable(QString::fromLatin1(texto.toHex(' '))));
        // A separator is a non-empty line made only of '='; its width is recorded in job order.
        if (!texto.isEmpty() && texto.count('=') == texto.size()) separadores << texto.size();
    }
    // The header's, the title's, the customer's, the payment heading's (39 wide whatever the printer) and
    // the frame's closing row.
    QCOMPARE(separadores, (QList<qsizetype>{40, 40, 40, 39, 40}));
    // Windows-1252 is what a printer without a model gets.
    QVERIFY(job.contains(QByteArray("PANELA PRESS\xc3"
                                    "O INOX 4,5L")));
}

// A description or a name holding printer commands prints as its letters; the model's own sequences
// (initialise, code page, bold, cut, drawer) are still the only commands in the job.
void TestTextReceipts::dataIsText() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    // Control bytes are injected into product 11's description and customer 2's name.
    QVERIFY(loja.ctx->banco().execute(QStringLiteral("UPDATE produtos SET descricao=? WHERE codigo=11"),
                                      {QStringLiteral("ARROZ\x1b@\x1dV")}));
    QVERIFY(loja.ctx->banco().execute(QStringLiteral("UPDATE cliente SET nome=? WHERE codigo=2"),
                                      {QStringLiteral("MARIA\x10\x14\x01\r\x7f SOUZA")}));

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaParcelada, .operando_venda = false});
    s.ativa();
    s.comprovante();
    SessaoFimVenda d(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    d.ativa();
    d.comprovante();
    QVERIFY(impressora.esperaTrabalhos(2));
    const QByteArray job = impressora.trabalhos.join();
    // "ARROZ@V" shows the control bytes removed while the printable letters stay. "MARIA SOUZA"
    // shows all five injected bytes dropped, leaving only the space.
    QVERIFY(job.contains("ARROZ@V"));
    QVERIFY(job.contains("MARIA SOUZA"));

    // Every command byte of the job belongs to one of the model's sequences.
    const QByteArray init("\x1b\x40\x1b\x74\x02"), corte("\x1d\x56\x42\x00", 4),
        gaveta("\x1b\x70\x00\x19\xfa", 5);
    QVERIFY(job.startsWith(init));
    QVERIFY(job.contains(corte));
    // After every listed sequence and each CRLF is removed, only printable bytes other than 0x7f
    // may remain.
    QByteArray resto = job;
    for (const QByteArray& seq : {init, corte, gaveta, QByteArray("\x1b\x45\x01"), QByteArray("\x1b\x45\x00", 3),
                                  QByteArray("\x1b\x21\x01"), QByteArray("\x1b\x21\x20"),
                                  QByteArray("\x1b\x21\x00", 3)})
        resto.replace(seq, QByteArray());
    resto.replace("\r\n", QByteArray());
    for (char c : resto)
        QVERIFY2(uchar(c) >= 0x20 && uchar(c) != 0x7f, qPrintable(QString::fromLatin1(resto.toHex(' '))));
}

void TestTextReceipts::unreachablePrinter_data() {
    QTest::addColumn<QString>("destino");
    // portaFechada supplies a loopback port where nothing listens, so the connection is refused.
    QTest::newRow("network printer off") << QStringLiteral("socket://127.0.0.1:%1").arg(portaFechada());
    QTest::newRow("no device") << QStringLiteral("/nonexistent/usb/lp0");
    QTest::newRow("unknown CUPS queue") << QStringLiteral("cups:QUELVO_FILA_INEXISTENTE");
    QTest::newRow("no printer set") << QString();
}

void TestTextReceipts::unreachablePrinter() {
    QFETCH(QString, destino);
    // CUPS is asked on a port where nobody answers.
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(portaFechada()));
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    QVERIFY(loja.ajusta(QStringLiteral("ZV_Fechar_Tela_Documentos"), true));
    QVERIFY(loja.usa(destino, 1));

    SessaoFimVenda s(*loja.ctx, FimDeVenda{.numero_cupom = VendaDinheiro, .operando_venda = false});
    s.ativa();
    // The screen stays open so the receipt can be printed again from its key.
    QVERIFY(!s.comprovante().fechar);
    // The message names the destination, or shows "* * *" when no printer is set, and exactly one
    // beep goes with it.
    QCOMPARE(loja.dialogs.mensagens, QStringList{QStringLiteral("Impressora não encontrada | ") +
                                                 (destino.isEmpty() ? QStringLiteral("* * *") : destino)});
    QCOMPARE(loja.dialogs.beeps, 1);

    // The same session is switched to a reachable printer. The same key then prints and, with the
    // closing setting on, closes the screen.
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    QVERIFY(s.comprovante().fechar);
    QVERIFY(impressora.esperaTrabalhos(1));
    QVERIFY(impressora.trabalhos.first().contains("COMPROVANTE DE VENDA"));
}

QTEST_GUILESS_MAIN(TestTextReceipts)
#include "tst_text_receipts.moc"
