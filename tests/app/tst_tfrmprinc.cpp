// The terminal window driven by its keys on a demo shop: start-up, selling, removing, cancelling, the
// function keys, the rights of the buttons, a second copy and a restart with an unfinished sale.
#include "app/sale_grid_model.h"
#include "app/startup.h"
#include "app/tfrmconsultapreco.h"
#include "app/tfrmprinc.h"
#include "common/formats.h"
#include "scripted_dialogs.h"
#include "store/journal.h"
#include "store/tdm.h"
#include "terminal/entry_row.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quelvo;
using namespace quelvo::test;

// Lets the test data columns carry Modulo values, as the QList<Modulo> column of
// teclasDeFuncao_data does.
Q_DECLARE_METATYPE(quelvo::Modulo)

namespace {

// Every Terminal's fixed clock reads this time; Loja::cria fills the demo data 30 days before it,
// and the log file Loja::log reads is named after its date.
const QDateTime Agora(QDate(2024, 3, 15), QTime(10, 30, 0));
// A demo barcode; tests find its product through the produtos.barra column, and editaLinha expects
// the reference MER0001 for it.
const QString Barra = QStringLiteral("7891037000001");
// A scale label: vende_data expects it to sell the product whose codigo_balanca is 1, with
// quantity 0,400.
const QString EtiquetaBalanca = QStringLiteral("2000010006762");

// The other subsystems, recording what the window asked of them.
struct ModulosGravados : ModulosIndisponiveis {
    // Every module the window asked for, in order; teclasDeFuncao compares it with the expected
    // list, and direitosRecusados expects it to stay empty.
    QList<Modulo> abertos;
    QList<terminal::PassagemFechamento> fechamentos;
    // Records the module and answers Efeito::Feito, whichever module it is.
    Efeito abre(Modulo modulo, TerminalContext&) override {
        abertos << modulo;
        return Efeito::Feito;
    }
    // Records the closing request and answers Efeito::Nenhum; fechaVenda then finds the sale still
    // on the screen, as after an abandoned closing.
    Efeito fechamento(TerminalContext&, const terminal::PassagemFechamento& passagem) override {
        fechamentos << passagem;
        return Efeito::Nenhum;
    }
};

// Copies folder `de` into `para`, files and subfolders.
bool copiaPasta(const QString& de, const QString& para) {
    // Recurses into each subfolder. The first folder that cannot be made, or file that cannot be
    // copied, stops the copy with false and leaves what was already copied.
    QDir origem(de);
    if (!QDir().mkpath(para)) return false;
    // NoDotAndDotDot keeps "." and ".." out, which would otherwise recurse without end; without
    // QDir::Hidden, hidden entries are not listed and so are not copied.
    for (const QFileInfo& i : origem.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString destino = QDir(para).filePath(i.fileName());
        // QFile::copy fails when the destination file already exists, so `para` is expected to be
        // empty or new.
        if (i.isDir() ? !copiaPasta(i.filePath(), destino) : !QFile::copy(i.filePath(), destino))
            return false;
    }
    return true;
}

// A demo shop in a scratch working folder. The shop is built once and each test works on its own copy.
class Loja {
public:
    // Builds the shop in `pasta`.
    static QString cria(const QString& pasta) {
        // A local connection with every other field left at its default, as on a new terminal;
        // prepareWorkDir therefore also creates the data folder.
        store::PathConnection c;
        c.local = true;
        if (auto s = tools::prepareWorkDir(pasta, c); !s) return s.error();
        auto tdm = store::Tdm::open(pasta, connectionName(QStringLiteral("demo")));
        if (!tdm) return tdm.error();
        // Filled a month ago: the demo's offers have ended by now, so its products sell at their list
        // price, which is their floor, and the cashier is not asked for the floor right.
        if (auto s = tools::fillDemoData(tdm.value()->banco(), Agora.date().addDays(-30)); !s)
            return s.error();
        // An empty string means the shop was built. initTestCase keeps this result, and
        // LOJA_PRONTA fails every test when it is not empty.
        return {};
    }
    // Copies the model shop into a fresh temporary folder. m_ok is false when that folder is
    // invalid or the copy fails, and the QTemporaryDir removes the copy when the Loja is
    // destroyed.
    explicit Loja(const QString& modelo) { m_ok = m_dir.isValid() && copiaPasta(modelo, m_dir.path()); }
    bool ok() const { return m_ok; }
    QString pasta() const { return m_dir.path(); }
    // Reads the day's log under qfx_log; the file name carries Agora's date, and an unreadable or
    // missing file gives an empty string, so the tests' contains checks then fail.
    QString log() const {
        QFile f(QDir(pasta()).filePath(QStringLiteral("qfx_log/ZV_log_20240315.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// One running terminal on a working folder: its own stores, dialogs, modules and window.
class Terminal {
public:
    // When the store cannot open, erro holds the reason and ctx, instancia and janela stay null;
    // inicia then returns false.
    explicit Terminal(const QString& pasta) {
        auto tdm = store::Tdm::open(pasta, connectionName(QStringLiteral("terminal")));
        if (!tdm) {
            erro = tdm.error();
            return;
        }
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), relogio, dialogs,
            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
        // The instance guard is keyed on the working folder, so a second Terminal on the same
        // folder, as in segundaCopia, sees the first one running.
        instancia = std::make_unique<SingleInstance>(pasta);
        janela = std::make_unique<Tfrmprinc>(*ctx, modulos, *instancia);
    }

    // Shows the window and waits for its first activation; whether the terminal is working.
    bool inicia() {
        // Covers a Terminal whose store failed to open in the constructor.
        if (!janela) return false;
        // The spy exists before show() because the signal may be emitted during show itself.
        QSignalSpy iniciado(janela.get(), &Tfrmprinc::iniciado);
        janela->show();
        // Only when nothing came during show() does it wait, for up to 10 s; the first argument of
        // the first emission then tells whether the start was accepted.
        if (iniciado.isEmpty() && !iniciado.wait(10000)) return false;
        if (!iniciado.first().first().toBool()) return false;
        return QTest::qWaitForWindowActive(janela.get());
    }
    // Log-in and shift opening of a fresh shop.
    bool entra(const QString& usuario = QStringLiteral("CAIXA"),
               const QString& senha = QStringLiteral("1111")) {
        // The password answers the log-in prompt, and the queued yes answers the question of
        // opening the shift on the fresh shop.
        dialogs.senhas.push_back(Senha::digitada(usuario, senha));
        dialogs.respostas.push_back(true);
        return inicia();
    }

    // T defaults to QLineEdit, the type of most fields the tests read; a null result means no
    // child of that type has the name.
    template <class T = QLineEdit> T* w(const char* nome) {
        return janela->findChild<T*>(QString::fromLatin1(nome));
    }
    QLineEdit* ref() { return w("edtref"); }
    QTableView* grade() { return w<QTableView>("dbgridprod"); }

    // Types `texto` in the item field and Enter, then Enter through the fields until the item field has
    // the focus again (field by field, a line is written from the discount field).
    void vende(const QString& texto) {
        QTest::keyClicks(ref(), texto);
        QTest::keyClick(ref(), Qt::Key_Return);
        // At most five Enters, so a focus that never returns to the item field ends the loop
        // instead of hanging; the later checks then fail.
        for (int i = 0; i < 5 && QApplication::focusWidget() != ref(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The table name is pasted into the SQL; the tests pass fixed names, on the local store
    // (dblocal) or the shop's (banco).
    qint64 conta(store::Database& db, const char* tabela) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela)))
            .value()
            .toLongLong();
    }

    // Set only when the store did not open in the constructor.
    QString erro;
    FixedClock relogio{Agora};
    ScriptedDialogs dialogs;
    ModulosGravados modulos;
    std::unique_ptr<TerminalContext> ctx;
    std::unique_ptr<SingleInstance> instancia;
    std::unique_ptr<Tfrmprinc> janela;
};

// The first column of the query's single row, read as qint64; the query takes exactly one bound
// value.
qint64 codigoDe(Terminal& t, const QString& sql, const QVariant& chave) {
    return t.ctx->banco().scalar(sql, {chave}).value().toLongLong();
}

} // namespace

class TestTfrmprinc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void vende_data();
    void vende();
    void leitorDeCodigos();
    void codigoColadoComNul();
    void apagaLinha_data();
    void apagaLinha();
    void limpaVenda();
    void editaLinha();
    void selecionaCliente_data();
    void selecionaCliente();
    void fechaVenda_data();
    void fechaVenda();
    void teclasDeFuncao_data();
    void teclasDeFuncao();
    void direitosRecusados_data();
    void direitosRecusados();
    void segundaCopia();
    void retomaVendaComCliente();
    void logInRecusado();
    void vendaInterrompidaSemBanco();
    void consultaPreco_data();
    void consultaPreco();
    void coresDaGrade_data();
    void coresDaGrade();

private:
    // The shop built once by initTestCase; LOJA_PRONTA copies it for each test, so every test
    // starts from the same data without filling the demo again.
    QTemporaryDir m_modelo;
    QString m_erroModelo;
    // Each test's own copy; init resets it, so the previous copy and its folder go before the next
    // test builds one.
    std::unique_ptr<Loja> m_loja;
};

// QVERIFY returns from the enclosing function, so this only works inside a test function; the
// do/while(0) makes it a single statement after an if.
#define LOJA_PRONTA()                                                                                        \
    do {                                                                                                     \
        QVERIFY2(m_erroModelo.isEmpty(), qPrintable(m_erroModelo));                                          \
        m_loja = std::make_unique<Loja>(m_modelo.path());                                                    \
        QVERIFY(m_loja->ok());                                                                               \
    } while (0)

void TestTfrmprinc::initTestCase() {
    // A failure is kept rather than reported here, so each test names the cause through
    // LOJA_PRONTA.
    m_erroModelo = Loja::cria(m_modelo.path());
}

void TestTfrmprinc::init() {
    m_loja.reset();
}

void TestTfrmprinc::vende_data() {
    // 0 is the normal entry mode and 1 the quick mode, written to path.ZV_formaoperacao before the
    // terminal starts.
    QTest::addColumn<int>("formaoperacao");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("pesado"); // the product is found by its scale code 1, else by Barra
    QTest::addColumn<QString>("qtde");
    QTest::newRow("código de barras") << 0 << Barra << false << QStringLiteral("1,000");
    // A number and "*" before the code sets the quantity: "3*" sells 3, shown as "3,000".
    QTest::newRow("3* e o código") << 0 << QStringLiteral("3*") + Barra << false << QStringLiteral("3,000");
    QTest::newRow("etiqueta da balança") << 0 << EtiquetaBalanca << true << QStringLiteral("0,400");
    QTest::newRow("modo rápido") << 1 << Barra << false << QStringLiteral("1,000");
    QTest::newRow("modo rápido, 3* e o código")
        << 1 << QStringLiteral("3*") + Barra << false << QStringLiteral("3,000");
}

void TestTfrmprinc::vende() {
    QFETCH(int, formaoperacao);
    QFETCH(QString, digitado);
    QFETCH(bool, pesado);
    QFETCH(QString, qtde);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    // The mode is written before entra(), so the window's start reads it.
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formaoperacao=?"), {formaoperacao}));
    QVERIFY(t.entra());
    QCOMPARE(t.janela->windowTitle(), QStringLiteral("Quelvo e vendas - v.") + versaodoprograma());
    QCOMPARE(QApplication::focusWidget(), t.ref());

    t.vende(digitado);

    const auto linhas = terminal::linhasDaVenda(t.ctx->dblocal()).value();
    QCOMPARE(linhas.size(), 1);
    const qint64 produto =
        pesado ? codigoDe(t, QStringLiteral("SELECT codigo FROM produtos WHERE codigo_balanca=?"), 1)
               : codigoDe(t, QStringLiteral("SELECT codigo FROM produtos WHERE barra=?"), Barra);
    QCOMPARE(linhas.first().integer(QStringLiteral("codigo")), produto);
    // textoQtde shows three decimals with a comma, for example 3 as "3,000" and the weighed 0.4 as
    // "0,400".
    QCOMPARE(terminal::textoQtde(linhas.first().decimal(QStringLiteral("qtde"))), qtde);
    QCOMPARE(t.grade()->model()->rowCount(), 1);
    // With a single line, the amount to pay equals that line's net value.
    QCOMPARE(t.w("edtpgto")->text(), terminal::textoValor(linhas.first().decimal(QStringLiteral("liquido"))));
    QVERIFY(t.ctx->venda().Venda_Total_Liquido > Decimal());
    // The entry row is ready for the next item.
    QCOMPARE(t.ref()->text(), QString());
    QCOMPARE(t.w("edtqtde")->text(), QStringLiteral("1,000"));
}

// A scanner types each code and Enter into whatever has the focus, one code right after the other: in
// quick mode every code becomes a line and none of its characters lands in the next one.
void TestTfrmprinc::leitorDeCodigos() {
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formaoperacao=1")));
    QVERIFY(t.entra());
    // Products a plain barcode can reach: not weighed, not deleted and not kits, ordered by code
    // so the reads go through them in a fixed order.
    auto produtos = t.ctx->banco().rows(
        QStringLiteral("SELECT codigo, barra, venda FROM produtos WHERE barra IS NOT NULL AND barra<>'' AND "
                       "balanca IS NOT TRUE AND apagado IS NOT TRUE AND ref NOT LIKE 'KIT%' ORDER BY codigo"));
    QVERIFY(produtos);
    // At least ten products, so the 50 reads go through many different codes.
    QVERIFY(produtos.value().size() >= 10);
    constexpr int Leituras = 50;
    QList<qint64> codigos;
    Decimal esperado;
    const QStringList avisos = t.dialogs.mensagens;
    for (int i = 0; i < Leituras; ++i) {
        // The reads cycle through the list: with 12 products, read i=12 sells the first again.
        const store::Row& p = produtos.value().at(i % produtos.value().size());
        const QString barra = p.text(QStringLiteral("barra"));
        // EtiquetaBalanca, which sells a weighed quantity, also begins with 2; a code used here
        // must not, so each read gives a quantity of 1.
        QVERIFY(!barra.startsWith(u'2'));
        codigos << p.integer(QStringLiteral("codigo"));
        // Every line is quantity 1, so the expected total is the sum of the sale prices read.
        esperado = esperado + p.decimal(QStringLiteral("venda"));
        // A scanner types into whatever has the focus, so the keys go to the current focus widget
        // rather than straight to the item field.
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco);
        QTest::keyClicks(foco, barra);
        // The focus is looked up again before Enter, since the typed code may have moved it;
        // Key_Enter is the keypad key a scanner sends, unlike Key_Return used elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    }
    // Lets any queued handling of the last read finish before the lines are counted.
    QCoreApplication::processEvents();

    const auto linhas = terminal::linhasDaVenda(t.ctx->dblocal()).value();
    QCOMPARE(linhas.size(), Leituras);
    QList<qint64> vendidos;
    for (const store::Row& l : linhas) {
        vendidos << l.integer(QStringLiteral("codigo"));
        QCOMPARE(l.decimal(QStringLiteral("qtde")), Decimal(1));
    }
    // The lines come back in the order the codes were read.
    QCOMPARE(vendidos, codigos);
    QCOMPARE(t.dialogs.mensagens, avisos);
    QCOMPARE(t.grade()->model()->rowCount(), Leituras);
    QCOMPARE(t.ctx->venda().Venda_Total_Liquido, esperado);
    QCOMPARE(t.w("edtpgto")->text(), terminal::textoValor(esperado));
    QCOMPARE(t.ref()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), t.ref());
}

// A code pasted with a NUL and a lone surrogate half: the item field takes the code without them.
void TestTfrmprinc::codigoColadoComNul() {
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("UPDATE path SET ZV_formaoperacao=1")));
    QVERIFY(t.entra());
    // setText puts the text in directly, as a paste would, without passing each character through
    // key events.
    t.ref()->setText(Barra + QChar(0) + QChar(0xDC00));
    QTest::keyClick(t.ref(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    QCOMPARE(t.grade()->model()->rowCount(), 1);
    QCOMPARE(terminal::linhasDaVenda(t.ctx->dblocal()).value().size(), 1);
}

void TestTfrmprinc::apagaLinha_data() {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmado") << true;
    QTest::newRow("desistiu") << false;
}

void TestTfrmprinc::apagaLinha() {
    QFETCH(bool, confirma);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra());
    t.vende(Barra);
    t.vende(EtiquetaBalanca);
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda"), qint64(2));

    // Escape in the item field moves the focus to the grid, where Delete acts on the current row.
    QTest::keyClick(t.ref(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), t.grade());
    // Row 0 is the line sold by Barra, the first one sold.
    t.grade()->setCurrentIndex(t.grade()->model()->index(0, 0));
    // The answer is queued before Delete, since the question is asked while the key is handled.
    t.dialogs.respostas.push_back(confirma);
    QTest::keyClick(t.grade(), Qt::Key_Delete);

    QVERIFY(t.dialogs.mensagens.contains(QStringLiteral("Apagar o ítem selecionado ?! | * * *")));
    // The shop's pdv2 gets a record for a confirmed removal and none when the operator declines.
    QCOMPARE(t.conta(t.ctx->banco(), "pdv2"), qint64(confirma ? 1 : 0));
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda"), qint64(confirma ? 1 : 2));
    QCOMPARE(t.grade()->model()->rowCount(), confirma ? 1 : 2);
    if (confirma) {
        // The record names the removed line (the first), and the total is what is left.
        const qint64 produto =
            codigoDe(t, QStringLiteral("SELECT codigo FROM produtos WHERE barra=?"), Barra);
        QCOMPARE(t.ctx->banco().scalar(QStringLiteral("SELECT codigo FROM pdv2")).value().toLongLong(),
                 produto);
        const auto resta = terminal::linhasDaVenda(t.ctx->dblocal()).value();
        QCOMPARE(t.w("edtpgto")->text(),
                 terminal::textoValor(resta.first().decimal(QStringLiteral("liquido"))));
    }
}

