// The demo shop and the generated catalogues: codes that scanners and the NFC-e accept, operators who can
// log in, payments for every event, searchable products, offers around the day, repeatable catalogues.
#include "common/password.h"
#include "common/rights.h"
#include "common/text.h"
#include "store/products.h"
#include "store/tdm.h"
#include "tools/demo_data.h"
#include "tools/schema_files.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;

namespace {

// A leap day: birthdays "this month" must still be real dates.
const QDate Today(2024, 2, 29);

// Lays out a local working folder whose data lives under "dados", then opens the shop in it;
// either failure gives null.
std::unique_ptr<store::Tdm> openShop(const QString& dir, const QString& tag) {
    store::PathConnection c;
    c.local = true;
    c.dados = dir + QStringLiteral("/dados");
    if (!tools::prepareWorkDir(dir, c)) return nullptr;
    auto tdm = store::Tdm::open(dir, tag);
    return tdm ? std::move(tdm).value() : nullptr;
}

// Returns the first column of each row as text; a failed query gives an empty list, the same as no
// rows.
QStringList column(store::Database& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    auto rows = db.rows(sql, values);
    if (rows)
        for (const store::Row& r : rows.value())
            out << r.value(r.record().fieldName(0)).toString();
    return out;
}

// Mod-11 check digits of CPF (weights from 10 or 11 down) and CNPJ (2..9 from the right).
bool validCpfOrCnpj(const QString& formatted) {
    const QString d = extraidigitos(formatted);
    if (d.size() != 11 && d.size() != 14) return false;
    // k = 2 checks the first of the two final digits, k = 1 the last; the second pass also weighs
    // the first check digit. For CPF digits 111444777 the weights run 10 down to 2, the sum is
    // 162, 162 % 11 = 8, and the digit must be 11 - 8 = 3.
    for (int k = 2; k >= 1; --k) {
        const int n = int(d.size()) - k;
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            // For 14 digits the weights cycle 2..9 from the right: with n = 12, i = 11 weighs 2
            // and i = 4 weighs 9.
            const int weight = d.size() == 11 ? n + 1 - i : 2 + (n - 1 - i) % 8;
            sum += d.at(i).digitValue() * weight;
        }
        const int r = sum % 11;
        // Remainders 0 and 1 map to digit 0; any other r maps to 11 - r.
        if (d.at(n).digitValue() != (r < 2 ? 0 : 11 - r)) return false;
    }
    return true;
}

} // namespace

// All slots share the demo shop that initTestCase fills, so each relies on that fill having
// succeeded.
class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesAStoreWithData();
    void codesAreValidGtins_data();
    void codesAreValidGtins();
    void codesAreUnique_data();
    void codesAreUnique();
    void everyEventHasAMethod();
    void operatorRights_data();
    void operatorRights();
    void kitHasComponents();
    void offersAroundToday();
    void weighedGoodsFitTheLabelMask();
    void wordSearch_data();
    void wordSearch();
    void customersAndShop();
    void schemasInTheWorkingFolder();
    // Last: it appends to the demo store.
    void generatedCatalogue();

private:
    store::Database& banco() { return m_shop->banco(); }
    // Lists the values of a product column held by more than one row, with the column name quoted
    // by the store's dialect.
    QStringList duplicates(store::Database& db, const QString& col) {
        return column(
            db, QStringLiteral("SELECT %1 FROM produtos WHERE %1 IS NOT NULL GROUP BY %1 HAVING COUNT(*)>1")
                    .arg(db.dialect().id(col)));
    }

    // Holds every folder used here: the demo shop, the three catalogue shops and the schema
    // folder.
    QTemporaryDir m_dir;
    std::unique_ptr<store::Tdm> m_shop;
};

// The demo data is dated Today, so every date check below is measured from the same leap day.
void TestDemo::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_shop = openShop(m_dir.filePath(QStringLiteral("loja")), QStringLiteral("demo"));
    QVERIFY(m_shop);
    const Status s = tools::fillDemoData(banco(), Today);
    QVERIFY2(s, qPrintable(s.error()));
}

