// The recorded-sale browser: its filters (shift or period, codes, identifiers as plain prefixes, numbers
// typed or pasted) on both engines, and a sale found and reversed from the screen itself.
#include "history/browser.h"
#include "history/reversal.h"
#include "history/tfrmbuscareceita.h"
#include "history/tfrmdevolucao.h"
#include "history/tfrmreceita.h"
#include "history/tfrmvendas.h"
#include "reversal_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>

using namespace quelvo;
using namespace quelvo::test::once;
using namespace quelvo::test::estorno;

// The four sales used by filters are built once per engine and cached in m_vendas, so data rows
// for that engine share them. Every other test builds its own shop.
class TestBrowser : public QObject {
    Q_OBJECT

private slots:
    void numbersTyped_data();
    void numbersTyped();
    void filters_data();
    void filters();
    void reversedFromTheScreen();
    void returnScreenVoucher();
    void viewerRefusals();
    void pickerRefusals();

private:
    // A shop with four sales on terminal caixa-01: identifiers AB1, ABC, XAB and "O'B%_1"; the last one
    // to customer 1 and from another shift.
    struct Vendas {
        std::unique_ptr<Caixa> caixa;
        QList<qint64> numeros;
    };
    // Returns the cached sales for engine, or builds them: a shop, terminal caixa-01, four
    // cash-only sales with their identifiers in cupom9 id1 and id2, and the last sale moved to
    // customer 1 and shift 99. On failure it returns nullptr with why set and caches nothing, so
    // the next row for that engine tries again.
    Vendas* vendas(const QString& engine, QString* why) {
        auto it = m_vendas.find(engine);
        if (it != m_vendas.end()) return &it->second;
        auto l = std::make_unique<Loja>();
        if (!l->prepara(engine, 3, why)) return nullptr;
        Vendas v;
        v.caixa = l->caixa(QStringLiteral("caixa-01"), why);
        if (!v.caixa) return nullptr;
        TerminalContext& ctx = *v.caixa->ctx;
        const QStringList ids = {QStringLiteral("AB1"), QStringLiteral("ABC"), QStringLiteral("XAB"),
                                 QStringLiteral("O'B%_1")};
        for (const QString& id : ids) {
            const qint64 n = gravaVenda(ctx, true, why);
            if (n <= 0) return nullptr;
            if (!ctx.banco().execute(QStringLiteral("INSERT INTO cupom9 (numero,id1,id2) VALUES (?,?,?)"),
                                     {n, id, id}))
                return nullptr;
            v.numeros << n;
        }
        // Shift 99 differs from the terminal's own shift, which is why "this shift only" leaves
        // out index 3.
        if (!ctx.banco().execute(QStringLiteral("UPDATE cupom SET codigo=1,turno_numero=99 WHERE numero=?"),
                                 {v.numeros.last()}))
            return nullptr;
        // The shop is kept in m_lojas for the life of the test object, next to the terminal taken
        // from it.
        m_lojas.push_back(std::move(l));
        // std::map keeps its elements in place when more are inserted, so the pointer returned for
        // the first engine stays valid after the second engine is added.
        return &m_vendas.emplace(engine, std::move(v)).first->second;
    }
    std::vector<std::unique_ptr<Loja>> m_lojas;
    std::map<QString, Vendas> m_vendas;
};

// -1 stands for "no number". 999999999999999999 (18 digits) fits in qint64. 9999999999999999999
// (19 digits) is larger than 9223372036854775807 and is refused rather than wrapped.
void TestBrowser::numbersTyped_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("numero"); // -1: nothing
    QTest::newRow("plain") << QStringLiteral("123") << qint64(123);
    QTest::newRow("blanks around") << QStringLiteral(" 42 ") << qint64(42);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("letters") << QStringLiteral("12a") << qint64(-1);
    QTest::newRow("sql") << QStringLiteral("1 or 1=1") << qint64(-1);
    QTest::newRow("18 digits") << QStringLiteral("999999999999999999") << qint64(999999999999999999);
    QTest::newRow("19 digits") << QStringLiteral("9999999999999999999") << qint64(-1);
    QTest::newRow("negative") << QStringLiteral("-5") << qint64(-1);
}

