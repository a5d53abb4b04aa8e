// Instalment plans: due dates across month ends and years, rounding, interest, down payments, and the
// instalments written as settlement lines.
#include "closing/instalments.h"
#include "closing/payment_methods.h"
#include "common/dialogs.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::closing;
using namespace Qt::StringLiterals;

namespace {

Decimal dec(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

QStringList textos(const QList<Parcela>& parcelas, bool nominal) {
    QStringList out;
    for (const Parcela& p : parcelas)
        out << (nominal ? p.vlnominal : p.valor).toPlain(2);
    return out;
}

QList<QDate> datas(const QList<Parcela>& parcelas, int desde = 0) {
    QList<QDate> out;
    for (int i = desde; i < parcelas.size(); ++i)
        out << parcelas[i].venc;
    return out;
}

Plano mensal(int parcelas, int dia, int inicio) {
    Plano p;
    p.codigo = 1;
    p.parcelas = parcelas;
    p.tipo = PlanoMensal;
    p.vencimento_dia = dia;
    p.inicio_parcelamento_mes_atual = inicio;
    p.forma = QStringLiteral("CREDIARIO");
    return p;
}

} // namespace

class TstInstalments : public QObject {
    Q_OBJECT
private slots:
    // Monthly due dates, checked both for a plain monthly plan and for the instalments that follow a
    // down payment, which share the rule.
    void datasmensais_data() {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("dia");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<QDate>("escolhida");
        QTest::addColumn<QList<QDate>>("esperadas");
        const QDate nenhuma;
        QTest::newRow("31 em mes de 30 dias") << QDate(2024, 4, 5) << 31 << 0 << nenhuma
                                              << QList<QDate>{{2024, 4, 30}, {2024, 5, 31}, {2024, 6, 30}};
        QTest::newRow("31 em fevereiro bissexto")
            << QDate(2024, 1, 31) << 31 << 1 << nenhuma << QList<QDate>{{2024, 2, 29}, {2024, 3, 31}};
        QTest::newRow("31 em fevereiro comum")
            << QDate(2023, 1, 31) << 31 << 1 << nenhuma << QList<QDate>{{2023, 2, 28}, {2023, 3, 31}};
        QTest::newRow("dia ja passou neste mes")
            << QDate(2024, 3, 20) << 10 << 0 << nenhuma << QList<QDate>{{2024, 4, 10}, {2024, 5, 10}};
        QTest::newRow("dia ainda por vir")
            << QDate(2024, 3, 5) << 10 << 0 << nenhuma << QList<QDate>{{2024, 3, 10}, {2024, 4, 10}};
        QTest::newRow("hoje e o dia")
            << QDate(2024, 3, 10) << 10 << 0 << nenhuma << QList<QDate>{{2024, 3, 10}, {2024, 4, 10}};
        QTest::newRow("Mes subsequente")
            << QDate(2024, 3, 5) << 10 << 1 << nenhuma << QList<QDate>{{2024, 4, 10}, {2024, 5, 10}};
        QTest::newRow("Mes subsequente, dia ja passou")
            << QDate(2024, 3, 20) << 10 << 1 << nenhuma << QList<QDate>{{2024, 4, 10}, {2024, 5, 10}};
        QTest::newRow("virada do ano")
            << QDate(2024, 12, 20) << 10 << 0 << nenhuma << QList<QDate>{{2025, 1, 10}, {2025, 2, 10}};
        QList<QDate> trinta;
        for (int i = 0; i < 30; ++i)
            trinta << QDate(2024 + i / 12, i % 12 + 1, 5);
        Q_ASSERT(trinta.last() == QDate(2026, 6, 5)); // into June of the third year
        QTest::newRow("30 parcelas desde janeiro") << QDate(2024, 1, 2) << 5 << 0 << nenhuma << trinta;
        // A chosen first date stands as given, whatever today's day, and the later ones keep its day.
        QTest::newRow("dia 40, data escolhida antes do dia de hoje")
            << QDate(2024, 1, 31) << 40 << 2 << QDate(2024, 3, 1)
            << QList<QDate>{{2024, 3, 1}, {2024, 4, 1}, {2024, 5, 1}};
        QTest::newRow("dia 40, dia 31 escolhido")
            << QDate(2024, 1, 10) << 40 << 0 << QDate(2024, 1, 31)
            << QList<QDate>{{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}};
        QTest::newRow("dia 40, escolhida hoje")
            << QDate(2024, 11, 30) << 40 << 0 << QDate(2024, 11, 30)
            << QList<QDate>{{2024, 11, 30}, {2024, 12, 30}, {2025, 1, 30}, {2025, 2, 28}};
    }
    void datasmensais() {
        QFETCH(QDate, hoje);
        QFETCH(int, dia);
        QFETCH(int, inicio);
        QFETCH(QDate, escolhida);
        QFETCH(QList<QDate>, esperadas);
        const int n = int(esperadas.size());

        auto r = gerarparcelas(mensal(n, dia, inicio), Decimal(100), hoje, escolhida, Decimal());
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(datas(r->parcelas), esperadas);

        auto e = parcelascomentrada(mensal(n + 1, dia, inicio), Decimal(100), Decimal(10), hoje,
                                    QStringLiteral("DINHEIRO"), escolhida, false, Decimal(), hoje);
        QVERIFY2(e.ok(), qPrintable(e.error()));
        QCOMPARE(e->parcelas.first().venc, hoje);
        QCOMPARE(datas(e->parcelas, 1), esperadas);
    }

