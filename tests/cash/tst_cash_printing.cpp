// What the cash register prints: the supply and withdrawal vouchers and the 40-column summary as the
// receipt printer receives them (golden bytes at 40 and 48 columns), one voucher per "yes", and the
// summary report's total.
#include "../printing/text_printing_fixture.h"
#include "cash/shifts.h"
#include "cash/summary_print.h"
#include "cash/vouchers.h"
#include "common/formats.h"

using namespace quelvo;
using namespace quelvo::cash;
using namespace quelvo::test;

namespace {

// Uses sqlite only. It sets ZV_formatroco to DINHEIRO and opens a shift for operator 1. It then
// switches the context's quem to 2 and names them, so the vouchers print a seller other than the
// shift's opener.
bool prepara(LojaImpressao& loja, QString* why) {
    if (!loja.prepara(QStringLiteral("sqlite"), why)) return false;
    TerminalContext& ctx = *loja.ctx;
    if (!loja.ajusta(QStringLiteral("ZV_formatroco"), QStringLiteral("DINHEIRO")) || !abreturno(ctx, 1).value()) {
        *why = QStringLiteral("no shift");
        return false;
    }
    ctx.operador().quem = 2;
    ctx.operador().nomequem = QStringLiteral("BETO VENDEDOR");
    return true;
}

// The value is written with a decimal comma, "150,5". The reports below show it as 150,50 under
// CREDIARIO.
const DadosOperacao Dados{QStringLiteral("150,5"), QStringLiteral("CREDIARIO"), QStringLiteral("Troco do dia"),
                          QStringLiteral("DOC-7")};

} // namespace

class TestCashPrinting : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void tresSimTresComprovantes();
    void relatorioFechado();
};

// Four documents times two widths give eight rows, named like "sangria_48". Each row is compared
// against its own golden file.
void TestCashPrinting::golden_data() {
    QTest::addColumn<QString>("nome");
    for (const char* doc : {"suprimento", "sangria", "despesa", "resumo"})
        for (int largura : {40, 48}) {
            const QString nome = QString::fromLatin1(doc) + u'_' + QString::number(largura);
            QTest::newRow(qPrintable(nome)) << nome;
        }
}

void TestCashPrinting::golden() {
    QFETCH(QString, nome);
    LojaImpressao loja;
    QString why;
    QVERIFY2(prepara(loja, &why), qPrintable(why));
    TerminalContext& ctx = *loja.ctx;
    ImpressoraDeRede impressora;
    // The second argument is 2 for the 48-column rows and 1 for the 40-column ones.
    QVERIFY(loja.usa(impressora.endereco(), nome.endsWith(u"_48") ? 2 : 1));
    // One "yes" and then a "no" prints exactly one voucher.
    loja.dialogs.respostas = {true, false};
    if (nome.startsWith(u"suprimento")) {
        QVERIFY(suprimento(ctx, Dados));
    } else if (nome.startsWith(u"sangria")) {
        QVERIFY(sangria(ctx, Dados));
    } else if (nome.startsWith(u"despesa")) {
        QVERIFY(despesa(ctx, Dados));
    } else {
        // The summary case first posts a withdrawal so the summary has a movement to show. It then
        // waits for that voucher and clears the printer, so only the summary's job is compared.
        QVERIFY(sangria(ctx, Dados));
        impressora.esperaTrabalhos(1);
        impressora.limpa();
        auto r = carregaresumo(ctx.banco(), ctx.turno().turno_numero, true);
        QVERIFY(resumo40(ctx, r.value(), TipoResumo::Terminal, true).ok());
    }
    QVERIFY2(impressora.esperaTrabalhos(1), qPrintable(loja.dialogs.mensagens.join(u'\n')));
    QCOMPARE(impressora.trabalhos.size(), 1);
    QString diferenca;
    QVERIFY2(confereGolden(QStringLiteral("caixa_") + nome, impressora.trabalhos.join(), &diferenca),
             qPrintable(diferenca));
}

void TestCashPrinting::tresSimTresComprovantes() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(prepara(loja, &why), qPrintable(why));
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), 1));
    // Each "yes" prints one more voucher and the question is asked again. Three yes answers then a
    // no give three jobs and four questions.
    loja.dialogs.respostas = {true, true, true, false};
    QVERIFY(sangria(*loja.ctx, Dados));
    QVERIFY(impressora.esperaTrabalhos(3));
    // The short wait gives a late fourth job time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(impressora.trabalhos.size(), 3);
    QCOMPARE(loja.dialogs.mensagens,
             QStringList(4, QStringLiteral("Imprimir o comprovante da Sangria ?! | * * *")));
}

// A closed shift's report shows the balance stored on the shift, the terminal's the summary's.
void TestCashPrinting::relatorioFechado() {
    LojaImpressao loja;
    QString why;
    QVERIFY2(prepara(loja, &why), qPrintable(why));
    TerminalContext& ctx = *loja.ctx;
    const qint64 numero = ctx.turno().turno_numero;
    QVERIFY(gravasangria(ctx, Dados));
    // Marks the shift as closed with a stored balance of −99.5, loja 3 and caixa 4. None of these
    // values agree with its movements.
    QVERIFY(ctx.banco().execute(QStringLiteral("UPDATE pdv SET saldo=?,fechou=?,loja=3,caixa=4 WHERE numero=?"),
                                {QStringLiteral("-99.5"), true, numero}));
    auto r = carregaresumo(ctx.banco(), numero);
    const auto textos = [&](TipoResumo tipo) {
        auto rel = relatorioresumo(ctx, r.value(), tipo);
        QStringList t;
        for (const printing::Pagina& p : printing::paginar(rel.value())) t << p.textos();
        return t.join(u'\n');
    };
    const QString fechado = textos(TipoResumo::Fechado);
    // The closed report shows the stored −99,50. It shows operator "1 ANA", the shift's opener,
    // even though quem was set to 2.
    QVERIFY2(fechado.contains(QStringLiteral("Valor total R$\n-99,50")), qPrintable(fechado));
    QVERIFY(fechado.contains(QStringLiteral("R E S U M O   D E   T E R M I N A L")));
    QVERIFY(fechado.contains(QStringLiteral("CASA DAS PANELAS")));
    QVERIFY(fechado.contains(QStringLiteral("Loja.:\n3")));
    QVERIFY(fechado.contains(QStringLiteral("Operador.:\n1 ANA")));
    QVERIFY(fechado.contains(QStringLiteral("CREDIARIO")) && fechado.contains(QStringLiteral(" -150,50")));
    // The terminal report recomputes the total from the movements: the single withdrawal of
    // 150,50, shown as −150,50.
    QVERIFY(textos(TipoResumo::Terminal).contains(QStringLiteral("Valor total R$\n-150,50")));
}

QTEST_GUILESS_MAIN(TestCashPrinting)
#include "tst_cash_printing.moc"