void TestTfrmprinc::limpaVenda() {
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra());
    t.vende(Barra);
    t.vende(QStringLiteral("3*") + Barra);
    t.vende(EtiquetaBalanca);
    QCOMPARE(t.grade()->model()->rowCount(), 3);
    // Setting QUELVO_SCREENSHOT to a file path saves a picture of the window with three lines on
    // it.
    if (qEnvironmentVariableIsSet("QUELVO_SCREENSHOT"))
        t.janela->grab().save(QString::fromLocal8Bit(qgetenv("QUELVO_SCREENSHOT")));
    // Instalments already worked out stay: only the lines and their settlement go.
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("INSERT INTO venda2 (venc,valor,forma) VALUES (?,?,?)"),
                                     {Agora.date(), 10, QStringLiteral("DINHEIRO")}));

    // Answers yes to the question Ctrl+L asks before clearing.
    t.dialogs.respostas.push_back(true);
    QTest::keyClick(t.ref(), Qt::Key_L, Qt::ControlModifier);

    QVERIFY(t.dialogs.mensagens.contains(
        QStringLiteral("Todos os ítens selecionados serão excluídos ?! | * * *")));
    // Each of the three cleared lines leaves its own pdv2 record.
    QCOMPARE(t.conta(t.ctx->banco(), "pdv2"), qint64(3));
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda"), qint64(0));
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda2"), qint64(1));
    QCOMPARE(t.grade()->model()->rowCount(), 0);
    // With every line gone, the amount to pay is zero, shown with two decimals.
    QCOMPARE(t.w("edtpgto")->text(), QStringLiteral("0,00"));
    QVERIFY(m_loja->log().contains(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO ZV")));
    QCOMPARE(QApplication::focusWidget(), t.ref());
}

void TestTfrmprinc::editaLinha() {
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra());
    t.vende(Barra);
    t.vende(EtiquetaBalanca);

    QTest::keyClick(t.ref(), Qt::Key_Escape);
    t.grade()->setCurrentIndex(t.grade()->model()->index(0, 0));
    // Enter on a grid row loads it back into the entry fields and puts the focus on the quantity.
    QTest::keyClick(t.grade(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), t.w("edtqtde"));
    QCOMPARE(t.ref()->text(), QStringLiteral("MER0001"));
    // Typed "2,5" is stored as 2.5 and shown as "2,500".
    QTest::keyClicks(t.w("edtqtde"), QStringLiteral("2,5"));
    for (int i = 0; i < 5 && QApplication::focusWidget() != t.ref(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // The line loaded from the grid is changed in place, not added again.
    const auto linhas = terminal::linhasDaVenda(t.ctx->dblocal()).value();
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(terminal::textoQtde(linhas.first().decimal(QStringLiteral("qtde"))), QStringLiteral("2,500"));
    QCOMPARE(t.grade()->model()->rowCount(), 2);

    // Only sale lines can be edited.
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("UPDATE venda SET tipo=8 WHERE rowid=?"),
                                     {linhas.last().integer(QStringLiteral("registro"))}));
    t.janela->soma(false);
    QTest::keyClick(t.ref(), Qt::Key_Escape);
    t.grade()->setCurrentIndex(t.grade()->model()->index(1, 0));
    QTest::keyClick(t.grade(), Qt::Key_Return);
    // Enter on that row is refused with a message, and the focus stays on the grid.
    QCOMPARE(t.dialogs.mensagens.last(), QStringLiteral("Não é possível alterar este ítem !! | * * *"));
    QCOMPARE(QApplication::focusWidget(), t.grade());
}

