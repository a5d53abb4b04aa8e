// Product search logic: search text, pages, look-ups, notes, pictures, shopping list, CSV files.
#include "terminal_fixture.h"

#include "store/product_lookup.h"
#include "terminal/csv_export.h"
#include "terminal/product_notes.h"
#include "terminal/product_picture.h"
#include "terminal/product_search.h"
#include "terminal/shopping_list.h"

#include <QDir>
#include <QFile>

using namespace quelvo;
using namespace quelvo::test;
using terminal::BuscaProdutos;
using terminal::OrdemProdutos;

namespace {

// Codes of the rows, in the order the rows came.
QList<qint64> codigos(const QList<store::Row>& linhas) {
    QList<qint64> c;
    for (const auto& l : linhas)
        c << l.integer(QStringLiteral("codigo"));
    return c;
}

// Screws and nuts whose words overlap; product 5 is deleted and must never be found.
void parafusos(TerminalFixture& f) {
    // A reserved word on PostgreSQL: quoted as the store quotes it.
    const QString s = f.banco().dialect().id("similar");
    // Products 1, 3 and 5 share the similarity code 000012, and only product 1 has a brand. Every
    // description here contains either PARAFUSO or SEXTAV.
    f.produto(1, QStringLiteral("P-100"), QStringLiteral("7891000000011"),
              QStringLiteral("PARAFUSO SEXTAVADO 3/8"), "1.5",
              {{s, QStringLiteral("000012")}, {QStringLiteral("marca"), QStringLiteral("GERDAU")}});
    f.produto(2, QStringLiteral("P-200"), QStringLiteral("7891000000028"),
              QStringLiteral("PARAFUSO FENDA 3MM"), "0.9");
    f.produto(3, QStringLiteral("PO-1"), QStringLiteral("7891000000035"),
              QStringLiteral("PORCA SEXTAVADA 3/8"), "0.5", {{s, QStringLiteral("000012")}});
    f.produto(4, QStringLiteral("A-1"), QStringLiteral("7891000000042"), QStringLiteral("ARRUELA PARAFUSO 3"),
              "0.2");
    // Product 5 matches the words, the similarity code and a barcode, so each lookup that skips it
    // proves the deleted flag is honoured.
    f.produto(5, QStringLiteral("P-300"), QStringLiteral("7891000000059"),
              QStringLiteral("PARAFUSO 3 APAGADO"), "1",
              {{s, QStringLiteral("000012")}, {QStringLiteral("apagado"), true}});
}

} // namespace

// Slots with a _data partner run once per data row.
class TestProductSearch : public QObject {
    Q_OBJECT

private slots:
    void padrao_data();
    void padrao();
    void textoDeBusca_data();
    void textoDeBusca();
    void textoLiberaFiltroAoAchar();
    void filtroDoChamador();
    void paginas_data();
    void paginas();
    void buscaprodutobarra_data();
    void buscaprodutobarra();
    void codigoEBalanca();
    void similares();
    void notas();
    void imagem();
    void listaDeCompras();
    void csvEsperado();
    void csvIdaEVolta_data();
    void csvIdaEVolta();
};

// Each typed word gets a trailing star, stars typed inside words are dropped and blanks at the
// ends are ignored; e.g. "CA*BO US*B" becomes "CABO* USB*".
void TestProductSearch::padrao_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("padrao");
    QTest::newRow("two words") << QStringLiteral("PARAF 3") << QStringLiteral("PARAF* 3*");
    QTest::newRow("one word") << QStringLiteral("CABO") << QStringLiteral("CABO*");
    QTest::newRow("trailing blank") << QStringLiteral("CABO ") << QStringLiteral("CABO*");
    QTest::newRow("typed stars dropped") << QStringLiteral("CA*BO US*B") << QStringLiteral("CABO* USB*");
}

void TestProductSearch::padrao() {
    QFETCH(QString, texto);
    QFETCH(QString, padrao);
    QCOMPARE(terminal::padraoDeBusca(texto), padrao);
}

