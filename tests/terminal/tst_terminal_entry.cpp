// The item field: prefixes, the look-up chain, weighed labels, titles, customer cards, floors, descriptions.
#include "terminal_fixture.h"

#include "common/text.h"

using namespace quelvo;
using namespace quelvo::test;
using terminal::Foco;

namespace {
// A label ending in its right EAN-13 check digit.
QString comDigito(const QString& doze) {
    return doze + QString::number(*digitoean(doze));
}
} // namespace

class TestTerminalEntry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_f.reset(); }

    void prefixes_data();
    void prefixes();
    void lookupChain_data();
    void lookupChain();
    void scaleLabel_data();
    void scaleLabel();
    void titles_data();
    void titles();
    void customerCard();
    void priceFloor_data();
    void priceFloor();
    void description_data();
    void description();
    void priceCheck();
    void editingALine();
    void serialNumber();
    void preSaleLabelWithoutPreSales();

private:
    std::unique_ptr<TerminalFixture> m_f;
};

void TestTerminalEntry::init() {
    m_f = std::make_unique<TerminalFixture>();
    QVERIFY2(m_f->ok(), qPrintable(m_f->why()));
}

void TestTerminalEntry::prefixes_data() {
    QTest::addColumn<QStringList>("prefixos"); // each "<number><key>", typed before the barcode
    QTest::addColumn<Decimal>("qtde");
    QTest::addColumn<Decimal>("liquido");
    QTest::addColumn<Decimal>("bruto");
    // The product costs 4,00 and may be sold down to 2,00.
    QTest::newRow("3*") << QStringList{QStringLiteral("3*")} << dec("3") << dec("12") << dec("12");
    QTest::newRow("3,5*") << QStringList{QStringLiteral("3,5*")} << dec("3.5") << dec("14") << dec("14");
    QTest::newRow("3.5* (typed point)")
        << QStringList{QStringLiteral("3.5*")} << dec("3.5") << dec("14") << dec("14");
    QTest::newRow("3x* resets 4*") << QStringList{QStringLiteral("4*"), QStringLiteral("3x*")} << dec("1")
                                   << dec("4") << dec("4");
    QTest::newRow("10/") << QStringList{QStringLiteral("10/")} << dec("2.5") << dec("10") << dec("10");
    QTest::newRow("10/ then 2* gives a quantity")
        << QStringList{QStringLiteral("10/"), QStringLiteral("2*")} << dec("2") << dec("8") << dec("8");
    QTest::newRow("10/ with 20- discount") << QStringList{QStringLiteral("10/"), QStringLiteral("20-")}
                                           << dec("3.125") << dec("10") << dec("10");
    QTest::newRow("2,5= price") << QStringList{QStringLiteral("2,5=")} << dec("1") << dec("2.5")
                                << dec("2.5");
    QTest::newRow("2*, 10- discount")
        << QStringList{QStringLiteral("2*"), QStringLiteral("10-")} << dec("2") << dec("7.2") << dec("8");
}

void TestTerminalEntry::prefixes() {
    QFETCH(QStringList, prefixos);
    QFETCH(Decimal, qtde);
    QFETCH(Decimal, liquido);
    QFETCH(Decimal, bruto);
    m_f->produto(10, QStringLiteral("PARAF"), QStringLiteral("7891000100103"), QStringLiteral("PARAFUSO"),
                 "4", {{QStringLiteral("desconto"), 50}});
    m_f->modo(OperacaoRapida);
    for (const QString& p : prefixos)
        QVERIFY2(m_f->prefixo(p.chopped(1), p.back()), qPrintable(p));
    QVERIFY(m_f->row().edtref.isEmpty());
    m_f->digita(QStringLiteral("7891000100103"));
    const auto linhas = m_f->linhas();
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].decimal(QStringLiteral("qtde")), qtde);
    QCOMPARE(linhas[0].decimal(QStringLiteral("liquido")), liquido);
    QCOMPARE(linhas[0].decimal(QStringLiteral("bruto")), bruto);
    QCOMPARE(m_f->row().edtqtde, Decimal(1)); // the next item starts again at one
    QVERIFY2(m_f->dialogs.mensagens.isEmpty(), qPrintable(m_f->dialogs.mensagens.join(u'\n')));
}