void TestTfrmprinc::selecionaCliente_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<qint64>("cliente"); // 0: none chosen
    QTest::addColumn<QString>("mensagem");
    // A typed number with F2 is read as a customer code; 2 is a demo customer and 999 is not.
    QTest::newRow("pelo código") << QStringLiteral("2") << qint64(2) << QString();
    QTest::newRow("código inexistente")
        << QStringLiteral("999") << qint64(0)
        << QStringLiteral("O cliente solicitado não foi encontrado ! | * * *");
    // With nothing typed, F2 asks for the customer search, which this test's modules do not
    // provide, hence the message.
    QTest::newRow("sem código: a pesquisa")
        << QString() << qint64(0)
        << QStringLiteral("Módulo de pesquisa de clientes ainda não disponível neste terminal ! | * * *");
}

void TestTfrmprinc::selecionaCliente() {
    QFETCH(QString, digitado);
    QFETCH(qint64, cliente);
    QFETCH(QString, mensagem);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra());
    QTest::keyClicks(t.ref(), digitado);
    // Messages seen before F2 are counted so that only those F2 caused are compared.
    const int vistas = int(t.dialogs.mensagens.size());

    QTest::keyClick(t.ref(), Qt::Key_F2);

    const auto& v = t.ctx->venda();
    if (cliente == 0) {
        QCOMPARE(t.dialogs.mensagens.mid(vistas), QStringList{mensagem});
        QCOMPARE(v.Venda_Codigo_Cliente, QString());
        // With no customer chosen, the customer used to finish the sale stays the terminal's
        // consumer.
        QCOMPARE(v.terminal_cliente_finalizar, v.terminal_consumidor);
        return;
    }
    const QString nome = t.ctx->banco()
                             .scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {cliente})
                             .value()
                             .toString();
    QCOMPARE(v.Venda_Codigo_Cliente, QString::number(cliente));
    QCOMPARE(v.terminal_cliente_finalizar, cliente);
    QCOMPARE(t.w("edtnomecliente")->text(), nome);
    // The code chose the customer: it is not left in the item field to be read as a product.
    QCOMPARE(t.ref()->text(), QString());
    // Dues this terminal cannot work out are shown as unknown, not as zero.
    QCOMPARE(t.w("edtvlcr")->text(), QString());
}

