// What the page reports of a recorded sale print: the sale read with its details, and the prepared lists.
#include "printing/report_data.h"
#include "tst_report_fixture.h"

#include "common/formats.h"

using namespace quelvo;
using namespace quelvo::printing;
using test::dec;

class TestReportData : public QObject {
    Q_OBJECT

private slots:
    void leituraDaVenda_data() { test::engines(); }
    void leituraDaVenda();
    void listas_data() { test::engines(); }
    void listas();
    void colunasDePagamento();
    void resumo_data();
    void resumo();
    void email();
    void barras();

private:
    std::optional<DadosVenda> carrega(test::ReportStore& s, qint64 numero) {
        auto d = carregadadosvenda(*s.ctx, numero);
        if (!d) {
            qWarning("%s", qPrintable(d.error()));
            return std::nullopt;
        }
        return d.value();
    }
};

void TestReportData::leituraDaVenda() {
    QFETCH(QString, engine);
    test::ReportStore s;
    QString why;
    QUELVO_REQUIRE_DB(s.open(engine, &why) ? &s : nullptr, why);

    auto nenhuma = carregadadosvenda(*s.ctx, 999);
    QVERIFY2(nenhuma.ok(), qPrintable(nenhuma.error()));
    QVERIFY(!nenhuma.value());

    const auto d = carrega(s, 123);
    QVERIFY(d);
    QCOMPARE(d->loja.fantasia, QStringLiteral("MERCADO VILA AURORA"));
    QCOMPARE(d->loja.endereco_completo, QStringLiteral("AVENIDA DAS PALMEIRAS, 1480 LOJA 2"));
    QVERIFY(d->loja.logo.isEmpty());
    QCOMPARE(d->cliente.nome, QStringLiteral("ANA MARIA SILVA"));
    QCOMPARE(d->cliente.telefone, QStringLiteral("(19) 99876-5432"));
    QCOMPARE(d->nomevendedor, QStringLiteral("RAFAEL LIMA"));
    QCOMPARE(d->nomeatendente, QStringLiteral("JULIANA PEREIRA"));
    QCOMPARE(d->identificadores.size(), 4);
    QCOMPARE(d->identificadores.at(0).rotulo, QStringLiteral("Placa"));
    QCOMPARE(d->identificadores.at(0).valor, QStringLiteral("ABC1D23"));
    QVERIFY(d->identificadores.at(1).valor.isEmpty());
    QVERIFY(d->entrega);
    QCOMPARE(d->entrega->cidadeentrega, QStringLiteral("VALINHOS"));
    // A serial number without an alternative description leaves the product's own.
    QCOMPARE(d->descricoesAlternativas.size(), 1);
    QCOMPARE(d->descricoesAlternativas.value(12302), QStringLiteral("FEIJAO ESPECIAL DA CASA"));
    QCOMPARE(d->valesPagamento.value(test::dupDaLinha(123, 4)), QStringLiteral("5340000000017"));
    QCOMPARE(d->devolucoes.size(), 1);
    QCOMPARE(d->entregas.size(), 2);
    QCOMPARE(d->entregas.at(0).data_para_entregar, QDate(2024, 3, 16));
    QCOMPARE(d->vales.size(), 1);
    QCOMPARE(d->vales.at(0).valor, dec("5"));

    const auto v124 = carrega(s, 124);
    QVERIFY(v124);
    QVERIFY(!v124->entrega);
    QVERIFY(v124->devolucoes.isEmpty() && v124->entregas.isEmpty() && v124->vales.isEmpty());
    QCOMPARE(v124->servicos.size(), 1);

    // The logo is the working folder's "logo.bmp" when there is one.
    QFile logo(QDir(s.dir()).filePath(QStringLiteral("logo.bmp")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write("BM");
    logo.close();
    QCOMPARE(carrega(s, 124)->loja.logo, logo.fileName());
}

void TestReportData::listas() {
    QFETCH(QString, engine);
    test::ReportStore s;
    QString why;
    QUELVO_REQUIRE_DB(s.open(engine, &why) ? &s : nullptr, why);
    const auto d = carrega(s, 123);
    QVERIFY(d);

    // Product lines of the receipts: the alternative description in place of the product's.
    const QList<ProdImpressao> produtos = linhasimpressao(*d);
    QCOMPARE(produtos.size(), 3);
    QCOMPARE(produtos.at(0).descricao, alinhaesquerda(u"ARROZ BRANCO TIPO 1 5KG", 40));
    QCOMPARE(produtos.at(1).descricao, alinhaesquerda(u"FEIJAO ESPECIAL DA CASA", 40));
    QCOMPARE(produtos.at(1).ref, QStringLiteral("FEJ-1"));
    QCOMPARE(produtos.at(1).marca, QStringLiteral("GRAO BOM"));
    QCOMPARE(produtos.at(1).qtde.trimmed(), QStringLiteral("3,000"));
    QCOMPARE(produtos.at(1).preco.trimmed(), QStringLiteral("8,50"));
    QCOMPARE(produtos.at(1).desconto.trimmed(), QStringLiteral("10,00"));
    QCOMPARE(produtos.at(1).total.trimmed(), QStringLiteral("22,95"));

    // The simplified lines.
    const QStringList simplificada = listasimplificada(*d);
    const QString traco(117, u'-');
    QCOMPARE(
        simplificada,
        QStringList(
            {QStringLiteral("   10 ARZ-5      ARROZ BRANCO TIPO 1 5KG                           2,000 x  "
                            "        25,90000 =>          51,80"),
             QStringLiteral("   11 FEJ-1      FEIJAO ESPECIAL DA CASA                           3,000 x  "
                            "         7,65000 =>          22,95"),
             QStringLiteral("   20 KIT01      CESTA BASICA                                      1,000 x  "
                            "       100,00000 =>         100,00"),
             traco,
             QStringLiteral(" Pagamento     DINHEIRO                                                    "
                            "                   50,00"),
             QStringLiteral(" Ct.Receber    CREDIARIO                           15/04/2024     "
                            "5140000123028               30,00"),
             QStringLiteral(" TEF PAYGO     TEF CREDITO                                                 "
                            "                   20,00"),
             QStringLiteral(" VALE COMPRAS  VALE COMPRAS                        5340000000017           "
                            "                   10,00"),
             QStringLiteral(" CONVENIO      CONVENIO                                                    "
                            "                   14,00"),
             QStringLiteral(" TEF PAYER     PAYER                                                       "
                            "                   50,00")}));
    // With services: their block between two rows of dashes.
    const QStringList comServicos = listasimplificada(*carrega(s, 124));
    QCOMPARE(comServicos.size(), 5);
    QCOMPARE(comServicos.at(1), traco);
    QCOMPARE(comServicos.at(2),
             QStringLiteral(" Serviço    7 MONTAGEM                                                     "
                            "                         20,00"));
    QCOMPARE(comServicos.at(3), traco);

    // Composition: the kit's components between two separator rows, under the kit's line.
    auto montado = listamontado(s.ctx->banco(), *d);
    QVERIFY2(montado.ok(), qPrintable(montado.error()));
    QCOMPARE(montado->size(), 7);
    QVERIFY(montado->at(2).contains(QStringLiteral("KIT01           CESTA BASICA")));
    QVERIFY(montado->at(2).endsWith(QStringLiteral(" R$ 100,00 = 100,00")));
    const QString separador = QString(20, u' ') + QString(12, u'-') + QString(3, u' ') + QString(15, u'-') +
                              u' ' + QString(45, u'-') + u' ' + QString(2, u'-') + u' ' + QString(25, u'-');
    QCOMPARE(montado->at(3), separador);
    QCOMPARE(montado->at(4),
             QStringLiteral("                     *     2,000 x ARZ-5           ARROZ BRANCO TIPO 1 "
                            "5KG                       PC GRAO BOM                 "));
    QVERIFY(montado->at(5).contains(QStringLiteral("4,000 x FEJ-1")));
    QCOMPARE(montado->at(6), separador);
    // Each product line names its product as the component lines do.
    QVERIFY(montado->at(0).contains(QStringLiteral("ARZ-5           ARROZ BRANCO TIPO 1 5KG")));

    // Return lines: one per returned quantity, worth quantity × price.
    QCOMPARE(listadevolucao(*d),
             QStringList{
                 QStringLiteral("ARZ-5                ARROZ BRANCO TIPO 1 5KG                                "
                                "     GRAO BOM                 1,000                25,90          25,90")});
    QCOMPARE(totaldevolucao(*d), dec("25.9"));
}

void TestReportData::colunasDePagamento() {
    DadosVenda d;
    for (int n = 1; n <= 6; ++n) {
        closing::PagamentoRegistrado p;
        p.forma = QStringLiteral("FORMA %1").arg(n);
        p.venc = QDate(2024, 3, n);
        p.valor = Decimal(n * 10);
        d.venda.pagamentos << p;
    }
    const ColunasPagamento padrao = colunaspagamento(d, 4, 15, false);
    QCOMPARE(padrao.esquerda.size(), 4);
    QCOMPARE(padrao.direita.size(), 2);
    QCOMPARE(padrao.esquerda.at(0), QStringLiteral("FORMA 1         01/03/2024           10,00"));
    QCOMPARE(padrao.direita.at(1), QStringLiteral("FORMA 6         06/03/2024           60,00"));

    // The stub receipts: five on the left, and no blank after the method on the right.
    const ColunasPagamento canhoto = colunaspagamento(d, 5, 20, true);
    QCOMPARE(canhoto.esquerda.size(), 5);
    QCOMPARE(canhoto.direita.size(), 1);
    QCOMPARE(canhoto.esquerda.at(4), QStringLiteral("FORMA 5              05/03/2024           50,00"));
    QCOMPARE(canhoto.direita.at(0), QStringLiteral("FORMA 6             06/03/2024           60,00"));
}

void TestReportData::resumo_data() {
    QTest::addColumn<Decimal>("desconto");
    QTest::addColumn<Decimal>("servicos");
    QTest::addColumn<Decimal>("despesas");
    QTest::addColumn<Decimal>("encargos");
    QTest::addColumn<bool>("bruto");
    QTest::newRow("all four 0") << Decimal() << Decimal() << Decimal() << Decimal() << true;
    QTest::newRow("all four present") << dec("1") << dec("2") << dec("3") << dec("4") << false;
    QTest::newRow("only charges missing") << dec("1") << dec("2") << dec("3") << Decimal() << true;
    QTest::newRow("only discount missing") << Decimal() << dec("2") << dec("3") << dec("4") << true;
}

void TestReportData::resumo() {
    QFETCH(Decimal, desconto);
    QFETCH(Decimal, servicos);
    QFETCH(Decimal, despesas);
    QFETCH(Decimal, encargos);
    closing::VendaRegistrada v;
    v.servicos = servicos;
    v.despesas = despesas;
    v.encargos = encargos;
    const ResumoVisivel r = resumovisivel(v, desconto);
    QTEST(r.bruto, "bruto");
    QCOMPARE(r.desconto, !desconto.isZero());
    QCOMPARE(r.servicos, !servicos.isZero());
    QCOMPARE(r.despesas, !despesas.isZero());
    QCOMPARE(r.encargos, !encargos.isZero());
}

void TestReportData::email() {
    QCOMPARE(nomearquivopdf(123), QStringLiteral("PD-123.pdf"));
    DadosVenda d;
    d.loja.fantasia = QStringLiteral("MERCADO VILA AURORA");
    d.venda.numero = 123;
    d.venda.data = QDate(2024, 3, 15);
    d.venda.hora = QTime(10, 20, 30);
    d.venda.codigo = 2;
    d.cliente.nome = QStringLiteral("ANA MARIA SILVA");
    EmailVenda e = emailvenda(d);
    QCOMPARE(e.assunto, QStringLiteral("Venda MERCADO VILA AURORA"));
    QCOMPARE(e.corpo,
             QStringList({QStringLiteral("Venda Nr.:123"), QStringLiteral("Data.:15/03/2024  Hora.:10:20:30"),
                          QStringLiteral("Nome.:ANA MARIA SILVA")}));
    // The anonymous customer is not named.
    d.venda.codigo = 1;
    QCOMPARE(emailvenda(d).corpo.size(), 2);
}

void TestReportData::barras() {
    // 5901234123457: first digit 5 sets the parity LGGLLG of the left half.
    const QString b = barrasean13(u"590123412345");
    QCOMPARE(b.size(), 95);
    QCOMPARE(b.left(3), QStringLiteral("101"));
    QCOMPARE(b.mid(45, 5), QStringLiteral("01010"));
    QCOMPARE(b.right(3), QStringLiteral("101"));
    QCOMPARE(b.mid(3, 7), QStringLiteral("0001011"));  // 9, L
    QCOMPARE(b.mid(10, 7), QStringLiteral("0100111")); // 0, G
    QCOMPARE(b.mid(17, 7), QStringLiteral("0110011")); // 1, G
    QCOMPARE(b.mid(24, 7), QStringLiteral("0010011")); // 2, L
    QCOMPARE(b.mid(85, 7), QStringLiteral("1000100")); // the check digit 7, R
    QVERIFY(barrasean13(u"59012341234").isEmpty());
    QVERIFY(barrasean13(u"59012341234X").isEmpty());
}

QTEST_MAIN(TestReportData)
#include "tst_report_data.moc"