// Filling a shop that already has products must fail and leave the product count unchanged.
void TestDemo::refusesAStoreWithData() {
    const QString before = column(banco(), QStringLiteral("SELECT COUNT(*) FROM produtos")).value(0);
    QVERIFY(!tools::fillDemoData(banco(), Today));
    QCOMPARE(column(banco(), QStringLiteral("SELECT COUNT(*) FROM produtos")).value(0), before);
}

void TestDemo::codesAreValidGtins_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("prefix");
    // Nothing may start with "2": the item field takes such codes for weighed-goods labels.
    QTest::newRow("barcodes") << QStringLiteral("SELECT barra FROM produtos WHERE barra IS NOT NULL")
                              << QStringLiteral("789");
    QTest::newRow("badges") << QStringLiteral("SELECT id FROM funcion WHERE id IS NOT NULL")
                            << QStringLiteral("56");
    QTest::newRow("customer cards") << QStringLiteral("SELECT id FROM cliente") << QStringLiteral("5401");
}

// Each code must be 13 characters, pass the GTIN check, carry its prefix, and be distinct from the
// others in its column.
void TestDemo::codesAreValidGtins() {
    QFETCH(QString, sql);
    QFETCH(QString, prefix);
    const QStringList codes = column(banco(), sql);
    // Without rows the loop below would pass on nothing.
    QVERIFY(!codes.isEmpty());
    for (const QString& c : codes) {
        QVERIFY2(c.size() == 13 && gtinvalido(c), qPrintable(c));
        QVERIFY2(c.startsWith(prefix), qPrintable(c));
    }
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
}

void TestDemo::codesAreUnique_data() {
    QTest::addColumn<QString>("col");
    // Barcodes are covered with the GTIN checks.
    for (const char* c : {"ref", "ref1", "ref2", "ref3", "ref4"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// The column must hold at least one value, or the duplicate check would pass on nothing.
void TestDemo::codesAreUnique() {
    QFETCH(QString, col);
    QVERIFY(
        !column(banco(),
                QStringLiteral("SELECT %1 FROM produtos WHERE %1 IS NOT NULL").arg(banco().dialect().id(col)))
             .isEmpty());
    QCOMPARE(duplicates(banco(), col), QStringList());
}

// Events 0 to 9 each need at least one payment method.
void TestDemo::everyEventHasAMethod() {
    for (int evento = 0; evento <= 9; ++evento)
        QVERIFY2(!column(banco(), QStringLiteral("SELECT descricao FROM formas WHERE evento=?"), {evento})
                      .isEmpty(),
                 qPrintable(QString::number(evento)));
    // Shortcuts must be single upper-case letters, none used twice.
    const QStringList shortcuts = column(banco(), QStringLiteral("SELECT atalho FROM formas"));
    QCOMPARE(QSet<QString>(shortcuts.begin(), shortcuts.end()).size(), shortcuts.size());
    for (const QString& a : shortcuts)
        QVERIFY2(a.size() == 1 && a.at(0).isUpper(), qPrintable(a));
    // Plans name their method by description: it must exist and create receivables.
    QCOMPARE(column(banco(), QStringLiteral("SELECT d.descricao FROM desdobra d LEFT JOIN formas f "
                                            "ON f.descricao=d.forma AND f.evento=1 WHERE f.codigo IS NULL")),
             QStringList());
}

// The supervisor gets one row per right in Direitos; the cashier and seller get a few rights each,
// held and not held.
void TestDemo::operatorRights_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("holds");
    for (const Direito& d : Direitos)
        QTest::addRow("supervisor %d", d.codigo)
            << QStringLiteral("SUPERVISOR") << QStringLiteral("1234") << d.codigo << true;
    for (int r : {211, 215, 238})
        QTest::addRow("cashier %d", r) << QStringLiteral("CAIXA") << QStringLiteral("1111") << r << true;
    for (int r : {236, 241, 246})
        QTest::addRow("cashier lacks %d", r)
            << QStringLiteral("CAIXA") << QStringLiteral("1111") << r << false;
    QTest::newRow("seller logs in") << QStringLiteral("VENDEDOR") << QStringLiteral("2222") << 211 << true;
    QTest::newRow("seller lacks 236") << QStringLiteral("VENDEDOR") << QStringLiteral("2222") << 236 << false;
}

void TestDemo::operatorRights() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, right);
    QFETCH(bool, holds);
    // An empty row means no operator with that login.
    auto op =
        banco().firstRow(QStringLiteral("SELECT codigo, senha, id FROM funcion WHERE codenome=?"), {login});
    QVERIFY(op && !op.value().isEmpty());
    // The prompt upper-cases what is typed before checking it.
    QVERIFY(verifyPassword(password.toUpper(), op.value().text(QStringLiteral("senha"))));
    // A right is held when at least one access row under the operator's code names it.
    auto held = banco().scalar(
        QStringLiteral("SELECT COUNT(*) FROM funcion, acessos WHERE acessos.codigo=funcion.codigo "
                       "AND acesso=? AND funcion.codenome=?"),
        {right, login});
    QVERIFY(held);
    QCOMPARE(held.value().toInt() > 0, holds);
    // Code 1 stands for the automatic operator and must never authorise anything itself.
    QCOMPARE(column(banco(), QStringLiteral("SELECT acesso FROM acessos WHERE codigo=1")), QStringList());
}

