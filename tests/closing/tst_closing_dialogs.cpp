// The closing screen's small dialogs driven by keys: method and plan lookups, voucher, discount, charge
// rate, typed card, complementary document and consumer identification.
#include "closing/tfrmbuscaforma.h"
#include "closing/tfrmbuscapgto.h"
#include "closing/tfrmcpfcupom.h"
#include "closing/tfrmdetalhes.h"
#include "closing/tfrmobscf.h"
#include "closing/tfrmpgtovale.h"
#include "closing/tfrmpos.h"
#include "closing/tfrmtaxa.h"
#include "common/formats.h"
#include "common/text.h"
#include "customers/customer_fixture.h"
#include "customers/tfrmbuscacli.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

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
void tecla(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}
void digita(const QString& texto) {
    QTest::keyClicks(QApplication::focusWidget(), texto);
}
// The same, on a window that may not be the active one yet (one that a nested window just gave back).
void teclaNa(QWidget* janela, Qt::Key k) {
    QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela, k);
}

// Runs `passo` on the modal window of class `classe` once the code under test has opened it with exec().
void quandoModal(const char* classe, std::function<void(QWidget*)> passo) {
    auto* tentativa = new QTimer;
    tentativa->setInterval(10);
    QObject::connect(tentativa, &QTimer::timeout, [tentativa, classe, passo] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->inherits(classe) || !modal->isActiveWindow()) return;
        tentativa->stop();
        tentativa->deleteLater();
        passo(modal);
    });
    tentativa->start();
}

const QString naoAssociado = QStringLiteral("Sem associação para este atalho ! | * * *");

bool semeiaFormas(CustomerTerminal& t) {
    return t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('DINHEIRO',0,'D')")) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('CHEQUE',0,'Q')")) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('CARTAO',3,'c')")) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,atalho) VALUES ('VALE',5,'V')")) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento) VALUES ('CREDIARIO',1)"));
}

} // namespace

class TestClosingDialogs : public QObject {
    Q_OBJECT

private slots:
    void formas_data();
    void formas();
    void escolheformaDevolveADescricao();
    void planos();
    void vale_data();
    void vale();
    void valeLocalizado_data() { test::engines(); }
    void valeLocalizado();
    void descontos();
    void descontoPorValorELiquido();
    void taxa();
    void taxaInvalidaFicaAberta();
    void pedetaxaDevolveATaxa();
    void cartao();
    void bandeiraInicial_data();
    void bandeiraInicial();
    void cartaoRecusado_data();
    void cartaoRecusado();
    void observacoes();
    void cpf_data();
    void cpf();
    void cpfDoCadastro();
};

// The method lookup: each row presses keys on the grid and tells what was taken and what was said.
void TestClosingDialogs::formas_data() {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QString>("escolhida");
    QTest::addColumn<QString>("mensagem");
    // Grid in description order: CARTAO, CHEQUE, CREDIARIO, DINHEIRO, VALE.
    QTest::newRow("enter takes the row") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Return} << QString()
                                         << true << QStringLiteral("CHEQUE") << QString();
    QTest::newRow("shortcut letter, any case")
        << QString() << QList<int>{} << QStringLiteral("c") << true << QStringLiteral("CARTAO") << QString();
    QTest::newRow("shortcut letter") << QString() << QList<int>{Qt::Key_Down} << QStringLiteral("v") << true
                                     << QStringLiteral("VALE") << QString();
    QTest::newRow("no such shortcut") << QString() << QList<int>{Qt::Key_Down} << QStringLiteral("x") << false
                                      << QStringLiteral("CHEQUE") << naoAssociado;
    QTest::newRow("a blank is no shortcut") << QString() << QList<int>{} << QStringLiteral(" ") << false
                                            << QStringLiteral("CARTAO") << naoAssociado;
    QTest::newRow("esc takes nothing")
        << QString() << QList<int>{Qt::Key_Escape} << QString() << true << QString() << QString();
    QTest::newRow("filtered") << QStringLiteral("evento=0") << QList<int>{Qt::Key_Return} << QString() << true
                              << QStringLiteral("CHEQUE") << QString();
    // A shortcut of a method the filter left out is no shortcut here.
    QTest::newRow("shortcut outside the filter")
        << QStringLiteral("evento=0") << QList<int>{} << QStringLiteral("V") << false
        << QStringLiteral("CHEQUE") << naoAssociado;
    QTest::newRow("nothing to take") << QStringLiteral("evento=99") << QList<int>{Qt::Key_Return} << QString()
                                     << true << QString() << QString();
}