    void datasugerida() {
        const QDate hoje(2024, 1, 31);
        QVERIFY(!pededata(mensal(3, 31, 0)));
        QVERIFY(pededata(mensal(3, 32, 0)));
        QCOMPARE(closing::datasugerida(mensal(3, 40, 0), hoje), hoje);
        QCOMPARE(closing::datasugerida(mensal(3, 40, 2), hoje), QDate(2024, 3, 1));
    }

    // Values of every kind of split. Today is 10/01/2024; the monthly plans fall on the 10th from next
    // month (31 and 60 days ahead).
    void valores_data() {
        QTest::addColumn<QString>("tipo"); // mensal, prazos, entrada
        QTest::addColumn<int>("parcelas");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("juro"); // percent a month
        QTest::addColumn<int>("prazo");
        QTest::addColumn<int>("periodo");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QStringList>("nominais");
        QTest::addColumn<QString>("juros");
        using L = QStringList;
        QTest::newRow("mensal, diferenca na ultima")
            << u"mensal"_s << 3 << u"100"_s << u""_s << u"0"_s << 0 << 0 << u"0"_s
            << L{u"33.33"_s, u"33.33"_s, u"33.34"_s} << L{u"33.33"_s, u"33.33"_s, u"33.34"_s} << u"0.00"_s;
        QTest::newRow("prazos, diferenca na primeira")
            << u"prazos"_s << 3 << u"100"_s << u""_s << u"0"_s << 30 << 30 << u"0"_s
            << L{u"33.34"_s, u"33.33"_s, u"33.33"_s} << L{u"33.34"_s, u"33.33"_s, u"33.33"_s} << u"0.00"_s;
        // J = 31 × 50 × 3% / 30 + 60 × 50 × 3% / 30 = 4,55; 50 + 2,275 rounds to 52,28, the last squares.
        QTest::newRow("mensal com juros")
            << u"mensal"_s << 2 << u"100"_s << u""_s << u"3"_s << 0 << 0 << u"0"_s
            << L{u"52.28"_s, u"52.27"_s} << L{u"50.00"_s, u"50.00"_s} << u"4.55"_s;
        QTest::newRow("prazos com juros")
            << u"prazos"_s << 2 << u"100"_s << u""_s << u"3"_s << 30 << 30 << u"0"_s
            << L{u"52.25"_s, u"52.25"_s} << L{u"50.00"_s, u"50.00"_s} << u"4.50"_s;
        // The first falls due today and earns nothing; J = 0,6666 + 1,3332 spread as 0,67 each.
        QTest::newRow("prazos a partir de hoje com juros")
            << u"prazos"_s << 3 << u"100"_s << u""_s << u"2"_s << 0 << 30 << u"0"_s
            << L{u"34.00"_s, u"34.00"_s, u"34.00"_s} << L{u"33.34"_s, u"33.33"_s, u"33.33"_s} << u"2.00"_s;
        QTest::newRow("prazos com desconto")
            << u"prazos"_s << 3 << u"100"_s << u""_s << u"0"_s << 30 << 30 << u"10"_s
            << L{u"30.00"_s, u"30.00"_s, u"30.00"_s} << L{u"30.00"_s, u"30.00"_s, u"30.00"_s} << u"-10.00"_s;
        QTest::newRow("entrada sugerida") << u"entrada"_s << 4 << u"100"_s << u"25"_s << u"0"_s << 0 << 0
                                          << u"0"_s << L{u"25.00"_s, u"25.00"_s, u"25.00"_s, u"25.00"_s}
                                          << L{u"25.00"_s, u"25.00"_s, u"25.00"_s, u"25.00"_s} << u"0.00"_s;
        QTest::newRow("entrada de 40") << u"entrada"_s << 4 << u"100"_s << u"40"_s << u"0"_s << 0 << 0
                                       << u"0"_s << L{u"40.00"_s, u"20.00"_s, u"20.00"_s, u"20.00"_s}
                                       << L{u"40.00"_s, u"20.00"_s, u"20.00"_s, u"20.00"_s} << u"0.00"_s;
        QTest::newRow("entrada, diferenca na ultima")
            << u"entrada"_s << 4 << u"100"_s << u"50"_s << u"0"_s << 0 << 0 << u"0"_s
            << L{u"50.00"_s, u"16.67"_s, u"16.67"_s, u"16.66"_s}
            << L{u"50.00"_s, u"16.67"_s, u"16.67"_s, u"16.66"_s} << u"0.00"_s;
        // Interest on the 60,00 left only: 31 × 30 × 3% / 30 + 60 × 30 × 3% / 30 = 2,73.
        QTest::newRow("entrada com encargos")
            << u"entrada"_s << 3 << u"100"_s << u"40"_s << u"3"_s << 0 << 0 << u"0"_s
            << L{u"40.00"_s, u"31.36"_s, u"31.37"_s} << L{u"40.00"_s, u"30.00"_s, u"30.00"_s} << u"2.73"_s;
    }
    void valores() {
        QFETCH(QString, tipo);
        QFETCH(int, parcelas);
        QFETCH(QString, valor);
        QFETCH(QString, entrada);
        QFETCH(QString, juro);
        QFETCH(int, prazo);
        QFETCH(int, periodo);
        QFETCH(QString, desconto);
        QFETCH(QStringList, valores);
        QFETCH(QStringList, nominais);
        QFETCH(QString, juros);
        const QDate hoje(2024, 1, 10);
        const Decimal v = *Decimal::parse(valor);
        const Decimal j = *Decimal::parse(juro);

        Plano plano = mensal(parcelas, 10, InicioMesSubsequente);
        plano.aplicar_juro = true;
        std::optional<Result<Parcelamento>> r;
        if (tipo == u"mensal")
            r = gerarparcelas(plano, v, hoje, QDate(), j);
        else if (tipo == u"prazos")
            r = desdobrar(parcelas, prazo, periodo, *Decimal::parse(desconto), j, v, u"CREDIARIO"_s, hoje);
        else
            r = parcelascomentrada(plano, v, *Decimal::parse(entrada), hoje, u"DINHEIRO"_s, QDate(),
                                   !j.isZero(), j, hoje);
        QVERIFY2(r->ok(), qPrintable(r->error()));
        const Parcelamento& p = r->value();
        QCOMPARE(textos(p.parcelas, false), valores);
        QCOMPARE(textos(p.parcelas, true), nominais);
        QCOMPARE(p.juros.toPlain(2), juros);
        if (tipo == u"prazos") {
            QCOMPARE(datas(p.parcelas).first(), hoje.addDays(prazo));
            QCOMPARE(datas(p.parcelas).last(), hoje.addDays(prazo + periodo * (parcelas - 1)));
        }
        if (tipo == u"entrada") QCOMPARE(p.parcelas.first().forma, u"DINHEIRO"_s);
    }

