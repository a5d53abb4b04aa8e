// The closing screen driven by its keys on a demo shop: cash with change, cash and instalments, a voucher,
// a sale refused for the customer's credit, the general discount and a sale to the customer's account.
#include "closing/tfrmfimg.h"
#include "scripted_closing_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace quelvo::test;

namespace {

Decimal dec(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// The closing screen over the sale of a shop, with scripted windows.
struct Tela {
    explicit Tela(LojaFechamento& l) : loja(l) {}

    bool abre() {
        AberturaFechamento a;
        a.passagem = loja.passagem();
        janela = std::make_unique<Tfrmfimg>(*loja.ctx, dialogos, a);
        janela->show();
        return QTest::qWaitForWindowActive(janela.get());
    }
    template <class T = QLineEdit> T* w(const char* nome) {
        return janela->findChild<T*>(QString::fromLatin1(nome));
    }
    QString texto(const char* nome) { return w(nome)->text(); }
    QWidget* foco() { return QApplication::focusWidget(); }
    // Types into the field that has the focus.
    void digita(const QString& t) { QTest::keyClicks(foco(), t); }
    void tecla(Qt::Key k) { QTest::keyClick(foco(), k); }

    LojaFechamento& loja;
    ScriptedClosingDialogs dialogos;
    std::unique_ptr<Tfrmfimg> janela;
};

} // namespace

class TestTfrmfimg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cashWithChange();
    void cashAndInstalments();
    void voucher();
    void refusedForCredit();
    void generalDiscount_data();
    void generalDiscount();
    void customerAccount();

private:
    std::unique_ptr<LojaFechamento> loja();
    QTemporaryDir m_modelo;
};

void TestTfrmfimg::initTestCase() {
    QVERIFY(m_modelo.isValid());
    const QString erro = LojaFechamento::cria(m_modelo.path());
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
}

std::unique_ptr<LojaFechamento> TestTfrmfimg::loja() {
    auto l = std::make_unique<LojaFechamento>(m_modelo.path());
    if (!l->ok()) qWarning("%s", qPrintable(l->erro));
    return l->ok() ? std::move(l) : nullptr;
}

// 45,90 paid with 50,00 in cash by its shortcut letter: 4,10 change, the sale recorded, the drawer keeps
// 45,90, and the cashier is told the sale's number.
void TestTfrmfimg::cashWithChange() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 1, 1000, dec("45.90")));
    Tela t(*l);
    QVERIFY(t.abre());
    QCOMPARE(t.w<QLabel>("lbtitulo")->text(), QStringLiteral("Encerramento de venda"));
    QCOMPARE(t.texto("edtcodigocliente"), QStringLiteral("1"));
    QCOMPARE(t.texto("edtvltotal"), QStringLiteral("45,90"));
    QCOMPARE(t.foco(), t.w("edtpgto"));
    QCOMPARE(t.texto("edtpgto"), QStringLiteral("45,90"));

    t.digita(QStringLiteral("50.00"));
    QCOMPARE(t.texto("edtpgto"), QStringLiteral("50,00"));
    t.digita(QStringLiteral("d"));
    QCOMPARE(t.texto("edtpagamento"), QStringLiteral("50,00"));
    QCOMPARE(t.texto("edttroco"), QStringLiteral("4,10"));
    QCOMPARE(t.foco(), t.w<QPushButton>("btfim"));
    QCOMPARE(t.w<QTableView>("dbgridpgto")->model()->rowCount(), 1);

    t.tecla(Qt::Key_F12);
    QVERIFY(!t.janela->isVisible());
    QCOMPARE(t.janela->efeito(), Efeito::VendaGravada);
    auto cupom = l->ctx->banco().firstRow(QStringLiteral("SELECT numero,total,codigo FROM cupom"));
    QVERIFY(cupom && !cupom.value().isEmpty());
    const qint64 numero = cupom.value().integer(QStringLiteral("numero"));
    QCOMPARE(cupom.value().decimal(QStringLiteral("total")), dec("45.90"));
    QCOMPARE(cupom.value().integer(QStringLiteral("codigo")), 1);
    auto linha = l->ctx->banco().firstRow(
        QStringLiteral("SELECT forma,valor,vl_pgto_liquido FROM cupom2 WHERE numero=?"), {numero});
    QCOMPARE(linha.value().text(QStringLiteral("forma")), QStringLiteral("DINHEIRO"));
    QCOMPARE(linha.value().decimal(QStringLiteral("valor")), dec("50"));
    QCOMPARE(linha.value().decimal(QStringLiteral("vl_pgto_liquido")), dec("45.90"));
    auto caixa = l->ctx->banco().scalar(
        QStringLiteral("SELECT SUM(entrada)-SUM(saida) FROM pdv1 WHERE cupom=?"), {numero});
    QCOMPARE(Decimal::fromVariant(caixa.value()), dec("45.90"));
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 0);
    const QString ultima = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
    QCOMPARE(l->ctx->venda().Venda_Numero_Ultima, ultima);
    QCOMPARE(l->dialogs.mensagens.last(), QStringLiteral("Venda NRo.: %1 gravada. | * * *").arg(ultima));
    QVERIFY(l->log().contains(
        QStringLiteral("LANÇAMENTO DE VENDA NRo.:%1 R$ 45,90 CLIENTE:1 CONSUMIDOR").arg(numero)));
}