void TestClosingDialogs::formas() {
    QFETCH(QString, filtro);
    QFETCH(QList<int>, teclas);
    QFETCH(QString, texto);
    QFETCH(bool, fechou);
    QFETCH(QString, escolhida);
    QFETCH(QString, mensagem);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaFormas(*t));
    Tfrmbuscaforma tela(*t->ctx, filtro);
    QVERIFY(mostra(tela));
    for (int k : teclas)
        tecla(Qt::Key(k));
    if (!texto.isEmpty()) digita(texto);
    QCOMPARE(tela.isVisible(), !fechou);
    QCOMPARE(fechou ? tela.escolhida() : tela.descricaoAtual(), escolhida);
    QCOMPARE(t->dialogs.mensagens, mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
    QCOMPARE(t->dialogs.beeps, mensagem.isEmpty() ? 0 : 1);
}

void TestClosingDialogs::escolheformaDevolveADescricao() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaFormas(*t));
    quandoModal("quelvo::closing::Tfrmbuscaforma", [](QWidget*) { digita(QStringLiteral("d")); });
    QCOMPARE(escolheforma(*t->ctx, QString(), nullptr), QStringLiteral("DINHEIRO"));
    quandoModal("quelvo::closing::Tfrmbuscaforma", [](QWidget*) { tecla(Qt::Key_Escape); });
    QCOMPARE(escolheforma(*t->ctx, QString(), nullptr), QString());
}

void TestClosingDialogs::planos() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->exec(
        QStringLiteral("INSERT INTO desdobra (codigo,descricao,parcelas,tipo) VALUES (4,'3X MENSAL',3,1)")));
    QVERIFY(t->exec(
        QStringLiteral("INSERT INTO desdobra (codigo,descricao,parcelas,tipo) VALUES (7,'30/60',2,0)")));
    {
        Tfrmbuscapgto tela(*t->ctx);
        QVERIFY(mostra(tela));
        QCOMPARE(tela.linhas(), 2);
        QCOMPARE(tela.grade()->model()->index(0, 3).data().toString(), QStringLiteral("Periódico mensal"));
        QCOMPARE(tela.grade()->model()->index(1, 3).data().toString(), QStringLiteral("Por prazos"));
    }
    quandoModal("quelvo::closing::Tfrmbuscapgto", [](QWidget*) {
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
    });
    QCOMPARE(escolheplano(*t->ctx, nullptr), std::optional<qint64>(7));
    quandoModal("quelvo::closing::Tfrmbuscapgto", [](QWidget*) { tecla(Qt::Key_Escape); });
    QCOMPARE(escolheplano(*t->ctx, nullptr), std::nullopt);
}

// Vouchers of the store (cp, tipo 3) and one already entered in the sale being closed.
static bool semeiaVales(CustomerTerminal& t) {
    const QString cp = QStringLiteral(
        "INSERT INTO cp (documento,tipo,baixado,codigo,nome,data,valor) VALUES (?,?,?,?,?,'2024-03-01',?)");
    return t.cliente(10, QStringLiteral("MARIA")) &&
           t.exec(cp, {QStringLiteral("1001"), 3, false, 10, QStringLiteral("MARIA"),
                       QStringLiteral("50.006")}) &&
           t.exec(cp, {QStringLiteral("1002"), 3, true, 10, QStringLiteral("MARIA"), 40}) &&
           t.exec(cp, {QStringLiteral("1003"), 3, QVariant(), 99, QStringLiteral("JOAO"), 20}) &&
           t.exec(cp, {QStringLiteral("1004"), 1, false, 10, QStringLiteral("FORNECEDOR"), 70}) &&
           t.exec(cp, {QStringLiteral("1005"), 3, false, 0, QString(), 30}) &&
           t.exec(cp, {QStringLiteral("1006"), 3, false, 10, QStringLiteral("MARIA"), 0}) &&
           t.exec(cp, {QStringLiteral("1007"), 3, false, 10, QStringLiteral("MARIA"), 15}) &&
           t.ctx->dblocal()
               .execute(QStringLiteral("INSERT INTO venda1 (venc,valor,pgto,forma,evento,numero) "
                                       "VALUES ('2024-03-25',15,?,'VALE',5,'1007')"),
                        {false})
               .ok();
}