// When some key in the chosen order begins with the text, that product is located and no word
// filter stays. Otherwise the words become a filter on the grid. E.g. "PARAF 3": no description
// begins with it, so the grid keeps 4 (ARRUELA PARAFUSO 3), 2 (3MM) and 1 (3/8), in description
// order.
void TestProductSearch::textoDeBusca_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("ordem");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("localizado"); // 0: none begins with the text
    QTest::addColumn<QString>("filtro");    // the word filter left on the grid
    QTest::addColumn<QList<qint64>>("grade");
    for (const char* e : {"sqlite", "pg"}) {
        const QString engine = QString::fromLatin1(e);
        // Names the row after the engine and the case, and fills the engine column, so the
        // remaining values follow the column order.
        auto row = [&](const char* nome) -> QTestData& { return QTest::addRow("%s %s", e, nome) << engine; };
        const int desc = int(OrdemProdutos::Descricao);
        // Description order without the deleted 5 is ARRUELA, PARAFUSO FENDA, PARAFUSO SEXTAVADO,
        // PORCA. PARAFUSO FENDA (2) is the first that begins with PARAF.
        row("description prefix") << desc << QStringLiteral("PARAF") << qint64(2) << QString()
                                  << QList<qint64>{4, 2, 1, 3};
        row("no prefix: words") << desc << QStringLiteral("PARAF 3") << qint64(0)
                                << QStringLiteral("PARAF* 3*") << QList<qint64>{4, 2, 1};
        row("words in any order") << desc << QStringLiteral("3 SEXTAV") << qint64(0)
                                  << QStringLiteral("3* SEXTAV*") << QList<qint64>{1, 3};
        row("nothing matches") << desc << QStringLiteral("PREGO") << qint64(0) << QStringLiteral("PREGO*")
                               << QList<qint64>{};
        // In reference order A-1, P-100, P-200, PO-1, the first reference beginning with PO is
        // PO-1 (3); the grid keeps the whole register.
        row("reference prefix") << int(OrdemProdutos::Referencia) << QStringLiteral("PO") << qint64(3)
                                << QString() << QList<qint64>{4, 1, 2, 3};
        row("brand prefix") << int(OrdemProdutos::Marca) << QStringLiteral("GER") << qint64(1) << QString()
                            << QList<qint64>{};
    }
}

void TestProductSearch::textoDeBusca() {
    QFETCH(QString, engine);
    QFETCH(int, ordem);
    QFETCH(QString, texto);
    QFETCH(qint64, localizado);
    QFETCH(QString, filtro);
    QFETCH(QList<qint64>, grade);
    TerminalFixture f(engine);
    QUELVO_REQUIRE_DB(f.ok(), f.why());
    parafusos(f);
    BuscaProdutos busca(f.banco());
    QVERIFY(busca.defineOrdem(OrdemProdutos(ordem)));
    auto r = busca.aplicaTexto(texto);
    QVERIFY2(r, qPrintable(r.error()));
    // Zero stands for no located row, matching the column's convention.
    QCOMPARE(r.value() ? r.value()->integer(QStringLiteral("codigo")) : qint64(0), localizado);
    QCOMPARE(busca.padrao(), filtro);
    // A word filter is in force exactly when one is left on the grid.
    QCOMPARE(busca.filtradoPorTexto(), !filtro.isEmpty());
    // Brands are mostly empty: what the grid holds in that order depends on the engine's NULLs.
    if (OrdemProdutos(ordem) != OrdemProdutos::Marca) QCOMPARE(codigos(busca.primeiros(50).value()), grade);
}

// Applies texts in turn and checks when the word filter comes on and off.
void TestProductSearch::textoLiberaFiltroAoAchar() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    BuscaProdutos busca(f.banco());
    QVERIFY(busca.aplicaTexto(QStringLiteral("PARAF 3")));
    QVERIFY(busca.filtradoPorTexto());
    // Backspacing to a text that begins a description shows the whole register again, on that row.
    auto r = busca.aplicaTexto(QStringLiteral("PARAF"));
    QVERIFY(r && r.value());
    QVERIFY(!busca.filtradoPorTexto());
    // All four products that are not deleted.
    QCOMPARE(busca.primeiros(50).value().size(), 4);
    QVERIFY(busca.aplicaTexto(QStringLiteral("PREGO")));
    QVERIFY(busca.filtradoPorTexto());
    // An empty text also clears the word filter.
    QVERIFY(busca.aplicaTexto(QString()));
    QVERIFY(!busca.filtradoPorTexto());
    QCOMPARE(busca.primeiros(50).value().size(), 4);
}