// 100,00 in cash, then the rest on the store's credit split 30/60/90 days at the shop's 2 % a month: the
// additional data names the customer first, the panel takes the plan, and the interest is charged.
void TestTfrmfimg::cashAndInstalments() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 3, 1000, dec("100")));
    Tela t(*l);
    t.dialogos.aoDadosVenda = [](TerminalContext& ctx) {
        ctx.venda().Venda_Codigo_Cliente = QStringLiteral("2");
        ctx.venda().Venda_cliente_Nome = QStringLiteral("MARIA APARECIDA DOS SANTOS");
        return true;
    };
    QVERIFY(t.abre());
    t.digita(QStringLiteral("100"));
    t.digita(QStringLiteral("d"));
    QCOMPARE(t.foco(), t.w("edtpgto"));
    QCOMPARE(t.texto("edtpgto"), QStringLiteral("200,00"));

    t.digita(QStringLiteral("r"));
    QCOMPARE(t.dialogos.abertos, QStringList{QStringLiteral("dadosvenda")});
    QCOMPARE(t.texto("edtcodigocliente"), QStringLiteral("2"));
    QVERIFY(t.w<QWidget>("painel")->isVisible());
    QCOMPARE(t.foco(), t.w("edtdesdobra"));
    QCOMPARE(t.texto("edtjuro"), QStringLiteral("2,00"));
    t.digita(QStringLiteral("3"));
    t.tecla(Qt::Key_Return);
    QCOMPARE(t.texto("edtqtde"), QStringLiteral("3"));
    QCOMPARE(t.foco(), t.w("edtpartida"));
    t.tecla(Qt::Key_Return);

    QVERIFY(!t.w<QWidget>("painel")->isVisible());
    QCOMPARE(t.texto("edtvljuros"), QStringLiteral("8,00"));
    QCOMPARE(t.texto("edtvltotal"), QStringLiteral("308,00"));
    QCOMPARE(t.texto("edtpagamento"), QStringLiteral("308,00"));
    QCOMPARE(t.w<QTableView>("dbgridpgto")->model()->rowCount(), 4);
    QCOMPARE(t.foco(), t.w<QPushButton>("btfim"));

    t.tecla(Qt::Key_F12);
    QVERIFY(!t.janela->isVisible());
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=2")), 3);
    auto receber = l->ctx->banco().scalar(QStringLiteral("SELECT SUM(valor) FROM cr WHERE codigo=2"));
    QCOMPARE(Decimal::fromVariant(receber.value()), dec("208"));
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=2 AND vencimento=?"),
                      {agoraFechamento().date().addDays(90)}),
             1);
    auto total = l->ctx->banco().scalar(QStringLiteral("SELECT total FROM cupom"));
    QCOMPARE(Decimal::fromVariant(total.value()), dec("308"));
}

