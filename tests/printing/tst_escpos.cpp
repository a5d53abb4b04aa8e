// Control sequences, code pages, printer names and the frame of a printed document.
#include "printing/code_pages.h"
#include "printing/escpos.h"
#include "printing/printer_target.h"
#include "printing/text_printing.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

using namespace quelvo;
using namespace quelvo::printing;

Q_DECLARE_METATYPE(quelvo::printing::DestinoImpressora::Tipo)

class TestEscpos : public QObject {
    Q_OBJECT

private slots:
    void comando_data();
    void comando();
    void pagina_data();
    void pagina();
    void destino_data();
    void destino();
    void moldura();
};

void TestEscpos::comando_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("drawer kick keeps its zero byte")
        << QStringLiteral("#27#112#0#25#250") << QByteArray("\x1b\x70\x00\x19\xfa", 5);
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("no leading #") << QStringLiteral("27#64") << QByteArray("\x1b\x40");
    QTest::newRow("other characters ignored") << QStringLiteral("#27 x#64;") << QByteArray("\x1b\x40");
    QTest::newRow("doubled # adds nothing")
        << QStringLiteral("##29##86#66#0#") << QByteArray("\x1d\x56\x42\x00", 4);
}

void TestEscpos::comando() {
    QFETCH(QString, texto);
    QTEST(comandoescpos(texto), "bytes");
}

void TestEscpos::pagina_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    const QString t = QStringLiteral("AÇÃO é ô ñ ẽ €");
    QTest::newRow("CP850") << QStringLiteral("cp850") << t << QByteArray("A\x80\xc7O \x82 \x93 \xa4 e ?");
    QTest::newRow("CP860") << QStringLiteral("860") << t << QByteArray("A\x80\x8eO \x82 \x93 \xa4 e ?");
    QTest::newRow("default CP1252") << QString() << t << QByteArray("A\xc7\xc3O \xe9 \xf4 \xf1 e \x80");
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << t << t.toUtf8();
    // Text never carries commands: ESC @, GS V, DLE DC4, CR and DEL inside it are left out.
    const QString comandos = QStringLiteral("ARROZ\x1b@\x1dV\x10\x14\r\x7f 5kg");
    for (const char* pagina : {"CP850", "CP1252", "ISO-8859-1", "UTF-8"})
        QTest::addRow("controls dropped, %s", pagina)
            << QString::fromLatin1(pagina) << comandos << QByteArray("ARROZ@V 5kg");
}

void TestEscpos::pagina() {
    QFETCH(QString, nome);
    QFETCH(QString, texto);
    QTEST(PaginaDeCodigo(nome).codifica(texto), "bytes");
}

void TestEscpos::destino_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<DestinoImpressora::Tipo>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("porta");
    using T = DestinoImpressora::Tipo;
    QTest::newRow("network") << QStringLiteral("socket://192.168.0.50:9101") << T::Rede
                             << QStringLiteral("192.168.0.50") << 9101;
    QTest::newRow("network, raw port") << QStringLiteral("socket://caixa-impressora") << T::Rede
                                       << QStringLiteral("caixa-impressora") << 9100;
    QTest::newRow("device") << QStringLiteral("/dev/usb/lp0") << T::Dispositivo
                            << QStringLiteral("/dev/usb/lp0") << 0;
    QTest::newRow("queue") << QStringLiteral("cups:Termica_80") << T::Cups << QStringLiteral("Termica_80")
                           << 0;
    QTest::newRow("bare queue name") << QStringLiteral("EPSON_TM") << T::Cups << QStringLiteral("EPSON_TM")
                                     << 0;
    QTest::newRow("nothing") << QStringLiteral("  ") << T::Nenhum << QString() << 0;
    QTest::newRow("the screen") << QStringLiteral("TELA:") << T::Tela << QString() << 0;
}

void TestEscpos::destino() {
    QFETCH(QString, texto);
    const DestinoImpressora d = DestinoImpressora::interpreta(texto);
    QTEST(d.tipo, "tipo");
    QTEST(d.nome, "nome");
    QTEST(int(d.porta), "porta");
}

// The frame is the model's: the header and closing rows as wide as its line, its feed, cut and kick last.
void TestEscpos::moldura() {
    QSqlRecord r;
    for (const char* campo : {"fantasia", "razao", "endereco", "nro", "complemento", "bairro", "cidade", "uf",
                              "telefone", "cnpj", "ie"}) {
        QSqlField f(QString::fromLatin1(campo), QMetaType(QMetaType::QString));
        r.append(f);
    }
    r.setValue(QStringLiteral("fantasia"), QStringLiteral("LOJA"));
    r.setValue(QStringLiteral("endereco"), QStringLiteral("Rua A"));
    r.setValue(QStringLiteral("complemento"), QStringLiteral("Fundos"));
    const store::Row sistema(r);
    QCOMPARE(endereco_completo(sistema), QStringLiteral("Rua A Fundos"));

    ModeloImpressora m;
    m.largura = 48;
    m.inicializar = comandoescpos(u"#27#64");
    m.ativa_negrito = comandoescpos(u"#27#69#1");
    m.desativa_negrito = comandoescpos(u"#27#69#0");
    m.guilhotina = comandoescpos(u"#29#86#66#0");
    m.gaveta = comandoescpos(u"#27#112#0#25#250");
    m.avanco = 2;
    const LinhasImpressas l = montaimpressao(m, sistema, {QByteArray("corpo")}, true);
    const LinhasImpressas esperado = {
        QByteArray("\x1b\x40"),
        QByteArray("\x1b\x45\x01") + QByteArray(22, ' ') + "LOJA" + QByteArray(22, ' ') +
            QByteArray("\x1b\x45\x00", 3),
        QByteArray(18, ' ') + "Rua A Fundos" + QByteArray(18, ' '),
        QByteArray(48, ' '),
        QByteArray(23, ' ') + ' ' + QByteArray(24, ' '),
        QByteArray("CNPJ  I.E. "),
        QByteArray(48, '='),
        QByteArray("corpo"),
        QByteArray(48, '='),
        QByteArray(),
        QByteArray(),
        QByteArray("\x1d\x56\x42\x00", 4),
        QByteArray("\x1b\x70\x00\x19\xfa", 5),
    };
    QCOMPARE(l, esperado);
    // Without the header only the model's bytes frame the lines.
    QCOMPARE(montaimpressao(ModeloImpressora{}, sistema, {QByteArray("x")}, false),
             (LinhasImpressas{QByteArray("x"), QByteArray(40, '=')}));
}

QTEST_GUILESS_MAIN(TestEscpos)
#include "tst_escpos.moc"