    void entradasugerida() {
        QCOMPARE(closing::entradasugerida(mensal(4, 10, 0), Decimal(100)), Decimal(25));
        QCOMPARE(closing::entradasugerida(mensal(3, 10, 0), Decimal(100)), dec("33.33"));
        QCOMPARE(closing::entradasugerida(mensal(0, 10, 0), Decimal(100)), Decimal(100));
    }

    void recusas() {
        const QDate hoje(2024, 1, 10);
        const QString qtde = u"Quantidade de parcelas inválida !"_s;
        QCOMPARE(desdobrar(0, 30, 30, Decimal(), Decimal(), Decimal(100), u"X"_s, hoje).error(), qtde);
        QCOMPARE(desdobrar(-2, 30, 30, Decimal(), Decimal(), Decimal(100), u"X"_s, hoje).error(), qtde);
        QCOMPARE(gerarparcelas(mensal(0, 10, 0), Decimal(100), hoje, QDate(), Decimal()).error(), qtde);
        QCOMPARE(parcelascomentrada(mensal(0, 10, 0), Decimal(100), Decimal(), hoje, u"X"_s, QDate(), false,
                                    Decimal(), hoje)
                     .error(),
                 qtde);
        QCOMPARE(parcelascomentrada(mensal(4, 10, 0), Decimal(100), dec("100.01"), hoje, u"X"_s, QDate(),
                                    false, Decimal(), hoje)
                     .error(),
                 u"Valor da entrada maior que o valor da venda !"_s);
        // A cancelled date prompt (01/01/1800) or a date already gone gives no instalments.
        for (const QDate& d : {dataCancelada(), QDate(), hoje.addDays(-1)}) {
            QCOMPARE(gerarparcelas(mensal(2, 40, 0), Decimal(100), hoje, d, Decimal()).error(),
                     u"Vencimento inválido !"_s);
            QCOMPARE(parcelascomentrada(mensal(3, 40, 0), Decimal(100), Decimal(10), hoje, u"X"_s, d, false,
                                        Decimal(), hoje)
                         .error(),
                     u"Vencimento inválido !"_s);
        }
    }