// A voucher worth 30,00 pays a sale of 25,00: its customer becomes the sale's, and the 5,00 left over
// become a new voucher.
void TestTfrmfimg::voucher() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->vende(1, 1, 1000, dec("25")));
    QVERIFY(l->ctx->banco().execute(
        QStringLiteral("INSERT INTO cp (codigo,nome,documento,valor,tipo,baixado) VALUES (4,?,?,30,3,?)"),
        {QStringLiteral("ANA PAULA RODRIGUES LIMA"), QStringLiteral("5340000000017"), false}));
    Tela t(*l);
    t.dialogos.vales.push_back(ValePago{
        QStringLiteral("5340000000017"), dec("30"), 4, QStringLiteral("ANA PAULA RODRIGUES LIMA"), {}});
    QVERIFY(t.abre());
    t.digita(QStringLiteral("v"));
    QCOMPARE(t.dialogos.abertos, QStringList{QStringLiteral("pagamentovale")});
    QCOMPARE(t.texto("edtcodigocliente"), QStringLiteral("4"));
    QVERIFY(t.w<QCheckBox>("cbvale")->isChecked());
    QCOMPARE(t.texto("edtvlvale"), QStringLiteral("5,00"));
    QCOMPARE(t.texto("edttroco"), QStringLiteral("0,00"));

    t.tecla(Qt::Key_F12);
    QVERIFY(!t.janela->isVisible());
    QCOMPARE(l->conta(QStringLiteral("SELECT codigo FROM cupom")), 4);
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cp WHERE documento='5340000000017' AND baixado=?"),
                      {true}),
             1);
    auto novo = l->ctx->banco().firstRow(
        QStringLiteral("SELECT valor,codigo FROM cp WHERE descricao='VALE COMPRAS DE TROCO' AND tipo=3"));
    QVERIFY(novo && !novo.value().isEmpty());
    QCOMPARE(novo.value().decimal(QStringLiteral("valor")), dec("5"));
    QCOMPARE(novo.value().integer(QStringLiteral("codigo")), 4);
}

// 1 000,00 on the account of a customer whose limit is 800,00: the release is asked with 200,00, the
// supervisor's password is not given, and the sale stays unrecorded on the open screen.
void TestTfrmfimg::refusedForCredit() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Solicitar_Cliente"), true));
    QVERIFY(l->vende(1, 10, 1000, dec("100")));
    Tela t(*l);
    QVERIFY(t.abre());
    QCOMPARE(t.foco(), t.w("edtcodigocliente"));
    t.digita(QStringLiteral("2"));
    t.tecla(Qt::Key_Return);
    QCOMPARE(t.texto("edtnomecliente"), QStringLiteral("MARIA APARECIDA DOS SANTOS"));
    QCOMPARE(t.foco(), t.w("edtvendedor"));
    t.tecla(Qt::Key_Return);
    QCOMPARE(t.foco(), t.w("edtpgto"));
    t.digita(QStringLiteral("n"));
    QCOMPARE(t.foco(), t.w<QPushButton>("btfim"));

    l->dialogs.respostas = {true};
    l->dialogs.senhas = {Senha::cancelada()};
    t.tecla(Qt::Key_F12);
    QVERIFY(t.janela->isVisible());
    const auto& m = l->dialogs.mensagens;
    QCOMPARE(m.at(m.size() - 2),
             QStringLiteral("O limite de crédito será excedido em R$ 200,00. Liberar ?! | * * *"));
    QCOMPARE(m.last(), QStringLiteral("Venda não autorizada ! | * * *"));
    QCOMPARE(l->dialogs.senhasPedidas, QList<int>{237});
    QCOMPARE(l->conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), 0);
    QCOMPARE(l->contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE evento=7")), 1);
}

void TestTfrmfimg::generalDiscount_data() {
    QTest::addColumn<qint64>("atendente");
    QTest::addColumn<bool>("senhaDada");
    QTest::addColumn<bool>("concedido");
    QTest::newRow("the attendant's own right") << Supervisor << false << true;
    QTest::newRow("released by the supervisor") << Caixa << true << true;
    QTest::newRow("refused") << Caixa << false << false;
}