// The caller's condition restricts the register, and typed text only narrows it further.
void TestProductSearch::filtroDoChamador() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // The item field's ambiguous reference "P-": only those products, whatever is typed.
    auto c = terminal::condicaoDoFiltro(
        f.banco(),
        terminal::FiltroProdutos{terminal::FiltroProdutos::Tipo::Referencia, QStringLiteral("P-"), {}});
    QVERIFY(c && c.value());
    BuscaProdutos busca(f.banco(), c.value());
    // "P-" keeps P-100 and P-200 (P-300 is deleted, and PO-1 lacks the dash), in description order
    // FENDA before SEXTAVADO.
    QCOMPARE(codigos(busca.primeiros(50).value()), (QList<qint64>{2, 1}));
    auto r = busca.aplicaTexto(QStringLiteral("POR"));
    QVERIFY(r);
    QVERIFY(!r.value()); // the nut is not a "P-" product, so nothing begins with POR here
    // With no prefix match, POR becomes a word filter inside the "P-" products, and none of them
    // has it.
    QCOMPARE(codigos(busca.primeiros(50).value()), QList<qint64>{});
    QVERIFY(busca.aplicaTexto(QStringLiteral("3")));
    // Both "P-" descriptions have a word beginning with 3 (3MM, 3/8), so the grid is the same as
    // before any typing.
    QCOMPARE(codigos(busca.primeiros(50).value()), (QList<qint64>{2, 1}));
}

void TestProductSearch::paginas_data() {
    engines();
}

// Walking the register page by page, forwards and backwards, from any row, in every order, must give
// exactly the order the engine gives the whole filtered register, empty values included.
void TestProductSearch::paginas() {
    // 47 products with repeating descriptions, references, brands and similarity codes, so ties
    // and empty values occur in every order.
    QFETCH(QString, engine);
    TerminalFixture f(engine);
    QUELVO_REQUIRE_DB(f.ok(), f.why());
    // Indexed by i % 5: the empty string and the null pointer give an empty brand and a NULL
    // brand, so both kinds of empty value are paged through.
    const char* marcas[] = {"ACME", "", nullptr, "BOSCH", "ACME"};
    for (int i = 1; i <= 47; ++i) {
        QVariantMap extra;
        const char* marca = marcas[i % 5];
        extra.insert(QStringLiteral("marca"), marca ? QVariant(QString::fromLatin1(marca)) : QVariant());
        // Every third product has a NULL similarity code; the others have i % 4 as text.
        extra.insert(f.banco().dialect().id("similar"),
                     i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("%1").arg(i % 4)));
        // Products 11, 22, 33 and 44 are deleted, leaving 43 to page through.
        extra.insert(QStringLiteral("apagado"), i % 11 == 0);
        // Descriptions repeat, so the code breaks ties; odd codes carry the word the filter asks for.
        f.produto(i, QStringLiteral("R%1").arg(i % 9), QString(),
                  QStringLiteral("ITEM %1 %2")
                      .arg(i % 7)
                      .arg(i % 2 ? QStringLiteral("AZUL") : QStringLiteral("VERDE")),
                  "1", extra);
    }
    // Every order is checked with and without a word filter.
    for (bool filtrado : {false, true}) {
        for (auto ordem : {OrdemProdutos::Descricao, OrdemProdutos::Referencia, OrdemProdutos::Marca,
                           OrdemProdutos::Similar}) {
            const QString caso = QStringLiteral("%1 %2").arg(int(ordem)).arg(filtrado);
            BuscaProdutos busca(f.banco());
            QVERIFY(busca.defineOrdem(ordem));
            if (filtrado) QVERIFY(busca.aplicaTexto(QStringLiteral("AZUL 1")));
            // The engine's own ordering is the reference: same column, with the code breaking
            // ties. The LIKE pair picks what the words AZUL and 1 pick here, i.e. odd codes with i
            // % 7 == 1: 1, 15, 29 and 43.
            QString sql = QStringLiteral("SELECT codigo FROM produtos WHERE apagado IS NOT TRUE");
            if (filtrado) sql += QStringLiteral(" AND descricao LIKE '%AZUL' AND descricao LIKE 'ITEM 1%'");
            sql += QStringLiteral(" ORDER BY %1, codigo")
                       .arg(f.banco().dialect().id(terminal::colunaDaOrdem(ordem)));
            const QList<qint64> esperado = codigos(f.banco().rows(sql).value());
            // Guards against a case where both sides would be empty and the comparison would pass
            // trivially.
            QVERIFY2(!esperado.isEmpty(), qPrintable(caso));

            // Pages of 4, each fetched after the last row gathered so far, until a page comes back
            // empty.
            QList<store::Row> frente = busca.primeiros(4).value();
            for (auto p = frente; !p.isEmpty();) {
                p = busca.depois(frente.last(), 4).value();
                frente << p;
            }
            QVERIFY2(codigos(frente) == esperado, qPrintable(caso));

            // The mirror walk: pages before the first row gathered, prepended, until nothing is
            // left.
            QList<store::Row> tras = busca.ultimos(4).value();
            for (auto p = tras; !p.isEmpty();) {
                p = busca.antes(tras.first(), 4).value();
                tras = p + tras;
            }
            QVERIFY2(codigos(tras) == esperado, qPrintable(caso));

            // From a row in the middle, the row itself first when asked so.
            const int meio = int(frente.size()) / 2;
            // Passing true makes the middle row the first of the three. With the filter on, 4 rows
            // give meio 2, so only the last 2 rows come back, and the expected mid(2, 3) also has
            // only 2.
            const QList<qint64> aPartir = codigos(busca.depois(frente.at(meio), 3, true).value());
            QVERIFY2(aPartir == esperado.mid(meio, 3), qPrintable(caso));
        }
    }
}

