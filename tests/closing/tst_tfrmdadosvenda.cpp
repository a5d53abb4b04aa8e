// The additional sale data window driven by keys: opening on the consumer, an unregistered recipient,
// a customer with a service charge, a code typed and not looked up, and the delivery address window.
#include "closing/tfrmbuscaserv.h"
#include "closing/tfrmdadosvenda.h"
#include "closing/tfrmenderecoentrega.h"
#include "customers/customer_fixture.h"

#include <QApplication>
#include <QLineEdit>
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

// Keys go where the operator's would: to the control that has the focus.
void tecla(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
}
void digita(const QString& texto) {
    QTest::keyClicks(QApplication::focusWidget(), texto);
}

// Customer 10 pays the delivery fee (service 5); 11 has no service charge.
bool semeia(CustomerTerminal& t) {
    SaleState& v = t.ctx->venda();
    v.terminal_consumidor = 1;
    v.terminal_nome_consumidor = QStringLiteral("CONSUMIDOR");
    v.terminal_cliente_finalizar = 1;
    return t.exec(QStringLiteral(
               "INSERT INTO servicos (codigo,descricao,valor) VALUES (5,'TAXA DE ENTREGA',7.5)")) &&
           t.cliente(10, QStringLiteral("MARIA JOSE SILVA"),
                     {{QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")},
                      {QStringLiteral("complemento"), QStringLiteral("AP 3")},
                      {QStringLiteral("email_nfe"), QStringLiteral("maria@exemplo.com.br")},
                      {QStringLiteral("servico_cobrar_taxa"), true},
                      {QStringLiteral("servico_codigo"), 5}}) &&
           t.cliente(11, QStringLiteral("JOAO PEREIRA"),
                     {{QStringLiteral("cnpj"), QStringLiteral("111.444.777-35")}});
}

} // namespace

class TestTfrmdadosvenda : public QObject {
    Q_OBJECT

private slots:
    void abreNoConsumidor();
    void okSemCodigoGuardaDestinatario();
    void clienteComTaxaDeServico();
    void codigoDigitadoEhProcuradoAntes();
    void enderecoEntrega();
    void buscaServico();
};

void TestTfrmdadosvenda::abreNoConsumidor() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmdadosvenda tela(*t->ctx);
    QVERIFY(tela.erroAbertura().isEmpty());
    QVERIFY(mostra(tela));
    QCOMPARE(t->ctx->venda().Venda_Codigo_Cliente, QStringLiteral("1"));
    QCOMPARE(t->ctx->venda().Venda_cliente_Nome, QStringLiteral("CONSUMIDOR"));
    QVERIFY(tela.campo("edtcodigo")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtcodigo"));

    // The address search is not there: the operator is told so.
    tecla(Qt::Key_F10);
    QCOMPARE(
        t->dialogs.mensagens,
        QStringList{QStringLiteral("A consulta de endereços não está configurada neste terminal. | * * *")});
    tecla(Qt::Key_Escape);
    QVERIFY(!tela.isVisible());
    QVERIFY(!tela.confirmada());
}

void TestTfrmdadosvenda::okSemCodigoGuardaDestinatario() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmdadosvenda tela(*t->ctx);
    QVERIFY(mostra(tela));
    tecla(Qt::Key_F8);
    digita(QStringLiteral("joao d'avila")); // upper case, and the apostrophe is not typed
    tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtcnpj"));
    digita(QStringLiteral("111.444.777-35"));
    tecla(Qt::Key_F3);
    digita(QStringLiteral("rua b, 9"));
    for (int i = 0; i < 4; ++i)
        tecla(Qt::Key_Return); // through the delivery fields to "ENTER - OK"
    QCOMPARE(QApplication::focusWidget(), tela.botaoOk());
    tecla(Qt::Key_Return);

    QVERIFY(tela.isVisible());
    QCOMPARE(t->dialogs.mensagens,
             QStringList{QStringLiteral("Selecione um cliente ou crie o cadastro ! | * * *")});
    QCOMPARE(t->dialogs.beeps, 1);
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtcodigo"));
    const TCadastro_cliente& dest = t->ctx->venda().terminal_NFe_Destinatario;
    QCOMPARE(dest.codigo, qint64(0));
    QCOMPARE(dest.nome, QStringLiteral("JOAO DAVILA"));
    QCOMPARE(dest.cnpj, QStringLiteral("111.444.777-35"));
    QCOMPARE(t->ctx->venda().enderecoentrega, QStringLiteral("RUA B, 9"));
    QCOMPARE(t->ctx->venda().Venda_Codigo_Cliente, QStringLiteral("1"));
}