void TestBrowser::numbersTyped() {
    QFETCH(QString, texto);
    QFETCH(qint64, numero);
    const auto n = history::numeroDigitado(texto);
    // numeroDigitado returns an optional; value_or(-1) maps "nothing" onto the column's -1.
    QCOMPARE(n.value_or(-1), numero);
}

// Every row runs on both sqlite and pg, with the engine prefixed to its name. esperadas lists
// positions in Vendas::numeros in recording order: 0 AB1, 1 ABC, 2 XAB, 3 O'B%_1.
void TestBrowser::filters_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("geral");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<int>>("esperadas"); // indexes into the four sales
    for (const char* e : {"sqlite", "pg"}) {
        const QString en = QString::fromLatin1(e);
        auto row = [&](const char* nome, bool geral, const char* campo, const QString& texto,
                       QList<int> esperadas) {
            QTest::newRow(qPrintable(en + u' ' + QString::fromUtf8(nome)))
                << en << geral << QString::fromLatin1(campo) << texto << esperadas;
        };
        row("whole period", true, "", {}, {0, 1, 2, 3});
        row("this shift only", false, "", {}, {0, 1, 2});
        // A prefix match: XAB contains AB but does not start with it, so it is left out.
        row("identifier prefix", true, "id1", QStringLiteral("AB"), {0, 1});
        row("second identifier", true, "id2", QStringLiteral("ABC"), {1});
        row("identifier matching nothing", true, "id1", QStringLiteral("ZZ"), {});
        // If % were a wildcard, "A%" would match AB1 and ABC; read literally it matches nothing.
        row("percent is literal", true, "id1", QStringLiteral("A%"), {});
        // If _ were a wildcard, "A_" would match AB1 and ABC.
        row("underscore is literal", true, "id1", QStringLiteral("A_"), {});
        // The quote, % and _ are all taken as literal characters, so only the sale whose
        // identifier starts with O'B%_ is found.
        row("quote and wildcards literal", true, "id1", QStringLiteral("O'B%_"), {3});
        row("customer", true, "cliente", QStringLiteral("1"), {3});
        // Text that is not a plain code finds nothing, and the query still succeeds, because
        // r.ok() is checked.
        row("customer not a code", true, "cliente", QStringLiteral("1 OR 1=1"), {});
        // Twenty digits are too many for a qint64 code, so nothing is found.
        row("customer too long", true, "cliente", QStringLiteral("12345678901234567890"), {});
        row("seller", true, "vendedor", QString::number(Vendedor), {0, 1, 2, 3});
        row("other seller", true, "vendedor", QStringLiteral("77"), {});
    }
}

void TestBrowser::filters() {
    QFETCH(QString, engine);
    QFETCH(bool, geral);
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QList<int>, esperadas);
    QString why;
    Vendas* v = vendas(engine, &why);
    QUELVO_REQUIRE_DB(v, why);
    TerminalContext& ctx = *v->caixa->ctx;
    // geral chooses between the whole period, which includes shift 99, and the current shift only.
    // reabrePath makes the terminal read the changed path row again before listing.
    QVERIFY(ctx.dblocal().execute(QStringLiteral("UPDATE path SET ZV_Processar_Receitas_Geral=?"), {geral}));
    QVERIFY(ctx.reabrePath());

    history::FiltroReceitas f;
    f.dataInicial = QStringLiteral("01/03/2024");
    f.dataFinal = QStringLiteral("  /  /    "); // invalid: the month's last day
    // Each row sets at most one field; the others stay empty.
    if (campo == u"id1") f.identificadores[0] = texto;
    if (campo == u"id2") f.identificadores[1] = texto;
    if (campo == u"cliente") f.cliente = texto;
    if (campo == u"vendedor") f.vendedor = texto;
    auto r = history::listareceitas(ctx, f);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QList<qint64> achadas, esperado;
    for (const store::Row& row : r.value())
        achadas << row.integer(QStringLiteral("numero"));
    // Walking the indexes backwards gives the newest sale first. For example {0, 1} expects
    // numeros[1] and then numeros[0].
    for (int i = esperadas.size() - 1; i >= 0; --i) // newest first
        esperado << v->numeros.at(esperadas.at(i));
    QCOMPARE(achadas, esperado);
}