// Each row sets what is typed, whether similarity numbers and text are allowed, the scripted
// answer, and what must be found and which window must open.
void TestProductSearch::buscaprodutobarra_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("comsimilar");
    QTest::addColumn<bool>("comtexto");
    QTest::addColumn<qint64>("escolha");       // what the search or similarity window answers (0: Esc)
    QTest::addColumn<qint64>("achado");        // 0: nothing
    QTest::addColumn<QString>("buscaAberta");  // the pattern the search window opened on, if it did
    QTest::addColumn<qint64>("similarAberto"); // the product the similarity window opened on, if it did
    QTest::newRow("barcode") << QStringLiteral("7891000000028") << true << true << qint64(0) << qint64(2)
                             << QString() << qint64(0);
    QTest::newRow("deleted barcode") << QStringLiteral("7891000000059") << false << false << qint64(0)
                                     << qint64(0) << QString() << qint64(0);
    QTest::newRow("one by text") << QStringLiteral("ARRUELA") << false << true << qint64(0) << qint64(4)
                                 << QString() << qint64(0);
    QTest::newRow("text not asked") << QStringLiteral("ARRUELA") << false << false << qint64(0) << qint64(0)
                                    << QString() << qint64(0);
    // SEXTAV matches two products, so the search window opens on the pattern and the queued answer
    // picks product 3.
    QTest::newRow("several by text, one chosen") << QStringLiteral("SEXTAV") << false << true << qint64(3)
                                                 << qint64(3) << QStringLiteral("%SEXTAV%") << qint64(0);
    QTest::newRow("several by text, Esc") << QStringLiteral("SEXTAV") << false << true << qint64(0)
                                          << qint64(0) << QStringLiteral("%SEXTAV%") << qint64(0);
    // The similarity window opens on product 1, and the answer 3 is taken as the result.
    QTest::newRow("similarity number")
        << QStringLiteral(".12") << true << false << qint64(3) << qint64(3) << QString() << qint64(1);
    QTest::newRow("similarity number, Esc")
        << QStringLiteral(".12") << true << false << qint64(0) << qint64(0) << QString() << qint64(1);
    QTest::newRow("similarity not asked")
        << QStringLiteral(".12") << false << false << qint64(3) << qint64(0) << QString() << qint64(0);
    // No product has this similarity code, so no window opens and the queued answer is never used.
    QTest::newRow("unknown similarity")
        << QStringLiteral(".99") << true << false << qint64(3) << qint64(0) << QString() << qint64(0);
    // Empty input finds nothing and opens no window, even with an answer queued.
    QTest::newRow("empty") << QString() << true << true << qint64(1) << qint64(0) << QString() << qint64(0);
}