    // venda2 is replaced, and the instalments reach venda1 whole and in order: with the fixed event of
    // a split by terms, or with their method's event and pgto and saldo left empty.
    void gravacao() {
        QTemporaryDir dir;
        std::unique_ptr<test::PgScratch> pg;
        QString why;
        auto banco = test::openScratch(u"sqlite"_s, dir, pg, &why);
        auto local = test::openScratch(u"sqlite"_s, dir, pg, &why);
        QVERIFY2(banco && local, qPrintable(why));
        QVERIFY(store::upgradeSchema(*banco, store::Db::Shared));
        QVERIFY(store::upgradeSchema(*local, store::Db::Local));
        const QString longa = u"CREDIARIO PROPRIO 21C"_s;
        QCOMPARE(longa.size(), 21);
        QVERIFY(banco->execute(u"INSERT INTO formas (descricao,evento) VALUES (?,?)"_s, {longa, 1}));
        QVERIFY(banco->execute(u"INSERT INTO formas (descricao,evento) VALUES (?,?)"_s, {u"DINHEIRO"_s, 0}));

        const QDate hoje(2024, 1, 10);
        Plano p = mensal(3, 10, 1);
        p.forma = longa;
        auto r = parcelascomentrada(p, Decimal(100), Decimal(40), hoje, u"DINHEIRO"_s, QDate(), false,
                                    Decimal(), hoje);
        QVERIFY(r.ok());
        QVERIFY(gravavenda2(
            *local, {Parcela{.venc = hoje, .valor = Decimal(1), .forma = u"X"_s, .vlnominal = Decimal(1)}}));
        QVERIFY(gravavenda2(*local, r->parcelas));
        auto v2 = local->rows(u"SELECT * FROM venda2 ORDER BY rowid"_s);
        QVERIFY(v2.ok());
        QCOMPARE(v2->size(), 3);
        QCOMPARE(v2->at(2).text(u"forma"_s), longa);
        QCOMPARE(v2->at(2).date(u"venc"_s), QDate(2024, 3, 10));

        QVERIFY(lancaparcelas(*local, *banco, r->parcelas, std::nullopt));
        auto t = desdobrar(2, 30, 30, Decimal(), Decimal(), Decimal(50), u"DESCONHECIDA"_s, hoje);
        QVERIFY(t.ok());
        t.value().parcelas[1].imprimecarne = true;
        QVERIFY(lancaparcelas(*local, *banco, t->parcelas, 1));

        auto linhas = linhaspagamento(*local);
        QVERIFY(linhas.ok());
        QCOMPARE(linhas->size(), 5);
        const QList<int> eventos{0, 1, 1, 1, 1};
        for (int i = 0; i < 5; ++i) {
            const LinhaPagamento& l = linhas->at(i);
            QCOMPARE(l.evento, eventos[i]);
            QCOMPARE(l.saldo.has_value(), false);
            QCOMPARE(l.pgto.has_value(), i >= 3);
            if (i >= 3) QCOMPARE(*l.pgto, false);
        }
        QCOMPARE(linhas->at(1).forma, longa);
        QCOMPARE(linhas->at(2).valor, Decimal(30));
        QCOMPARE(linhas->at(4).venc, hoje.addDays(60));
        QCOMPARE(linhas->at(4).imprimecarne, true);
        auto total = totalpagamentos(*local);
        QVERIFY(total.ok());
        QCOMPARE(*total, Decimal(150));
        // Without a fixed event, a method missing from formas gives -1.
        QVERIFY(lancaparcelas(*local, *banco, t->parcelas, std::nullopt));
        linhas = linhaspagamento(*local);
        QCOMPARE(linhas->last().evento, -1);
    }
};

QTEST_GUILESS_MAIN(TstInstalments)
#include "tst_instalments.moc"
