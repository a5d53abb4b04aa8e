// Payment methods and settlement lines: the method look-ups on both engines, settlement lines written
// and read back whole, the change charged to the right line, and the stock-check listing.
#include "closing/change.h"
#include "closing/credit.h"
#include "closing/instalments.h"
#include "closing/payment_methods.h"
#include "common/formats.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

#include <map>

using namespace quelvo;
using namespace quelvo::closing;
using namespace Qt::StringLiterals;

namespace {

Decimal dec(const QString& s) {
    return *Decimal::parse(s);
}

// A method name of the full 21 characters the columns hold.
const QString formaLonga = u"CARTAO CREDITO LOJA 1"_s;

} // namespace

class TstPaymentMethods : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(formaLonga.size(), 21);
        QString why;
        std::unique_ptr<test::PgScratch> none;
        m_local = test::openScratch(u"sqlite"_s, m_dir, none, &why);
        QVERIFY2(m_local, qPrintable(why));
        QVERIFY(store::upgradeSchema(*m_local, store::Db::Local));
    }
    void init() {
        for (const char* t : {"venda", "venda1", "venda2"})
            QVERIFY(m_local->execute(u"DELETE FROM "_s + QLatin1StringView(t)));
    }

    void consultas_data() { engines(); }
    void consultas() {
        QFETCH(QString, engine);
        store::Database* banco = shared(engine);
        QUELVO_REQUIRE_DB(banco, m_why);

        QCOMPARE(eventodaforma(*banco, u"DINHEIRO"_s).value(), 0);
        QCOMPARE(eventodaforma(*banco, formaLonga).value(), 3);
        QCOMPARE(eventodaforma(*banco, u"SEM EVENTO"_s).value(), 0);
        QCOMPARE(eventodaforma(*banco, u"NAO EXISTE"_s).value(), -1);
        QCOMPARE(eventodaforma(*banco, formaLonga.left(20)).value(), -1);

        QCOMPARE(formaporatalho(*banco, u'c').value(), formaLonga);
        QCOMPARE(formaporatalho(*banco, u'D').value(), u"DINHEIRO"_s);
        QCOMPARE(formaporatalho(*banco, u'Z').value(), QString()); // its method has no description
        QCOMPARE(formaporatalho(*banco, u'X').value(), QString());

        QCOMPARE(clientedaforma(*banco, formaLonga).value(), qint64(77));
        QCOMPARE(clientedaforma(*banco, u"DINHEIRO"_s).value(), qint64(0));
        QCOMPARE(clientedaforma(*banco, u"NAO EXISTE"_s).value(), qint64(0));

        auto forma = formapordescricao(*banco, formaLonga);
        QVERIFY(forma.ok() && forma->has_value());
        QCOMPARE((*forma)->decimal(u"taxa_encargo"_s), dec(u"2.5"_s));
        QVERIFY(!formapordescricao(*banco, u"NAO EXISTE"_s).value().has_value());

        QCOMPARE(planocomentrada(*banco, 1).value(), true);
        QCOMPARE(planocomentrada(*banco, 2).value(), false);
        QCOMPARE(planocomentrada(*banco, 99).value(), false);

        auto plano = buscaplano(*banco, 2);
        QVERIFY(plano.ok() && plano->has_value());
        QCOMPARE((*plano)->forma, formaLonga);
        QCOMPARE((*plano)->parcelas, 3);
        QCOMPARE((*plano)->vencimento_dia, 40);
        QCOMPARE((*plano)->aplicar_juro, true);
        QVERIFY(!buscaplano(*banco, 99).value().has_value());
        auto todos = planos(*banco);
        QVERIFY(todos.ok());
        QCOMPARE(todos->size(), 2);
        QCOMPARE(todos->at(0).codigo, qint64(1));
        QCOMPARE(todos->at(1).descricao, u"3X DATA ESCOLHIDA"_s);
    }

    // The customer's exposure: open titles and the open balance of the financial record, against the
    // limit the register gives.
    void credito_data() { engines(); }
    void credito() {
        QFETCH(QString, engine);
        store::Database* banco = shared(engine);
        QUELVO_REQUIRE_DB(banco, m_why);

        // 300 + 200 open titles; ficha 400 − 10% − 60 paid = 300.
        QCOMPARE(debitoaberto(*banco, 1).value(), Decimal(800));
        QCOMPARE(debitoaberto(*banco, 99).value(), Decimal(0));

        QCOMPARE(limitecredito(*banco, 1).value(), std::optional<Decimal>(Decimal(800)));
        QCOMPARE(limitecredito(*banco, 2).value(), std::optional<Decimal>(Decimal(0))); // blocked
        QCOMPARE(limitecredito(*banco, 3).value(), std::optional<Decimal>());           // not limited
        QCOMPARE(limitecredito(*banco, 4).value(), std::optional<Decimal>());
        QCOMPARE(limitecredito(*banco, 99).value(), std::optional<Decimal>(Decimal(0))); // not found

        // Nothing on the account: no check.
        QVERIFY(lanca(EventoCaixa, u"999"_s));
        QCOMPARE(excessocredito(*banco, *m_local, 1).value(), std::optional<Decimal>());
        // 150 instalments + 50 agreement: 800 + 200 = 1 000,00 against 800,00.
        QVERIFY(lanca(EventoReceber, u"150"_s));
        QVERIFY(lanca(EventoConvenio, u"50"_s));
        QCOMPARE(valorafaturar(*m_local).value(), Decimal(200));
        QCOMPARE(excessocredito(*banco, *m_local, 1).value(), std::optional<Decimal>(Decimal(200)));
        QCOMPARE(formatavalor(*excessocredito(*banco, *m_local, 1).value()).trimmed(), u"200,00"_s);
        QCOMPARE(excessocredito(*banco, *m_local, 2).value(), std::optional<Decimal>(Decimal(200)));
        QCOMPARE(excessocredito(*banco, *m_local, 3).value(), std::optional<Decimal>());
        QCOMPARE(excessocredito(*banco, *m_local, 99).value(), std::optional<Decimal>(Decimal(200)));
        // Exactly at the limit is within it.
        QVERIFY(banco->execute(u"UPDATE cliente SET limite=? WHERE codigo=1"_s,
                               {QVariant::fromValue(Decimal(1000))}));
        QCOMPARE(excessocredito(*banco, *m_local, 1).value(), std::optional<Decimal>());
        QVERIFY(banco->execute(u"UPDATE cliente SET limite=? WHERE codigo=1"_s,
                               {QVariant::fromValue(Decimal(800))}));
    }

    // Every field of a settlement line survives the store, a long method name included; an update by
    // rowid touches its own line and only what may change after entry.
    void linhas() {
        LinhaPagamento a;
        a.venc = QDate(2024, 5, 10);
        a.valor = dec(u"123.45"_s);
        a.pgto = true;
        a.forma = formaLonga;
        a.evento = EventoDigitavel;
        a.numero = u"5340000001238"_s;
        a.descricao = u"NFCe-000123"_s;
        a.vlnominal = dec(u"120"_s);
        a.valortroco = dec(u"0.55"_s);
        a.saldo = dec(u"122.90"_s);
        a.cupomtef = u"VIA CLIENTE\nAPROVADO"_s;
        a.imprimeadicional = true;
        a.imprimecarne = true;
        a.convenio = 12;
        a.descricao_convenio = u"CONVENIO XYZ"_s;
        a.bandeira_cartao = 0;
        a.tipo_financiamento = u"1"_s;
        a.rede = u"REDE"_s;
        a.tipo_operacao = u"2"_s;
        a.NSU = u"000111"_s;
        a.Nome_do_Produto = u"VISA CREDITO"_s;
        a.cAut = u"A1B2"_s;
        a.cnpj_integradora = u"11222333000181"_s;
        a.tipo_integracao = 1;
        a.e2e = u"E123"_s;
        LinhaPagamento b;
        b.venc = QDate(2024, 6, 10);
        b.valor = dec(u"10"_s);
        b.forma = u"CREDIARIO"_s;
        b.evento = EventoReceber;
        QVERIFY(lancapagamento(*m_local, a));
        QVERIFY(lancapagamento(*m_local, b));

        auto lidas = linhaspagamento(*m_local);
        QVERIFY(lidas.ok());
        QCOMPARE(lidas->size(), 2);
        LinhaPagamento x = lidas->at(0);
        QVERIFY(x.rowid > 0);
        QCOMPARE(x.venc, a.venc);
        QCOMPARE(x.valor, a.valor);
        QCOMPARE(x.pgto, a.pgto);
        QCOMPARE(x.forma, formaLonga);
        QCOMPARE(x.evento, a.evento);
        QCOMPARE(x.numero, a.numero);
        QCOMPARE(x.descricao, a.descricao);
        QCOMPARE(x.vlnominal, a.vlnominal);
        QCOMPARE(x.valortroco, a.valortroco);
        QCOMPARE(x.saldo, a.saldo);
        QCOMPARE(x.cupomtef, a.cupomtef);
        QCOMPARE(x.imprimeadicional, true);
        QCOMPARE(x.imprimecarne, true);
        QCOMPARE(x.convenio, 12);
        QCOMPARE(x.descricao_convenio, a.descricao_convenio);
        QCOMPARE(x.bandeira_cartao, std::optional<int>(0)); // "Visa" is a brand, not "none"
        QCOMPARE(x.tipo_financiamento, a.tipo_financiamento);
        QCOMPARE(x.rede, a.rede);
        QCOMPARE(x.tipo_operacao, a.tipo_operacao);
        QCOMPARE(x.NSU, a.NSU);
        QCOMPARE(x.Nome_do_Produto, a.Nome_do_Produto);
        QCOMPARE(x.cAut, a.cAut);
        QCOMPARE(x.cnpj_integradora, a.cnpj_integradora);
        QCOMPARE(x.tipo_integracao, std::optional<int>(1));
        QCOMPARE(x.e2e, a.e2e);
        const LinhaPagamento y = lidas->at(1);
        QVERIFY(y.rowid > x.rowid);
        QVERIFY(!y.pgto && !y.saldo && !y.bandeira_cartao && !y.tipo_integracao);

        LinhaPagamento z = y;
        z.venc = QDate(2024, 7, 1);
        z.NSU = u"999"_s;
        z.saldo = dec(u"10"_s);
        z.valor = Decimal(777); // not rewritten
        QVERIFY(atualizalinha(*m_local, z));
        lidas = linhaspagamento(*m_local);
        QCOMPARE(lidas->at(1).venc, QDate(2024, 7, 1));
        QCOMPARE(lidas->at(1).NSU, u"999"_s);
        QCOMPARE(lidas->at(1).saldo, std::optional<Decimal>(Decimal(10)));
        QCOMPARE(lidas->at(1).valor, Decimal(10));
        QCOMPARE(lidas->at(0).NSU, a.NSU);
        QCOMPARE(totalpagamentos(*m_local).value(), dec(u"133.45"_s));

        z.rowid = 999999;
        QVERIFY(!atualizalinha(*m_local, z));
    }

    // Which line bears the change. Each line starts with a stale change mark that must go.
    void troco_data() {
        QTest::addColumn<QStringList>("linhas"); // "forma|evento|valor"
        QTest::addColumn<QString>("formaTroco");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("troco");
        QTest::addColumn<int>("linha"); // the line charged, -1 for none
        const QString dinheiro = u"DINHEIRO COM TROCO 21"_s;
        QTest::newRow("linha da forma de troco")
            << QStringList{u"CARTAO|2|30"_s, dinheiro + u"|0|50"_s} << dinheiro << u"70"_s << u"10"_s << 1;
        QTest::newRow("ultima da forma de troco que cobre")
            << QStringList{u"DINHEIRO|0|20"_s, u"CARTAO|2|50"_s, u"DINHEIRO|0|5"_s} << u"DINHEIRO"_s
            << u"60"_s << u"15"_s << 0;
        QTest::newRow("forma de troco que nao cobre")
            << QStringList{u"DINHEIRO|0|5"_s, u"CARTAO|2|100"_s} << u"DINHEIRO"_s << u"90"_s << u"15"_s << 0;
        QTest::newRow("sem a forma de troco: caixa que cobre")
            << QStringList{u"CHEQUE|0|50"_s, u"CARTAO|2|30"_s, u"TICKET|0|5"_s} << u"DINHEIRO"_s << u"75"_s
            << u"10"_s << 0;
        QTest::newRow("sem caixa que cobre: a ultima que cobre")
            << QStringList{u"CHEQUE|0|5"_s, u"CARTAO|2|100"_s, u"PIX|9|20"_s, u"CARTAO|2|4"_s}
            << u"DINHEIRO"_s << u"114"_s << u"15"_s << 2;
        QTest::newRow("nenhuma cobre: a ultima de caixa")
            << QStringList{u"CHEQUE|0|5"_s, u"CARTAO|2|8"_s} << u"DINHEIRO"_s << u"3"_s << u"10"_s << 0;
        QTest::newRow("sem forma de troco configurada")
            << QStringList{u"CHEQUE|0|50"_s, u"CARTAO|2|30"_s} << QString() << u"70"_s << u"10"_s << 0;
        QTest::newRow("sem troco") << QStringList{u"DINHEIRO|0|50"_s} << u"DINHEIRO"_s << u"50"_s << u"0"_s
                                   << -1;
        QTest::newRow("pagamento menor")
            << QStringList{u"DINHEIRO|0|50"_s} << u"DINHEIRO"_s << u"60"_s << u"0"_s << -1;
        QTest::newRow("centavos") << QStringList{u"DINHEIRO|0|20"_s} << u"DINHEIRO"_s << u"19.994"_s
                                  << u"0.01"_s << 0;
    }
    void troco() {
        QFETCH(QStringList, linhas);
        QFETCH(QString, formaTroco);
        QFETCH(QString, total);
        QFETCH(QString, troco);
        QFETCH(int, linha);
        for (const QString& l : linhas) {
            const QStringList p = l.split(u'|');
            LinhaPagamento lp;
            lp.venc = QDate(2024, 1, 10);
            lp.forma = p[0];
            lp.evento = p[1].toInt();
            lp.valor = dec(p[2]);
            lp.pgto = true;
            lp.abatertroco = true;
            lp.valortroco = Decimal(1);
            lp.saldo = Decimal(0);
            QVERIFY(lancapagamento(*m_local, lp));
        }
        auto c = ajustatroco(*m_local, formaTroco, dec(total));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(*c, dec(troco));
        auto lidas = linhaspagamento(*m_local);
        QVERIFY(lidas.ok());
        for (int i = 0; i < lidas->size(); ++i) {
            const LinhaPagamento& l = lidas->at(i);
            const bool esta = i == linha;
            QCOMPARE(l.abatertroco, esta);
            QCOMPARE(l.valortroco, esta ? dec(troco) : Decimal());
            QCOMPARE(l.saldo, std::optional<Decimal>(esta ? l.valor - dec(troco) : l.valor));
        }
    }

    void estoque() {
        const QString ins =
            u"INSERT INTO venda (ref,descricao,qtde,estoque,tipo,devolucao) VALUES (?,?,?,?,?,?)"_s;
        const QVariant nulo;
        QVERIFY(m_local->execute(ins, {u"OK"_s, u"SOBRANDO"_s, 1, 5, 0, false}));
        QVERIFY(faltaestoque(*m_local).value().isEmpty());
        QVERIFY(m_local->execute(ins, {u"AB100"_s, u"CAFE"_s, 3, 1, 0, nulo}));
        QVERIFY(
            m_local->execute(ins, {u"REF-MUITO-LONGA-19"_s, u"DESCRICAO COMPRIDA DE UM PRODUTO QUALQUER"_s,
                                   QVariant::fromValue(dec(u"2.5"_s)), nulo, nulo, false}));
        QVERIFY(m_local->execute(ins, {u"TITULO"_s, u"TITULO A RECEBER"_s, 1, 0, 1, false}));
        QVERIFY(m_local->execute(ins, {u"DEV"_s, u"DEVOLVIDO"_s, 1, 0, 0, true}));
        const QStringList esperado{
            QString(),
            u"Os produtos abaixo não possuem estoque disponível para finalizar a operação."_s,
            QString(),
            u"AB100           CAFE                                          2,00"_s,
            u"REF-MUITO-LONGA DESCRICAO COMPRIDA DE UM PRODUTO QU           2,50"_s,
        };
        QCOMPARE(faltaestoque(*m_local).value(), esperado);
    }

    void nomes() {
        QCOMPARE(descevento(3), u"Cartao POS - c/encargo"_s);
        QCOMPARE(desceventolinha(3), u"TEF"_s);
        QCOMPARE(desceventolinha(99), QString());
        QCOMPARE(desceventolinha(5), u"VALE/CONTRAVALE"_s);
        QCOMPARE(statuslinha(true), u"Lcto. Caixa"_s);
        QCOMPARE(statuslinha(false), u"Ct. Receber"_s);
        QCOMPARE(bandeirascartao().size(), 10);
        QCOMPARE(bandeirascartao().last(), u"Outros"_s);
    }

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << u"sqlite"_s;
        QTest::newRow("pg") << u"pg"_s;
    }

    bool lanca(int evento, const QString& valor) {
        LinhaPagamento l;
        l.venc = QDate(2024, 1, 10);
        l.valor = dec(valor);
        l.forma = u"X"_s;
        l.evento = evento;
        return lancapagamento(*m_local, l).ok();
    }

    store::Database* shared(const QString& engine);

    QTemporaryDir m_dir;
    QString m_why;
    std::unique_ptr<store::Database> m_local;
    std::map<QString, std::unique_ptr<test::PgScratch>> m_pgs;
    std::map<QString, std::unique_ptr<store::Database>> m_shared;
};