void TestBrowser::reversedFromTheScreen() {
    QString why;
    Loja l;
    QVERIFY2(l.prepara(QStringLiteral("sqlite"), 3, &why), qPrintable(why));
    auto c = l.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    // Stock of products 1 and 2 before either sale, compared again at the end.
    const Decimal antes = estoque(b);
    const qint64 outra = gravaVenda(ctx, true, &why);
    // Recorded after outra, so it is the newest and is selected when the screen opens.
    const qint64 numero = gravaVenda(ctx, false, &why);
    QVERIFY2(numero > 0 && outra > 0, qPrintable(why));
    // Gives user 1 access 219 before the screen opens; the reversal by Del below runs with this
    // row in place.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (1,219)")));

    history::Tfrmbuscareceita tela(ctx, 0);
    tela.show();
    QVERIFY(QTest::qWaitForWindowActive(&tela) || tela.isVisible());
    QCOMPARE(tela.linhas(), 2);
    QCOMPARE(tela.selecionada(), numero); // newest first

    // F11, a pasted number of another sale, Enter: that sale is selected.
    QTest::keyClick(tela.lista(), Qt::Key_F11);
    auto* edtnumero = tela.findChild<QLineEdit*>(QStringLiteral("edtnumero"));
    edtnumero->insert(QString::number(outra) + QStringLiteral("x")); // refused whole by the field
    QCOMPARE(edtnumero->text(), QString());
    // The field is empty again after the refused insert, so the number goes in on its own.
    edtnumero->insert(QString::number(outra));
    QTest::keyClick(edtnumero, Qt::Key_Return);
    QCOMPARE(tela.selecionada(), outra);
    // An unknown number: refused, the selection stays.
    QTest::keyClick(tela.lista(), Qt::Key_F11);
    edtnumero->insert(QStringLiteral("99999999"));
    QTest::keyClick(edtnumero, Qt::Key_Return);
    QCOMPARE(c->dialogs.mensagens.last(), QStringLiteral("Numero de movimento não encontrado ! | * * *"));
    QCOMPARE(tela.selecionada(), outra);

    // Del on the sale with instalments, confirmed: reversed, and the list says so.
    QTest::keyClick(tela.lista(), Qt::Key_F11);
    edtnumero->insert(QString::number(numero));
    QTest::keyClick(edtnumero, Qt::Key_Return);
    // One queued yes answers the confirmation that Del asks for.
    c->dialogs.respostas = {true};
    QTest::keyClick(tela.lista(), Qt::Key_Delete);
    // Reversed: the sale is flagged estornado, and every cr row for it is annulled.
    QVERIFY(
        b.scalar(QStringLiteral("SELECT estornado FROM cupom WHERE numero=?"), {numero}).value().toBool());
    QCOMPARE(
        conta(b, QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND anulado IS NOT TRUE"), {numero}),
        0);
    // The selection stays on the reversed sale. Row 0, the newest, now reads Cancelada, while the
    // other sale in row 1 stays Ativa.
    QCOMPARE(tela.selecionada(), numero);
    QCOMPARE(tela.celula(0, QStringLiteral("Situação")), QStringLiteral("Cancelada"));
    QCOMPARE(tela.celula(1, QStringLiteral("Situação")), QStringLiteral("Ativa"));

    // Once more: nothing to cancel; and its documents are not offered.
    QTest::keyClick(tela.lista(), Qt::Key_Delete);
    // A second Del on a reversed sale finds nothing to reverse, and F5 on it is refused with the
    // cancelled message.
    QCOMPARE(c->dialogs.mensagens.last(), history::mensagemSemMovimento() + QStringLiteral(" | * * *"));
    QTest::keyClick(tela.lista(), Qt::Key_F5);
    QCOMPARE(c->dialogs.mensagens.last(), QStringLiteral("A receita foi cancelada ! | * * *"));

    // Only the other sale's goods are still out of stock.
    QVERIFY(estoque(b) < antes);
    tela.reject();
}

// The return screen settles a pure return as a voucher; with nothing returned it refuses and writes nothing.
void TestBrowser::returnScreenVoucher() {
    QString why;
    Loja l;
    QVERIFY2(l.prepara(QStringLiteral("sqlite"), 3, &why), qPrintable(why));
    auto c = l.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    // The seller set on the sale context is what the return screen shows in edtvendedor.
    ctx.venda().Venda_Vendedor_Codigo = Vendedor;
    ctx.venda().Venda_Vendedor_Nome = QStringLiteral("BETO");

    {
        // Nothing returned: refused.
        history::Tfrmdevolucao tela(ctx, {});
        c->dialogs.respostas = {true};
        tela.finaliza();
        QVERIFY(!tela.executou());
        QCOMPARE(c->dialogs.mensagens.last(), history::mensagemSemDevolucao() + QStringLiteral(" | * * *"));
    }

    // The first line of the recorded sale supplies the product code and item number for the return
    // line written below.
    auto linha =
        b.firstRow(QStringLiteral("SELECT * FROM cupom1 WHERE numero=? ORDER BY item"), {numero}).value();
    // A local return line of 5.00 (devolucao true, tipo 2), tied to the sale and to its item.
    QVERIFY(ctx.dblocal().execute(
        QStringLiteral("INSERT INTO venda (codigo,descricao,qtde,valor,liquido,bruto,tipo,devolucao,cupom,"
                       "numero_do_item_para_devolucao) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {linha.integer(QStringLiteral("codigo")), QStringLiteral("PRODUTO"), 1, QStringLiteral("5.00"),
         QStringLiteral("5.00"), QStringLiteral("5.00"), 2, true, numero,
         linha.integer(QStringLiteral("item"))}));
    ctx.venda().Venda_Total_Liquido = Decimal();
    ctx.venda().Venda_Total_Devolucao = Decimal(5);
    history::Tfrmdevolucao tela(ctx, {});
    // A zero net total and a 5 return total are shown as -5,00, with a comma as the decimal mark.
    QCOMPARE(tela.total(), QStringLiteral("-5,00"));
    QCOMPARE(tela.edtvendedor()->text(), QString::number(Vendedor));
    tela.edtcliente()->setText(QString::number(Cliente));
    c->dialogs.respostas = {true, false}; // go ahead; no receipt
    tela.finaliza();
    QVERIFY(tela.executou());
    QCOMPARE(tela.efeito(), Efeito::VendaGravada);
    // The return is settled as one cp row of type 3 and value 5 for the customer.
    QCOMPARE(
        conta(b, QStringLiteral("SELECT COUNT(*) FROM cp WHERE tipo=3 AND codigo=? AND valor=5"), {Cliente}),
        1);
    // The local venda lines are emptied once the return is recorded.
    QCOMPARE(conta(ctx.dblocal(), QStringLiteral("SELECT COUNT(*) FROM venda")), 0);
}

// The viewer: Enter on a line returned in full asks whether to give the choice up (yes keeps the viewer
// open, no closes it with nothing chosen); a line with something left is chosen. Cancelling a delivery
// when none is scheduled, and editing the customer without right 200, are refused.
void TestBrowser::viewerRefusals() {
    QString why;
    Loja l;
    QVERIFY2(l.prepara(QStringLiteral("sqlite"), 3, &why), qPrintable(why));
    auto c = l.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const auto itens = b.rows(QStringLiteral("SELECT item,qtde FROM cupom1 WHERE numero=? ORDER BY item"), {numero}).value();
    // The first item's returned quantity is set to its whole quantity, so nothing is left of it.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                      {numero, itens[0].integer(QStringLiteral("item")), itens[0].value(QStringLiteral("qtde"))}));
    const QString pergunta = QStringLiteral("Este ítem já foi devolvido. Cancelar a seleção ?! | * * *");
    {
        // This viewer lives in its own scope and is destroyed before the second viewer opens.
        history::Tfrmreceita tela(ctx, numero);
        tela.show();
        QTableView* grade = tela.itens();
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(0, 0));
        c->dialogs.respostas = {true};
        QTest::keyClick(grade, Qt::Key_Return);
        QCOMPARE(c->dialogs.mensagens.last(), pergunta);
        QVERIFY(tela.isVisible());
        c->dialogs.respostas = {false};
        QTest::keyClick(grade, Qt::Key_Return);
        QVERIFY(!tela.isVisible());
        QVERIFY(!tela.itemEscolhido());
    }
    history::Tfrmreceita tela(ctx, numero);
    tela.show();
    // Cleared so that value(0) is the first message raised by the button.
    c->dialogs.mensagens.clear();
    tela.findChild<QPushButton*>(QStringLiteral("btcancelaentrega"))->click();
    QCOMPARE(c->dialogs.mensagens.value(0), QStringLiteral("Não existe entrega para cancelar ! | * * *"));
    // No right 200, and no password given at the prompt.
    tela.findChild<QPushButton*>(QStringLiteral("bteditacliente"))->click();
    QCOMPARE(c->dialogs.mensagens.last(), QStringLiteral("Usuário não autorizado a realizar a a operação !(200) | * * *"));
    QTableView* grade = tela.itens();
    grade->setFocus();
    // Row 1 is the second item, which still has its full balance, so Enter chooses it.
    grade->setCurrentIndex(grade->model()->index(1, 0));
    QTest::keyClick(grade, Qt::Key_Return);
    QCOMPARE(tela.itemEscolhido(), std::optional<qint64>(itens[1].integer(QStringLiteral("item"))));
}