void TestTerminalEntry::lookupChain_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("filtro"); // -1: the search window is not opened
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<QList<qint64>>("listados");
    QTest::addColumn<qint64>("vendido"); // 0: nothing sold
    using T = FiltroProdutos::Tipo;
    QTest::newRow("barcode") << QStringLiteral("7891000100110") << -1 << QString() << QList<qint64>{}
                             << qint64(2);
    QTest::newRow("reference") << QStringLiteral("AB100") << -1 << QString() << QList<qint64>{} << qint64(1);
    QTest::newRow("alternate reference prefix, one product")
        << QStringLiteral("XY") << -1 << QString() << QList<qint64>{} << qint64(2);
    QTest::newRow("partial reference of two products")
        << QStringLiteral("AB1") << int(T::Referencia) << QStringLiteral("AB1") << QList<qint64>{3, 1}
        << qint64(3);
    QTest::newRow("two words, full text")
        << QStringLiteral("CABO USB") << int(T::Texto) << QStringLiteral("CABO%* USB*") << QList<qint64>{4, 5}
        << qint64(5);
    QTest::newRow("one word, one product")
        << QStringLiteral("MOUSE") << -1 << QString() << QList<qint64>{} << qint64(6);
    QTest::newRow("deleted product") << QStringLiteral("AB300") << -1 << QString() << QList<qint64>{}
                                     << qint64(0);
    QTest::newRow("nothing") << QStringLiteral("ZZZ") << -1 << QString() << QList<qint64>{} << qint64(0);
    QTest::newRow("quote in the text")
        << QStringLiteral("CABO' OR '1'='1") << -1 << QString() << QList<qint64>{} << qint64(0);
}

void TestTerminalEntry::lookupChain() {
    QFETCH(QString, digitado);
    QFETCH(int, filtro);
    QFETCH(QString, padrao);
    QFETCH(QList<qint64>, listados);
    QFETCH(qint64, vendido);
    m_f->produto(1, QStringLiteral("AB100"), QStringLiteral("7891000100103"), QStringLiteral("CAFE"), "10");
    m_f->produto(2, QStringLiteral("AB200"), QStringLiteral("7891000100110"), QStringLiteral("ACUCAR"), "5",
                 {{QStringLiteral("ref1"), QStringLiteral("XY1")}});
    m_f->produto(3, QStringLiteral("ZZ9"), QString(), QStringLiteral("BOLO"), "7",
                 {{QStringLiteral("ref2"), QStringLiteral("AB150")}});
    m_f->produto(4, QStringLiteral("C1"), QString(), QStringLiteral("CABO USB 2M"), "15");
    m_f->produto(5, QStringLiteral("C2"), QString(), QStringLiteral("CABO USB-C"), "25");
    m_f->produto(6, QStringLiteral("M1"), QString(), QStringLiteral("MOUSE OPTICO"), "30");
    m_f->produto(7, QStringLiteral("AB300"), QString(), QStringLiteral("APAGADO"), "1",
                 {{QStringLiteral("apagado"), true}});
    m_f->modo(OperacaoRapida);
    m_f->busca.escolhas.push_back(vendido);

    m_f->digita(digitado);

    if (filtro < 0) {
        QVERIFY(m_f->busca.pedidos.isEmpty());
    } else {
        QCOMPARE(m_f->busca.pedidos.size(), 1);
        const FiltroProdutos& f = m_f->busca.pedidos.first();
        QCOMPARE(int(f.tipo), filtro);
        QCOMPARE(f.texto, padrao);
        QList<qint64> codigos;
        for (const auto& p : f.produtos)
            codigos << p.integer(QStringLiteral("codigo"));
        QCOMPARE(codigos, listados);
    }
    const auto linhas = m_f->linhas();
    if (vendido == 0) {
        QVERIFY2(linhas.isEmpty(), qPrintable(linhas.value(0).text(QStringLiteral("descricao"))));
        QCOMPARE(m_f->dialogs.mensagens,
                 QStringList{QStringLiteral("O ítem solicitado não foi encontrado ? | * * *")});
    } else {
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].integer(QStringLiteral("codigo")), vendido);
    }
    QVERIFY(m_f->row().edtref.isEmpty());
}