void TestTfrmprinc::fechaVenda_data() {
    QTest::addColumn<bool>("comItem");
    QTest::newRow("com ítem") << true;
    QTest::newRow("sem ítem") << false;
}

void TestTfrmprinc::fechaVenda() {
    QFETCH(bool, comItem);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra());
    if (comItem) t.vende(QStringLiteral("3*") + Barra);

    // F5 asks for the closing; the recorded request must carry operation type 0 and the sale's
    // gross total.
    QTest::keyClick(t.ref(), Qt::Key_F5);

    if (!comItem) {
        // Without items the closing is never asked for; only the message is shown.
        QVERIFY(t.modulos.fechamentos.isEmpty());
        QVERIFY(
            t.dialogs.mensagens.contains(QStringLiteral("Não foi selecionado produto para venda ! | * * *")));
        return;
    }
    QCOMPARE(t.modulos.fechamentos.size(), 1);
    const auto& p = t.modulos.fechamentos.first();
    QCOMPARE(p.tipo_operacao, 0);
    QCOMPARE(p.valor_operacao, t.ctx->venda().Venda_Total_Bruto);
    QVERIFY(p.valor_operacao > Decimal());
    // Abandoned: the sale stays as it was.
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda"), qint64(1));
}

void TestTfrmprinc::teclasDeFuncao_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modeloBalanca");
    QTest::addColumn<QList<Modulo>>("esperado");
    const QString ref = QStringLiteral("edtref");
    const QString qtde = QStringLiteral("edtqtde");
    const QString grade = QStringLiteral("dbgridprod");
    using L = QList<Modulo>;
    // F3 in the item field opens the drawer whatever the scale model; in the quantity field it
    // opens the scale only when a model is set.
    QTest::newRow("F3 no ítem: gaveta") << ref << int(Qt::Key_F3) << 1 << L{Modulo::Gaveta};
    QTest::newRow("F3 na quantidade: balança") << qtde << int(Qt::Key_F3) << 1 << L{Modulo::Balanca};
    // With model 0, F3 in the quantity field opens nothing and shows the message checked further
    // down.
    QTest::newRow("F3 na quantidade sem balança") << qtde << int(Qt::Key_F3) << 0 << L{};
    // F8 in the item field opens the scale even with model 0.
    QTest::newRow("F8 no ítem: balança") << ref << int(Qt::Key_F8) << 0 << L{Modulo::Balanca};
    QTest::newRow("F8 na quantidade: orçamentos") << qtde << int(Qt::Key_F8) << 0 << L{Modulo::Orcamentos};
    QTest::newRow("F7 no ítem: orçamentos") << ref << int(Qt::Key_F7) << 0 << L{Modulo::Orcamentos};
    QTest::newRow("F7 na quantidade: nada") << qtde << int(Qt::Key_F7) << 0 << L{};
    QTest::newRow("F4 no ítem: conferência") << ref << int(Qt::Key_F4) << 0 << L{Modulo::Conferencia};
    QTest::newRow("F6 na quantidade: dados") << qtde << int(Qt::Key_F6) << 0 << L{Modulo::DadosVenda};
    QTest::newRow("F9 na grade: pré-vendas") << grade << int(Qt::Key_F9) << 0 << L{Modulo::Prevendas};
    QTest::newRow("F11 no ítem: utilitários") << ref << int(Qt::Key_F11) << 0 << L{Modulo::Utilitarios};
    QTest::newRow("PgDn na quantidade: convênio")
        << qtde << int(Qt::Key_PageDown) << 0 << L{Modulo::Convenio};
    QTest::newRow("F12 na grade: repete a venda") << grade << int(Qt::Key_F12) << 0 << L{Modulo::RepeteVenda};
}

