// The product windows driven by keys, and the hooks item entry calls.
#include "terminal_fixture.h"

#include "terminal/csv_export.h"
#include "terminal/product_models.h"
#include "terminal/product_notes.h"
#include "terminal/shopping_list_report.h"
#include "terminal/tfrmbuscaprod.h"
#include "terminal/tfrmimagem.h"
#include "terminal/tfrmlistadecompras.h"
#include "terminal/tfrmobsprod.h"
#include "terminal/tfrmsimilar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace quelvo;
using namespace quelvo::test;
using terminal::OrdemProdutos;
using terminal::Tfrmbuscaprod;

namespace {

void parafusos(TerminalFixture& f) {
    // A reserved word on PostgreSQL: quoted as the store quotes it.
    const QString s = f.banco().dialect().id("similar");
    f.produto(1, QStringLiteral("P-100"), QStringLiteral("7891000000011"),
              QStringLiteral("PARAFUSO SEXTAVADO 3/8"), "1.5", {{s, QStringLiteral("000012")}});
    f.produto(2, QStringLiteral("P-200"), QStringLiteral("7891000000028"),
              QStringLiteral("PARAFUSO FENDA 3MM"), "0.9");
    f.produto(3, QStringLiteral("PO-1"), QStringLiteral("7891000000035"),
              QStringLiteral("PORCA SEXTAVADA 3/8"), "0.5", {{s, QStringLiteral("000012")}});
    f.produto(4, QStringLiteral("A-1"), QStringLiteral("7891000000042"), QStringLiteral("ARRUELA PARAFUSO 3"),
              "0.2");
    f.produto(5, QStringLiteral("P-300"), QStringLiteral("7891000000059"),
              QStringLiteral("PARAFUSO 3 APAGADO"), "1",
              {{s, QStringLiteral("000012")}, {QStringLiteral("apagado"), true}});
}

qint64 codigoDe(const std::optional<store::Row>& r) {
    return r ? r->integer(QStringLiteral("codigo")) : 0;
}

QList<qint64> codigosDaGrade(terminal::ModeloProdutos* m) {
    QList<qint64> c;
    for (int i = 0; i < m->rowCount(); ++i)
        c << m->linha(i)->integer(QStringLiteral("codigo"));
    return c;
}

// Runs `acao` on the next modal window once it is up and active (the code under test is inside exec()).
void quandoAbrir(std::function<void(QWidget*)> acao) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, acao] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isActiveWindow()) return;
        timer->stop();
        timer->deleteLater();
        acao(w);
    });
    timer->start();
}

void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
}

} // namespace

class TestProductSearchUi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_f.reset(); }

    void digitarFiltra_data();
    void digitarFiltra();
    void enterEsc_data();
    void enterEsc();
    void ordens();
    void paneSimilares();
    void informacoesEPagina();
    void paginasAoRolar();
    void janelaSimilar();
    void ganchosDaEntrada();
    void editorDeInformacoes();
    void imagem_data();
    void imagem();
    void listaDeCompras();
    void listaImpressa();

private:
    std::unique_ptr<Tfrmbuscaprod> abre(std::optional<store::Statement> filtro = std::nullopt);
    std::unique_ptr<TerminalFixture> m_f;
};

void TestProductSearchUi::init() {
    m_f = std::make_unique<TerminalFixture>();
    QVERIFY2(m_f->ok(), qPrintable(m_f->why()));
    parafusos(*m_f);
}

std::unique_ptr<Tfrmbuscaprod> TestProductSearchUi::abre(std::optional<store::Statement> filtro) {
    auto w = std::make_unique<Tfrmbuscaprod>(m_f->ctx(), std::move(filtro));
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("search window not active");
    return w;
}