void TestProductSearch::buscaprodutobarra() {
    QFETCH(QString, codigo);
    QFETCH(bool, comsimilar);
    QFETCH(bool, comtexto);
    QFETCH(qint64, escolha);
    QFETCH(qint64, achado);
    QFETCH(QString, buscaAberta);
    QFETCH(qint64, similarAberto);
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // A non-zero answer is given to both windows. Zero leaves the search queue empty and the
    // similar answer unset, so either window that opens gives up.
    if (escolha) {
        f.busca.escolhas.push_back(escolha);
        f.similar.escolha = escolha;
    }
    auto r = terminal::buscaprodutobarra(f.ctx(), f.busca, f.similar, codigo, comsimilar, comtexto);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r.value() ? r.value()->integer(QStringLiteral("codigo")) : qint64(0), achado);
    // Only the first time the search window opened is checked.
    QCOMPARE(f.busca.pedidos.isEmpty() ? QString() : f.busca.pedidos.first().texto, buscaAberta);
    if (!buscaAberta.isEmpty()) {
        QCOMPARE(f.busca.pedidos.first().tipo, terminal::FiltroProdutos::Tipo::Texto);
        // Products 1 and 3; product 5 also has SEXTAV but is deleted.
        QCOMPARE(f.busca.pedidos.first().produtos.size(), 2);
    }
    QCOMPARE(f.similar.pedidos.isEmpty() ? qint64(0) : f.similar.pedidos.first(), similarAberto);
}

void TestProductSearch::codigoEBalanca() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // Products 2 and 5 get scale code 77, then 5 moves to 88. So 77 names only product 2, and 88
    // names only the deleted product.
    QVERIFY(f.banco().execute(QStringLiteral("UPDATE produtos SET codigo_balanca=77 WHERE codigo IN (2,5)")));
    QVERIFY(f.banco().execute(QStringLiteral("UPDATE produtos SET codigo_balanca=88 WHERE codigo=5")));
    // A string goes to the scale-code lookup and an integer to the product-code lookup. An error
    // or a missing row gives 0.
    auto codigo = [&](const QVariant& v) {
        auto r = v.typeId() == QMetaType::QString ? terminal::buscaprodutobalanca(f.banco(), v.toString())
                                                  : terminal::buscaprodutocodigo(f.banco(), v.toLongLong());
        return r && r.value() ? r.value()->integer(QStringLiteral("codigo")) : qint64(0);
    };
    QCOMPARE(codigo(qint64(3)), qint64(3));
    // Product 5 exists but is deleted, so the code lookup skips it.
    QCOMPARE(codigo(qint64(5)), qint64(0));
    QCOMPARE(codigo(QStringLiteral("77")), qint64(2));
    QCOMPARE(codigo(QStringLiteral("88")), qint64(0));
    // An empty scale code finds nothing.
    QCOMPARE(codigo(QString()), qint64(0));
}

void TestProductSearch::similares() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // Product 5 shares the code but is deleted; 1 and 3 are the only live ones.
    QCOMPARE(codigos(terminal::produtosSimilares(f.banco(), QStringLiteral("000012"), 50).value()),
             (QList<qint64>{1, 3}));
    // Products without a code are not alike to each other.
    QCOMPARE(terminal::produtosSimilares(f.banco(), QString(), 50).value().size(), 0);

    // Low stock is told with the purchase suggestion when the terminal asks for it.
    f.opcao("ZV_Mostrar_Mensagem_Estoque_baixo", true);
    // Stock 3 is below the minimum of 5. The expected 7,00 equals the average 10 less the stock 3.
    QVERIFY(
        f.banco().execute(QStringLiteral("UPDATE produtos SET qtde=3, minimo=5, medio=10 WHERE codigo=2")));
    auto r = terminal::buscaprodutobarra(f.ctx(), f.busca, f.similar, QStringLiteral("7891000000028"), false,
                                         false);
    QVERIFY(r && r.value());
    // The scripted dialogs log each message shown and count the beeps.
    QCOMPARE(f.dialogs.mensagens,
             QStringList{QStringLiteral("Estoque baixo - Sugestão de compra: 7,00 unidades ! | * * *")});
    QCOMPARE(f.dialogs.beeps, 1);
}