// Kits are the products listed in prod1; each must have at least three components and some
// component with a quantity above 1.
void TestDemo::kitHasComponents() {
    auto kits = banco().rows(
        QStringLiteral("SELECT produto, COUNT(*) AS n, MAX(qtde) AS maior FROM prod1 GROUP BY produto"));
    QVERIFY(kits && !kits.value().isEmpty());
    for (const store::Row& k : kits.value()) {
        QVERIFY(k.integer(QStringLiteral("n")) >= 3);
        QVERIFY(k.decimal(QStringLiteral("maior")) > Decimal(1));
    }
    // Every component is a live product and the kit itself is one too.
    QCOMPARE(column(banco(), QStringLiteral(
                                 "SELECT p1.codigo FROM prod1 p1 LEFT JOIN produtos p ON p.codigo=p1.codigo "
                                 "AND p.apagado IS NOT TRUE WHERE p.codigo IS NULL")),
             QStringList());
    // This join does not look at apagado, so the kit only has to exist as a product row.
    QCOMPARE(
        column(banco(),
               QStringLiteral("SELECT p1.produto FROM prod1 p1 LEFT JOIN produtos p ON p.codigo=p1.produto "
                              "WHERE p.codigo IS NULL")),
        QStringList());
}

// Every offer must undercut its product's price without passing the discount floor, and the set
// must cover offers running, expired, for today only and ending at noon today.
void TestDemo::offersAroundToday() {
    auto rows = banco().rows(QStringLiteral("SELECT o.venda, o.dti, o.hi, o.dtf, o.hf, p.venda AS preco, "
                                            "p.desconto FROM ofertas o JOIN produtos p ON p.codigo=o.codigo"));
    QVERIFY(rows);
    int current = 0, expired = 0, todayOnly = 0, untilNoon = 0;
    for (const store::Row& r : rows.value()) {
        const store::Offer o{r.decimal(QStringLiteral("venda")), r.date(QStringLiteral("dti")),
                             r.time(QStringLiteral("hi")), r.date(QStringLiteral("dtf")),
                             r.time(QStringLiteral("hf"))};
        const Decimal preco = r.decimal(QStringLiteral("preco"));
        // The offer price must lie strictly between zero and the list price.
        QVERIFY(o.venda > Decimal(0) && o.venda < preco);
        // Within the product's maximum discount: a cashier sells it without a supervisor's release.
        const Decimal piso = preco - preco * r.decimal(QStringLiteral("desconto")) / Decimal(100);
        QVERIFY2(o.venda >= piso, qPrintable(o.venda.toString() + QStringLiteral(" < ") + piso.toString()));
        QVERIFY(o.dti <= o.dtf);
        // An offer counts as current when it applies at 10:00 on Today.
        current += store::offerApplies(o, Today, QTime(10, 0)) ? 1 : 0;
        expired += o.dtf < Today ? 1 : 0;
        // An offer that starts and ends on Today with a start time after midnight.
        todayOnly += o.dti == Today && o.dtf == Today && o.hi > QTime(0, 0) ? 1 : 0;
        // An offer that started before Today and ends at 12:00 on Today.
        untilNoon += o.dti < Today && o.dtf == Today && o.hf == QTime(12, 0) ? 1 : 0;
    }
    QVERIFY(current > 0);
    QVERIFY(expired > 0);
    QCOMPARE(todayOnly, 1);
    QCOMPARE(untilNoon, 1);
}