// The sold-products picker on product 1 (two lines of one sale, the later one returned in full): Enter on
// the returned line is refused and the picker stays; numbers are typed as digits only, and a number too
// long for a sale finds nothing; the line with a balance is chosen; Esc chooses nothing.
void TestBrowser::pickerRefusals() {
    QString why;
    Loja l;
    QVERIFY2(l.prepara(QStringLiteral("sqlite"), 3, &why), qPrintable(why));
    auto c = l.caixa(QStringLiteral("caixa-01"), &why);
    QVERIFY2(c, qPrintable(why));
    TerminalContext& ctx = *c->ctx;
    store::Database& b = ctx.banco();
    const qint64 numero = gravaVenda(ctx, true, &why);
    QVERIFY2(numero > 0, qPrintable(why));
    const auto linhas =
        b.rows(QStringLiteral("SELECT item,qtde FROM cupom1 WHERE numero=? AND codigo=1 ORDER BY item"), {numero}).value();
    QCOMPARE(linhas.size(), 2);
    // The later line of product 1 is returned in full; the earlier one keeps its whole quantity.
    QVERIFY(b.execute(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (?,?,?)"),
                      {numero, linhas[1].integer(QStringLiteral("item")), linhas[1].value(QStringLiteral("qtde"))}));

    history::Tfrmvendas tela(ctx, 1, 0);
    tela.show();
    QTableView* grade = tela.grade();
    QCOMPARE(grade->model()->rowCount(), 2);
    QCOMPARE(grade->currentIndex().row(), 1); // the newest line
    QTest::keyClick(grade, Qt::Key_Return);
    QCOMPARE(c->dialogs.mensagens.last(), history::mensagemProdutoDevolvido() + QStringLiteral(" | * * *"));
    QVERIFY(tela.isVisible());
    QVERIFY(!tela.escolhido());

    auto* edtnumero = tela.findChild<QLineEdit*>(QStringLiteral("edtnumero"));
    // The digits-only field rejects the whole insert, trailing letter included.
    edtnumero->insert(QString::number(numero) + QStringLiteral("a"));
    QCOMPARE(edtnumero->text(), QString());
    // A 19-digit number empties the grid rather than raising an error.
    edtnumero->insert(QStringLiteral("1234567890123456789"));
    QTest::keyClick(edtnumero, Qt::Key_Return);
    QCOMPARE(grade->model()->rowCount(), 0);
    // insert adds at the cursor, so the too-long number is cleared before the real sale number is
    // typed.
    edtnumero->clear();
    edtnumero->insert(QString::number(numero));
    QTest::keyClick(edtnumero, Qt::Key_Return);
    QCOMPARE(grade->model()->rowCount(), 2);

    grade->setCurrentIndex(grade->model()->index(0, 0));
    QTest::keyClick(grade, Qt::Key_Return);
    QVERIFY(tela.escolhido());
    QCOMPARE(tela.escolhido()->item, linhas[0].integer(QStringLiteral("item")));
    // Nothing of this line was returned, so its balance is its whole quantity.
    QCOMPARE(tela.escolhido()->saldo(), linhas[0].decimal(QStringLiteral("qtde")));

    // A second picker on the same product, used only to check that Esc leaves nothing chosen.
    history::Tfrmvendas outra(ctx, 1, 0);
    outra.show();
    QTest::keyClick(outra.grade(), Qt::Key_Escape);
    QVERIFY(!outra.escolhido());
}

// QTEST_MAIN creates a full QApplication, which the widgets shown by these tests require.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