void TestProductSearch::notas() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // A double quote in the brand and a backslash in ref1 check how such characters end up in the
    // searchable text.
    QVERIFY(f.banco().execute(QStringLiteral("UPDATE produtos SET marca=?, ref1=? WHERE codigo=1"),
                              {QStringLiteral("GER\"DAU"), QStringLiteral("X\\1")}));
    const store::Row p = terminal::buscaprodutocodigo(f.banco(), 1).value().value();
    // A product with no notes saved yet reads back as an empty string.
    QCOMPARE(terminal::lenotasproduto(f.ctx(), 1).value(), QString());

    const QString notas = QStringLiteral("Usar com porca, ver 3/8\nDEPOSITO FUNDOS");
    QVERIFY(terminal::salvaobsprod(f.ctx(), p, notas));
    QCOMPARE(terminal::lenotasproduto(f.ctx(), 1).value(), notas);
    // The notes are written to a file named after the product code under documentos in the data
    // folder.
    QVERIFY(QFile::exists(QDir(f.ctx().pastadados()).filePath(QStringLiteral("documentos/obsprod_1.txt"))));
    // The searchable "produto" text is rebuilt from reference, description, barcode, brand, ref1
    // and notes. The slash, quote, backslash and comma come out as blanks, while the line break
    // stays.
    QCOMPARE(
        f.banco().scalar(QStringLiteral("SELECT produto FROM produtos WHERE codigo=1")).value().toString(),
        QStringLiteral("P-100 PARAFUSO SEXTAVADO 3 8 7891000000011 GER DAU  X 1    Usar com porca  ver 3 8\n"
                       "DEPOSITO FUNDOS"));
    // The notes are found by the word search from now on.
    QCOMPARE(codigos(store::productsByText(f.banco(), QStringLiteral("DEPOSITO*"), 10).value()),
             QList<qint64>{1});
}

void TestProductSearch::imagem() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    using S = terminal::ImagemProduto::Situacao;
    // No prod4 row for the product at all.
    QCOMPARE(terminal::buscaimagemproduto(f.ctx(), 1).value().situacao, S::SemImagem);

    const QString prod4 = QStringLiteral("INSERT INTO prod4 (codigo,descricao,arquivo) VALUES (?,?,?)");
    // A prod4 row with an empty file name counts as no picture.
    QVERIFY(f.banco().execute(prod4, {1, QStringLiteral("SEM ARQUIVO"), QString()}));
    QCOMPARE(terminal::buscaimagemproduto(f.ctx(), 1).value().situacao, S::SemImagem);

    // A file name whose file is missing from the pictures folder.
    QVERIFY(f.banco().execute(prod4, {2, QStringLiteral("FRENTE"), QStringLiteral("p2.jpg")}));
    auto faltando = terminal::buscaimagemproduto(f.ctx(), 2).value();
    QCOMPARE(faltando.situacao, S::NaoEncontrada);
    QCOMPARE(terminal::mensagemImagemNaoEncontrada(faltando.arquivo),
             QStringLiteral("A imagem p2.jpg não foi encontrada !"));

    // Once the file exists under imagens, it is copied to temp in the work folder. Its title joins
    // the description and the file name.
    QVERIFY(QDir(f.ctx().pastadados()).mkpath(QStringLiteral("imagens")));
    QFile foto(QDir(f.ctx().pastadados()).filePath(QStringLiteral("imagens/p2.jpg")));
    QVERIFY(foto.open(QIODevice::WriteOnly));
    foto.write("jpeg");
    foto.close();
    auto copiada = terminal::buscaimagemproduto(f.ctx(), 2).value();
    QCOMPARE(copiada.situacao, S::Copiada);
    QCOMPARE(copiada.titulo(), QStringLiteral("FRENTE p2.jpg"));
    QCOMPARE(copiada.copia, QDir(f.workDir()).filePath(QStringLiteral("temp/p2.jpg")));
    QVERIFY(QFile::exists(copiada.copia));

    // A name that would leave the pictures folder is never fetched.
    QVERIFY(f.banco().execute(prod4, {3, QStringLiteral("FORA"), QStringLiteral("../store.db")}));
    // The row names a file outside the pictures folder, and the lookup reports it as not found.
    QCOMPARE(terminal::buscaimagemproduto(f.ctx(), 3).value().situacao, S::NaoEncontrada);
}