void TestClosingDialogs::vale_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("aoProcurar"); // what Enter on the document said
    QTest::addColumn<QString>("depois");     // typed after the search
    QTest::addColumn<QString>("aoConfirmar");
    QTest::addColumn<qint64>("cliente"); // of the voucher taken; 0 when none
    QTest::addColumn<Decimal>("valor");
    const QString nao = QStringLiteral("Documento não encontrado !! | * * *");
    const QString falta = QStringLiteral("Falta dados para realizar a operação !! | * * *");
    QTest::newRow("open voucher") << QStringLiteral("1001") << QString() << QString() << QString()
                                  << qint64(10) << d("50.01");
    QTest::newRow("letters are not typed")
        << QStringLiteral("1a0b01") << QString() << QString() << QString() << qint64(10) << d("50.01");
    QTest::newRow("settled") << QStringLiteral("1002") << nao << QString() << falta << qint64(0) << d("0");
    QTest::newRow("not settled when unset")
        << QStringLiteral("1003") << QString() << QString() << QString() << qint64(99) << d("20");
    QTest::newRow("a supplier's bill")
        << QStringLiteral("1004") << nao << QString() << falta << qint64(0) << d("0");
    QTest::newRow("unknown") << QStringLiteral("9") << nao << QString() << falta << qint64(0) << d("0");
    QTest::newRow("no customer") << QStringLiteral("1005") << QString() << QString() << falta << qint64(0)
                                 << d("0");
    QTest::newRow("no value") << QStringLiteral("1006") << QString() << QString() << falta << qint64(0)
                              << d("0");
    QTest::newRow("already in the sale")
        << QStringLiteral("1007") << QStringLiteral("Este vale já foi lançado nesta venda ! | * * *")
        << QString() << falta << qint64(0) << d("0");
    // The document changed after the search no longer names the voucher shown.
    QTest::newRow("edited after the search")
        << QStringLiteral("1001") << QString() << QStringLiteral("3") << falta << qint64(0) << d("0");
}

void TestClosingDialogs::vale() {
    QFETCH(QString, digitado);
    QFETCH(QString, aoProcurar);
    QFETCH(QString, depois);
    QFETCH(QString, aoConfirmar);
    QFETCH(qint64, cliente);
    QFETCH(Decimal, valor);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaVales(*t));
    Tfrmpgtovale tela(*t->ctx);
    QVERIFY(mostra(tela));
    digita(digitado);
    tecla(Qt::Key_Return);
    QCOMPARE(t->dialogs.mensagens, aoProcurar.isEmpty() ? QStringList() : QStringList{aoProcurar});
    if (!depois.isEmpty()) {
        tela.campoDocumento()->setFocus();
        tela.campoDocumento()->end(false);
        digita(depois);
        QVERIFY(tela.campoNome()->text().isEmpty());
    }
    t->dialogs.mensagens.clear();
    tecla(Qt::Key_Return); // "&Ok" has the focus after a voucher was found, the document field otherwise
    if (tela.isVisible()) {
        // Enter on the document searches again: press "&Ok" itself.
        tela.botaoOk()->click();
    }
    QCOMPARE(t->dialogs.mensagens.isEmpty() ? QString() : t->dialogs.mensagens.last(), aoConfirmar);
    QCOMPARE(tela.isVisible(), !aoConfirmar.isEmpty());
    if (cliente == 0) {
        QVERIFY(!tela.vale());
        return;
    }
    QVERIFY(tela.vale());
    QCOMPARE(tela.vale()->documento, extraidigitos(digitado));
    QCOMPARE(tela.vale()->cliente, cliente);
    QCOMPARE(tela.vale()->valor, valor);
    QCOMPARE(tela.vale()->data, QDate(2024, 3, 1));
    QCOMPARE(tela.campoValor()->text(), formatPtBr(valor, 2, RoundingMode::HalfEven));
}