void TestTfrmprinc::teclasDeFuncao() {
    QFETCH(QString, campo);
    QFETCH(int, tecla);
    QFETCH(int, modeloBalanca);
    QFETCH(QList<Modulo>, esperado);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    // The scale model is read from the local `path` row, so it is set before the terminal starts.
    QVERIFY(t.ctx->dblocal().execute(QStringLiteral("UPDATE path SET Balanca_Checkout_modelo=?"),
                                     {modeloBalanca}));
    // The supervisor holds every right, so only the routing is under test here.
    QVERIFY(t.entra(QStringLiteral("SUPERVISOR"), QStringLiteral("1234")));
    // The identifier a repeated sale is looked up by.
    QTest::keyClicks(t.ref(), QStringLiteral("ABC1234"));
    QWidget* alvo = t.janela->findChild<QWidget*>(campo);
    QVERIFY(alvo);
    alvo->setFocus();
    // The focus change may arrive later, so it is waited for before the key is sent.
    QTRY_COMPARE(QApplication::focusWidget(), alvo);

    QTest::keyClick(alvo, Qt::Key(tecla));

    QCOMPARE(t.modulos.abertos, esperado);
    if (esperado == QList<Modulo>{Modulo::Gaveta})
        QVERIFY(m_loja->log().contains(QStringLiteral("ABERTURA DA GAVETA MANUALMENTE")));
    // Repeating a sale takes the identifier from the item field into Venda_ID1.
    if (esperado == QList<Modulo>{Modulo::RepeteVenda})
        QCOMPARE(t.ctx->venda().Venda_ID1, QStringLiteral("ABC1234"));
    if (campo == u"edtqtde" && tecla == Qt::Key_F3 && modeloBalanca == 0)
        QVERIFY(t.dialogs.mensagens.contains(
            QStringLiteral("Nenhume modelo de balança de checkout selecionado ! | * * *")));
}