void TestProductSearch::listaDeCompras() {
    TerminalFixture f;
    QVERIFY2(f.ok(), qPrintable(f.why()));
    parafusos(f);
    // The first add of a product returns true. Adding one already on the list returns false and
    // shows the message checked below.
    QCOMPARE(terminal::adicionalistadecompras(f.ctx(), 3).value(), true);
    QCOMPARE(terminal::adicionalistadecompras(f.ctx(), 1).value(), true);
    QCOMPARE(terminal::adicionalistadecompras(f.ctx(), 3).value(), false);
    QCOMPARE(f.dialogs.mensagens,
             QStringList{QStringLiteral("O produto já está na lista de compras | * * *")});
    QCOMPARE(f.conta(f.banco(), "listadecompras"), qint64(2));

    // Product 1 comes first, although 3 was added first.
    const auto itens = terminal::listadecompras(f.banco()).value();
    QCOMPARE(itens.size(), 2);
    const auto& i = itens.first();
    QCOMPARE(i.codigo, qint64(1));
    QCOMPARE(i.ref, QStringLiteral("P-100"));
    QCOMPARE(i.venda, dec("1.5"));
    // The date comes from the fixture's fixed clock, the user from the signed-in attendant, and
    // the terminal from its identity.
    QCOMPARE(i.data_insercao, QDate(2024, 3, 15));
    QCOMPARE(i.funcion, Atendente);
    QCOMPARE(i.funcionario, QStringLiteral("JOAO CAIXA"));
    QCOMPARE(i.terminal, QStringLiteral("caixa1"));

    // Removing product 1 leaves only 3.
    QVERIFY(terminal::retiralistadecompras(f.banco(), 1));
    QCOMPARE(terminal::listadecompras(f.banco()).value().first().codigo, qint64(3));
    QVERIFY(terminal::limpalistadecompras(f.banco()));
    QCOMPARE(f.conta(f.banco(), "listadecompras"), qint64(0));
}

// Expected layout: a UTF-8 byte-order mark, fields ended by ';' (the last one too), CRLF line
// ends, and values in single quotes while titles are bare.
void TestProductSearch::csvEsperado() {
    const QByteArray csv = terminal::textoCsv({QStringLiteral("Código"), QStringLiteral("Descrição")},
                                              {{QStringLiteral("12"), QStringLiteral("PARAFUSO")}});
    QCOMPARE(csv, QByteArray("\xEF\xBB\xBF") +
                      QStringLiteral("Código;Descrição;\r\n'12';'PARAFUSO';\r\n").toUtf8());
    // ".csv" is added only when missing; an upper-case extension is kept as it is.
    QCOMPARE(terminal::nomeArquivoCsv(QStringLiteral("/tmp/lista")), QStringLiteral("/tmp/lista.csv"));
    QCOMPARE(terminal::nomeArquivoCsv(QStringLiteral("/tmp/lista.CSV")), QStringLiteral("/tmp/lista.CSV"));
}

// Values with the separator, quotes, empties, accents and line breaks, which the reader must give
// back unchanged.
void TestProductSearch::csvIdaEVolta_data() {
    QTest::addColumn<QStringList>("titulos");
    QTest::addColumn<QStringList>("valores");
    QTest::newRow("semicolons") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                << QStringList{QStringLiteral("CABO; USB"), QStringLiteral(";")};
    QTest::newRow("quotes") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                            << QStringList{QStringLiteral("D'AGUA"), QStringLiteral("'';'\"")};
    QTest::newRow("empty and accents") << QStringList{QStringLiteral("Descrição"), QStringLiteral("Preço R$")}
                                       << QStringList{QString(), QStringLiteral("AÇÚCAR 1,50")};
    QTest::newRow("line break in a value")
        << QStringList{QStringLiteral("Obs")} << QStringList{QStringLiteral("linha 1\r\nlinha 2")};
    QTest::newRow("title with a semicolon")
        << QStringList{QStringLiteral("Qtde;Un")} << QStringList{QStringLiteral("3")};
}

// Writes the row twice; reading must give back the titles and then both rows.
void TestProductSearch::csvIdaEVolta() {
    QFETCH(QStringList, titulos);
    QFETCH(QStringList, valores);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("grade.csv"));
    QVERIFY(terminal::gravacsv(arquivo, titulos, {valores, valores}));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(terminal::lecsv(f.readAll()), (QList<QStringList>{titulos, valores, valores}));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProductSearch)
#include "tst_product_search.moc"