// The look-up itself on both engines: open vouchers only (a flag left unset is open), whether the
// customer is registered, and a voucher already in the sale.
void TestClosingDialogs::valeLocalizado() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(semeiaVales(*t));
    auto v = findVoucher(t->banco(), QStringLiteral("1001"));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QVERIFY(v.value());
    QCOMPARE(v.value()->vale.nome, QStringLiteral("MARIA"));
    QCOMPARE(v.value()->vale.valor, d("50.01")); // as shown and paid
    QVERIFY(v.value()->clienteCadastrado);
    v = findVoucher(t->banco(), QStringLiteral("1003"));
    QVERIFY(v.ok() && v.value());
    QVERIFY(!v.value()->clienteCadastrado);
    v = findVoucher(t->banco(), QStringLiteral("1002"));
    QVERIFY(v.ok() && !v.value());
    v = findVoucher(t->banco(), QStringLiteral("1004"));
    QVERIFY(v.ok() && !v.value());
    QCOMPARE(voucherInSale(t->ctx->dblocal(), QStringLiteral("1007")).value(), true);
    QCOMPARE(voucherInSale(t->ctx->dblocal(), QStringLiteral("1001")).value(), false);

    quandoModal("quelvo::closing::Tfrmpgtovale", [](QWidget*) {
        digita(QStringLiteral("1003"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
    });
    const auto pago = pagamentovale(*t->ctx, nullptr);
    QVERIFY(pago);
    QCOMPARE(pago->documento, QStringLiteral("1003"));
    QCOMPARE(pago->cliente, qint64(99));
    QCOMPARE(pago->nome, QStringLiteral("JOAO"));
    QCOMPARE(pago->valor, d("20"));
    quandoModal("quelvo::closing::Tfrmpgtovale", [](QWidget*) { tecla(Qt::Key_Escape); });
    QVERIFY(!pagamentovale(*t->ctx, nullptr));
}

void TestClosingDialogs::descontos() {
    {
        Tfrmdetalhes tela(d("200"));
        QVERIFY(mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Descontos"));
        QCOMPARE(tela.campoBruto()->text(), QStringLiteral("200,00"));
        QCOMPARE(tela.campoLiquido()->text(), QStringLiteral("200,00"));
        QCOMPARE(QApplication::focusWidget(), tela.campoPercentual());
        digita(QStringLiteral("10"));
        tecla(Qt::Key_Return);
        QVERIFY(!tela.isVisible());
        QVERIFY(tela.desconto());
        QCOMPARE(tela.desconto()->percentual, d("10"));
        QCOMPARE(tela.desconto()->valor, d("20"));
        QCOMPARE(tela.desconto()->liquido, d("180"));
    }
    {
        // A point is the decimal comma; letters are not typed.
        Tfrmdetalhes tela(d("33.33"));
        QVERIFY(mostra(tela));
        digita(QStringLiteral("1x2.5"));
        QCOMPARE(tela.campoPercentual()->text(), QStringLiteral("12,5"));
        tecla(Qt::Key_Down);
        QCOMPARE(tela.campoValor()->text(), QStringLiteral("4,17"));
        QCOMPARE(tela.campoLiquido()->text(), QStringLiteral("29,16"));
        tecla(Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QVERIFY(!tela.desconto());
    }
}

void TestClosingDialogs::descontoPorValorELiquido() {
    Tfrmdetalhes tela(d("200"));
    QVERIFY(mostra(tela));
    tecla(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), tela.campoValor());
    digita(QStringLiteral("30"));
    tecla(Qt::Key_Down);
    QCOMPARE(tela.campoPercentual()->text(), QStringLiteral("15,00"));
    QCOMPARE(tela.campoLiquido()->text(), QStringLiteral("170,00"));
    QCOMPARE(QApplication::focusWidget(), tela.campoLiquido());
    digita(QStringLiteral("150"));
    tecla(Qt::Key_Return); // what is typed counts without leaving the field
    QVERIFY(tela.desconto());
    QCOMPARE(tela.desconto()->percentual, d("25"));
    QCOMPARE(tela.desconto()->valor, d("50"));
    QCOMPARE(tela.desconto()->liquido, d("150"));

    quandoModal("quelvo::closing::Tfrmdetalhes", [](QWidget*) {
        tecla(Qt::Key_Up); // the percent is the first field
        digita(QStringLiteral("5"));
        tecla(Qt::Key_Return);
    });
    const auto geral = descontogeral(d("80"), nullptr);
    QVERIFY(geral);
    QCOMPARE(geral->valor, d("4"));
    QCOMPARE(geral->liquido, d("76"));
    quandoModal("quelvo::closing::Tfrmdetalhes", [](QWidget*) { tecla(Qt::Key_Escape); });
    QVERIFY(!descontogeral(d("80"), nullptr));
}

void TestClosingDialogs::taxa() {
    test::ScriptedDialogs dialogs;
    Tfrmtaxa tela(dialogs, d("2"), d("100"));
    QVERIFY(mostra(tela));
    QCOMPARE(tela.campoValor()->text(), QStringLiteral("100,00"));
    QCOMPARE(tela.campoTaxa()->text(), QStringLiteral("2,00"));
    QCOMPARE(tela.campoEncargos()->text(), QStringLiteral("2,00"));
    QCOMPARE(tela.campoTotal()->text(), QStringLiteral("102,00"));
    QCOMPARE(QApplication::focusWidget(), tela.campoTaxa());
    tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tela.campoEncargos());
    tecla(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), tela.campoTotal());
    digita(QStringLiteral("105"));
    tecla(Qt::Key_Return);
    QVERIFY(!tela.isVisible());
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    QCOMPARE(tela.valor(), d("100"));
    QCOMPARE(tela.taxa(), d("5"));
    QCOMPARE(tela.vl_encargos(), d("5"));
    QCOMPARE(tela.total(), d("105"));
    QVERIFY(dialogs.mensagens.isEmpty());
}