void TestTerminalEntry::scaleLabel_data() {
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<int>("modo");
    QTest::addColumn<qint64>("vendido"); // 0: nothing sold
    QTest::addColumn<Decimal>("qtde");
    QTest::addColumn<Decimal>("liquido");
    QTest::addColumn<QString>("recusa"); // what a label sold nothing says, when it is not "not found"
    // Scale code 42 is sold at 9,99 the kilo; the default layout is 2CCCC0TTTTTTDV.
    QTest::newRow("total label") << QString() << comDigito(QStringLiteral("200420001234"))
                                 << int(OperacaoRapida) << qint64(8) << dec("1.235") << dec("12.34")
                                 << QString();
    QTest::newRow("weight label") << QStringLiteral("2CCCC0PPPPPPDV")
                                  << comDigito(QStringLiteral("200420001500")) << int(OperacaoRapida)
                                  << qint64(8) << dec("1.5") << dec("14.985") << QString();
    QTest::newRow("field by field, confirmed in the discount field")
        << QString() << comDigito(QStringLiteral("200420001234")) << int(OperacaoCampoACampo) << qint64(8)
        << dec("1.235") << dec("12.34") << QString();
    QTest::newRow("unknown scale code")
        << QString() << comDigito(QStringLiteral("200990001234")) << int(OperacaoRapida) << qint64(0)
        << Decimal() << Decimal() << QString();
    // A shop's own barcode that merely looks like a label is still found by its barcode.
    QTest::newRow("own barcode beginning with 2")
        << QString() << comDigito(QStringLiteral("200000000017")) << int(OperacaoRapida) << qint64(9)
        << dec("1") << dec("3") << QString();
    // Labels that buy nothing are refused, never sold as one unit at the full price. Scale code 43 costs
    // 99,90 the kilo, so a label of 0,01 buys less than a gram.
    const QString naoVende = QStringLiteral("Não é possível vender esse ítem ! | * * *");
    QTest::newRow("total 0") << QString() << comDigito(QStringLiteral("200420000000")) << int(OperacaoRapida)
                             << qint64(0) << Decimal() << Decimal() << naoVende;
    QTest::newRow("weight 0") << QStringLiteral("2CCCC0PPPPPPDV") << comDigito(QStringLiteral("200420000000"))
                              << int(OperacaoRapida) << qint64(0) << Decimal() << Decimal() << naoVende;
    QTest::newRow("total buying less than 0,001")
        << QString() << comDigito(QStringLiteral("200430000001")) << int(OperacaoRapida) << qint64(0)
        << Decimal() << Decimal() << naoVende;
}

void TestTerminalEntry::scaleLabel() {
    QFETCH(QString, mascara);
    QFETCH(QString, etiqueta);
    QFETCH(int, modo);
    QFETCH(qint64, vendido);
    QFETCH(Decimal, qtde);
    QFETCH(Decimal, liquido);
    QFETCH(QString, recusa);
    QVERIFY(m_f->banco().execute(
        QStringLiteral("INSERT INTO sistema (codigo,balanca_mascara_leitura) VALUES (1,?)"), {mascara}));
    QVERIFY(m_f->ctx().reabreSistema());
    m_f->produto(8, QStringLiteral("QUEIJO"), QString(), QStringLiteral("QUEIJO PRATO"), "9.99",
                 {{QStringLiteral("codigo_balanca"), 42}});
    m_f->produto(10, QStringLiteral("CAMARAO"), QString(), QStringLiteral("CAMARAO ROSA"), "99.9",
                 {{QStringLiteral("codigo_balanca"), 43}});
    m_f->produto(9, QStringLiteral("KIT"), comDigito(QStringLiteral("200000000017")),
                 QStringLiteral("KIT DA CASA"), "3");
    m_f->modo(modo);

    const auto d = m_f->digita(etiqueta);
    if (modo == OperacaoCampoACampo && vendido) {
        QCOMPARE(d.foco, Foco::Descontop);
        m_f->entry().enterNoCampo(Foco::Descontop);
    }
    const auto linhas = m_f->linhas();
    if (!vendido) {
        QVERIFY(linhas.isEmpty());
        QCOMPARE(m_f->dialogs.mensagens,
                 QStringList{recusa.isEmpty()
                                 ? QStringLiteral("O ítem solicitado não foi encontrado ? | * * *")
                                 : recusa});
        return;
    }
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].integer(QStringLiteral("codigo")), vendido);
    QCOMPARE(linhas[0].decimal(QStringLiteral("qtde")), qtde);
    QCOMPARE(linhas[0].decimal(QStringLiteral("liquido")), liquido);
}