// F5 on a gross of 100,00: 10 % off within the right (or released by a password) makes the total 90,00
// with 10,00 on the total; refused, the dialog never opens.
void TestTfrmfimg::generalDiscount() {
    QFETCH(qint64, atendente);
    QFETCH(bool, senhaDada);
    QFETCH(bool, concedido);
    auto l = loja();
    QVERIFY(l);
    l->ctx->operador().atendenteCodigo = atendente;
    QVERIFY(l->vende(1, 2, 1000, dec("50")));
    Tela t(*l);
    t.dialogos.descontos.push_back(DescontoGeral{dec("10"), dec("10"), dec("90")});
    l->dialogs.senhas = {senhaDada ? senhaSupervisor() : Senha::cancelada()};
    QVERIFY(t.abre());
    t.tecla(Qt::Key_F5);
    QCOMPARE(l->dialogs.senhasPedidas, atendente == Caixa ? QList<int>{236} : QList<int>());
    if (!concedido) {
        QCOMPARE(l->dialogs.mensagens.last(),
                 QStringLiteral("Usuário não autorizado a realizar a operação ! | * * *"));
        QVERIFY(t.dialogos.abertos.isEmpty());
        QCOMPARE(t.texto("edtvltotal"), QStringLiteral("100,00"));
        return;
    }
    QCOMPARE(t.dialogos.abertos, QStringList{QStringLiteral("descontogeral 100")});
    QCOMPARE(t.texto("edtdesconto"), QStringLiteral("10,00"));
    QCOMPARE(t.texto("edtvldesconto"), QStringLiteral("10,00"));
    QCOMPARE(t.texto("edtvlarredondamento"), QStringLiteral("10,00"));
    QCOMPARE(t.texto("edtvltotal"), QStringLiteral("90,00"));
    QCOMPARE(t.foco(), t.w("edtpgto"));
    QCOMPARE(t.texto("edtpgto"), QStringLiteral("90,00"));
    t.digita(QStringLiteral("d"));
    t.tecla(Qt::Key_F12);
    QVERIFY(!t.janela->isVisible());
    auto cupom =
        l->ctx->banco().firstRow(QStringLiteral("SELECT total,arredondamento,taxa_desc_total FROM cupom"));
    QVERIFY(cupom && !cupom.value().isEmpty());
    QCOMPARE(cupom.value().decimal(QStringLiteral("total")), dec("90"));
    QCOMPARE(cupom.value().decimal(QStringLiteral("arredondamento")), dec("10"));
    QCOMPARE(cupom.value().decimal(QStringLiteral("taxa_desc_total")), dec("10"));
}

// A customer's account (event 7): the customer typed brings his representative as the seller; the sale
// is recorded to both.
void TestTfrmfimg::customerAccount() {
    auto l = loja();
    QVERIFY(l);
    QVERIFY(l->ajusta(QStringLiteral("ZV_Solicitar_Cliente"), true));
    QVERIFY(l->vende(1, 3, 1000, dec("40")));
    Tela t(*l);
    QVERIFY(t.abre());
    t.digita(QStringLiteral("3"));
    t.tecla(Qt::Key_Return);
    QCOMPARE(t.dialogos.abertos, QStringList{QStringLiteral("aniversario 3")});
    QCOMPARE(t.texto("edtvendedor"), QStringLiteral("4"));
    QCOMPARE(t.texto("edtnomevendedor"), QStringLiteral("RAFAEL DOS SANTOS LIMA"));
    t.tecla(Qt::Key_Return);
    QCOMPARE(t.foco(), t.w("edtpgto"));
    QCOMPARE(t.texto("edtpgto"), QStringLiteral("120,00"));
    t.digita(QStringLiteral("n"));
    t.tecla(Qt::Key_F12);
    QVERIFY(!t.janela->isVisible());
    auto cupom = l->ctx->banco().firstRow(QStringLiteral("SELECT numero,codigo,vendedor,total FROM cupom"));
    QVERIFY(cupom && !cupom.value().isEmpty());
    QCOMPARE(cupom.value().integer(QStringLiteral("codigo")), 3);
    QCOMPARE(cupom.value().integer(QStringLiteral("vendedor")), 4);
    QCOMPARE(l->conta(QStringLiteral(
                          "SELECT COUNT(*) FROM cupom2 WHERE numero=? AND evento=7 AND forma='CONVENIO'"),
                      {cupom.value().integer(QStringLiteral("numero"))}),
             1);
    QCOMPARE(l->ctx->venda().Venda_Vendedor_Codigo, 4);
}

QTEST_MAIN(TestTfrmfimg)
#include "tst_tfrmfimg.moc"
