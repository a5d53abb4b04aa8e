// The report forms of a recorded sale: what each page shows, how the pages break, and where the report goes
// (preview, PDF file "PD-N.pdf", a PDF under temp when there is no printer).
#include "printing/report_forms.h"
#include "printing/tqrrelatorio.h"
#include "tst_report_fixture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTimer>
#include <QToolBar>

using namespace quelvo;
using namespace quelvo::printing;

Q_DECLARE_METATYPE(quelvo::printing::Formulario)

namespace {

// A paint device that keeps the texts drawn on it, to see what reaches the painter.
class MotorGravador : public QPaintEngine {
public:
    QStringList textos;
    MotorGravador() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { textos << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class DispositivoGravador : public QPaintDevice {
public:
    mutable MotorGravador motor;
    QPaintEngine* paintEngine() const override { return &motor; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 2480;
        case PdmHeight:
            return 3508;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// The elements of the page whose text contains `texto`.
QList<Elemento> com(const Pagina& p, const QString& texto) {
    QList<Elemento> achados;
    for (const Elemento& e : p.elementos)
        if (e.tipo == Elemento::Texto && (e.texto.contains(texto) || e.rotulo.contains(texto))) achados << e;
    return achados;
}

int paginasDoPdf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF")) return -1;
    int n = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s") ++n;
    return n;
}

} // namespace

class TestReportForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conteudo_data();
    void conteudo();
    void semDocumento_data();
    void semDocumento();
    void resumoEColunas();
    void quebraDePagina();
    void pdfDaVenda();
    void textoChegaAoPapel();
    void previa();
    void semImpressora();
    void imagens();

private:
    test::ReportStore m_loja;

    QList<Pagina> paginas(Formulario f, qint64 venda) {
        auto r = montaformulario(*m_loja.ctx, f, venda);
        if (!r) {
            qWarning("%s", qPrintable(r.error()));
            return {};
        }
        return paginar(r.value());
    }
};

void TestReportForms::initTestCase() {
    QString why;
    QVERIFY2(m_loja.open(QStringLiteral("sqlite"), &why), qPrintable(why));
    // 125: a sale long enough for several pages.
    QVERIFY(m_loja.venda(125, 2, "3108", "0", "0", "0", "0", "0", "3108"));
    for (int n = 1; n <= 99; ++n)
        QVERIFY(m_loja.item(125, n, n % 2 ? 10 : 11, "1", "31.39", "0"));
    QVERIFY(m_loja.pagamento(125, 1, QStringLiteral("DINHEIRO"), 0, "3108"));
}

void TestReportForms::conteudo_data() {
    QTest::addColumn<Formulario>("formulario");
    QTest::addColumn<qint64>("venda");
    QTest::addColumn<QStringList>("presentes");
    QTest::addColumn<QStringList>("ausentes");
    const QStringList loja{QStringLiteral("MERCADO VILA AURORA"),
                           QStringLiteral("VILA AURORA COMERCIO LTDA"),
                           QStringLiteral("AVENIDA DAS PALMEIRAS, 1480 LOJA 2"),
                           QStringLiteral("JARDIM AURORA"),
                           QStringLiteral("(19) 3254-7781"),
                           QStringLiteral("contato@vilaaurora.com.br")};
    const QStringList venda{QStringLiteral("Número:"),
                            QStringLiteral("123"),
                            QStringLiteral("15/03/2024"),
                            QStringLiteral("10:20:30"),
                            QStringLiteral("2 - ANA MARIA SILVA"),
                            QStringLiteral("Atendente.:"),
                            QStringLiteral("3 - JULIANA PEREIRA"),
                            QStringLiteral("Vendedor.:"),
                            QStringLiteral("4 - RAFAEL LIMA"),
                            QStringLiteral("RUA DOS IPES"),
                            QStringLiteral("CAMBUI"),
                            QStringLiteral("Placa:"),
                            QStringLiteral("ABC1D23"),
                            QStringLiteral("Endereço de entrega.:"),
                            QStringLiteral("RUA DAS FLORES 12"),
                            QStringLiteral("PORTAO AZUL")};
    const QStringList produtos{QStringLiteral("Referência"),
                               QStringLiteral("Descrição do Produto"),
                               QStringLiteral("Marca / Fabricante"),
                               QStringLiteral("Desc. %"),
                               QStringLiteral("FEIJAO ESPECIAL DA CASA"),
                               QStringLiteral("22,95"),
                               QStringLiteral("CESTA BASICA")};
    // Services, expenses and charges are 0 on sale 123: left out, and so the gross value shows.
    const QStringList resumo{QStringLiteral("Valor bruto R$"), QStringLiteral("177,30"),
                             QStringLiteral("Desconto R$"),    QStringLiteral("3,30"),
                             QStringLiteral("Frete R$"),       QStringLiteral("Total R$"),
                             QStringLiteral("174,00")};
    const QStringList escondidos{QStringLiteral("Serviços R$"), QStringLiteral("Despesas R$"),
                                 QStringLiteral("Encargos R$"), QStringLiteral("Km:"),
                                 QStringLiteral("FEIJAO CARIOCA 1KG")};
    const QStringList canhoto{
        QStringLiteral("Recebi(emos) de MERCADO VILA AURORA os produtos constantes no pedido."),
        QStringLiteral("Data:_____/_____/_______"),
        QStringLiteral("CNPJ/CPF:"),
        QStringLiteral("123.456.789-09"),
        QStringLiteral("Insc.Estadual:"),
        QStringLiteral("12.345.678-9"),
        QStringLiteral("Página:")};

    QTest::newRow("standard") << Formulario::Padrao << qint64(123)
                              << loja + venda + produtos + resumo + QStringList{QStringLiteral("Página:")}
                              << escondidos +
                                     QStringList{QStringLiteral("CNPJ/CPF:"), QStringLiteral("Recebi(emos)")};
    QTest::newRow("stub") << Formulario::Canhoto << qint64(123) << loja + venda + produtos + resumo + canhoto
                          << escondidos;
    QTest::newRow("stub, larger type") << Formulario::CanhotoLetraMaior << qint64(123)
                                       << loja + venda + produtos + resumo + canhoto << escondidos;
    QTest::newRow("simplified") << Formulario::Simplificado << qint64(123)
                                << QStringList{QStringLiteral("MERCADO VILA AURORA"),
                                               QStringLiteral("Pedido Nro.:"),
                                               QStringLiteral("Cliente.:"),
                                               QStringLiteral("2 - ANA MARIA SILVA"),
                                               QStringLiteral("Vendedor.:"),
                                               QStringLiteral("4 - RAFAEL LIMA"),
                                               QStringLiteral("   11 FEJ-1      FEIJAO ESPECIAL DA CASA"),
                                               QString(117, u'-'),
                                               QStringLiteral(" Ct.Receber    CREDIARIO"),
                                               QStringLiteral("Valor bruto R$"),
                                               QStringLiteral("Valor líquido R$"),
                                               QStringLiteral("174,00")}
                                << QStringList{QStringLiteral("Página:"), QStringLiteral("Atendente.:")};
    QTest::newRow("composition") << Formulario::Montado << qint64(123)
                                 << loja + venda +
                                        QStringList{QStringLiteral("*     4,000 x FEJ-1"),
                                                    QStringLiteral("Valor bruto R$"),
                                                    QStringLiteral("Serviços R$"),
                                                    QStringLiteral("Encargos R$"), QStringLiteral("Total R$")}
                                 << QStringList{QStringLiteral("Descrição do Produto")};
    QTest::newRow("return") << Formulario::Devolucao << qint64(123)
                            << loja + venda +
                                   QStringList{QStringLiteral("R E C I B O   D E    D E V O L U Ç Ã O"),
                                               QStringLiteral("Qtde"),
                                               QStringLiteral("Valor R$"),
                                               QStringLiteral("Total R$"),
                                               QStringLiteral("ARZ-5                ARROZ BRANCO TIPO 1 5KG"),
                                               QStringLiteral("25,90")}
                            << QStringList{QStringLiteral("FEIJAO"), QStringLiteral("Página:")};
    QTest::newRow("delivery guide") << Formulario::GuiaEntrega << qint64(123)
                                    << loja + venda +
                                           QStringList{QStringLiteral("G U I A   P A R A   E N T R E G A"),
                                                       QStringLiteral("Dt.Entrega"),
                                                       QStringLiteral("Hr.Entrega"),
                                                       QStringLiteral("16/03/2024"),
                                                       QStringLiteral("09:30"),
                                                       QStringLiteral("CESTA BASICA"),
                                                       QStringLiteral("LOCAL DE ENTREGA"),
                                                       QStringLiteral("VALINHOS")}
                                    << QStringList{QStringLiteral("FEIJAO")};
    QTest::newRow("voucher") << Formulario::Vale << qint64(123)
                             << QStringList{QStringLiteral("MERCADO VILA AURORA"),
                                            QStringLiteral("VALE COMPRAS"),
                                            QStringLiteral("Terminal..:caixa-01"),
                                            QStringLiteral("2 ANA MARIA SILVA"),
                                            QStringLiteral("RUA DOS IPES 77 CASA 3"),
                                            QStringLiteral("CAMPINAS SP"),
                                            QStringLiteral("CPF/CNPJ:123.456.789-09"),
                                            QStringLiteral("RG/Insc.Estadual:12.345.678-9"),
                                            QStringLiteral("Data.....:15/03/2024"),
                                            QStringLiteral("Vale Nro.:5340000000024"),
                                            QStringLiteral("Valor R$.:5,00")}
                             << QStringList{QStringLiteral("Pagamentos")};
}

void TestReportForms::conteudo() {
    QFETCH(Formulario, formulario);
    QFETCH(qint64, venda);
    QFETCH(QStringList, presentes);
    QFETCH(QStringList, ausentes);
    const QList<Pagina> p = paginas(formulario, venda);
    QCOMPARE(p.size(), 1);
    for (const QString& t : presentes)
        QVERIFY2(!com(p.at(0), t).isEmpty(), qPrintable(t));
    for (const QString& t : ausentes)
        QVERIFY2(com(p.at(0), t).isEmpty(), qPrintable(t));
    if (formulario == Formulario::Vale)
        QVERIFY(std::any_of(p.at(0).elementos.cbegin(), p.at(0).elementos.cend(), [](const Elemento& e) {
            return e.tipo == Elemento::Barras && e.texto.size() == 95;
        }));
}

void TestReportForms::semDocumento_data() {
    QTest::addColumn<Formulario>("formulario");
    QTest::addColumn<qint64>("venda");
    QTest::addColumn<QString>("mensagem");
    const QString naoEncontrada = QStringLiteral("Não é possível imprimir o movimento !!");
    QTest::newRow("no sale") << Formulario::Padrao << qint64(999) << naoEncontrada;
    QTest::newRow("no sale, guide") << Formulario::GuiaEntrega << qint64(999) << naoEncontrada;
    QTest::newRow("no returns") << Formulario::Devolucao << qint64(124)
                                << QStringLiteral("Esta receita não possui devoluções !!");
    QTest::newRow("nothing to deliver") << Formulario::GuiaEntrega << qint64(124)
                                        << QStringLiteral("Esta venda não possui programação de entrega !");
    QTest::newRow("no voucher") << Formulario::Vale << qint64(124)
                                << QStringLiteral("Esta receita não possui vale compras !!");
}

void TestReportForms::semDocumento() {
    QFETCH(Formulario, formulario);
    QFETCH(qint64, venda);
    QFETCH(QString, mensagem);
    m_loja.dialogs.mensagens.clear();
    m_loja.dialogs.beeps = 0;
    const QStringList antes = QDir(m_loja.dir()).entryList(QDir::Files, QDir::Name) +
                              QDir(m_loja.dir() + QStringLiteral("/temp")).entryList(QDir::Files, QDir::Name);
    const Status s = imprimeformulario(*m_loja.ctx, formulario, venda, nullptr);
    QVERIFY(!s);
    QCOMPARE(s.error(), mensagem);
    QCOMPARE(m_loja.dialogs.mensagens, QStringList{mensagem + QStringLiteral(" | * * *")});
    QCOMPARE(m_loja.dialogs.beeps, 1);
    // Nothing printed: no file appeared anywhere.
    QCOMPARE(QDir(m_loja.dir()).entryList(QDir::Files, QDir::Name) +
                 QDir(m_loja.dir() + QStringLiteral("/temp")).entryList(QDir::Files, QDir::Name),
             antes);
}

void TestReportForms::resumoEColunas() {
    // Sale 124 has discount, services, expenses and charges: all shown, and the gross value is not.
    const Pagina p124 = paginas(Formulario::Padrao, 124).value(0);
    QVERIFY(com(p124, QStringLiteral("Valor bruto R$")).isEmpty());
    for (const char* t : {"Desconto R$", "Serviços R$", "Despesas R$", "Encargos R$"})
        QVERIFY2(!com(p124, QString::fromUtf8(t)).isEmpty(), t);
    // The header is 272 units high without a delivery address and 334 with one.
    QCOMPARE(com(p124, QStringLiteral("Referência")).value(0).area.top(), 272 + 1);
    QCOMPARE(
        com(paginas(Formulario::Canhoto, 124).value(0), QStringLiteral("Referência")).value(0).area.top(),
        272 + 1);
    QCOMPARE(
        com(paginas(Formulario::Canhoto, 123).value(0), QStringLiteral("Referência")).value(0).area.top(),
        334 + 1);

    // Six settlement lines: four on the left and two on the right of the standard receipt, five and one
    // on the stub receipt.
    const QStringList formas{QStringLiteral("DINHEIRO "),    QStringLiteral("CREDIARIO "),
                             QStringLiteral("TEF CREDITO "), QStringLiteral("VALE COMPRAS "),
                             QStringLiteral("CONVENIO "),    QStringLiteral("PAYER ")};
    const auto colunas = [&](Formulario f) {
        const Pagina p = paginas(f, 123).value(0);
        QList<double> x;
        for (const QString& forma : formas) {
            const QList<Elemento> e = com(p, forma);
            x << (e.size() == 1 && e.at(0).texto.startsWith(forma) ? e.at(0).area.left() : -1);
        }
        return x;
    };
    const QList<double> padrao = colunas(Formulario::Padrao);
    QVERIFY(padrao.at(4) > 0);
    QCOMPARE(padrao, (QList<double>{0, 0, 0, 0, padrao.at(4), padrao.at(4)}));
    const QList<double> canhoto = colunas(Formulario::Canhoto);
    QVERIFY(canhoto.at(5) > 0);
    QCOMPARE(canhoto, (QList<double>{0, 0, 0, 0, 0, canhoto.at(5)}));
}

void TestReportForms::quebraDePagina() {
    for (Formulario f : {Formulario::Padrao, Formulario::Canhoto, Formulario::CanhotoLetraMaior,
                         Formulario::Simplificado, Formulario::Montado}) {
        const QList<Pagina> p = paginas(f, 125);
        QVERIFY(p.size() > 1);
        int linhas = 0;
        for (qsizetype n = 0; n < p.size(); ++n) {
            const Pagina& pagina = p.at(n);
            linhas += int(com(pagina, QStringLiteral("ARROZ BRANCO")).size() +
                          com(pagina, QStringLiteral("FEIJAO")).size());
            // Nothing falls off the printable area; the totals come once, on the last page.
            for (const Elemento& e : pagina.elementos)
                QVERIFY(e.area.bottom() <= AlturaUtil + 0.001);
            QCOMPARE(com(pagina, QStringLiteral("Total R$")).isEmpty() &&
                         com(pagina, QStringLiteral("Valor líquido R$")).isEmpty(),
                     n < p.size() - 1);
            if (f != Formulario::Simplificado) {
                // Every page has its number; the stub is at the foot of every page.
                const QList<Elemento> numero = com(pagina, QStringLiteral("Página:"));
                QCOMPARE(numero.size(), 1);
                QCOMPARE(numero.at(0).texto, QString::number(n + 1));
            }
            if (f == Formulario::Canhoto || f == Formulario::CanhotoLetraMaior)
                QCOMPARE(com(pagina, QStringLiteral("Recebi(emos) de ")).size(), 1);
        }
        // Every one of the 99 lines, each once.
        QCOMPARE(linhas, 99);
    }
}

void TestReportForms::pdfDaVenda() {
    const QString esperado = QDir(m_loja.dir()).filePath(QStringLiteral("PD-125.pdf"));
    auto arquivo = exportapdf(*m_loja.ctx, 125);
    QVERIFY2(arquivo.ok(), qPrintable(arquivo.error()));
    QCOMPARE(arquivo.value(), esperado);
    QCOMPARE(paginasDoPdf(esperado), int(paginas(Formulario::Padrao, 125).size()));
    QCOMPARE(paginasDoPdf(exportapdf(*m_loja.ctx, 123).value()), 1);

    m_loja.dialogs.mensagens.clear();
    auto nenhuma = exportapdf(*m_loja.ctx, 999);
    QVERIFY(!nenhuma);
    QCOMPARE(nenhuma.error(), QStringLiteral("Não é possível imprimir o movimento !!"));
    QVERIFY(!QFile::exists(QDir(m_loja.dir()).filePath(QStringLiteral("PD-999.pdf"))));
    QVERIFY(m_loja.dialogs.mensagens.isEmpty());
}

void TestReportForms::textoChegaAoPapel() {
    // With a logo in the working folder the header carries it, and every text of the page is drawn.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString arquivoLogo = QDir(m_loja.dir()).filePath(QStringLiteral("logo.bmp"));
    QVERIFY(logo.save(arquivoLogo, "BMP"));
    const Pagina p = paginas(Formulario::Canhoto, 123).value(0);
    QFile::remove(arquivoLogo);
    QVERIFY(std::any_of(p.elementos.cbegin(), p.elementos.cend(), [&](const Elemento& e) {
        return e.tipo == Elemento::Imagem && e.texto == arquivoLogo;
    }));

    // Every text of every form reaches the painter whole: none is cut short for want of room.
    for (Formulario f :
         {Formulario::Padrao, Formulario::Simplificado, Formulario::Canhoto, Formulario::CanhotoLetraMaior,
          Formulario::Montado, Formulario::Devolucao, Formulario::GuiaEntrega, Formulario::Vale}) {
        const Pagina pagina = f == Formulario::Canhoto ? p : paginas(f, 123).value(0);
        DispositivoGravador dispositivo;
        {
            QPainter painter(&dispositivo);
            desenhapagina(painter, pagina, 300 / 96.0);
        }
        QStringList esperados;
        for (const QString& t : pagina.textos())
            if (!t.isEmpty()) esperados << t;
        QCOMPARE(dispositivo.motor.textos.size(), esperados.size());
        for (qsizetype n = 0; n < esperados.size(); ++n)
            QCOMPARE(dispositivo.motor.textos.at(n), esperados.at(n));
    }
}

void TestReportForms::previa() {
    QVERIFY(m_loja.preview(true));
    bool abriu = false;
    bool exporta = false;
    QTimer::singleShot(0, this, [&] {
        auto* previa = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        abriu = previa != nullptr;
        if (!previa) return;
        exporta = previa->findChild<QAction*>(QStringLiteral("exportapdf")) &&
                  previa->findChild<QAction*>(QStringLiteral("exportaimagem"));
        previa->reject();
    });
    const Status s = imprimeformulario(*m_loja.ctx, Formulario::Simplificado, 123, nullptr);
    QVERIFY(m_loja.preview(false));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QVERIFY(abriu);
    QVERIFY(exporta);
}

void TestReportForms::semImpressora() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
    m_loja.dialogs.mensagens.clear();
    const Status s = imprimeformulario(*m_loja.ctx, Formulario::GuiaEntrega, 123, nullptr);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    const QString arquivo = QDir(m_loja.dir()).filePath(QStringLiteral("temp/entrega_123.pdf"));
    QCOMPARE(paginasDoPdf(arquivo), 1);
    QCOMPARE(m_loja.dialogs.mensagens,
             QStringList{QStringLiteral("Nenhuma impressora disponível: o relatório foi gravado em | ") +
                         arquivo});
}

void TestReportForms::imagens() {
    const QList<Pagina> p = paginas(Formulario::Padrao, 125);
    const QString base = QDir(m_loja.dir()).filePath(QStringLiteral("cupom.png"));
    auto gravados = gravaimagens(base, p);
    QVERIFY2(gravados.ok(), qPrintable(gravados.error()));
    QCOMPARE(gravados->size(), p.size());
    QCOMPARE(gravados->at(0), base);
    QCOMPARE(gravados->at(1), QDir(m_loja.dir()).filePath(QStringLiteral("cupom-2.png")));
    const QImage primeira(base);
    QCOMPARE(primeira.size(), QSize(1240, 1754));
    // Something was drawn on it.
    int escuros = 0;
    for (int y = 0; y < primeira.height(); y += 2)
        for (int x = 0; x < primeira.width(); x += 2)
            escuros += qGray(primeira.pixel(x, y)) < 128;
    QVERIFY(escuros > 1000);
}

QTEST_MAIN(TestReportForms)
#include "tst_report_forms.moc"
