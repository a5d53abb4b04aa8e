// The two prints of a customer's return, as the receipt printer receives them: the store voucher and the
// return receipt, golden bytes at 40 and 48 columns. A description longer than the receipt's column and a
// customer name longer than the line show the cuts.
#include "../printing/text_printing_fixture.h"
#include "history/returns.h"

using namespace quelvo;
using namespace quelvo::test;

class TestReturnPrints : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
};

void TestReturnPrints::golden_data() {
    QTest::addColumn<QString>("nome");
    for (const char* doc : {"vale_devolucao", "recibo_devolucao"})
        for (int largura : {40, 48}) {
            const QString nome = QString::fromLatin1(doc) + u'_' + QString::number(largura);
            QTest::newRow(qPrintable(nome)) << nome;
        }
}

void TestReturnPrints::golden() {
    QFETCH(QString, nome);
    LojaImpressao loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
    TerminalContext& ctx = *loja.ctx;
    ImpressoraDeRede impressora;
    QVERIFY(loja.usa(impressora.endereco(), nome.endsWith(u"_48") ? 2 : 1));

    // Two lines back: one whole unit of a pan, and a quarter of a long-named piece sold by the metre.
    store::Database& local = ctx.dblocal();
    const QString sql = QStringLiteral("INSERT INTO venda (codigo,ref,descricao,un,marca,qtde,valor,liquidou,liquido,bruto,"
                                       "tipo,devolucao,cupom) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const auto dec = [](const char* t) { return Decimal::parse(QString::fromLatin1(t))->toVariant(); };
    QVERIFY(local.execute(sql, {10, QStringLiteral("PN-045"), QStringLiteral("PANELA DE PRESSAO 4,5 LITROS"),
                                QStringLiteral("UN"), QStringLiteral("FORTIS"), dec("1"), dec("189.90"), dec("170.91"),
                                dec("170.91"), dec("189.90"), 2, true, VendaDinheiro}));
    QVERIFY(local.execute(sql, {11, QStringLiteral("TC-ALGODAO-CRU-150-LARGURA"),
                                QStringLiteral("TECIDO ALGODAO CRU 1,50 M LARGURA PARA FORRACAO DE MOVEIS"),
                                QStringLiteral("M"), QStringLiteral("TECELAGEM SANTA CATARINA DO VALE DO ITAJAI"),
                                dec("0.25"), dec("32.00"), dec("32.00"), dec("8.00"), dec("8.00"), 2, true,
                                VendaDinheiro}));
    history::DevolucaoGravada d;
    d.movimento = 77;
    d.valor = *Decimal::parse(QStringLiteral("178.91"));
    d.documento = history::documentoValeDevolucao(42);
    d.cliente = 2;
    d.nomeCliente = QStringLiteral("MARIA APARECIDA SOUZA DE OLIVEIRA E ALBUQUERQUE");
    d.vendedor = 2;
    d.nomeVendedor = QStringLiteral("BETO VENDEDOR");
    d.linhas = local.rows(QStringLiteral("SELECT * FROM venda ORDER BY rowid")).value();

    const Status s = nome.startsWith(u"vale") ? history::imprimevaledevolucao(ctx, d) : history::imprimedevolucao(ctx, d);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QVERIFY(impressora.esperaTrabalhos(1));
    QCOMPARE(impressora.trabalhos.size(), 1);
    QString diferenca;
    QVERIFY2(confereGolden(nome, impressora.trabalhos.join(), &diferenca), qPrintable(diferenca));
}

QTEST_GUILESS_MAIN(TestReturnPrints)
#include "tst_return_prints.moc"