void TestDemo::weighedGoodsFitTheLabelMask() {
    const QString mask =
        column(banco(), QStringLiteral("SELECT balanca_mascara_leitura FROM sistema")).value(0);
    // The item field only decodes 13-character labels that begin with "2".
    QCOMPARE(mask.size(), 13);
    QVERIFY(mask.startsWith(u'2'));
    // The number of C positions bounds the scale codes checked below.
    const int codeDigits = int(mask.count(u'C'));
    QVERIFY(codeDigits > 0 && mask.count(u'T') > 0);
    // Every product flagged for the scale must be sold by KG and have a code that fits the mask.
    auto rows =
        banco().rows(QStringLiteral("SELECT un, codigo_balanca FROM produtos WHERE balanca=?"), {true});
    QVERIFY(rows && !rows.value().isEmpty());
    QSet<qint64> codes;
    for (const store::Row& r : rows.value()) {
        const qint64 code = r.integer(QStringLiteral("codigo_balanca"));
        QCOMPARE(r.text(QStringLiteral("un")), QStringLiteral("KG"));
        // With four C positions, 9999 fits and 10000 does not.
        QVERIFY(code > 0 && QString::number(code).size() <= codeDigits);
        QVERIFY2(!codes.contains(code), "a scale code names one product");
        codes.insert(code);
    }
}

// Each row gives a search pattern, the folded words every hit must contain, and bounds on the hit
// count.
void TestDemo::wordSearch_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    const QStringList arroz{QStringLiteral("arroz")};
    // A trailing "*" makes a prefix search; the pattern's case must not matter.
    QTest::newRow("ambiguous word") << QStringLiteral("ARROZ*") << arroz << 10 << 10'000;
    // The pattern has no accents, yet it must find the accented descriptions.
    QTest::newRow("accents ignored") << QStringLiteral("acucar*") << QStringList{QStringLiteral("acucar")}
                                     << 2 << 10'000;
    QTest::newRow("two words") << QStringLiteral("FEIJAO CARIOCA")
                               << QStringList{QStringLiteral("feijao"), QStringLiteral("carioca")} << 2
                               << 10'000;
    // A group name and a word in the description are searched together.
    QTest::newRow("group name") << QStringLiteral("laticinios leite*")
                                << QStringList{QStringLiteral("laticinios"), QStringLiteral("leite")} << 2
                                << 10'000;
    // A main reference and the kit's name must each find exactly one product.
    QTest::newRow("main reference") << QStringLiteral("MER0001") << QStringList{QStringLiteral("mer0001")}
                                    << 1 << 1;
    QTest::newRow("kit") << QStringLiteral("cesta basica") << QStringList{QStringLiteral("cesta")} << 1 << 1;
}

