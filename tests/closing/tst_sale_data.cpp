// The additional sale data without its window, and the delivery address of a recorded sale, on both engines.
#include "closing/delivery_address.h"
#include "closing/sale_data.h"
#include "customers/customer_fixture.h"

using namespace quelvo;
using namespace quelvo::closing;
using quelvo::test::CustomerTerminal;

namespace {

Decimal d(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// Customer 10 pays the delivery fee (service 5); 11 is marked to pay a service the catalogue does not
// have; 12 has the fee but is not marked to pay it.
bool semeia(CustomerTerminal& t) {
    const QVariantMap endereco{{QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")},
                               {QStringLiteral("ie"), QStringLiteral("1234567")},
                               {QStringLiteral("endereco"), QStringLiteral("RUA DAS FLORES")},
                               {QStringLiteral("numero"), QStringLiteral("120")},
                               {QStringLiteral("complemento"), QStringLiteral("AP 3")},
                               {QStringLiteral("bairro"), QStringLiteral("CENTRO")},
                               {QStringLiteral("cep"), QStringLiteral("90010000")},
                               {QStringLiteral("cidade"), QStringLiteral("PORTO ALEGRE")},
                               {QStringLiteral("uf"), QStringLiteral("RS")},
                               {QStringLiteral("fone"), QStringLiteral("51 3333-4444")},
                               {QStringLiteral("email_nfe"), QStringLiteral("maria@exemplo.com.br")}};
    QVariantMap m10 = endereco, m11 = endereco, m12 = endereco;
    m10.insert({{QStringLiteral("servico_cobrar_taxa"), true}, {QStringLiteral("servico_codigo"), 5}});
    m11.insert({{QStringLiteral("servico_cobrar_taxa"), true}, {QStringLiteral("servico_codigo"), 99}});
    m12.insert({{QStringLiteral("servico_cobrar_taxa"), false}, {QStringLiteral("servico_codigo"), 5}});
    return t.exec(QStringLiteral(
               "INSERT INTO servicos (codigo,descricao,valor) VALUES (5,'TAXA DE ENTREGA',7.5)")) &&
           t.exec(QStringLiteral("INSERT INTO cidades (id,codigouf,uf,codigo,cidade) "
                                 "VALUES ('4314902','43','RS',4314902,'PORTO ALEGRE')")) &&
           t.cliente(10, QStringLiteral("MARIA JOSE SILVA"), m10) &&
           t.cliente(11, QStringLiteral("JOAO PEREIRA"), m11) &&
           t.cliente(12, QStringLiteral("ANA LIMA"), m12);
}

} // namespace

class TestSaleData : public QObject {
    Q_OBJECT

private slots:
    void aberturaSemCliente_data() { test::engines(); }
    void aberturaSemCliente();
    void servicoDoCliente_data();
    void servicoDoCliente();
    void entregaDoCadastro();
    void destinatarioSemCadastro_data() { test::engines(); }
    void destinatarioSemCadastro();
    void confirmaComCliente_data() { test::engines(); }
    void confirmaComCliente();
    void enderecoEntregaInsereDepoisAltera_data() { test::engines(); }
    void enderecoEntregaInsereDepoisAltera();
};

void TestSaleData::aberturaSemCliente() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(t->ctx->dblocal().execute(QStringLiteral("UPDATE path SET idpdv1='PLACA'")));
    SaleState& v = t->ctx->venda();
    v.terminal_consumidor = 1;
    v.terminal_nome_consumidor = QStringLiteral("CONSUMIDOR");
    v.Venda_ID1 = QStringLiteral("ABC1D23");
    v.terminal_codigo_servico = 5;
    v.terminal_descricao_servico = QStringLiteral("TAXA DE ENTREGA");
    v.terminal_valor_servico = d("9.9");

    auto a = abredadosvenda(*t->ctx);
    QVERIFY2(a, qPrintable(a.error()));
    QCOMPARE(v.Venda_Codigo_Cliente, QStringLiteral("1"));
    QCOMPARE(v.Venda_cliente_Nome, QStringLiteral("CONSUMIDOR"));
    QVERIFY(a->consumidor);
    QVERIFY(a->campos.codigo.isEmpty());
    QCOMPARE(a->rotulos[0], QStringLiteral("PLACA")); // the settings row was read again
    QCOMPARE(a->rotulos[1], QStringLiteral("Identificador 2"));
    QCOMPARE(a->campos.id1, QStringLiteral("ABC1D23"));
    QCOMPARE(a->campos.servico, QStringLiteral("5"));
    QCOMPARE(a->campos.valorservico, d("9.9"));
}

void TestSaleData::servicoDoCliente_data() {
    QTest::addColumn<qint64>("cliente");
    QTest::addColumn<QString>("servico");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<Decimal>("valor");
    QTest::newRow("charged") << qint64(10) << QStringLiteral("5") << QStringLiteral("TAXA DE ENTREGA")
                             << d("7.5");
    QTest::newRow("service not in the catalogue") << qint64(11) << QString() << QString() << Decimal();
    QTest::newRow("not marked to be charged") << qint64(12) << QString() << QString() << Decimal();
}

void TestSaleData::servicoDoCliente() {
    QFETCH(qint64, cliente);
    QFETCH(QString, servico);
    QFETCH(QString, descricao);
    QFETCH(Decimal, valor);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    auto c = clientedadosvenda(t->banco(), cliente);
    QVERIFY2(c, qPrintable(c.error()));
    QVERIFY(c.value());

    // What the previous customer left on screen goes, e-mail and service included.
    CamposDadosVenda campos;
    campos.email = QStringLiteral("outro@exemplo.com.br");
    campos.servico = QStringLiteral("8");
    campos.descricaoservico = QStringLiteral("MONTAGEM");
    campos.valorservico = d("30");
    mostracliente(campos, *c.value(), true);
    QCOMPARE(campos.codigo, QString::number(cliente));
    QCOMPARE(campos.cnpj, QStringLiteral("529.982.247-25"));
    QCOMPARE(campos.email, QStringLiteral("maria@exemplo.com.br"));
    QCOMPARE(campos.servico, servico);
    QCOMPARE(campos.descricaoservico, descricao);
    QCOMPARE(campos.valorservico, valor);

    QVERIFY(!clientedadosvenda(t->banco(), 404).value());
}

void TestSaleData::entregaDoCadastro() {
    CamposDadosVenda c;
    c.endereco = QStringLiteral("RUA DAS FLORES");
    c.numero = QStringLiteral("120");
    c.complemento = QStringLiteral("AP 3");
    c.bairro = QStringLiteral("CENTRO");
    c.cidade = QStringLiteral("PORTO ALEGRE");
    c.uf = QStringLiteral("RS");
    c.fone = QStringLiteral("51 3333-4444");
    carregaentrega(c);
    QCOMPARE(c.enderecoentrega, QStringLiteral("RUA DAS FLORES, 120 AP 3"));
    QCOMPARE(c.bairroentrega, QStringLiteral("CENTRO"));
    QCOMPARE(c.cidadeentrega, QStringLiteral("PORTO ALEGRE RS"));
    QCOMPARE(c.obsentrega, QStringLiteral("51 3333-4444"));

    // A street of 50 characters with its number and complement is longer than the sale's delivery record
    // holds: it is cut there, not refused by the store when the sale is recorded.
    c.endereco = QString(50, u'X');
    c.numero = QStringLiteral("1234567890");
    carregaentrega(c);
    QCOMPARE(c.enderecoentrega.size(), 60);
}

void TestSaleData::destinatarioSemCadastro() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(semeia(*t));
    SaleState& v = t->ctx->venda();
    v.Venda_Codigo_Cliente = QStringLiteral("1");
    v.Venda_Vendedor_Codigo = 2;
    v.Venda_Vendedor_Nome = QStringLiteral("ANA");