void TestTerminalEntry::titles_data() {
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("clienteAntes");
    QTest::addColumn<bool>("direito");
    QTest::addColumn<bool>("faixa"); // ZV_Habilitar_Range_Codigo_de_Barras
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<qint64>("linha"); // the title's nro on the line written; 0: none
    QTest::addColumn<QString>("clienteDepois");
    const QString proprio = comDigito(QStringLiteral("514000000101"));
    const QString quitadoComSaldo = comDigito(QStringLiteral("514000000202"));
    const QString soQuitado = comDigito(QStringLiteral("514000000303"));
    const QString pagar = comDigito(QStringLiteral("534000000404"));
    QTest::newRow("receivable of the customer")
        << proprio << QString() << true << true << QString() << qint64(101) << QStringLiteral("7");
    QTest::newRow("receivable found by number")
        << comDigito(QStringLiteral("514000000105")) << QString() << true << true << QString() << qint64(105)
        << QStringLiteral("7");
    QTest::newRow("receivable of another customer")
        << proprio << QStringLiteral("8") << true << true
        << QStringLiteral("O título não é do cliente solicitado. Selecione o cliente adequado !!")
        << qint64(0) << QStringLiteral("8");
    QTest::newRow("settled, its balance still open")
        << quitadoComSaldo << QString() << true << true << QString() << qint64(203) << QStringLiteral("7");
    QTest::newRow("settled") << soQuitado << QString() << true << true
                             << QStringLiteral("O título solicitado não foi encontrado !!") << qint64(0)
                             << QString();
    QTest::newRow("without right 227")
        << proprio << QString() << false << true
        << QStringLiteral("Usuário não autorizado a realizar a operação !") << qint64(0) << QString();
    QTest::newRow("codes range off") << proprio << QString() << true << false
                                     << QStringLiteral("O ítem solicitado não foi encontrado ?") << qint64(0)
                                     << QString();
    QTest::newRow("payable of the customer")
        << pagar << QStringLiteral("7") << true << true << QString() << qint64(404) << QStringLiteral("7");
}

