// Two terminals selling at once on one PostgreSQL store, each the whole program in its own process with
// its own working folder, driven only by its keys: every number drawn once, each shift holding what its
// terminal sold, the stock down by what both sold, and no sale half recorded. Where the shared fiscal
// reference folder is at hand, each sale's NFC-e goes to the authority double as well, and no invoice
// number is used twice.
#include "cash/summary.h"
#include "fiscal/test_certificates.h"
#include "sefaz_double.h"
#include "terminal_setup.h"
#include "network/file_service.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/cities_loader.h"
#include "tools/demo_data.h"
#include "network/service_credentials.h"
#include "tools/fileservice.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quelvo;
using namespace quelvo::test;

namespace {

// Both terminals stand at this moment. The demo store is filled a month before it, so its offers have
// ended and every product sells at its list price.
const QDateTime Agora(QDate(2024, 3, 15), QTime(10, 30, 0));
const QString CscDemo = QStringLiteral("CSC-DE-HOMOLOGACAO-DA-LOJA-DEMO-0001");
const QString CnpjDemo = QStringLiteral("41827365000171");

// The official schemas the terminal ships.
QString esquemasCompartilhados() {
    return QStringLiteral(QUELVO_SCHEMAS_DIR);
}

// What a terminal said of one sale it recorded.
struct Relato {
    qint64 numero = 0;
    Decimal total;
    Decimal dinheiro;
    Decimal crediario;
};

struct Terminal {
    Terminal(QString n, QString e, QString p)
        : nome(std::move(n)), endereco(std::move(e)), pasta(std::move(p)) {}
    QString nome;
    QString endereco;
    QString pasta;
    QStringList vendas; // as the child takes them: "ITEM,ITEM,...@FORMA"
    std::unique_ptr<QProcess> processo;
    QList<Relato> relatos;
};

// An item as typed ("3*789...", "789..."): its barcode and quantity.
std::pair<QString, int> item(const QString& texto) {
    const qsizetype estrela = texto.indexOf(u'*');
    if (estrela < 0) return {texto, 1};
    return {texto.mid(estrela + 1), texto.left(estrela).toInt()};
}

QStringList itensDa(const QString& venda) {
    return venda.left(venda.lastIndexOf(u'@')).split(u',');
}

qint64 conta(store::Database& db, const QString& sql, const QVariantList& valores = {}) {
    auto v = db.scalar(sql, valores);
    return v ? v.value().toLongLong() : -1;
}

Decimal soma(store::Database& db, const QString& sql, const QVariantList& valores = {}) {
    auto v = db.scalar(sql, valores);
    return v ? Decimal::fromVariant(v.value()) : Decimal(-1);
}

std::optional<Relato> leRelato(const QString& linha) {
    const QStringList p = linha.split(u' ');
    if (p.size() != 5 || p.at(0) != u"venda") return std::nullopt;
    Relato r;
    r.numero = p.at(1).toLongLong();
    auto total = Decimal::parse(p.at(2));
    auto dinheiro = Decimal::parse(p.at(3));
    auto crediario = Decimal::parse(p.at(4));
    if (r.numero <= 0 || !total || !dinheiro || !crediario) return std::nullopt;
    r.total = *total;
    r.dinheiro = *dinheiro;
    r.crediario = *crediario;
    return r;
}

Decimal valorDaForma(const cash::ResumoTurno& resumo, const QString& forma) {
    for (const cash::ResumoForma& f : resumo.formas)
        if (f.forma == forma) return f.valor;
    return Decimal();
}

} // namespace

class TestDoisCaixas : public QObject {
    Q_OBJECT

private slots:
    void vendemAoMesmoTempo();
};