void TestTfrmdadosvenda::clienteComTaxaDeServico() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    Tfrmdadosvenda tela(*t->ctx);
    QVERIFY(mostra(tela));
    digita(QStringLiteral("1x0")); // digits only
    QCOMPARE(tela.campo("edtcodigo")->text(), QStringLiteral("10"));
    tecla(Qt::Key_Return);
    QCOMPARE(tela.campo("edtnome")->text(), QStringLiteral("MARIA JOSE SILVA"));
    QCOMPARE(tela.campo("edtemail")->text(), QStringLiteral("maria@exemplo.com.br"));
    QCOMPARE(tela.campo("edtservico")->text(), QStringLiteral("5"));
    QCOMPARE(tela.campo("edtdescricaoservico")->text(), QStringLiteral("TAXA DE ENTREGA"));
    QCOMPARE(tela.campo("edtvalorservico")->text(), QStringLiteral("7,50"));
    QCOMPARE(QApplication::focusWidget(), tela.botaoOk());
    tecla(Qt::Key_Return);

    QVERIFY(!tela.isVisible());
    QVERIFY(tela.confirmada());
    QVERIFY(t->dialogs.mensagens.isEmpty());
    const SaleState& v = t->ctx->venda();
    QCOMPARE(v.Venda_Codigo_Cliente, QStringLiteral("10"));
    QCOMPARE(v.Venda_cliente_Nome, QStringLiteral("MARIA JOSE SILVA"));
    QCOMPARE(v.Venda_Produto_complementos, QStringLiteral("AP 3"));
    QCOMPARE(v.terminal_codigo_servico, qint64(5));
    QCOMPARE(v.terminal_descricao_servico, QStringLiteral("TAXA DE ENTREGA"));
    QCOMPARE(v.terminal_valor_servico, d("7.5"));
    QCOMPARE(v.terminal_NFe_Destinatario.codigo, qint64(10));
}

void TestTfrmdadosvenda::codigoDigitadoEhProcuradoAntes() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    t->ctx->venda().Venda_Codigo_Cliente = QStringLiteral("10");
    t->ctx->venda().terminal_cliente_finalizar = 10;
    Tfrmdadosvenda tela(*t->ctx);
    QVERIFY(mostra(tela));
    QCOMPARE(tela.campo("edtnome")->text(), QStringLiteral("MARIA JOSE SILVA"));
    QCOMPARE(QApplication::focusWidget(), tela.botaoOk());

    // Another code typed over her data and confirmed at once: the window looks it up and shows it first,
    // rather than closing with one customer's code and another's name and document.
    tecla(Qt::Key_F2);
    digita(QStringLiteral("11"));
    QTest::mouseClick(tela.botaoOk(), Qt::LeftButton);
    QVERIFY(tela.isVisible());
    QCOMPARE(tela.campo("edtnome")->text(), QStringLiteral("JOAO PEREIRA"));
    QCOMPARE(tela.campo("edtcnpj")->text(), QStringLiteral("111.444.777-35"));
    QVERIFY(tela.campo("edtemail")->text().isEmpty());
    QCOMPARE(t->ctx->venda().Venda_Codigo_Cliente, QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), tela.botaoOk());
    tecla(Qt::Key_Return);
    QVERIFY(tela.confirmada());
    QCOMPARE(t->ctx->venda().Venda_Codigo_Cliente, QStringLiteral("11"));
    QCOMPARE(t->ctx->venda().terminal_NFe_Destinatario.cnpj, QStringLiteral("111.444.777-35"));
}

void TestTfrmdadosvenda::enderecoEntrega() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->exec(QStringLiteral("INSERT INTO cupom10 (numero,enderecoentrega,bairroentrega,cidadeentrega,"
                                   "obsentrega) VALUES (77,'RUA A, 1','CENTRO','CANOAS RS','')")));
    Tfrmenderecoentrega tela(*t->ctx, 77);
    QVERIFY(mostra(tela));
    QCOMPARE(QApplication::focusWidget(), tela.campo("edtenderecoentrega"));
    QCOMPARE(tela.campo("edtenderecoentrega")->text(), QStringLiteral("RUA A, 1"));
    tecla(Qt::Key_Down);
    digita(QStringLiteral("NAVEGANTES"));
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    digita(QStringLiteral("FUNDOS \"B\" D'ALVA")); // quotes are not typed
    tecla(Qt::Key_Return);
    QVERIFY(!tela.isVisible());
    QVERIFY(tela.salvo());
    auto r = t->banco().rows(QStringLiteral("SELECT enderecoentrega,bairroentrega,obsentrega FROM cupom10"));
    QVERIFY(r);
    QCOMPARE(r.value().size(), 1);
    QCOMPARE(r.value().first().text(QStringLiteral("enderecoentrega")), QStringLiteral("RUA A, 1"));
    QCOMPARE(r.value().first().text(QStringLiteral("bairroentrega")), QStringLiteral("NAVEGANTES"));
    QCOMPARE(r.value().first().text(QStringLiteral("obsentrega")), QStringLiteral("FUNDOS B DALVA"));
}

void TestTfrmdadosvenda::buscaServico() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeia(*t));
    QVERIFY(
        t->exec(QStringLiteral("INSERT INTO servicos (codigo,descricao,valor) VALUES (6,'MONTAGEM',30)")));
    {
        Tfrmbuscaserv busca(t->banco());
        QVERIFY(mostra(busca));
        QCOMPARE(busca.atual()->codigo, qint64(6)); // description order
        digita(QStringLiteral("ta"));
        QCOMPARE(busca.atual()->codigo, qint64(5));
        tecla(Qt::Key_Return);
        QVERIFY(busca.escolhido());
        QCOMPARE(busca.escolhido()->descricao, QStringLiteral("TAXA DE ENTREGA"));
        QCOMPARE(busca.escolhido()->valor, d("7.5"));
    }
    Tfrmbuscaserv busca(t->banco(), 5);
    QVERIFY(mostra(busca));
    tecla(Qt::Key_Escape);
    QVERIFY(!busca.escolhido());
}

QTEST_MAIN(TestTfrmdadosvenda)
#include "tst_tfrmdadosvenda.moc"