void TestTerminalEntry::titles() {
    QFETCH(QString, etiqueta);
    QFETCH(QString, clienteAntes);
    QFETCH(bool, direito);
    QFETCH(bool, faixa);
    QFETCH(QString, mensagem);
    QFETCH(qint64, linha);
    QFETCH(QString, clienteDepois);
    const QString cr =
        QStringLiteral("INSERT INTO cr (nro,codigo,nome,documento,numero,descricao,vencimento,valor,juro,"
                       "multa,baixado,anulado) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDate venc(2024, 2, 10);
    const auto v = [](const char* t) { return QVariant::fromValue(dec(t)); };
    QVERIFY(m_f->banco().execute(cr, {101, 7, QStringLiteral("ANA"),
                                      comDigito(QStringLiteral("514000000101")), QStringLiteral("N-101"),
                                      QString(), venc, v("100"), v("2.5"), v("1"), false, QVariant()}));
    QVERIFY(m_f->banco().execute(
        cr, {105, 7, QStringLiteral("ANA"), QString(), comDigito(QStringLiteral("514000000105")),
             QStringLiteral("DUPLICATA 105"), venc, v("40"), v("0"), v("0"), false, false}));
    QVERIFY(m_f->banco().execute(
        cr, {202, 7, QStringLiteral("ANA"), comDigito(QStringLiteral("514000000202")), QString(),
             QStringLiteral("PARCELA 2"), venc, v("80"), v("0"), v("0"), true, false}));
    QVERIFY(m_f->banco().execute(
        cr, {203, 7, QStringLiteral("ANA"), comDigito(QStringLiteral("514000000202")), QString(),
             QStringLiteral("PARCELA 2"), venc, v("30"), v("0"), v("0"), false, false}));
    QVERIFY(
        m_f->banco().execute(cr, {303, 7, QStringLiteral("ANA"), comDigito(QStringLiteral("514000000303")),
                                  QString(), QString(), venc, v("50"), v("0"), v("0"), true, false}));
    QVERIFY(m_f->banco().execute(
        QStringLiteral("INSERT INTO cp (nro,codigo,nome,documento,valor,baixado,tipo) "
                       "VALUES (?,?,?,?,?,?,?)"),
        {404, 7, QStringLiteral("ANA"), comDigito(QStringLiteral("534000000404")), v("20"), false, 3}));
    m_f->opcao("ZV_Habilitar_Range_Codigo_de_Barras", faixa);
    if (direito) {
        m_f->concede(227);
        m_f->concede(252);
    }
    if (!clienteAntes.isEmpty())
        m_f->entry().defineCliente(clienteAntes.toLongLong(), QStringLiteral("OUTRO"));
    m_f->modo(OperacaoCampoACampo);

    const auto d = m_f->digita(etiqueta);
    if (linha) QCOMPARE(d.foco, Foco::Descontop);
    m_f->entry().enterNoCampo(Foco::Descontop);

    QStringList esperadas;
    if (!mensagem.isEmpty()) esperadas << mensagem + QStringLiteral(" | * * *");
    QCOMPARE(m_f->dialogs.mensagens, esperadas);
    QCOMPARE(m_f->venda().Venda_Codigo_Cliente, clienteDepois);
    const auto linhas = m_f->linhas();
    if (!linha) {
        QVERIFY(linhas.isEmpty());
        return;
    }
    QCOMPARE(linhas.size(), 1);
    const store::Row& l = linhas[0];
    QCOMPARE(l.integer(QStringLiteral("codigo")), linha);
    QCOMPARE(l.integer(QStringLiteral("codigocli")), 7);
    QCOMPARE(m_f->clientes.carregados, QList<qint64>{7});
    if (linha == 101) {
        // Receivable: the price carries its charges, the floor is its nominal value.
        QCOMPARE(l.integer(QStringLiteral("tipo")), 1);
        QCOMPARE(l.decimal(QStringLiteral("liquido")), dec("103.5"));
        QCOMPARE(l.decimal(QStringLiteral("bruto")), dec("103.5"));
        QCOMPARE(l.decimal(QStringLiteral("minimo")), dec("100"));
        QCOMPARE(l.text(QStringLiteral("descricao")),
                 QStringLiteral("RECTO. ") + etiqueta + QStringLiteral(" VENC.10/02/2024"));
        QCOMPARE(m_f->venda().Venda_Total_CR, dec("103.5"));
    }
    if (linha == 404) {
        QCOMPARE(l.integer(QStringLiteral("tipo")), 10);
        QCOMPARE(l.decimal(QStringLiteral("bruto")), Decimal());
        QCOMPARE(m_f->venda().Valor_CP, dec("20"));
    }
}

void TestTerminalEntry::customerCard() {
    m_f->opcao("ZV_Habilitar_Range_Codigo_de_Barras", true);
    const QString cartao = comDigito(QStringLiteral("540010000077"));
    QVERIFY(m_f->banco().execute(QStringLiteral("INSERT INTO cliente (codigo,nome,id) VALUES (77,'BRUNO',?)"),
                                 {cartao}));
    m_f->digita(comDigito(QStringLiteral("540010000099")));
    QCOMPARE(m_f->dialogs.mensagens,
             QStringList{QStringLiteral("O cliente solicitado não foi encontrado ! | * * *")});
    QCOMPARE(m_f->dialogs.beeps, 1);
    QVERIFY(m_f->venda().Venda_Codigo_Cliente.isEmpty());

    m_f->digita(cartao);
    QCOMPARE(m_f->venda().Venda_Codigo_Cliente, QStringLiteral("77"));
    QCOMPARE(m_f->venda().Venda_cliente_Nome, QStringLiteral("BRUNO"));
    QCOMPARE(m_f->venda().terminal_cliente_finalizar, 77);
    QCOMPARE(m_f->clientes.carregados, QList<qint64>{77});
    QVERIFY(m_f->row().edtref.isEmpty());
    QVERIFY(m_f->linhas().isEmpty());
}

void TestTerminalEntry::priceFloor_data() {
    QTest::addColumn<QString>("maximo");    // the product's maximum discount %
    QTest::addColumn<QString>("oferta");    // an offer price, empty for none
    QTest::addColumn<QString>("descontop"); // typed in the discount field
    QTest::addColumn<QString>("quem");      // who may allow it: "" nobody, "atendente", "supervisor"
    QTest::addColumn<bool>("pediu");        // the password window asked for 236
    QTest::addColumn<bool>("gravou");
    QTest::addColumn<QString>("preco"); // typed in the price field, empty to keep the offered one
    // The product costs 10,00.
    QTest::newRow("no maximum, list price") << "0"
                                            << ""
                                            << "0"
                                            << "" << false << true << QString();
    QTest::newRow("no maximum, any discount") << "0"
                                              << ""
                                              << "1"
                                              << "" << true << false << QString();
    QTest::newRow("20% max, 20% given") << "20"
                                        << ""
                                        << "20"
                                        << "" << false << true << QString();
    QTest::newRow("20% max, 21% given") << "20"
                                        << ""
                                        << "21"
                                        << "" << true << false << QString();
    QTest::newRow("20% max, 21% given, supervisor allows") << "20"
                                                           << ""
                                                           << "21"
                                                           << "supervisor" << true << true << QString();
    QTest::newRow("20% max, 21% given, attendant holds 236") << "20"
                                                             << ""
                                                             << "21"
                                                             << "atendente" << false << true << QString();
    QTest::newRow("offer 7,00 under a 10% floor") << "10"
                                                  << "7"
                                                  << "0"
                                                  << "" << true << false << QString();
    QTest::newRow("100% max: the list price is the floor") << "100"
                                                           << ""
                                                           << "0"
                                                           << "" << false << true << QString();
    QTest::newRow("100% max, 1% given") << "100"
                                        << ""
                                        << "1"
                                        << "" << true << false << QString();
    // A price typed down to nothing is below any floor, not a way around it.
    QTest::newRow("20% max, price typed 0") << "20"
                                            << ""
                                            << "0"
                                            << "" << true << false << QStringLiteral("0");
    QTest::newRow("20% max, price typed 0, supervisor allows")
        << "20"
        << ""
        << "0"
        << "supervisor" << true << true << QStringLiteral("0");
}

void TestTerminalEntry::priceFloor() {
    QFETCH(QString, maximo);
    QFETCH(QString, oferta);
    QFETCH(QString, descontop);
    QFETCH(QString, quem);
    QFETCH(bool, pediu);
    QFETCH(bool, gravou);
    QFETCH(QString, preco);
    m_f->produto(20, QStringLiteral("P20"), QStringLiteral("7891000100202"), QStringLiteral("PANELA"), "10",
                 {{QStringLiteral("desconto"), QVariant::fromValue(dec(maximo.toLatin1().constData()))}});
    if (!oferta.isEmpty())
        QVERIFY(m_f->banco().execute(
            QStringLiteral("INSERT INTO ofertas (codigo,venda,dti,hi,dtf,hf) VALUES (?,?,?,?,?,?)"),
            {20, QVariant::fromValue(dec(oferta.toLatin1().constData())), QDate(2024, 3, 1), QTime(0, 0),
             QDate(2024, 3, 31), QTime(23, 59, 59)}));
    if (quem == u"atendente") m_f->concede(236);
    if (quem == u"supervisor")
        m_f->dialogs.senhas.push_back(Senha::digitada(QStringLiteral("MARIA"), QStringLiteral("S3NHA")));
    m_f->modo(OperacaoCampoACampo);
    QCOMPARE(m_f->digita(QStringLiteral("7891000100202")).foco, Foco::Qtde);
    if (!preco.isEmpty()) m_f->row().edtvalor = dec(preco.toLatin1().constData());
    m_f->row().edtdescontop = dec(descontop.toLatin1().constData());
    const auto d = m_f->entry().enterNoCampo(Foco::Descontop);

    QCOMPARE(m_f->dialogs.senhasPedidas.contains(236), pediu);
    QCOMPARE(m_f->linhas().size(), gravou ? 1 : 0);
    if (gravou) {
        QCOMPARE(d.foco, Foco::Ref);
        QVERIFY(m_f->dialogs.mensagens.isEmpty());
    } else {
        QCOMPARE(d.foco, Foco::Valor);
        QCOMPARE(m_f->dialogs.mensagens,
                 QStringList{QStringLiteral("Usuário não autorizado para a operacao ! | * * *")});
        QCOMPARE(m_f->row().edtdescricao, QStringLiteral("PANELA")); // the entry row is kept
    }
}

void TestTerminalEntry::description_data() {
    QTest::addColumn<bool>("bloqueado");
    QTest::addColumn<bool>("direito");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("alternativa");
    QTest::newRow("without right 223")
        << false << false << QStringLiteral("Usuário não autorizado a efetuar a operação (223) ! | * * *")
        << QStringLiteral("FURADEIRA") << QString();
    QTest::newRow("with right 223") << false << true << QString() << QStringLiteral("FURADEIRA DE IMPACTO")
                                    << QStringLiteral("FURADEIRA DE IMPACTO");
    QTest::newRow("terminal blocks changes")
        << true << true
        << QStringLiteral("Terminal configurado para não permitir alteração de descrição! | * * *")
        << QStringLiteral("FURADEIRA") << QString();
}

void TestTerminalEntry::description() {
    QFETCH(bool, bloqueado);
    QFETCH(bool, direito);
    QFETCH(QString, mensagem);
    QFETCH(QString, descricao);
    QFETCH(QString, alternativa);
    m_f->produto(30, QStringLiteral("F1"), QStringLiteral("7891000100301"), QStringLiteral("FURADEIRA"),
                 "200");
    m_f->opcao("ZV_block_altera_descricao_prod", bloqueado);
    if (direito) m_f->concede(223);
    m_f->modo(OperacaoCampoACampo);
    m_f->digita(QStringLiteral("7891000100301"));
    QVERIFY(m_f->row().btnedtdescricaoHabilitado);
    const auto d = m_f->entry().alteraDescricao();
    if (!bloqueado) {
        QCOMPARE(d.foco, Foco::Descricao);
        QVERIFY(m_f->row().descricaoEditavel);
        m_f->row().edtdescricao = QStringLiteral("FURADEIRA DE IMPACTO");
        m_f->entry().saiDescricao();
        m_f->entry().saiDescricao(); // leaving again asks nothing more
    }
    m_f->entry().enterNoCampo(Foco::Descontop);
    QCOMPARE(m_f->dialogs.mensagens.join(u'\n'), mensagem);
    QVERIFY(m_f->dialogs.senhasPedidas.size() <= 1);
    const auto linhas = m_f->linhas();
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].text(QStringLiteral("descricao")), descricao);
    QCOMPARE(linhas[0].text(QStringLiteral("descricao_alternativa")), alternativa);
}