void TestTfrmprinc::direitosRecusados_data() {
    QTest::addColumn<QString>("botao");
    // The right the window asks a password for; recusa is the message shown after no password is
    // given.
    QTest::addColumn<int>("direito");
    QTest::addColumn<QString>("recusa"); // empty: refused without a word
    const QString efetuar = QStringLiteral("Usuário não autorizado a efetuar a operação !");
    const QString realizar = QStringLiteral("Usuário não autorizado a realizar a operação !");
    QTest::newRow("convênio") << QStringLiteral("btconvenio") << 170 << efetuar;
    QTest::newRow("orçamentos") << QStringLiteral("btorcamento") << 235 << realizar;
    QTest::newRow("pré-vendas") << QStringLiteral("btpre") << 235 << realizar;
    QTest::newRow("troca") << QStringLiteral("bttroca") << 212 << efetuar;
    QTest::newRow("vendas gravadas") << QStringLiteral("btmenuvenda") << 219
                                     << QStringLiteral("O Usuário não habilitado para essa operação !");
    QTest::newRow("sangria") << QStringLiteral("btsangria") << 218 << realizar;
}

void TestTfrmprinc::direitosRecusados() {
    QFETCH(QString, botao);
    QFETCH(int, direito);
    QFETCH(QString, recusa);
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    QVERIFY(t.entra()); // the cashier holds none of these rights
    // A line is sold first, so the check at the end shows that a refusal leaves the sale alone.
    t.vende(Barra);
    const int vistas = int(t.dialogs.mensagens.size());
    auto* b = t.janela->findChild<QToolButton*>(botao);
    QVERIFY(b);
    // Every button under test carries a tooltip.
    QVERIFY(!b->toolTip().isEmpty());

    b->click(); // nobody gives a password at the prompt

    QCOMPARE(t.dialogs.senhasPedidas.last(), direito);
    QVERIFY(t.modulos.abertos.isEmpty());
    // The refusal is the only new message.
    QCOMPARE(t.dialogs.mensagens.mid(vistas), QStringList{recusa + QStringLiteral(" | * * *")});
    QCOMPARE(t.conta(t.ctx->dblocal(), "venda"), qint64(1));
}

void TestTfrmprinc::segundaCopia() {
    LOJA_PRONTA();
    Terminal primeiro(m_loja->pasta());
    QVERIFY(primeiro.entra());
    primeiro.vende(Barra);

    // A second terminal on the same folder while the first is still running.
    Terminal segundo(m_loja->pasta());
    QSignalSpy iniciado(segundo.janela.get(), &Tfrmprinc::iniciado);
    segundo.janela->show();
    // The signal may already have come during show(); otherwise it is waited for, up to 10 s.
    QVERIFY(!iniciado.isEmpty() || iniciado.wait(10000));
    QCOMPARE(iniciado.first().first().toBool(), false);
    QTRY_VERIFY(!segundo.janela->isVisible());
    QCOMPARE(segundo.dialogs.mensagens, QStringList{QStringLiteral("Processo já em execução ! | * * *")});
    // The copy is refused before any password is asked for.
    QVERIFY(segundo.dialogs.senhasPedidas.isEmpty());
    // The running terminal's sale is not touched.
    QCOMPARE(primeiro.conta(primeiro.ctx->dblocal(), "venda"), qint64(1));
}