void TestDemo::wordSearch() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, words);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    // The search yields an SQL condition with its bound values, which are appended after WHERE in
    // order.
    auto cond = banco().textSearch("produtos", "produto", pattern);
    QVERIFY(cond);
    auto rows = banco().rows(QStringLiteral("SELECT produto FROM produtos WHERE ") + cond.value().sql,
                             cond.value().values);
    QVERIFY2(rows, qPrintable(rows.error()));
    QVERIFY2(rows.value().size() >= atLeast && rows.value().size() <= atMost,
             qPrintable(QString::number(rows.value().size())));
    for (const store::Row& r : rows.value()) {
        // The expected words are lower-case and unaccented, so each hit is folded the same way
        // before the substring check.
        const QString memo = store::foldForSearch(r.text(QStringLiteral("produto")));
        for (const QString& w : words)
            QVERIFY2(memo.contains(w), qPrintable(memo));
    }
}

// The shop's CNPJ and every customer's document must pass the mod-11 check, and all customers
// share the shop's UF.
void TestDemo::customersAndShop() {
    auto shop = banco().firstRow(QStringLiteral("SELECT * FROM sistema"));
    QVERIFY(shop && !shop.value().isEmpty());
    QVERIFY(validCpfOrCnpj(shop.value().text(QStringLiteral("cnpj"))));
    const QString uf = shop.value().text(QStringLiteral("uf"));

    // Customer 1 is the anonymous consumer and is the only one spared the document check.
    QCOMPARE(column(banco(), QStringLiteral("SELECT nome FROM cliente WHERE codigo=1")),
             QStringList{QStringLiteral("CONSUMIDOR")});
    auto customers = banco().rows(QStringLiteral("SELECT codigo, cnpj, uf, dtnascim FROM cliente"));
    QVERIFY(customers && customers.value().size() >= 10);
    int birthdays = 0;
    for (const store::Row& c : customers.value()) {
        const QString doc = c.text(QStringLiteral("cnpj"));
        QVERIFY2(c.integer(QStringLiteral("codigo")) == 1 || validCpfOrCnpj(doc), qPrintable(doc));
        QCOMPARE(c.text(QStringLiteral("uf")), uf);
        if (!c.isNull(QStringLiteral("dtnascim"))) {
            QVERIFY(c.date(QStringLiteral("dtnascim")).isValid());
            // Only customers born in Today's month count, which on this leap day is February; at
            // least two are needed.
            birthdays += c.date(QStringLiteral("dtnascim")).month() == Today.month() ? 1 : 0;
        }
    }
    QVERIFY(birthdays >= 2);
    // The technical responsible of the NFC-e is a company of the register.
    auto tech = banco().scalar(QStringLiteral("SELECT cnpj FROM cliente WHERE codigo=?"),
                               {shop.value().value(QStringLiteral("codigo_cliente_responsavel_tecnico"))});
    QVERIFY(tech);
    // Fourteen digits mean a CNPJ, so the responsible party is a company.
    QCOMPARE(extraidigitos(tech.value().toString()).size(), 14);
}