void TestTerminalEntry::priceCheck() {
    m_f->produto(40, QStringLiteral("L1"), QStringLiteral("7891000100400"), QStringLiteral("LAMPADA"), "12");
    m_f->modo(OperacaoCampoACampo);
    m_f->entry().alternaConsultaPreco();
    QCOMPARE(m_f->dialogs.mensagens,
             QStringList{QStringLiteral(
                 "Consulta de preço não habilitada para este modo de operação do módulo ! | * * *")});
    QVERIFY(!m_f->venda().Venda_Produto_Consulta);

    m_f->modo(OperacaoRapida);
    for (bool vende : {false, true}) {
        m_f->entry().alternaConsultaPreco();
        QCOMPARE(m_f->row().lbdescricao, QStringLiteral("CONSULTAR PREÇO DE PRODUTO"));
        QVERIFY(m_f->row().lbdescricaoAlerta);
        m_f->consulta.vende = vende;
        m_f->digita(QStringLiteral("7891000100400"));
        QCOMPARE(m_f->consulta.vistos.last().preco, dec("12"));
        QCOMPARE(m_f->linhas().size(), vende ? 1 : 0);
        // Every look ends the mode.
        QVERIFY(!m_f->venda().Venda_Produto_Consulta);
        QCOMPARE(m_f->row().lbdescricao, QStringLiteral("Descrição do produto"));
    }
}