void TestTfrmprinc::retomaVendaComCliente() {
    LOJA_PRONTA();
    QString total;
    {
        Terminal antes(m_loja->pasta());
        QVERIFY(antes.entra());
        antes.vende(QStringLiteral("3*") + Barra);
        // The customer is chosen with F2 after the line is in: it must survive the restart.
        QTest::keyClicks(antes.w("edtref"), QStringLiteral("2"));
        QTest::keyClick(antes.w("edtref"), Qt::Key_F2);
        QCOMPARE(antes.ctx->venda().Venda_Codigo_Cliente, QStringLiteral("2"));
        total = antes.w("edtpgto")->text();
        antes.janela->close();
    }
    Terminal depois(m_loja->pasta());
    // Only the password is queued: the shift opened earlier is still open, so no question is
    // expected.
    depois.dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111")));
    QVERIFY(depois.inicia()); // the shift the cashier opened is still open: no question

    const QString nome = depois.ctx->banco()
                             .scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=2"))
                             .value()
                             .toString();
    QVERIFY(!nome.isEmpty());
    QCOMPARE(depois.grade()->model()->rowCount(), 1);
    QCOMPARE(depois.w("edtnomecliente")->text(), nome);
    QCOMPARE(depois.ctx->venda().Venda_Codigo_Cliente, QStringLiteral("2"));
    QCOMPARE(depois.ctx->venda().terminal_cliente_finalizar, qint64(2));
    // The restored lines give the same amount to pay as before the restart.
    QCOMPARE(depois.w("edtpgto")->text(), total);
    QVERIFY(depois.dialogs.respostas.empty());
}

void TestTfrmprinc::logInRecusado() {
    LOJA_PRONTA();
    Terminal t(m_loja->pasta());
    // 9999 is not the cashier's password, so the start is refused.
    t.dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("9999")));
    QSignalSpy iniciado(t.janela.get(), &Tfrmprinc::iniciado);
    t.janela->show();
    QVERIFY(!iniciado.isEmpty() || iniciado.wait(10000));
    QCOMPARE(iniciado.first().first().toBool(), false);
    // A refused start hides the window.
    QTRY_VERIFY(!t.janela->isVisible());
    QVERIFY(t.dialogs.mensagens.contains(
        QStringLiteral("Usuário não autorizado a realizar a operação ! | * * *")));
    const QString log = m_loja->log();
    QVERIFY(log.contains(QStringLiteral("USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE")));
    QVERIFY(log.contains(QStringLiteral("ENCERRADA A EXECUÇÃO DO MÓDULO")));
    // A terminal that never started leaves the saved grid layout alone.
    QVERIFY(!QFile::exists(QDir(m_loja->pasta()).filePath(QStringLiteral("gridzv.cnf"))));
}

// A recording cut short that the start cannot settle (the store does not answer about it): the
// terminal does not start, so the sale on the screen cannot be edited and then replaced by the
// journal's at the next confirmation. Once the store answers, it is settled and the terminal starts;
// a journal left behind by an operation already stored goes then too.
void TestTfrmprinc::vendaInterrompidaSemBanco() {
    LOJA_PRONTA();
    {
        Terminal antes(m_loja->pasta());
        QVERIFY(antes.entra());
        antes.vende(QStringLiteral("3*") + Barra);
        QCOMPARE(antes.grade()->model()->rowCount(), 1);
        // What an interrupted recording leaves: its pending row (its journal is gone, so the store's
        // answer decides), and a journal whose operation is stored but whose file stayed.
        QVERIFY(antes.ctx->dblocal().execute(
            QStringLiteral("INSERT INTO gravacao (id,tipo,numero,movimento,arquivo,descricao,limpeza,criado) "
                           "VALUES (?,0,999,999,?,?,?,?)"),
            {QStringLiteral("pendente-1"), QStringLiteral("cupom_999.txt"), QStringLiteral("VENDA 999"),
             QString(), Agora}));
        // A finished journal in temp for operation 998, its id matching the gravacoes row inserted
        // next.
        store::Journal orfao(QDir(m_loja->pasta()).filePath(QStringLiteral("temp/cupom_998.txt")), QStringLiteral("orfao-1"));
        QVERIFY(orfao.add(QStringLiteral("INSERT INTO gravacoes (id,tipo,numero) VALUES (?,?,?)"),
                          {QStringLiteral("orfao-1"), 0, 998}));
        QVERIFY(orfao.finish());
        // The row is written in the store directly, so operation 998 counts as stored while its
        // journal file stays.
        QVERIFY(antes.ctx->banco().execute(QStringLiteral("INSERT INTO gravacoes (id,tipo,numero) VALUES (?,0,998)"),
                                           {QStringLiteral("orfao-1")}));
        // With the table renamed, the store cannot say whether pending row 999 was stored.
        QVERIFY(antes.ctx->banco().execute(QStringLiteral("ALTER TABLE gravacoes RENAME TO gravacoes_fora")));
        antes.janela->close();
    }
    {
        Terminal semBanco(m_loja->pasta());
        semBanco.dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111")));
        // The unsettled pending row stops the start with mensagemVendaPendente.
        QVERIFY(!semBanco.inicia());
        QVERIFY2(semBanco.dialogs.mensagens.contains(mensagemVendaPendente() + QStringLiteral(" | * * *")),
                 qPrintable(semBanco.dialogs.mensagens.join(u'\n')));
        // Both the sale on the screen and the pending row are kept for the next start.
        QCOMPARE(semBanco.conta(semBanco.ctx->dblocal(), "venda"), 1);
        QCOMPARE(semBanco.conta(semBanco.ctx->dblocal(), "gravacao"), 1);
        // Restoring the name lets the next start ask the store again.
        QVERIFY(semBanco.ctx->banco().execute(QStringLiteral("ALTER TABLE gravacoes_fora RENAME TO gravacoes")));
        semBanco.janela->close();
    }
    Terminal depois(m_loja->pasta());
    depois.dialogs.senhas.push_back(Senha::digitada(QStringLiteral("CAIXA"), QStringLiteral("1111")));
    QVERIFY(depois.inicia());
    // The pending row is settled at start and removed, and the screen keeps its one line.
    QCOMPARE(depois.conta(depois.ctx->dblocal(), "gravacao"), 0);
    QCOMPARE(depois.grade()->model()->rowCount(), 1);
    // The journal of the already stored operation 998 is deleted at that start too.
    QVERIFY(!QFile::exists(QDir(m_loja->pasta()).filePath(QStringLiteral("temp/cupom_998.txt"))));
}