    CamposDadosVenda c;
    c.nome = QStringLiteral("JOAO D'AVILA");
    c.cnpj = QStringLiteral("111.444.777-35");
    c.cidade = QStringLiteral("Porto Alegre");
    c.uf = QStringLiteral("RS");
    // Pasted with a NUL and a lone surrogate half: stored as the text without them, on both engines.
    c.id2 = QStringLiteral("OBRA") + QChar(0) + QStringLiteral(" 7");
    c.enderecoentrega = QStringLiteral("AV BRASIL,") + QChar(0xDC00) + QStringLiteral(" 10");
    c.servico = QStringLiteral("5");
    c.descricaoservico = QStringLiteral("TAXA DE ENTREGA");
    c.valorservico = d("7.5");
    auto r = confirmadadosvenda(*t->ctx, c);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r.value(), ConfirmacaoDadosVenda::SemCliente);
    // The recipient for this sale only is kept although the window stays open.
    const TCadastro_cliente& dest = v.terminal_NFe_Destinatario;
    QCOMPARE(dest.codigo, qint64(0));
    QCOMPARE(dest.nome, QStringLiteral("JOAO D'AVILA"));
    QCOMPARE(dest.cnpj, QStringLiteral("111.444.777-35"));
    QCOMPARE(dest.id_cidade, qint64(4314902));
    QVERIFY(dest.im.isEmpty());
    QCOMPARE(v.Venda_ID2, QStringLiteral("OBRA 7"));
    QCOMPARE(v.enderecoentrega, QStringLiteral("AV BRASIL, 10"));
    QCOMPARE(v.terminal_codigo_servico, qint64(5));
    QCOMPARE(v.terminal_valor_servico, d("7.5"));
    // No customer chosen: the sale's customer and seller stay as they were.
    QCOMPARE(v.Venda_Codigo_Cliente, QStringLiteral("1"));
    QCOMPARE(v.Venda_Vendedor_Codigo, qint64(2));
}