void TestClosingDialogs::taxaInvalidaFicaAberta() {
    test::ScriptedDialogs dialogs;
    Tfrmtaxa tela(dialogs, d("2"), d("0"));
    QVERIFY(mostra(tela));
    QCOMPARE(tela.campoTaxa()->text(), QStringLiteral("0,00"));
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    QVERIFY(tela.isVisible());
    QCOMPARE(dialogs.mensagens,
             QStringList{QStringLiteral("O valor não é válido para efetuar o cálculo ! | * * *")});
    QCOMPARE(dialogs.beeps, 1);
    tecla(Qt::Key_Escape);
    QVERIFY(!tela.isVisible());
    QCOMPARE(tela.taxa(), Decimal());
    QCOMPARE(tela.total(), Decimal());
}

void TestClosingDialogs::pedetaxaDevolveATaxa() {
    quandoModal("quelvo::closing::Tfrmtaxa", [](QWidget*) {
        digita(QStringLiteral("3"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
    });
    QCOMPARE(pedetaxa(d("2"), d("100"), nullptr), d("3"));
    quandoModal("quelvo::closing::Tfrmtaxa", [](QWidget*) { tecla(Qt::Key_Escape); });
    QCOMPARE(pedetaxa(d("2"), d("100"), nullptr), Decimal());
}

// A typed card method charged to an acquirer registered as customer 20.
static bool semeiaCartao(CustomerTerminal& t, const QVariant& bandeira) {
    return t.cliente(20, QStringLiteral("ADQUIRENTE"),
                     {{QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81")}}) &&
           t.exec(QStringLiteral("INSERT INTO formas (descricao,evento,codigo_cliente,bandeira_cartao) "
                                 "VALUES ('CARTAO POS',4,20,?)"),
                  {bandeira});
}

void TestClosingDialogs::cartao() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaCartao(*t, 5));
    Tfrmpos tela(*t->ctx, QStringLiteral("CARTAO POS"), d("87.5"));
    QVERIFY(mostra(tela));
    QCOMPARE(tela.windowTitle(), QStringLiteral("Digitação dos dados da transação por cartão"));
    QCOMPARE(tela.findChild<QLineEdit*>(QStringLiteral("edtvalor"))->text(), QStringLiteral("87,50"));
    QCOMPARE(tela.campoCnpj()->text(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(tela.listaBandeira()->currentText(), QStringLiteral("Elo"));
    QCOMPARE(QApplication::focusWidget(), tela.campoCnpj());
    tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tela.listaBandeira());
    digita(QStringLiteral("V")); // the list is not typed into
    tecla(Qt::Key_Down);
    QCOMPARE(tela.listaBandeira()->currentText(), QStringLiteral("Hipercard"));
    tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tela.campoAutorizacao());
    digita(QStringLiteral("12a3456"));
    tecla(Qt::Key_F2);
    tecla(Qt::Key_Return);
    QVERIFY(!tela.isVisible());
    QVERIFY(tela.definido());
    const DadosPos dados = tela.dados();
    QCOMPARE(dados.cnpj, QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(dados.bandeira, 6);
    QCOMPARE(dados.cAut, QStringLiteral("123456"));
    QCOMPARE(dados.tipo_integracao, 0);
    QVERIFY(t->dialogs.mensagens.isEmpty());

    // Through the call the closing screen makes: POS unless F2 was pressed; nothing after Esc.
    quandoModal("quelvo::closing::Tfrmpos", [](QWidget*) {
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        digita(QStringLiteral("99"));
        tecla(Qt::Key_Return);
    });
    const auto pos = digitacartao(*t->ctx, QStringLiteral("CARTAO POS"), d("10"), nullptr);
    QVERIFY(pos);
    QCOMPARE(pos->tipo_integracao, 1);
    QCOMPARE(pos->bandeira, 5);
    QCOMPARE(pos->cAut, QStringLiteral("99"));
    quandoModal("quelvo::closing::Tfrmpos", [](QWidget*) { tecla(Qt::Key_Escape); });
    QVERIFY(!digitacartao(*t->ctx, QStringLiteral("CARTAO POS"), d("10"), nullptr));
}

void TestClosingDialogs::bandeiraInicial_data() {
    QTest::addColumn<QVariant>("gravada");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("mostrada");
    const QString pos = QStringLiteral("CARTAO POS");
    QTest::newRow("Visa is a brand") << QVariant(0) << pos << QStringLiteral("Visa");
    QTest::newRow("Cabal") << QVariant(8) << pos << QStringLiteral("Cabal");
    QTest::newRow("none set") << QVariant() << pos << QStringLiteral("Outros");
    QTest::newRow("-1 is none") << QVariant(-1) << pos << QStringLiteral("Outros");
    // Codes the list cannot show start at "Outros" too.
    QTest::newRow("above the list") << QVariant(15) << pos << QStringLiteral("Outros");
    QTest::newRow("negative") << QVariant(-3) << pos << QStringLiteral("Outros");
    QTest::newRow("unknown method") << QVariant(3) << QStringLiteral("OUTRA") << QStringLiteral("Outros");
}

void TestClosingDialogs::bandeiraInicial() {
    QFETCH(QVariant, gravada);
    QFETCH(QString, forma);
    QFETCH(QString, mostrada);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaCartao(*t, gravada));
    Tfrmpos tela(*t->ctx, forma, d("10"));
    QVERIFY(mostra(tela));
    QCOMPARE(tela.listaBandeira()->currentText(), mostrada);
    QCOMPARE(tela.campoCnpj()->text().isEmpty(), forma != QStringLiteral("CARTAO POS"));
}

void TestClosingDialogs::cartaoRecusado_data() {
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("autorizacao");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("cnpj check digit") << QStringLiteral("11222333000182") << QStringLiteral("1")
                                      << QStringLiteral("O CNPJ digitado é inválido !");
    QTest::newRow("no authorization") << QStringLiteral("11222333000181") << QString()
                                      << QStringLiteral("Falta digitar o número de autorização !");
    QTest::newRow("the cnpj first") << QStringLiteral("123") << QString()
                                    << QStringLiteral("O CNPJ digitado é inválido !");
    QTest::newRow("no acquirer named") << QString() << QStringLiteral("1") << QString();
}

void TestClosingDialogs::cartaoRecusado() {
    QFETCH(QString, cnpj);
    QFETCH(QString, autorizacao);
    QFETCH(QString, mensagem);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(semeiaCartao(*t, QVariant()));
    Tfrmpos tela(*t->ctx, QStringLiteral("CARTAO POS"), d("10"));
    QVERIFY(mostra(tela));
    tela.campoCnpj()->clear();
    digita(cnpj);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    digita(autorizacao);
    tecla(Qt::Key_Return);
    if (mensagem.isEmpty()) {
        QVERIFY(tela.definido());
        QVERIFY(t->dialogs.mensagens.isEmpty());
        return;
    }
    QVERIFY(tela.isVisible());
    QVERIFY(!tela.definido());
    QCOMPARE(t->dialogs.mensagens, QStringList{mensagem + QStringLiteral(" | * * *")});
    QCOMPARE(t->dialogs.beeps, 1);
    QCOMPARE(QApplication::focusWidget(), tela.campoCnpj());
}

void TestClosingDialogs::observacoes() {
    const QStringList termo{QStringLiteral("VALIDADE 10 DIAS"), QStringLiteral("FRETE A COMBINAR")};
    {
        Tfrmobscf tela(QStringLiteral("Observações para o orçamento"), QStringLiteral("ORÇAMENTO - Obs."),
                       termo);
        QVERIFY(mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Observações para o orçamento"));
        QCOMPARE(tela.titulo()->text(), QStringLiteral("ORÇAMENTO - Obs."));
        QCOMPARE(QApplication::focusWidget(), tela.memo());
        tecla(Qt::Key_End, Qt::ControlModifier);
        tecla(Qt::Key_Return);
        digita(QStringLiteral("ENTREGA NA OBRA"));
        tecla(Qt::Key_Return); // a line break at the end is no further line
        tecla(Qt::Key_F2);
        QVERIFY(!tela.isVisible());
        QCOMPARE(tela.linhas(),
                 std::optional<QStringList>(termo + QStringList{QStringLiteral("ENTREGA NA OBRA")}));
    }
    {
        Tfrmobscf tela(QString(), QString(), termo);
        QVERIFY(mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Documento complementar de venda"));
        QCOMPARE(tela.titulo()->text(), QStringLiteral("Documento complementar"));
        tecla(Qt::Key_Escape);
        QCOMPARE(tela.linhas(), std::optional<QStringList>(QStringList()));
    }
    quandoModal("quelvo::closing::Tfrmobscf", [](QWidget*) {
        tecla(Qt::Key_A, Qt::ControlModifier);
        tecla(Qt::Key_Delete);
        tecla(Qt::Key_F2);
    });
    QCOMPARE(closing::observacoes(QString(), QString(), termo, nullptr),
             std::optional<QStringList>(QStringList()));
}

void TestClosingDialogs::cpf_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("gravado");
    QTest::newRow("cpf") << QStringLiteral("123.456.789-09") << true << QStringLiteral("123.456.789-09");
    QTest::newRow("cnpj") << QStringLiteral("11222333000181") << true << QStringLiteral("11222333000181");
    QTest::newRow("none") << QString() << true << QString();
    QTest::newRow("punctuation only is none") << QStringLiteral("..-") << true << QString();
    QTest::newRow("12 digits") << QStringLiteral("123456789012") << false << QString();
    QTest::newRow("cpf check digit") << QStringLiteral("123.456.789-00") << false << QString();
}

void TestClosingDialogs::cpf() {
    QFETCH(QString, digitado);
    QFETCH(bool, aceito);
    QFETCH(QString, gravado);
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    const QString antes = QStringLiteral("529.982.247-25");
    t->ctx->venda().ECF_CPF_CNPJ_Cliente = antes;
    Tfrmcpfcupom tela(*t->ctx);
    QVERIFY(mostra(tela));
    QCOMPARE(tela.windowTitle(), QStringLiteral("Identificação do consumidor - Nota Gaúcha"));
    QCOMPARE(tela.campo()->text(), antes);
    QVERIFY(tela.imagem()->isHidden()); // no picture in the working folder
    tela.campo()->selectAll();
    digita(digitado);
    if (digitado.isEmpty()) tecla(Qt::Key_Delete);
    tecla(Qt::Key_Return);
    QCOMPARE(tela.isVisible(), !aceito);
    if (aceito) {
        QCOMPARE(tela.result(), int(QDialog::Accepted));
        QCOMPARE(t->ctx->venda().ECF_CPF_CNPJ_Cliente, gravado);
        QVERIFY(t->dialogs.mensagens.isEmpty());
        return;
    }
    QCOMPARE(t->dialogs.mensagens, QStringList{QStringLiteral("CPF inválido !!! | * * *")});
    QCOMPARE(t->dialogs.beeps, 1);
    QCOMPARE(tela.campo()->selectedText(), digitado);
    QCOMPARE(t->ctx->venda().ECF_CPF_CNPJ_Cliente, antes);
    tecla(Qt::Key_Escape);
    QCOMPARE(tela.result(), int(QDialog::Rejected));
    QCOMPARE(t->ctx->venda().ECF_CPF_CNPJ_Cliente, antes);
}

void TestClosingDialogs::cpfDoCadastro() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->cliente(10, QStringLiteral("MARIA"),
                       {{QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")}}));
    QVERIFY(t->cliente(11, QStringLiteral("JOAO"), {{QStringLiteral("cnpj"), QStringLiteral("123")}}));
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::blue);
    QVERIFY(figura.save(QDir(t->ctx->workDir()).filePath(QStringLiteral("imagem_cpf.bmp")), "BMP"));

    // The search opens on the customer the sale is finished for; Enter takes him and confirms at once.
    t->ctx->venda().terminal_cliente_finalizar = 10;
    quandoModal("quelvo::Tfrmbuscacli", [](QWidget* busca) { teclaNa(busca, Qt::Key_Return); });
    Tfrmcpfcupom tela(*t->ctx);
    QVERIFY(mostra(tela));
    QVERIFY(!tela.imagem()->isHidden());
    QVERIFY(!tela.imagem()->pixmap().isNull());
    tecla(Qt::Key_F2);
    QVERIFY(!tela.isVisible());
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    QCOMPARE(t->ctx->venda().ECF_CPF_CNPJ_Cliente, QStringLiteral("529.982.247-25"));
    QCOMPARE(t->ctx->venda().terminal_cliente_finalizar, qint64(10));

    // A registered document that is not a CPF/CNPJ keeps the dialog open on it.
    t->ctx->venda().ECF_CPF_CNPJ_Cliente.clear();
    t->ctx->venda().terminal_cliente_finalizar = 11;
    quandoModal("quelvo::closing::Tfrmcpfcupom", [](QWidget* janela) {
        quandoModal("quelvo::Tfrmbuscacli", [](QWidget* busca) { teclaNa(busca, Qt::Key_Return); });
        teclaNa(janela, Qt::Key_F2);
        teclaNa(janela, Qt::Key_Escape);
    });
    QVERIFY(!cpfcupom(*t->ctx, nullptr));
    QVERIFY(t->dialogs.mensagens.contains(QStringLiteral("CPF inválido !!! | * * *")));
    QVERIFY(t->ctx->venda().ECF_CPF_CNPJ_Cliente.isEmpty());
}

QTEST_MAIN(TestClosingDialogs)
#include "tst_closing_dialogs.moc"
