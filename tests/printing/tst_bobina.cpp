// Reading a receipt printer's bytes back for the roll on the screen: text in the model's code page, bold
// and expanded as bold, alignment, QR codes, barcodes, raster images, cuts and drawer kicks; unknown set-up
// commands leave no mark and a command cut short ends the job without reading past it.
#include "printing/escpos.h"
#include "printing/roll_render.h"

#include <QTest>

using namespace quelvo::printing;

namespace {

using Tipo = LinhaBobina::Tipo;

LinhaBobina texto(const QString& t, bool negrito = false, int alinhamento = 0) {
    LinhaBobina l;
    l.texto = t;
    l.negrito = negrito;
    l.alinhamento = alinhamento;
    return l;
}
LinhaBobina marca(Tipo t, const QString& conteudo = {}, int sistema = 0, int alinhamento = 0) {
    LinhaBobina l;
    l.tipo = t;
    l.texto = conteudo;
    l.sistema = sistema;
    l.alinhamento = alinhamento;
    return l;
}

} // namespace

Q_DECLARE_METATYPE(QList<LinhaBobina>)

class TestBobina : public QObject {
    Q_OBJECT

private slots:
    void interpreta_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<LinhaBobina>>("linhas");
        const PaginaDeCodigo cp850(u"CP850");
        QTest::newRow("texto na página do modelo")
            << QByteArray("\x1b@\x1bt\x02") + cp850.codifica(u"AÇÚCAR ÓTIMO") + "\r\nfim"
            << QList<LinhaBobina>{texto(QStringLiteral("AÇÚCAR ÓTIMO")), texto(QStringLiteral("fim"))};
        QTest::newRow("negrito e expandido")
            << QByteArray("\x1b\x45\x01TOTAL\x1b\x45\x00\r\n\x1b!\x20GRANDE\x1b!\x00\r\n\x1b!\x01pequeno\r\n", 39)
            << QList<LinhaBobina>{texto(QStringLiteral("TOTAL"), true), texto(QStringLiteral("GRANDE"), true),
                                  texto(QStringLiteral("pequeno"))};
        QTest::newRow("alinhamento e linhas vazias")
            << QByteArray("\x1b\x61\x01meio\n\n\x1b\x61\x00" "esq\x1b\x64\x02", 18)
            << QList<LinhaBobina>{texto(QStringLiteral("meio"), false, 1), texto({}, false, 1),
                                  texto(QStringLiteral("esq")), texto({}), texto({})};
        QTest::newRow("corte e gaveta")
            << QByteArray("ok\r\n\x1dVB\x00\x1bp\x00\x19\xfa", 13)
            << QList<LinhaBobina>{texto(QStringLiteral("ok")), marca(Tipo::Corte), marca(Tipo::Gaveta)};
        QTest::newRow("qr code nativo")
            << QByteArray("\x1b\x61\x01\x1d(k\x04\x00\x31\x41\x32\x00\x1d(k\x06\x00\x31\x50\x30" "abc"
                          "\x1d(k\x03\x00\x31\x51\x30",
                          31)
            << QList<LinhaBobina>{marca(Tipo::QrCode, QStringLiteral("abc"), 0, 1)};
        QTest::newRow("código de barras EAN-13 do modelo")
            << QByteArray("\x1dk\x02" "789103700000\x00", 16)
            << QList<LinhaBobina>{marca(Tipo::CodigoDeBarras, QStringLiteral("789103700000"), 2)};
        QTest::newRow("comando cortado no fim") << QByteArray("a\n\x1d(k\x10\x00\x31", 8)
                                                << QList<LinhaBobina>{texto(QStringLiteral("a"))};
    }
    void interpreta() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<LinhaBobina>, linhas);
        QCOMPARE(interpretaescpos(bytes, PaginaDeCodigo(u"CP850")), linhas);
    }

    // A raster image keeps its dots; the text after it is a line of its own.
    void imagem() {
        const QByteArray img = QByteArray("\x1dv0\x00\x01\x00\x02\x00\x80\x01", 10) + "x";
        const auto linhas = interpretaescpos(img, PaginaDeCodigo());
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas.at(0).tipo, Tipo::Imagem);
        QCOMPARE(linhas.at(0).largura, 8);
        QCOMPARE(linhas.at(0).altura, 2);
        QCOMPARE(linhas.at(0).pontos, QByteArray("\x80\x01", 2));
        QCOMPARE(linhas.at(1).texto, QStringLiteral("x"));
    }

    // EAN-13: guards, 95 modules, the check digit worked out from 12 digits.
    void ean13() {
        const QList<bool> doze = barrasean13(QStringLiteral("789103700000"));
        QCOMPARE(doze.size(), 95);
        QCOMPARE(doze, barrasean13(QStringLiteral("7891037000001")));
        QCOMPARE(doze.mid(0, 3), (QList<bool>{true, false, true}));
        QCOMPARE(doze.mid(45, 5), (QList<bool>{false, true, false, true, false}));
        // First digit 7: parity LGLGGL; the second digit (8) in L is 0110111.
        QCOMPARE(doze.mid(3, 7), (QList<bool>{false, true, true, false, true, true, true}));
        QVERIFY(barrasean13(QStringLiteral("78910370000A")).isEmpty());
        QVERIFY(barrasean13(QStringLiteral("123")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBobina)
#include "tst_bobina.moc"