void TestTfrmprinc::consultaPreco_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("vende");
    QTest::newRow("ENTER - Vender") << int(Qt::Key_Return) << true;
    QTest::newRow("ESC - Voltar") << int(Qt::Key_Escape) << false;
}

void TestTfrmprinc::consultaPreco() {
    QFETCH(int, tecla);
    QFETCH(bool, vende);
    terminal::ConsultaPreco item;
    item.ref = QStringLiteral("A1");
    item.barra = Barra;
    item.descricao = QStringLiteral("CAFÉ TORRADO 500G");
    // preco is the list price and precoVenda the offer the line will charge.
    item.preco = Decimal::parse(u"18,90").value();
    item.precoVenda = Decimal::parse(u"16,90").value();
    Tfrmconsultapreco janela(item);
    QCOMPARE(janela.windowTitle(), QStringLiteral("Consulta de preço"));
    QCOMPARE(janela.valor(QStringLiteral("barra"))->text(), Barra);
    QCOMPARE(janela.valor(QStringLiteral("preco"))->text(), QStringLiteral("18,90"));
    // On offer: the price the line will charge is shown too.
    QCOMPARE(janela.valor(QStringLiteral("precovenda"))->text(), QStringLiteral("16,900"));
    janela.show();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    QTest::keyClick(&janela, Qt::Key(tecla));
    // Enter accepts the window and Escape rejects it; both close it.
    QCOMPARE(janela.result() == QDialog::Accepted, vende);
    QVERIFY(!janela.isVisible());
}

void TestTfrmprinc::coresDaGrade_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("devolucao");
    QTest::addColumn<bool>("naoEntregue");
    QTest::addColumn<QColor>("letra"); // invalid: the grid's own
    QTest::addColumn<QString>("tipoTexto");
    QTest::addColumn<QString>("liquido");
    // The net value is padded so it lines up with the bracketed negative: "  12,50 " and
    // "(-12,50)" are both 8 characters wide.
    QTest::newRow("venda") << 0 << false << false << QColor() << QStringLiteral("Venda")
                           << QStringLiteral("  12,50 ");
    QTest::newRow("devolução") << 2 << true << false << QColor(0xFF, 0, 0) << QStringLiteral("Devolução")
                               << QStringLiteral("(-12,50)");
    QTest::newRow("serviço a entregar") << 9 << false << true << QColor(0, 0x80, 0)
                                        << QStringLiteral("Serviços") << QStringLiteral("  12,50 ");
}

void TestTfrmprinc::coresDaGrade() {
    QFETCH(int, tipo);
    QFETCH(bool, devolucao);
    QFETCH(bool, naoEntregue);
    QFETCH(QColor, letra);
    QFETCH(QString, tipoTexto);
    QFETCH(QString, liquido);
    QSqlRecord r;
    // Each field takes its type from its value, so the record holds an int, bools and a string.
    auto campo = [&r](const char* nome, const QVariant& valor) {
        QSqlField f(QString::fromLatin1(nome), valor.metaType());
        f.setValue(valor);
        r.append(f);
    };
    campo("registro", 7);
    campo("tipo", tipo);
    campo("devolucao", devolucao);
    campo("produto_nao_entregue", naoEntregue);
    // The net value is given as text with a dot; the grid shows it as 12,50.
    campo("liquido", QStringLiteral("12.5"));
    SaleGridModel modelo;
    modelo.carrega({store::Row(r)});
    // Columns are looked up by field name, so the checks follow the model's column order.
    const int colTipo = int(SaleGridModel::campos().indexOf(QStringLiteral("desc_tipo")));
    const int colLiquido = int(SaleGridModel::campos().indexOf(QStringLiteral("showliquido")));
    QCOMPARE(modelo.texto(0, colTipo), tipoTexto);
    QCOMPARE(modelo.texto(0, colLiquido), liquido);
    // Column 0 shows the row's position padded to three digits, "001", not the record's registro
    // of 7.
    QCOMPARE(modelo.texto(0, 0), QStringLiteral("001"));
    // Colours are read on column 3; an invalid foreground means the grid's own colour.
    const QVariant cor = modelo.data(modelo.index(0, 3), Qt::ForegroundRole);
    QCOMPARE(cor.isValid() ? cor.value<QBrush>().color() : QColor(), letra);
    const QVariant fundo = modelo.data(modelo.index(0, 3), Qt::BackgroundRole);
    QCOMPARE(fundo.isValid(), naoEntregue);
    if (naoEntregue) QCOMPARE(fundo.value<QBrush>().color(), QColor(0xFF, 0xFF, 0));
    // No column of the grid can be edited in place; lines change only through the entry fields.
    QCOMPARE(modelo.flags(modelo.index(0, 3)) & Qt::ItemIsEditable, Qt::ItemFlags());
}

// QTEST_MAIN builds a QApplication, which the widget tests need.
QTEST_MAIN(TestTfrmprinc)
#include "tst_tfrmprinc.moc"