void TestProductSearchUi::digitarFiltra_data() {
    QTest::addColumn<QString>("digitado"); // "\b" is Backspace, "|" is F12
    QTest::addColumn<QString>("campo");
    QTest::addColumn<qint64>("atual");
    QTest::addColumn<QList<qint64>>("grade");
    const QList<qint64> tudo{4, 2, 1, 3};
    QTest::newRow("prefix moves the cursor")
        << QStringLiteral("paraf") << QStringLiteral("PARAF") << qint64(2) << tudo;
    QTest::newRow("two words filter")
        << QStringLiteral("paraf 3") << QStringLiteral("PARAF 3") << qint64(4) << QList<qint64>{4, 2, 1};
    QTest::newRow("backspace to a prefix lifts the filter")
        << QStringLiteral("paraf 3\b\b") << QStringLiteral("PARAF") << qint64(2) << tudo;
    QTest::newRow("nothing found") << QStringLiteral("prego") << QStringLiteral("PREGO") << qint64(0)
                                   << QList<qint64>{};
    QTest::newRow("F12 clears and keeps the product")
        << QStringLiteral("porca|") << QString() << qint64(3) << tudo;
}

void TestProductSearchUi::digitarFiltra() {
    QFETCH(QString, digitado);
    QFETCH(QString, campo);
    QFETCH(qint64, atual);
    QFETCH(QList<qint64>, grade);
    auto w = abre();
    QCOMPARE(w->gradeProdutos()->hasFocus(), true);
    for (QChar c : digitado) {
        if (c == u'\b')
            tecla(Qt::Key_Backspace);
        else if (c == u'|')
            tecla(Qt::Key_F12);
        else
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    QCOMPARE(w->campoBusca()->text(), campo);
    QCOMPARE(codigoDe(w->atual()), atual);
    QCOMPARE(codigosDaGrade(w->modelo()), grade);
}

void TestProductSearchUi::enterEsc_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<qint64>("escolhido");
    QTest::addColumn<QStringList>("mensagens");
    QTest::newRow("Enter") << QStringLiteral("porca") << int(Qt::Key_Return) << true << qint64(3)
                           << QStringList{};
    QTest::newRow("keypad Enter") << QStringLiteral("a") << int(Qt::Key_Enter) << true << qint64(4)
                                  << QStringList{};
    QTest::newRow("Esc") << QStringLiteral("porca") << int(Qt::Key_Escape) << true << qint64(0)
                         << QStringList{};
    QTest::newRow("Enter on an empty grid")
        << QStringLiteral("prego") << int(Qt::Key_Return) << false << qint64(0)
        << QStringList{QStringLiteral("Não foi selecionado propduto ! | * * *")};
}

void TestProductSearchUi::enterEsc() {
    QFETCH(QString, digitado);
    QFETCH(int, key);
    QFETCH(bool, fechou);
    QFETCH(qint64, escolhido);
    QFETCH(QStringList, mensagens);
    auto w = abre();
    QTest::keyClicks(w->gradeProdutos(), digitado);
    tecla(key);
    QCOMPARE(w->isVisible(), !fechou);
    QCOMPARE(w->escolhido().value_or(0), escolhido);
    QCOMPARE(m_f->dialogs.mensagens, mensagens);
    // Closing keeps the operator's column layout for the next search.
    if (fechou) QVERIFY(QFile::exists(QDir(m_f->workDir()).filePath(QStringLiteral("gridbuscaprodzv.cnf"))));
}

void TestProductSearchUi::ordens() {
    auto w = abre();
    tecla(Qt::Key_F7);
    QCOMPARE(w->ordem(), OrdemProdutos::Referencia);
    QTest::keyClicks(w->gradeProdutos(), QStringLiteral("po"));
    QCOMPARE(codigoDe(w->atual()), qint64(3));
    // A new order applies the text again, in the new column.
    tecla(Qt::Key_F8);
    QCOMPARE(w->ordem(), OrdemProdutos::Descricao);
    QCOMPARE(codigoDe(w->atual()), qint64(3)); // "PO" also begins PORCA
    tecla(Qt::Key_F9);
    QCOMPARE(w->ordem(), OrdemProdutos::Marca);
    QVERIFY(w->busca().filtradoPorTexto()); // no brand begins with PO: the words filter instead
    tecla(Qt::Key_F6);
    QCOMPARE(w->ordem(), OrdemProdutos::Similar);
}