void TestTerminalEntry::editingALine() {
    m_f->produto(50, QStringLiteral("T1"), QStringLiteral("7891000100509"), QStringLiteral("TOMADA"), "8");
    m_f->modo(OperacaoCampoACampo);
    m_f->digita(QStringLiteral("7891000100509"));
    m_f->entry().enterNoCampo(Foco::Descontop);
    QVERIFY(m_f->dblocal().execute(
        QStringLiteral("INSERT INTO venda (codigo,descricao,qtde,tipo) VALUES (9,'TITULO',1,1)")));
    const auto linhas = m_f->linhas();
    QCOMPARE(linhas.size(), 2);

    m_f->entry().enterNaGrade(linhas[1].integer(QStringLiteral("registro")));
    QCOMPARE(m_f->dialogs.mensagens,
             QStringList{QStringLiteral("Não é possível alterar este ítem !! | * * *")});

    const auto d = m_f->entry().enterNaGrade(linhas[0].integer(QStringLiteral("registro")));
    QCOMPARE(d.foco, Foco::Qtde);
    QVERIFY(!m_f->venda().novo);
    m_f->row().edtqtde = 3;
    m_f->entry().enterNoCampo(Foco::Descontop);
    const auto depois = m_f->linhas();
    QCOMPARE(depois.size(), 2);
    QCOMPARE(depois[0].decimal(QStringLiteral("qtde")), Decimal(3));
    QCOMPARE(depois[0].decimal(QStringLiteral("liquido")), Decimal(24));
    QVERIFY(m_f->venda().novo);
}