void TestDoisCaixas::vendemAoMesmoTempo() {
    // Declared first: the store is dropped only after every connection to it is gone.
    auto pg = std::make_unique<PgScratch>();
    QUELVO_REQUIRE_DB(pg->ok(), pg->error());

    QTemporaryDir raiz;
    QVERIFY(raiz.isValid());
    const QString dados = raiz.filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkpath(dados));
    store::PathConnection conexao;
    conexao.local = false;
    conexao.dados = dados;
    conectaAoPg(conexao, *pg);

    // With the store on a server, the terminal reaches the shop's folder through the file service, on
    // its own port of a loopback address of this run (a demo store's service may hold 127.0.0.1).
    const QString credenciais = raiz.filePath(QStringLiteral("credenciais-arquivos"));
    auto cred = network::preparacredenciais(credenciais);
    QVERIFY2(cred, qPrintable(cred.error()));
    tools::ServicoArquivos servico(dados, *cred);
    conexao.hostserver = loopbackProprio([&servico](const QString& e) {
        return servico.escuta(QHostAddress(e), network::PortaServicoArquivos).ok();
    });
    QVERIFY2(!conexao.hostserver.isEmpty(), qPrintable(QStringLiteral("nenhum endereço de loopback livre na porta %1")
                                                            .arg(network::PortaServicoArquivos)));

    Terminal a(QStringLiteral("CAIXA-A"), QStringLiteral("10.0.0.21"),
               raiz.filePath(QStringLiteral("caixa-a")));
    Terminal b(QStringLiteral("CAIXA-B"), QStringLiteral("10.0.0.22"),
               raiz.filePath(QStringLiteral("caixa-b")));
    // The authority double, when the schemas it checks against are here.
    const bool fiscal = QFileInfo::exists(esquemasCompartilhados());
    QVERIFY2(fiscal, qPrintable(esquemasCompartilhados()));
    test::CertificadosDeTeste certificados;
    test::CertificadosServidor servidorSefaz;
    test::SefazDouble sefaz;
    // The terminals run on a fixed clock: the authority's clock is the same, or their notes come late.
    sefaz.relogio = [] { return Agora; };
    if (fiscal) {
        QString why;
        QVERIFY2(test::geraCertificados(raiz.path(), CnpjDemo, &certificados, &why), qPrintable(why));
        QVERIFY2(test::geraCertificadosServidor(raiz.path(), &servidorSefaz, &why), qPrintable(why));
        QVERIFY2(sefaz.inicia(servidorSefaz, certificados.certPem, esquemasCompartilhados(), CscDemo, &why),
                 qPrintable(why));
    }

    // Each terminal prints to a file of its own folder (the DANFCe included) and signs with the shop's
    // certificate.
    for (Terminal* t : {&a, &b}) {
        auto s = tools::prepareWorkDir(t->pasta, conexao);
        QVERIFY2(s, qPrintable(s.error()));
        QVERIFY(network::gravaprotecao(t->pasta, credenciais).ok());
        const QString impressora = QDir(t->pasta).filePath(QStringLiteral("impressora.prn"));
        QFile arquivo(impressora);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        auto tdm = store::Tdm::open(t->pasta, connectionName(QStringLiteral("preparo-") + t->nome));
        QVERIFY2(tdm, qPrintable(tdm.error()));
        store::Database& local = tdm.value()->dblocal();
        auto p = e2e::ligaImpressora(local, impressora);
        QVERIFY2(p, qPrintable(p.error()));
        if (fiscal) {
            auto f = e2e::ligaFiscal(local, t->pasta, certificados.pfxLegado, certificados.senha,
                                     esquemasCompartilhados());
            QVERIFY2(f, qPrintable(f.error()));
            // The second terminal issues its notes by itself when a sale ends; the first by the key.
            QVERIFY(local.execute(QStringLiteral("UPDATE path SET ZV_Emitir_NFCe_Automatico=?"), {t == &b}).ok());
        }
    }

    auto tdm = store::Tdm::open(a.pasta, connectionName(QStringLiteral("loja")));
    QVERIFY2(tdm, qPrintable(tdm.error()));
    store::Database& banco = tdm.value()->banco();
    {
        auto s = tools::fillDemoData(banco, Agora.date().addDays(-30));
        QVERIFY2(s, qPrintable(s.error()));
        auto m = tools::loadCities(banco);
        QVERIFY2(m, qPrintable(m.error()));
    }

    // Products a scanner reads as plain barcodes (not scale labels, customer cards or kits).
    auto produtos = banco.rows(QStringLiteral(
        "SELECT codigo,barra,venda,qtde FROM produtos WHERE barra LIKE '789%' AND balanca IS NOT TRUE AND "
        "apagado IS NOT TRUE AND ref NOT LIKE 'KIT%' ORDER BY codigo LIMIT 6"));
    QVERIFY2(produtos, qPrintable(produtos.error()));
    QCOMPARE(produtos.value().size(), 6);
    QStringList p;
    QHash<QString, qint64> codigoDa;
    QHash<QString, Decimal> precoDa;
    QHash<qint64, Decimal> estoqueInicial;
    for (const store::Row& r : produtos.value()) {
        const QString barra = r.text(QStringLiteral("barra"));
        p << barra;
        codigoDa[barra] = r.integer(QStringLiteral("codigo"));
        precoDa[barra] = r.decimal(QStringLiteral("venda"));
        estoqueInicial[r.integer(QStringLiteral("codigo"))] = r.decimal(QStringLiteral("qtde"));
    }
    auto cliente = [&](const char* nome) {
        return conta(banco, QStringLiteral("SELECT codigo FROM cliente WHERE nome=?"),
                     {QString::fromUtf8(nome)});
    };
    const qint64 ana = cliente("ANA PAULA RODRIGUES LIMA");
    const qint64 pedro = cliente("PEDRO HENRIQUE ALVES");
    QVERIFY(ana > 1 && pedro > 1);

    // The same products on both terminals, in orders of their own, so both draw numbers and take stock
    // of the same rows at the same time.
    const auto venda = [](const QStringList& itens, const QString& forma) {
        return itens.join(u',') + u'@' + forma;
    };
    const QString x3 = QStringLiteral("3*"), x2 = QStringLiteral("2*");
    a.vendas = {venda({p[0], x3 + p[1], p[2]}, QStringLiteral("d")), venda({p[3], p[4]}, QStringLiteral("d")),
                venda({x2 + p[5], p[0]}, u'r' + QString::number(ana)),
                venda({p[1], p[2], p[3]}, QStringLiteral("d"))};
    b.vendas = {venda({p[2], p[0], x2 + p[3]}, QStringLiteral("d")),
                venda({p[5], p[1]}, u'r' + QString::number(pedro)),
                venda({p[4], x3 + p[0]}, QStringLiteral("d")), venda({p[3], p[5]}, QStringLiteral("d"))};

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (fiscal) {
        ambiente.insert(QStringLiteral("QUELVO_E2E_SEFAZ"), QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta()));
        ambiente.insert(QStringLiteral("QUELVO_E2E_SEFAZ_CA"), servidorSefaz.caPem);
    }
    for (Terminal* t : {&a, &b}) {
        t->processo = std::make_unique<QProcess>();
        QProcessEnvironment seu = ambiente;
        if (fiscal && t == &b) seu.insert(QStringLiteral("QUELVO_E2E_NFCE_AUTOMATICA"), QStringLiteral("1"));
        t->processo->setProcessEnvironment(seu);
        t->processo->setWorkingDirectory(t->pasta);
        t->processo->start(QStringLiteral(CAIXA_CHILD),
                           QStringList{t->pasta, t->nome, t->endereco, Agora.toString(Qt::ISODate)} +
                               t->vendas);
    }
    for (Terminal* t : {&a, &b})
        QVERIFY2(t->processo->waitForStarted(10000), qPrintable(t->processo->errorString()));
    // The file service answers from this loop while the terminals work.
    const bool terminaram = QTest::qWaitFor(
        [&] {
            return a.processo->state() == QProcess::NotRunning && b.processo->state() == QProcess::NotRunning;
        },
        120000);
    for (Terminal* t : {&a, &b}) {
        if (t->processo->state() != QProcess::NotRunning) {
            t->processo->kill();
            t->processo->waitForFinished(5000);
        }
        const QString saida = QString::fromUtf8(t->processo->readAllStandardOutput());
        const QString erros = QString::fromUtf8(t->processo->readAllStandardError());
        for (const QString& linha : saida.split(u'\n', Qt::SkipEmptyParts))
            if (auto r = leRelato(linha.trimmed())) t->relatos << *r;
        QVERIFY2(terminaram, qPrintable(QStringLiteral("%1 não terminou: %2").arg(t->nome, erros)));
        QVERIFY2(
            t->processo->exitStatus() == QProcess::NormalExit && t->processo->exitCode() == 0,
            qPrintable(
                QStringLiteral("%1 (saída %2): %3").arg(t->nome).arg(t->processo->exitCode()).arg(erros)));
        QCOMPARE(t->relatos.size(), t->vendas.size());
    }

    // Every number drawn once: sales, movements, receivables and their documents.
    QSet<qint64> numeros;
    for (const Terminal* t : {&a, &b})
        for (const Relato& r : t->relatos)
            numeros.insert(r.numero);
    const qint64 total = a.relatos.size() + b.relatos.size();
    QCOMPARE(qint64(numeros.size()), total);
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(*) FROM cupom")), total);
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(DISTINCT numero) FROM cupom")), total);
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(DISTINCT movimento) FROM cupom")), total);
    const qint64 titulos = conta(banco, QStringLiteral("SELECT COUNT(*) FROM cr"));
    QCOMPARE(titulos, qint64(6)); // two sales on credit, three instalments each
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(DISTINCT nro) FROM cr")), titulos);
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(DISTINCT documento) FROM cr")), titulos);

    QHash<qint64, Decimal> vendido;
    for (Terminal* t : {&a, &b}) {
        Decimal vendas, dinheiro, crediario;
        for (qsizetype i = 0; i < t->relatos.size(); ++i) {
            const Relato& r = t->relatos.at(i);
            const QStringList itens = itensDa(t->vendas.at(i));
            const QString onde = QStringLiteral("%1, venda %2").arg(t->nome).arg(r.numero);
            // The sale is whole: its row, every line, its settlement and its drawer movements.
            auto cupom = banco.firstRow(
                QStringLiteral("SELECT total,terminal,Turno_Numero FROM cupom WHERE numero=?"), {r.numero});
            QVERIFY2(cupom && !cupom.value().isEmpty(), qPrintable(onde));
            QCOMPARE(cupom.value().decimal(QStringLiteral("total")), r.total);
            QCOMPARE(cupom.value().text(QStringLiteral("terminal")), t->nome);
            QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=?"), {r.numero}),
                     qint64(itens.size()));
            QVERIFY2(conta(banco, QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {r.numero}) >
                         0,
                     qPrintable(onde));
            QVERIFY2(conta(banco, QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=?"), {r.numero}) > 0,
                     qPrintable(onde));
            QCOMPARE(
                conta(banco, QStringLiteral("SELECT COUNT(*) FROM gravacoes WHERE numero=?"), {r.numero}),
                qint64(1));
            Decimal bruto, pecas;
            for (const QString& texto : itens) {
                const auto [barra, qtde] = item(texto);
                vendido[codigoDa.value(barra)] += Decimal(qtde);
                bruto += precoDa.value(barra) * Decimal(qtde);
                pecas += Decimal(qtde);
            }
            QCOMPARE(soma(banco, QStringLiteral("SELECT SUM(qtde) FROM cupom1 WHERE numero=?"), {r.numero}),
                     pecas);
            if (r.crediario.isZero()) {
                QCOMPARE(r.total, bruto);
            } else {
                QVERIFY2(r.total >= bruto, qPrintable(onde));
                QCOMPARE(soma(banco, QStringLiteral("SELECT SUM(valor) FROM cr WHERE cupom=?"), {r.numero}),
                         r.crediario);
            }
            vendas += r.total;
            dinheiro += r.dinheiro;
            crediario += r.crediario;
        }

        // The terminal's one shift holds what it sold, in cash and on credit.
        auto turnos = banco.rows(QStringLiteral("SELECT numero FROM pdv WHERE terminal=?"), {t->nome});
        QVERIFY2(turnos, qPrintable(turnos.error()));
        QCOMPARE(turnos.value().size(), 1);
        const qint64 turno = turnos.value().first().integer(QStringLiteral("numero"));
        QCOMPARE(conta(banco,
                       QStringLiteral("SELECT COUNT(*) FROM cupom WHERE terminal=? AND Turno_Numero=?"),
                       {t->nome, turno}),
                 qint64(t->relatos.size()));
        auto resumo = cash::carregaresumo(banco, turno);
        QVERIFY2(resumo, qPrintable(resumo.error()));
        QVERIFY(resumo.value().encontrado);
        QCOMPARE(resumo.value().vendas, vendas);
        QCOMPARE(valorDaForma(resumo.value(), QStringLiteral("DINHEIRO")), dinheiro);
        QCOMPARE(valorDaForma(resumo.value(), QStringLiteral("CREDIARIO")), crediario);
        QStringList seus;
        for (const Relato& r : t->relatos)
            seus << QString::number(r.numero);
        qInfo("%s: vendas %s, R$ %s (dinheiro %s, crediário %s)", qPrintable(t->nome),
              qPrintable(seus.join(u',')), qPrintable(vendas.toPlain(2)), qPrintable(dinheiro.toPlain(2)),
              qPrintable(crediario.toPlain(2)));

        // Nothing left half done on the terminal: no journal, no pending recording, no sale in progress.
        auto local = store::Tdm::open(t->pasta, connectionName(QStringLiteral("local-") + t->nome));
        QVERIFY2(local, qPrintable(local.error()));
        for (const char* tabela : {"venda", "venda1", "venda2", "gravacao"})
            QCOMPARE(conta(local.value()->dblocal(),
                           QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))),
                     qint64(0));
        QCOMPARE(QDir(t->pasta + QStringLiteral("/temp")).entryList({QStringLiteral("cupom_*")}, QDir::Files),
                 QStringList());
    }
    // No line, payment or movement of a sale that is not there.
    QCOMPARE(conta(banco, QStringLiteral(
                              "SELECT COUNT(*) FROM cupom1 WHERE numero NOT IN (SELECT numero FROM cupom)")),
             qint64(0));
    QCOMPARE(conta(banco, QStringLiteral(
                              "SELECT COUNT(*) FROM cupom2 WHERE numero NOT IN (SELECT numero FROM cupom)")),
             qint64(0));
    QCOMPARE(conta(banco,
                   QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom NOT IN (SELECT numero FROM cupom)")),
             qint64(0));
    QCOMPARE(conta(banco, QStringLiteral("SELECT COUNT(*) FROM gravacoes")), total);

    // Every sale has its NFC-e, authorised under a number of its own.
    if (fiscal) {
        QVERIFY2(sefaz.problemas.isEmpty(), qPrintable(sefaz.problemas.join(u'\n')));
        auto notas = banco.rows(QStringLiteral("SELECT c.numero,c.nfce_numero AS da_venda,n.nfce_numero,n.nfce_chave,"
                                               "n.NFCE_protocolo,n.NFCe_Transmitida FROM cupom c LEFT JOIN nfce n "
                                               "ON n.NFCE_Numero_da_Venda=c.numero"));
        QVERIFY2(notas, qPrintable(notas.error()));
        QCOMPARE(qint64(notas.value().size()), total);
        QSet<qint64> numerosNfce;
        for (const store::Row& n : notas.value()) {
            const QString onde = QStringLiteral("venda %1").arg(n.integer(QStringLiteral("numero")));
            QVERIFY2(n.boolean(QStringLiteral("NFCe_Transmitida")), qPrintable(onde));
            const qint64 nNF = n.integer(QStringLiteral("nfce_numero"));
            QVERIFY2(nNF > 0, qPrintable(onde));
            QCOMPARE(n.integer(QStringLiteral("da_venda")), nNF);
            QCOMPARE(sefaz.autorizadas.value(n.text(QStringLiteral("nfce_chave"))),
                     n.text(QStringLiteral("NFCE_protocolo")));
            numerosNfce.insert(nNF);
        }
        QCOMPARE(qint64(numerosNfce.size()), total);
        QCOMPARE(qint64(sefaz.autorizadas.size()), total);
        for (Terminal* t : {&a, &b}) {
            QFile danfces(QDir(t->pasta).filePath(QStringLiteral("impressora.prn")));
            QVERIFY(danfces.open(QIODevice::ReadOnly));
            QCOMPARE(danfces.readAll().count("Documento Auxiliar da Nota Fiscal de"),
                     qsizetype(t->relatos.size()));
        }
    }

    // The stock went down by what both sold.
    for (auto it = estoqueInicial.cbegin(); it != estoqueInicial.cend(); ++it) {
        QVERIFY(vendido.value(it.key()) > Decimal());
        QCOMPARE(soma(banco, QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {it.key()}),
                 it.value() - vendido.value(it.key()));
    }
}

QTEST_GUILESS_MAIN(TestDoisCaixas)
#include "tst_dois_caixas.moc"
