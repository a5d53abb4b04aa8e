// The down payment window of a plan driven by keys: the down payment and the instalments of the rest
// reach the settlement lines, and what cannot be split is refused.
#include "closing/tfrmentrada.h"
#include "customers/customer_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace quelvo;
using namespace quelvo::closing;
using quelvo::test::CustomerTerminal;

namespace {

Decimal d(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

bool mostra(QWidget& janela) {
    janela.show();
    return QTest::qWaitForWindowActive(&janela);
}

void tecla(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
}
void digita(const QString& texto) {
    QTest::keyClicks(QApplication::focusWidget(), texto);
}

// Plan 1: a down payment and 3 instalments on the 10th from next month; plan 2: the down payment only.
bool semeia(CustomerTerminal& t) {
    return t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('DINHEIRO',0,'D')")) &&
           t.exec(
               QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('CREDIARIO',1,'C')")) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('PIX',0,'P')")) &&
           t.exec(QStringLiteral("INSERT INTO desdobra (codigo,descricao,parcelas,forma,tipo,vencimento_dia,"
                                 "inicio_parcelamento_mes_atual,aplicar_juro,com_entrada) "
                                 "VALUES (1,'ENTRADA + 3',4,'CREDIARIO',1,10,1,false,true)")) &&
           t.exec(QStringLiteral("INSERT INTO desdobra (codigo,descricao,parcelas,forma,tipo,vencimento_dia,"
                                 "inicio_parcelamento_mes_atual,aplicar_juro,com_entrada) "
                                 "VALUES (2,'SO ENTRADA',1,'CREDIARIO',1,10,1,false,true)"));
}

struct Linha {
    QDate venc;
    Decimal valor;
    QString forma;
    int evento;
    bool operator==(const Linha&) const = default;
};

QList<Linha> settlementLines(CustomerTerminal& t) {
    QList<Linha> linhas;
    auto r =
        t.ctx->dblocal().rows(QStringLiteral("SELECT venc,valor,forma,evento FROM venda1 ORDER BY rowid"));
    if (!r) return linhas;
    for (const store::Row& l : r.value())
        linhas << Linha{l.date(QStringLiteral("venc")), l.decimal(QStringLiteral("valor")),
                        l.text(QStringLiteral("forma")), int(l.integer(QStringLiteral("evento")))};
    return linhas;
}

} // namespace

Q_DECLARE_METATYPE(QList<Linha>)

class TestTfrmentrada : public QObject {
    Q_OBJECT

private slots:
    void entradaEParcelas_data();
    void entradaEParcelas();
    void recusas_data();
    void recusas();
};

void TestTfrmentrada::entradaEParcelas_data() {
    QTest::addColumn<QString>("digitado"); // typed into "Valor da entrada R$"; empty keeps the proposal
    QTest::addColumn<QList<Linha>>("linhas");
    const QDate hoje(2024, 3, 25);
    const QDate abr(2024, 4, 10), mai(2024, 5, 10), jun(2024, 6, 10);
    QTest::newRow("a quarter down") << QString()
                                    << QList<Linha>{{hoje, d("25"), QStringLiteral("DINHEIRO"), 0},
                                                    {abr, d("25"), QStringLiteral("CREDIARIO"), 1},
                                                    {mai, d("25"), QStringLiteral("CREDIARIO"), 1},
                                                    {jun, d("25"), QStringLiteral("CREDIARIO"), 1}};
    // "p" picks the method by its shortcut; "." is the decimal comma.
    QTest::newRow("40 down by PIX") << QStringLiteral("p40.00")
                                    << QList<Linha>{{hoje, d("40"), QStringLiteral("PIX"), 0},
                                                    {abr, d("20"), QStringLiteral("CREDIARIO"), 1},
                                                    {mai, d("20"), QStringLiteral("CREDIARIO"), 1},
                                                    {jun, d("20"), QStringLiteral("CREDIARIO"), 1}};
}

void TestTfrmentrada::entradaEParcelas() {
    QFETCH(QString, digitado);
    QFETCH(QList<Linha>, linhas);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmentrada tela(*t->ctx, 1, d("100"), 1);
    QVERIFY2(tela.erroAbertura().isEmpty(), qPrintable(tela.erroAbertura()));
    QVERIFY(mostra(tela));
    QCOMPARE(tela.campo("edtentrada")->text(), QStringLiteral("25,00"));
    QCOMPARE(tela.campo("edtdata")->text(), QStringLiteral("25/03/2024"));
    QCOMPARE(tela.listaFormas()->currentItem()->text(), QStringLiteral("D - DINHEIRO"));
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtentrada"));
    QCOMPARE(tela.parcelas().size(), 4); // worked out on opening already

    digita(digitado);
    tecla(Qt::Key_Return); // on to the date, which works the instalments out again
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtdata"));
    QCOMPARE(tela.campo("edttotal")->text(), QStringLiteral("100,00"));
    QVERIFY(settlementLines(*t).isEmpty());
    tecla(Qt::Key_Return); // "&Ok"

    QVERIFY(!tela.isVisible());
    QCOMPARE(tela.confirmado(), std::optional<Decimal>(d("100")));
    QCOMPARE(settlementLines(*t), linhas);
    QVERIFY(t->dialogs.mensagens.isEmpty());
}

void TestTfrmentrada::recusas_data() {
    QTest::addColumn<qint64>("plano");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("down payment above the sale")
        << qint64(1) << QStringLiteral("150")
        << QStringLiteral("Valor da entrada maior que o valor da venda ! | * * *");
    // With nothing to split after it, a smaller down payment would drop the rest of the sale.
    QTest::newRow("plan without instalments, less down")
        << qint64(2) << QStringLiteral("60")
        << QStringLiteral("O plano não tem parcelas para o restante do valor ! | * * *");
}

void TestTfrmentrada::recusas() {
    QFETCH(qint64, plano);
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmentrada tela(*t->ctx, plano, d("100"), 1);
    QVERIFY(mostra(tela));
    digita(digitado);
    tecla(Qt::Key_Return);
    QCOMPARE(t->dialogs.mensagens, QStringList{mensagem});
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtentrada")); // back on the value

    // "&Ok" refuses the same way and writes nothing; Esc leaves without settlement lines.
    QTest::mouseClick(tela.findChild<QPushButton*>(QStringLiteral("btnok")), Qt::LeftButton);
    QVERIFY(tela.isVisible());
    QCOMPARE(t->dialogs.mensagens, QStringList({mensagem, mensagem}));
    QVERIFY(settlementLines(*t).isEmpty());
    tecla(Qt::Key_Escape);
    QVERIFY(!tela.isVisible());
    QVERIFY(!tela.confirmado());
    QVERIFY(settlementLines(*t).isEmpty());
}

QTEST_MAIN(TestTfrmentrada)
#include "tst_tfrmentrada.moc"