void TestTerminalEntry::serialNumber() {
    m_f->produto(55, QStringLiteral("S1"), QStringLiteral("7891000100554"), QStringLiteral("SERRA"), "90",
                 {{QStringLiteral("desconto"), 10}});
    m_f->modo(OperacaoCampoACampo);
    m_f->digita(QStringLiteral("7891000100554"));
    QCOMPARE(m_f->entry().habilitaSerie().foco, Foco::Serie);
    QCOMPARE(m_f->row().lbref, QStringLiteral("Nº de série"));
    m_f->row().edt_serie = QStringLiteral("SN-0042");
    QCOMPARE(m_f->entry().enterNoCampo(Foco::Serie).foco, Foco::Qtde);
    // A discount typed after the serial keeps the serial on the line.
    QCOMPARE(m_f->entry().teclaNumerica(Foco::Descontop, u'5'), QChar(u'5'));
    QCOMPARE(m_f->entry().teclaNumerica(Foco::Descontop, u'.'), QChar(u','));
    QVERIFY(!m_f->entry().teclaNumerica(Foco::Descontop, u'x'));
    m_f->row().edtdescontop = 5;
    m_f->entry().enterNoCampo(Foco::Descontop);
    QCOMPARE(m_f->linhas().value(0).text(QStringLiteral("serie")), QStringLiteral("SN-0042"));
    QVERIFY(!m_f->row().serieVisivel);
    QCOMPARE(m_f->row().lbref, QStringLiteral("Produto"));
}

void TestTerminalEntry::preSaleLabelWithoutPreSales() {
    m_f->opcao("ZV_Habilitar_Range_Codigo_de_Barras", true);
    m_f->produto(60, QStringLiteral("V1"), QStringLiteral("7891000100608"), QStringLiteral("VASO"), "30");
    m_f->modo(OperacaoRapida);
    const QString etiqueta = comDigito(QStringLiteral("520000001234"));
    const QString aviso = terminal::PreSalesUnavailable::mensagem() + QStringLiteral(" | * * *");

    m_f->digita(etiqueta); // empty sale: a load is asked for
    m_f->digita(QStringLiteral("7891000100608"));
    m_f->digita(etiqueta); // items on screen: a store is asked for, and refused
    QCOMPARE(m_f->dialogs.mensagens, (QStringList{aviso, aviso}));
    QCOMPARE(m_f->linhas().size(), 1); // the sale stays
    QVERIFY(m_f->venda().Venda_Prevenda_Numero_Ultima.isEmpty());
    QCOMPARE(m_f->row().edtpgto, Decimal(30));
}

QTEST_GUILESS_MAIN(TestTerminalEntry)
#include "tst_terminal_entry.moc"
