// Document numbers and item keys of recorded sales.
#include "closing/document_numbers.h"

#include <QSet>
#include <QTest>

using namespace quelvo::closing;

class TstDocumentNumbers : public QObject {
    Q_OBJECT
private slots:
    void documentos_data() {
        QTest::addColumn<QString>("obtido");
        QTest::addColumn<QString>("esperado");
        // 5,1,4,0,0,0,0,1,2,3,0,1 weighted 1,3,...: 5+3+4+0+0+0+0+3+2+9+0+3 = 29 -> 1
        QTest::newRow("parcela") << documentoParcela(123, 1) << QStringLiteral("5140000123011");
        QTest::newRow("vale") << documentoVale(123) << QStringLiteral("5340000001238");
        QTest::newRow("entrega") << identificadorEntrega(123) << QStringLiteral("5200000001235");
        QTest::newRow("soma multipla de 10") << QString::number(digitoEan13(QStringLiteral("000000000000")))
                                            << QStringLiteral("0");
        // Past the printed width every digit is kept.
        QTest::newRow("parcela larga") << documentoParcela(123456789, 3).left(14) << QStringLiteral("51412345678903");
    }
    void documentos() {
        QFETCH(QString, obtido);
        QFETCH(QString, esperado);
        QCOMPARE(obtido, esperado);
    }

    void chaves() {
        QCOMPARE(chaveItem(123, 1), Q_INT64_C(12301));
        QCOMPARE(chaveItem(1234567890, 7), Q_INT64_C(3456789007));
        QCOMPARE(itemEntrega(123, 4), Q_INT64_C(123004));
        // A long sale's keys stay unique, also against other sales' keys.
        QSet<qint64> vistas;
        for (qint64 venda : {1, 11, 111})
            for (int p = 1; p <= 150; ++p)
                vistas.insert(chaveItem(venda, p));
        QCOMPARE(vistas.size(), 450);
    }
};

QTEST_GUILESS_MAIN(TstDocumentNumbers)
#include "tst_document_numbers.moc"