void TestDemo::generatedCatalogue() {
    // Each generated catalogue must hold exactly this many products.
    constexpr int Count = 3000;
    // Joins the main columns of each product into one line, in code order, so whole catalogues can
    // be compared.
    const auto snapshot = [](store::Database& db) {
        return column(
            db, QStringLiteral("SELECT codigo || ' ' || barra || ' ' || ref || ' ' || ref1 || ' ' || ref4 "
                               "|| ' ' || descricao || ' ' || venda FROM produtos ORDER BY codigo"));
    };
    QStringList first;
    // Shops a and b use the same seed and must come out identical; shop c uses another seed and
    // must differ.
    for (const auto& [tag, seed] : {std::pair{"a", 7u}, std::pair{"b", 7u}, std::pair{"c", 8u}}) {
        // Each catalogue goes into an empty shop in its own folder.
        auto shop = openShop(m_dir.filePath(QString::fromLatin1(tag)), QString::fromLatin1(tag));
        QVERIFY(shop);
        const Status s = tools::generateCatalogue(shop->banco(), Count, seed);
        QVERIFY2(s, qPrintable(s.error()));
        const QStringList rows = snapshot(shop->banco());
        QCOMPARE(rows.size(), Count);
        // The first catalogue becomes the reference the other two are compared with.
        if (first.isEmpty())
            first = rows;
        else if (seed == 7u)
            QCOMPARE(rows, first);
        else
            QVERIFY(rows != first);
    }

    // Appended to the demo shop: codes continue, and no code clashes with the shop's own.
    const qint64 max =
        column(banco(), QStringLiteral("SELECT MAX(codigo) FROM produtos")).value(0).toLongLong();
    // max is read before appending; the new codes must then start at max + 1 and number Count, so
    // with max 120 the row reads "121 3000".
    const Status s = tools::generateCatalogue(banco(), Count, 7);
    QVERIFY2(s, qPrintable(s.error()));
    QCOMPARE(column(banco(),
                    QStringLiteral("SELECT MIN(codigo) || ' ' || COUNT(*) FROM produtos WHERE codigo>?"),
                    {max}),
             QStringList{QStringLiteral("%1 %2").arg(max + 1).arg(Count)});
    // No barcode or reference may repeat across the demo products and the appended ones.
    for (const char* c : {"barra", "ref", "ref1", "ref2", "ref3", "ref4"})
        QCOMPARE(duplicates(banco(), QString::fromLatin1(c)), QStringList());
    for (const QString& b :
         column(banco(), QStringLiteral("SELECT barra FROM produtos WHERE codigo>?"), {max}))
        QVERIFY2(gtinvalido(b) && b.size() == 13, qPrintable(b));

    // The full text follows the new rows.
    const QString ref =
        column(banco(), QStringLiteral("SELECT ref FROM produtos WHERE codigo=?"), {max + 1}).value(0);
    // The first new product's reference must find exactly that product, showing the search covers
    // rows added after the demo fill.
    auto cond = banco().textSearch("produtos", "produto", ref);
    QVERIFY(cond);
    auto found = banco().rows(QStringLiteral("SELECT codigo FROM produtos WHERE ") + cond.value().sql,
                              cond.value().values);
    QVERIFY(found && found.value().size() == 1);
}

// The program carries the official schemas and lays them out as the fiscal module looks for them: the
// NFC-e's package at the top, each event's package in its own folder. A file the shop replaced stays.
void TestDemo::schemasInTheWorkingFolder() {
    const QString pasta = m_dir.filePath(QStringLiteral("trabalho/Schemas"));
    // The result is the number of files written.
    auto n = tools::instalaEsquemas(pasta);
    QVERIFY2(n, qPrintable(n.error()));
    QVERIFY(n.value() > 20);
    // Files must be non-empty both at the top of the folder and inside each event's subfolder.
    for (const char* f : {"nfe_v4.00.xsd", "inutNFe_v4.00.xsd", "Evento_Canc_PL_v1.01/envEventoCancNFe_v1.00.xsd",
                          "Evento_CancSubst_v1.00/envEventoCancSubst_v1.00.xsd", "ConsCad_v2.00/consCad_v2.00.xsd",
                          "FONTES.md"})
        QVERIFY2(QFileInfo(QDir(pasta).filePath(QString::fromLatin1(f))).size() > 0, f);
    // The shop's own copy replaces the NFC-e schema before the second install.
    QFile proprio(QDir(pasta).filePath(QStringLiteral("nfe_v4.00.xsd")));
    QVERIFY(proprio.open(QIODevice::WriteOnly | QIODevice::Truncate));
    proprio.write("<!-- pacote novo -->");
    proprio.close();
    // A second install writes nothing at all, and the replaced file keeps its content.
    auto again = tools::instalaEsquemas(pasta);
    QVERIFY(again && again.value() == 0);
    QVERIFY(proprio.open(QIODevice::ReadOnly));
    QCOMPARE(proprio.readAll(), QByteArray("<!-- pacote novo -->"));
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