store::Database* TstPaymentMethods::shared(const QString& engine) {
    if (auto it = m_shared.find(engine); it != m_shared.end()) return it->second.get();
    auto db = test::openScratch(engine, m_dir, m_pgs[engine], &m_why);
    if (!db) return nullptr;
    if (auto s = store::upgradeSchema(*db, store::Db::Shared); !s) {
        m_why = s.error();
        return nullptr;
    }
    const QVariant nulo;
    const auto money = [](const char* s) {
        return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(s)));
    };
    const QList<std::pair<QString, QVariantList>> linhas = {
        {u"INSERT INTO formas (descricao,evento,atalho,codigo_cliente,taxa_encargo) VALUES (?,?,?,?,?)"_s,
         {u"DINHEIRO"_s, 0, u"D"_s, nulo, nulo}},
        {u"INSERT INTO formas (descricao,evento,atalho,codigo_cliente,taxa_encargo) VALUES (?,?,?,?,?)"_s,
         {formaLonga, 3, u"C"_s, 77, money("2.5")}},
        {u"INSERT INTO formas (descricao,evento,atalho) VALUES (?,?,?)"_s, {u"SEM EVENTO"_s, nulo, nulo}},
        {u"INSERT INTO formas (descricao,evento,atalho) VALUES (?,?,?)"_s, {nulo, 0, u"Z"_s}},
        {u"INSERT INTO desdobra (descricao,parcelas,forma,tipo,vencimento_dia,com_entrada) VALUES (?,?,?,?,?,?)"_s,
         {u"4X COM ENTRADA"_s, 4, u"CREDIARIO"_s, 1, 10, true}},
        {u"INSERT INTO desdobra (descricao,parcelas,forma,tipo,vencimento_dia,aplicar_juro) VALUES (?,?,?,?,?,?)"_s,
         {u"3X DATA ESCOLHIDA"_s, 3, formaLonga, 1, 40, true}},
        // Customers: 1 limited to 800, 2 blocked, 3 and 4 without a limit.
        {u"INSERT INTO cliente (codigo,nome,limite,limitar,bloqueio) VALUES (?,?,?,?,?)"_s,
         {1, u"LIMITADO"_s, money("800"), true, false}},
        {u"INSERT INTO cliente (codigo,nome,limite,limitar,bloqueio) VALUES (?,?,?,?,?)"_s,
         {2, u"BLOQUEADO"_s, money("800"), true, true}},
        {u"INSERT INTO cliente (codigo,nome,limite,limitar,bloqueio) VALUES (?,?,?,?,?)"_s,
         {3, u"LIVRE"_s, money("800"), false, nulo}},
        {u"INSERT INTO cliente (codigo,nome,limite,limitar,bloqueio) VALUES (?,?,?,?,?)"_s,
         {4, u"SEM MARCA"_s, nulo, nulo, nulo}},
        // Open titles of customer 1: 300 + 200; a paid one, a cancelled one and another customer's
        // do not count.
        {u"INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,?,?,?,?)"_s,
         {1, 1, money("300"), nulo, nulo}},
        {u"INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,?,?,?,?)"_s,
         {2, 1, money("200"), false, false}},
        {u"INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,?,?,?,?)"_s,
         {3, 1, money("999"), true, false}},
        {u"INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,?,?,?,?)"_s,
         {4, 1, money("888"), nulo, true}},
        {u"INSERT INTO cr (nro,codigo,valor,baixado,anulado) VALUES (?,?,?,?,?)"_s,
         {5, 3, money("1000"), nulo, nulo}},
        // Financial record of customer 1: a debit of 400 with 10% off (a whole-number percentage), a
        // payment of 60, and a settled debit.
        {u"INSERT INTO ficha (codigo,debito,credito,desconto,baixado) VALUES (?,?,?,?,?)"_s,
         {1, money("400"), nulo, 10, nulo}},
        {u"INSERT INTO ficha (codigo,debito,credito,desconto,baixado) VALUES (?,?,?,?,?)"_s,
         {1, 0, money("60"), 0, false}},
        {u"INSERT INTO ficha (codigo,debito,credito,desconto,baixado) VALUES (?,?,?,?,?)"_s,
         {1, money("5000"), 0, 0, true}},
    };
    for (const auto& [sql, valores] : linhas)
        if (auto s = db->execute(sql, valores); !s) {
            m_why = s.error();
            return nullptr;
        }
    store::Database* raw = db.get();
    m_shared[engine] = std::move(db);
    return raw;
}

QTEST_GUILESS_MAIN(TstPaymentMethods)
#include "tst_payment_methods.moc"