void TestSaleData::confirmaComCliente() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(semeia(*t));
    SaleState& v = t->ctx->venda();
    v.Venda_Codigo_Cliente = QStringLiteral("1");
    v.terminal_cliente_finalizar = 1;

    // A code that the register does not have is refused before anything is written.
    CamposDadosVenda c;
    c.codigo = QStringLiteral("404");
    c.nome = QStringLiteral("NINGUEM");
    c.vendedor = QStringLiteral("3");
    c.nomevendedor = QStringLiteral("BETO");
    auto recusada = confirmadadosvenda(*t->ctx, c);
    QVERIFY(!recusada);
    QCOMPARE(recusada.error(), mensagemNaoEncontrado());
    QCOMPARE(v.Venda_Codigo_Cliente, QStringLiteral("1"));
    QCOMPARE(v.Venda_Vendedor_Codigo, qint64(0));
    QVERIFY(v.terminal_NFe_Destinatario.nome.isEmpty());

    auto cliente = clientedadosvenda(t->banco(), 10);
    QVERIFY(cliente && cliente.value());
    mostracliente(c, *cliente.value(), true);
    auto r = confirmadadosvenda(*t->ctx, c);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r.value(), ConfirmacaoDadosVenda::Fechada);
    QCOMPARE(v.Venda_Codigo_Cliente, QStringLiteral("10"));
    QCOMPARE(v.Venda_cliente_Nome, QStringLiteral("MARIA JOSE SILVA"));
    QCOMPARE(v.terminal_cliente_finalizar, qint64(10));
    QCOMPARE(v.Venda_Produto_complementos, QStringLiteral("AP 3"));
    QCOMPARE(v.Venda_Vendedor_Codigo, qint64(3));
    QCOMPARE(v.Venda_Vendedor_Nome, QStringLiteral("BETO"));
    QCOMPARE(v.terminal_codigo_servico, qint64(5));
    QCOMPARE(v.terminal_descricao_servico, QStringLiteral("TAXA DE ENTREGA"));
    QCOMPARE(v.terminal_NFe_Destinatario.codigo, qint64(10));
    QCOMPARE(v.terminal_NFe_Destinatario.email, QStringLiteral("maria@exemplo.com.br"));
}

void TestSaleData::enderecoEntregaInsereDepoisAltera() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    auto antes = leenderecoentrega(t->banco(), 77);
    QVERIFY2(antes, qPrintable(antes.error()));
    QVERIFY(!antes.value());

    const EnderecoEntrega primeiro{QStringLiteral("RUA D'AJUDA, 5"), QStringLiteral("CENTRO"),
                                   QStringLiteral("PORTO ALEGRE RS"), QStringLiteral("TOCAR \"2\"")};
    QVERIFY(gravaenderecoentrega(t->banco(), 77, primeiro));
    const EnderecoEntrega segundo{QStringLiteral("AV BRASIL, 10"), QStringLiteral("NAVEGANTES"),
                                  QStringLiteral("CANOAS RS"), QString()};
    QVERIFY(gravaenderecoentrega(t->banco(), 78, segundo));
    QCOMPARE(leenderecoentrega(t->banco(), 77).value(), std::optional(primeiro));

    const EnderecoEntrega alterado{QStringLiteral("RUA NOVA, 1"), QStringLiteral("CENTRO"),
                                   QStringLiteral("PORTO ALEGRE RS"), QStringLiteral("FUNDOS")};
    QVERIFY(gravaenderecoentrega(t->banco(), 77, alterado));
    QCOMPARE(
        t->banco().scalar(QStringLiteral("SELECT COUNT(*) FROM cupom10 WHERE numero=77")).value().toInt(), 1);
    QCOMPARE(leenderecoentrega(t->banco(), 77).value(), std::optional(alterado));
    QCOMPARE(leenderecoentrega(t->banco(), 78).value(), std::optional(segundo)); // another sale untouched
}

QTEST_GUILESS_MAIN(TestSaleData)
#include "tst_sale_data.moc"