void TestProductSearchUi::paneSimilares() {
    m_f->venda().Venda_Produto_Codigo = 1; // the terminal's product: the search opens on it
    QVERIFY(m_f->banco().execute(
        QStringLiteral("INSERT INTO prod2 (codigo,qtde,codigo_filial) VALUES (1,7,1),(1,2,3),(2,9,1)")));
    auto w = abre();
    QCOMPARE(codigoDe(w->atual()), qint64(1));
    auto* similares = w->gradeSimilares();
    QCOMPARE(similares->model()->rowCount(), 2); // 1 and 3; the deleted 5 is left out
    QCOMPARE(similares->model()->index(1, 1).data().toString(), QStringLiteral("3"));
    QCOMPARE(w->gradeEstoques()->model()->rowCount(), 2);
    QCOMPARE(w->gradeEstoques()->model()->index(1, 2).data().toString(), QStringLiteral("2,000"));

    tecla(Qt::Key_F5);
    QVERIFY(similares->hasFocus());
    tecla(Qt::Key_Down);
    // Esc in the pane only goes back to the products; from the pane, Enter takes the similar product.
    tecla(Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(w->gradeProdutos()->hasFocus());
    tecla(Qt::Key_F5);
    tecla(Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->escolhido().value_or(0), qint64(3));
    QCOMPARE(codigoDe(w->atual()), qint64(1));

    // A product without a similarity code has no similar products.
    auto w2 = abre();
    QTest::keyClicks(w2->gradeProdutos(), QStringLiteral("arr"));
    QCOMPARE(w2->gradeSimilares()->model()->rowCount(), 0);
}

void TestProductSearchUi::informacoesEPagina() {
    m_f->opcao("ZV_infos_prod", true);
    QVERIFY(QDir(m_f->ctx().pastadados()).mkpath(QStringLiteral("documentos")));
    QFile notas(QDir(m_f->ctx().pastadados()).filePath(QStringLiteral("documentos/obsprod_2.txt")));
    QVERIFY(notas.open(QIODevice::WriteOnly));
    notas.write("Caixa com 100");
    notas.close();
    auto w = abre();
    QVERIFY(w->memoInformacoes()->isVisible());
    QTest::keyClicks(w->gradeProdutos(), QStringLiteral("parafuso f"));
    QCOMPARE(codigoDe(w->atual()), qint64(2));
    QCOMPARE(w->memoInformacoes()->toPlainText(), QStringLiteral("Caixa com 100"));
    tecla(Qt::Key_Down);
    QCOMPARE(w->memoInformacoes()->toPlainText(), QString());
    // The complement columns take the shop's own names.
    QVERIFY(m_f->banco().execute(
        QStringLiteral("INSERT INTO sistema (codigo,desc_compl1_prod) VALUES (1,'Voltagem')")));
    QVERIFY(m_f->ctx().reabreSistema());
    auto w2 = abre();
    QCOMPARE(w2->modelo()->headerData(16, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Voltagem"));
}

void TestProductSearchUi::paginasAoRolar() {
    // More products than a page: the grid reads them as it scrolls, in both directions.
    for (int i = 100; i < 400; ++i)
        m_f->produto(i, QStringLiteral("G%1").arg(i), QString(), QStringLiteral("GRAMPO %1").arg(i), "1");
    const int pagina = terminal::ModeloProdutos::TamanhoPagina;
    auto w = abre();
    auto* m = w->modelo();
    QCOMPARE(m->rowCount(), pagina);
    QVERIFY(m->canFetchMore({}));
    QTest::keyClicks(w->gradeProdutos(), QStringLiteral("grampo 35"));
    QCOMPARE(w->atual()->text(QStringLiteral("descricao")), QStringLiteral("GRAMPO 350"));
    QVERIFY(m->rowCount() < 2 * pagina);
    QVERIFY(m->temAntes());
    const int acima = m->linhaDoCodigo(350);
    for (int i = 0; i < acima + 5; ++i)
        tecla(Qt::Key_Up);
    QCOMPARE(w->atual()->text(QStringLiteral("descricao")), QStringLiteral("GRAMPO %1").arg(350 - acima - 5));
    tecla(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w->atual()->text(QStringLiteral("descricao")), QStringLiteral("PORCA SEXTAVADA 3/8"));
    tecla(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w->atual()->text(QStringLiteral("descricao")), QStringLiteral("ARRUELA PARAFUSO 3"));
    // Page Down is ignored in the products grid.
    tecla(Qt::Key_PageDown);
    QCOMPARE(w->atual()->text(QStringLiteral("descricao")), QStringLiteral("ARRUELA PARAFUSO 3"));
}

void TestProductSearchUi::janelaSimilar() {
    const store::Row parafuso = terminal::buscaprodutocodigo(m_f->banco(), 1).value().value();
    {
        terminal::Tfrmsimilar w(m_f->ctx(), parafuso);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.modelo()->rowCount(), 2);
        // It opens on the last similar product and shows its details.
        QCOMPARE(w.detalhe(QStringLiteral("ref"))->text(), QStringLiteral("PO-1"));
        QCOMPARE(w.detalhe(QStringLiteral("venda"))->text(), QStringLiteral("0,50"));
        tecla(Qt::Key_Up);
        QCOMPARE(w.detalhe(QStringLiteral("ref"))->text(), QStringLiteral("P-100"));
        tecla(Qt::Key_Return);
        QCOMPARE(w.escolhido().value_or(0), qint64(1));
    }
    {
        terminal::Tfrmsimilar w(m_f->ctx(), parafuso);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        tecla(Qt::Key_Escape);
        QVERIFY(!w.escolhido());
    }
    {
        // Deleted after the list was read: not chosen.
        terminal::Tfrmsimilar w(m_f->ctx(), parafuso);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(m_f->banco().execute(QStringLiteral("UPDATE produtos SET apagado=? WHERE codigo=3"), {true}));
        tecla(Qt::Key_Return);
        QVERIFY(!w.escolhido());
        QVERIFY(QFile::exists(QDir(m_f->workDir()).filePath(QStringLiteral("gridbuscasimilareszv.cnf"))));
    }
}

void TestProductSearchUi::ganchosDaEntrada() {
    terminal::ProductSearchWindow busca;
    terminal::SimilarSearchWindow similar;
    terminal::ItemEntry entry(m_f->ctx(),
                              terminal::Janelas{&busca, &similar, &m_f->consulta, &m_f->clientes, nullptr});
    // A reference typed in part that two products share opens the search on those two only.
    QList<qint64> vistos;
    quandoAbrir([&](QWidget* w) {
        auto* janela = qobject_cast<Tfrmbuscaprod*>(w);
        if (!janela) {
            w->close();
            return;
        }
        vistos = codigosDaGrade(janela->modelo());
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
    });
    entry.row().edtref = QStringLiteral("P-");
    entry.confirmaItem();
    QCOMPARE(vistos, (QList<qint64>{2, 1}));
    QCOMPARE(m_f->venda().Venda_Produto_Codigo, qint64(1));
    QCOMPARE(entry.row().edtref, QStringLiteral("P-100"));

    // "." opens the similarity window on that product; Enter takes the last similar one.
    quandoAbrir([](QWidget* w) {
        if (!qobject_cast<terminal::Tfrmsimilar*>(w)) w->close();
        tecla(Qt::Key_Return);
    });
    entry.row().edtref = QStringLiteral(".");
    entry.confirmaItem();
    QCOMPARE(m_f->venda().Venda_Produto_Codigo, qint64(3));
    QCOMPARE(entry.row().edtref, QStringLiteral("PO-1"));

    // Esc in the search: nothing is taken and the entry row is left for a new code.
    entry.novoprod();
    quandoAbrir([](QWidget*) { tecla(Qt::Key_Escape); });
    entry.row().edtref = QString();
    const auto d = entry.confirmaItem();
    QCOMPARE(d.foco, terminal::Foco::Ref);
    QCOMPARE(m_f->venda().Venda_Produto_Codigo, qint64(0));
    QCOMPARE(m_f->linhas().size(), 0);
}

void TestProductSearchUi::editorDeInformacoes() {
    const store::Row p = terminal::buscaprodutocodigo(m_f->banco(), 4).value().value();
    {
        terminal::Tfrmobsprod w(m_f->ctx(), p);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(w.memo(), QStringLiteral("Galvanizada"));
        tecla(Qt::Key_Escape);
        QVERIFY(!QFile::exists(
            QDir(m_f->ctx().pastadados()).filePath(QStringLiteral("documentos/obsprod_4.txt"))));
    }
    terminal::Tfrmobsprod w(m_f->ctx(), p);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(w.memo(), QStringLiteral("Galvanizada"));
    QPushButton* salvar = nullptr;
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Salvar")) salvar = b;
    QVERIFY(salvar);
    QTest::mouseClick(salvar, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(terminal::lenotasproduto(m_f->ctx(), 4).value(), QStringLiteral("Galvanizada"));
    QCOMPARE(
        m_f->banco().scalar(QStringLiteral("SELECT produto FROM produtos WHERE codigo=4")).value().toString(),
        QStringLiteral("A-1 ARRUELA PARAFUSO 3 7891000000042       Galvanizada"));
}

void TestProductSearchUi::imagem_data() {
    QTest::addColumn<QString>("arquivo");     // what the attachment names ("" : no attachment)
    QTest::addColumn<QByteArray>("conteudo"); // what lies in the pictures folder ("" : nothing)
    QTest::addColumn<QString>("mensagem");
    QByteArray jpeg;
    {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG");
    }
    QTest::newRow("picture") << QStringLiteral("p1.jpg") << jpeg << QString();
    QTest::newRow("no attachment") << QString() << QByteArray()
                                   << QStringLiteral("Não existe imagem para visualizar !");
    QTest::newRow("missing file") << QStringLiteral("p1.jpg") << QByteArray()
                                  << QStringLiteral("A imagem p1.jpg não foi encontrada !");
    QTest::newRow("damaged file") << QStringLiteral("p1.jpg") << QByteArray("not a jpeg")
                                  << QStringLiteral("Foto inexistente ou corrompida !");
}

void TestProductSearchUi::imagem() {
    QFETCH(QString, arquivo);
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, mensagem);
    if (!arquivo.isEmpty())
        QVERIFY(m_f->banco().execute(
            QStringLiteral("INSERT INTO prod4 (codigo,descricao,arquivo) VALUES (1,?,?)"),
            {QStringLiteral("FRENTE"), arquivo}));
    if (!conteudo.isEmpty()) {
        QVERIFY(QDir(m_f->ctx().pastadados()).mkpath(QStringLiteral("imagens")));
        QFile f(QDir(m_f->ctx().pastadados()).filePath(QStringLiteral("imagens/") + arquivo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    const auto img = terminal::carregaimagemproduto(m_f->ctx(), 1);
    QCOMPARE(img.has_value(), mensagem.isEmpty());
    if (img) {
        QCOMPARE(img->imagem.size(), QSize(8, 6));
        QCOMPARE(img->titulo, QStringLiteral("FRENTE p1.jpg"));
    }
    QCOMPARE(m_f->dialogs.mensagens,
             mensagem.isEmpty() ? QStringList{} : QStringList{mensagem + QStringLiteral(" | * * *")});
    // No copy is left in the working folder, shown or not.
    QVERIFY(!QFile::exists(QDir(m_f->workDir()).filePath(QStringLiteral("temp/p1.jpg"))));
}

void TestProductSearchUi::listaDeCompras() {
    for (qint64 c : {1, 2, 3})
        QVERIFY(terminal::adicionalistadecompras(m_f->ctx(), c).value());
    terminal::Tfrmlistadecompras w(m_f->ctx(), m_f->busca);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto codigos = [&w] {
        QList<qint64> c;
        for (const auto& i : w.itens())
            c << i.codigo;
        return c;
    };
    QCOMPARE(codigos(), (QList<qint64>{2, 1, 3}));

    // Removing keeps the cursor on the line that follows, or on the one before at the end.
    tecla(Qt::Key_Down);
    m_f->dialogs.respostas = {true};
    tecla(Qt::Key_Delete);
    QCOMPARE(codigos(), (QList<qint64>{2, 3}));
    QCOMPARE(w.atual().value_or(0), qint64(3));
    m_f->dialogs.respostas = {true};
    tecla(Qt::Key_Delete);
    QCOMPARE(w.atual().value_or(0), qint64(2));
    m_f->dialogs.respostas = {false};
    tecla(Qt::Key_Delete);
    QCOMPARE(codigos(), QList<qint64>{2});

    // Insert adds what the search returns, once.
    m_f->busca.escolhas = {4, 2};
    tecla(Qt::Key_Insert);
    QCOMPARE(w.atual().value_or(0), qint64(4));
    tecla(Qt::Key_Insert);
    QCOMPARE(codigos().size(), 2);
    QVERIFY(m_f->dialogs.mensagens.contains(QStringLiteral("O produto já está na lista de compras | * * *")));

    // The grid as a spreadsheet.
    QTemporaryDir dir;
    w.defineEscolhaDeArquivo([&dir] { return dir.filePath(QStringLiteral("compras")); });
    tecla(Qt::Key_E, Qt::ControlModifier);
    QFile csv(dir.filePath(QStringLiteral("compras.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const auto linhas = terminal::lecsv(csv.readAll());
    QCOMPARE(linhas.size(), 3);
    QCOMPARE(linhas.at(0).first(), QStringLiteral("Código"));
    QCOMPARE(linhas.at(0).size(), 10);
    QCOMPARE(linhas.at(1).mid(0, 3),
             (QStringList{QStringLiteral("4"), QStringLiteral("A-1"), QStringLiteral("ARRUELA PARAFUSO 3")}));
    QCOMPARE(m_f->dialogs.mensagens.last(), QStringLiteral("Os dados foram exportados para ") +
                                                dir.filePath(QStringLiteral("compras.csv")) +
                                                QStringLiteral(" | * * *"));
    // Giving up the save dialog writes nothing.
    w.defineEscolhaDeArquivo([] { return QString(); });
    const int avisos = int(m_f->dialogs.mensagens.size());
    tecla(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_f->dialogs.mensagens.size(), avisos);

    m_f->dialogs.respostas = {false};
    tecla(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(codigos().size(), 2);
    m_f->dialogs.respostas = {true};
    tecla(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(codigos().size(), 0);
    QCOMPARE(m_f->conta(m_f->banco(), "listadecompras"), qint64(0));
}

void TestProductSearchUi::listaImpressa() {
    QTemporaryDir dir;
    const terminal::CabecalhoLista cabecalho{QStringLiteral("LOJA DEMO"), agoraDoTeste()};
    auto vazia = terminal::gravalistadecomprasPdf(dir.filePath(QStringLiteral("vazia.pdf")), {}, cabecalho);
    QCOMPARE(vazia.value(), 1);
    QList<terminal::ItemListaCompras> itens;
    for (int i = 0; i < 120; ++i) {
        terminal::ItemListaCompras item;
        item.codigo = i + 1;
        item.descricao = QStringLiteral("ITEM %1").arg(i);
        itens << item;
    }
    const QString arquivo = dir.filePath(QStringLiteral("lista.pdf"));
    auto cheia = terminal::gravalistadecomprasPdf(arquivo, itens, cabecalho);
    QVERIFY(cheia);
    QVERIFY(cheia.value() > 1);
    QFile pdf(arquivo);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page\r")) +
                 int(bytes.count("/Type /Page ")) + int(bytes.count("/Type /Page>")) +
                 int(bytes.count("/Type /Page/")),
             cheia.value());
}

QTEST_MAIN(TestProductSearchUi)
#include "tst_product_search_ui.moc"
