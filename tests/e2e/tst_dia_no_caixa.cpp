// A day at the counter: the whole program on a fresh demo shop in SQLite, with its real windows and
// dialogs, driven only by keys. Each test is one leg of the day and works on the store the leg before it
// left: log-in and shift, items by every kind of entry, the closing with a discount, change and
// instalments, the receipt at the printer and the NFC-e at the authority, a sale in contingency sent at
// the next start-up, a cancelled sale and a restart that finds the sale in progress again.
#include "app/programa.h"
#include "common/clock.h"
#include "common/decimal.h"
#include "common/formats.h"
#include "common/qtdialogs.h"
#include "e2e_driver.h"
#include "fiscal/nfce_records.h"
#include "fiscal/test_certificates.h"
#include "sefaz_double.h"
#include "terminal_setup.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/cities_loader.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quelvo;
using namespace quelvo::e2e;

namespace {

// 10 March 2026, 14:30 in Brasília: the shop was filled a month before, so its offers have ended and
// every product sells at its list price.
const QDateTime Agora(QDate(2026, 3, 10), QTime(14, 30, 0), QTimeZone(-3 * 3600));
const QString CscDemo = QStringLiteral("CSC-DE-HOMOLOGACAO-DA-LOJA-DEMO-0001");
const QString CnpjDemo = QStringLiteral("41827365000171");
// The drawer kick of the demo's ESC/POS models.
const QByteArray Gaveta("\x1b\x70\x00\x19\xfa", 5);

const QString Principal = QStringLiteral("Tfrmprinc");
const QString Cpf = QStringLiteral("Tfrmcpfcupom");
// A valid CPF typed at the consumer's prompt, and as it goes into the note.
const QString CpfDigitado = QStringLiteral("529.982.247-25");
const QByteArray CpfNaNota("<dest><CPF>52998224725</CPF>");
const QString Item = QStringLiteral("edtref");

Decimal dec(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// The official schemas the terminal ships.
QString esquemasCompartilhados() {
    return QStringLiteral(QUELVO_SCHEMAS_DIR);
}

} // namespace

class TestDiaNoCaixa : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void entraEAbreTurno();
    void registraItens();
    void fechaVenda();
    void cpfNaNota();
    void vendaNoCartao();
    void vendaEmContingencia();
    void reinicioTransmiteContingencia();
    void sugestoesDoReadme();
    void abreGaveta();
    void devolveComVale();
    void estornaVendaGravada();
    void cancelaVenda();
    void reinicioRetomaVenda();
    void sangriaSuprimentoDespesa();
    void resumoFechaTurno();
    void reinicioPedeAberturaETurnosFechados();

private:
    // Starts the program on the shop (the authority at `sefaz`) and signs in; false with a message.
    bool abrePrograma(const QUrl& sefaz, QString* erro);
    void fechaPrograma();
    QUrl enderecoSefaz() const;
    // Scans or types `texto` in the item field and Enters through the entry fields back to it.
    static Roteiro& vende(Roteiro& r, const QString& texto);
    // Enter through the entry fields until the item field has the keys again.
    static Roteiro& ateOItem(Roteiro& r);
    qint64 conta(const QString& sql, const QVariantList& valores = {});
    qint64 contaLocal(const QString& sql, const QVariantList& valores = {});
    Decimal valor(const QString& sql, const QVariantList& valores = {});
    store::Database& banco() { return m_programa->ctx().banco(); }

    QTemporaryDir m_dir;
    QString m_pasta;
    FixedClock m_relogio{Agora};
    QtDialogs m_dialogs{m_relogio};
    ImpressoraDeRede m_impressora;
    bool m_fiscal = false; // the shared schemas are here: the NFC-e is checked
    test::CertificadosDeTeste m_certs;
    test::CertificadosServidor m_servidor;
    std::unique_ptr<test::SefazDouble> m_sefaz;
    std::unique_ptr<Programa> m_programa;
    int m_instancias = 0;
    bool m_caixaFechado = false; // the next start asks to open a shift
    QString m_titulo; // the window's title after the first start
    QHash<qint64, Decimal> m_estoque; // the stock of every product before the day
    qint64 m_venda = 0;       // the sale recorded with the authority online
    qint64 m_contingencia = 0; // the sale recorded with it unreachable

    // A sale of one item to the default consumer paid in cash, its NFC-e issued with N; `prompt` answers the
    // consumer's prompt (Esc or the document and Enter). The sale's number, 0 on failure.
    qint64 vendeAoConsumidor(const std::function<void(Roteiro&)>& prompt, QString* erro);
    // The XML stored for the note of sale `venda`.
    QByteArray xmlDaVenda(qint64 venda);
};

#define PROGRAMA_ABERTO()                                                                                    \
    do {                                                                                                     \
        if (!m_programa) QSKIP("the program did not start in an earlier leg");                               \
    } while (0)

void TestDiaNoCaixa::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_impressora.ok());
    m_pasta = QDir(m_dir.path()).filePath(QStringLiteral("caixa1"));
    store::PathConnection c;
    c.local = true;
    QVERIFY(tools::prepareWorkDir(m_pasta, c).ok());
    auto tdm = store::Tdm::open(m_pasta, test::connectionName(QStringLiteral("preparo")));
    QVERIFY2(tdm.ok(), qPrintable(tdm.error()));
    store::Database& banco = tdm.value()->banco();
    store::Database& local = tdm.value()->dblocal();
    QVERIFY(tools::fillDemoData(banco, Agora.date().addDays(-30)).ok());
    QVERIFY(tools::loadCities(banco).ok());
    auto estoque = banco.rows(QStringLiteral("SELECT codigo,qtde FROM produtos"));
    QVERIFY(estoque.ok());
    for (const store::Row& p : estoque.value())
        m_estoque.insert(p.integer(QStringLiteral("codigo")), p.decimal(QStringLiteral("qtde")));

    // The demo terminal: a generic ESC/POS receipt printer (the loopback double) for the receipts, the
    // drawer and the DANFCe.
    {
        auto s = ligaImpressora(local, m_impressora.endereco());
        QVERIFY2(s, qPrintable(s.error()));
    }

    // Card payments through the TEF simulator, the NFC-e number reserved when the card is charged; the
    // credit card's kind is left to the TEF, which asks it.
    QVERIFY(local.execute(QStringLiteral("UPDATE path SET paygotef=?, paygo_biblioteca='simulador', reserva_nfce_ptef=?"),
                          {true, true}).ok());
    QVERIFY(banco.execute(QStringLiteral("UPDATE formas SET TEF_PAYGO_Tipocartao=0 WHERE descricao='TEF CREDITO'")).ok());

    m_fiscal = QFileInfo::exists(esquemasCompartilhados());
    QVERIFY2(m_fiscal, qPrintable(esquemasCompartilhados()));
    QString why;
    QVERIFY2(test::geraCertificados(m_dir.path(), CnpjDemo, &m_certs, &why), qPrintable(why));
    QVERIFY2(test::geraCertificadosServidor(m_dir.path(), &m_servidor, &why), qPrintable(why));
    {
        auto s = ligaFiscal(local, m_pasta, m_certs.pfxLegado, m_certs.senha, esquemasCompartilhados());
        QVERIFY2(s, qPrintable(s.error()));
    }
    m_sefaz = std::make_unique<test::SefazDouble>();
    m_sefaz->relogio = [this] { return m_relogio.now(); };
    QVERIFY2(m_sefaz->inicia(m_servidor, m_certs.certPem, esquemasCompartilhados(), CscDemo, &why), qPrintable(why));
}

void TestDiaNoCaixa::cleanupTestCase() {
    fechaPrograma();
    if (m_sefaz) QVERIFY2(m_sefaz->problemas.isEmpty(), qPrintable(m_sefaz->problemas.join(u'\n')));
}

QUrl TestDiaNoCaixa::enderecoSefaz() const {
    return m_sefaz ? QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_sefaz->porta())) : QUrl();
}

bool TestDiaNoCaixa::abrePrograma(const QUrl& sefaz, QString* erro) {
    fechaPrograma();
    Programa::Opcoes opcoes;
    opcoes.conexao = QStringLiteral("dia%1").arg(++m_instancias);
    opcoes.fiscal.enderecoBase = sefaz;
    if (m_fiscal) opcoes.fiscal.autoridades = QSslCertificate::fromPath(m_servidor.caPem);
    opcoes.fiscal.pausaComunicacaoMs = 10;
    auto p = Programa::abre(m_pasta, m_relogio, m_dialogs,
                            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")}, opcoes);
    if (!p) {
        *erro = p.error();
        return false;
    }
    m_programa = std::move(p.value());
    m_dialogs.setParent(&m_programa->janela());
    m_programa->janela().show();

    // The supervisor signs in; a shift not yet open is opened.
    Roteiro r;
    r.entra(QStringLiteral("Tfrmsenha"), QStringLiteral("SUPERVISOR"), QStringLiteral("edtuser"))
        .entra(QStringLiteral("Tfrmsenha"), QStringLiteral("1234"), QStringLiteral("edtsenha"));
    if (m_instancias == 1 || m_caixaFechado) {
        r.faz(QStringLiteral("Tfrmalerta"), [](QWidget*, QString* erro) {
            if (descreveOndeEstamos().contains(QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!"))) return true;
            *erro = descreveOndeEstamos();
            return false;
        });
        r.tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return);
        m_caixaFechado = false;
    }
    r.espera(Principal, Item);
    if (!r.roda(30000)) {
        *erro = r.erro();
        return false;
    }
    return m_programa->janela().entrou();
}

void TestDiaNoCaixa::fechaPrograma() {
    m_dialogs.setParent(nullptr);
    m_programa.reset();
}

Roteiro& TestDiaNoCaixa::vende(Roteiro& r, const QString& texto) {
    return ateOItem(r.entra(Principal, texto, Item));
}

Roteiro& TestDiaNoCaixa::ateOItem(Roteiro& r) {
    // Field by field the line is written from the discount field, and the item field takes the keys again.
    return r.faz(Principal, [](QWidget*, QString* erro) {
        for (int i = 0; i < 6; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (f && f->objectName() == Item) return true;
            if (!f) break;
            QTest::keyClick(f, Qt::Key_Return);
        }
        *erro = QStringLiteral("o campo do item não voltou a ter o foco; está em %1").arg(descreveOndeEstamos());
        return false;
    });
}

namespace {
QVariant consulta(store::Database& db, const QString& sql, const QVariantList& valores) {
    auto v = db.scalar(sql, valores);
    if (!v) qWarning("%s: %s", qPrintable(sql), qPrintable(v.error()));
    return v ? v.value() : QVariant(-1);
}
} // namespace

qint64 TestDiaNoCaixa::conta(const QString& sql, const QVariantList& valores) {
    return consulta(banco(), sql, valores).toLongLong();
}

qint64 TestDiaNoCaixa::contaLocal(const QString& sql, const QVariantList& valores) {
    return consulta(m_programa->ctx().dblocal(), sql, valores).toLongLong();
}

Decimal TestDiaNoCaixa::valor(const QString& sql, const QVariantList& valores) {
    return Decimal::fromVariant(consulta(banco(), sql, valores));
}

// --- The legs of the day ---------------------------------------------------------------------------

void TestDiaNoCaixa::entraEAbreTurno() {
    QString erro;
    QVERIFY2(abrePrograma(enderecoSefaz(), &erro), qPrintable(erro));
    QVERIFY(m_programa->ctx().turno().turno_aberto);
    m_titulo = m_programa->janela().windowTitle();
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM pdv WHERE terminal='caixa1' AND fechou IS NOT TRUE")), 1);
}

// The products of the sale by every way the counter has: a scanned barcode, a quantity before the code,
// a scale label, a partial reference that several products share (chosen in the search window), two
// words of the description; then a customer by F2 and the search, and one line taken out again.
void TestDiaNoCaixa::registraItens() {
    PROGRAMA_ABERTO();
    const QString linhas = QStringLiteral("SELECT COUNT(*) FROM venda");
    const auto qtdeDe = [this](qint64 codigo) {
        return Decimal::fromVariant(
            consulta(m_programa->ctx().dblocal(), QStringLiteral("SELECT SUM(qtde) FROM venda WHERE codigo=?"), {codigo}));
    };
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.digita(Principal, QStringLiteral("3*"), Item);
    vende(r, QStringLiteral("7891074000002"));
    vende(r, QStringLiteral("2000010006762"));
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QCOMPARE(contaLocal(linhas), 3);
    QCOMPARE(qtdeDe(1), dec("1"));
    QCOMPARE(qtdeDe(2), dec("3"));
    // 6,76 of bread at 16,90 the kilo: 400 g.
    QCOMPARE(qtdeDe(1186), dec("0.4"));

    // "MER01" begins many references: the search opens on them and the second one is taken.
    Roteiro busca;
    busca.entra(Principal, QStringLiteral("MER01"), Item)
        .tecla(QStringLiteral("Tfrmbuscaprod"), Qt::Key_Down)
        .tecla(QStringLiteral("Tfrmbuscaprod"), Qt::Key_Return);
    ateOItem(busca);
    QVERIFY2(busca.roda(), qPrintable(busca.erro()));
    QCOMPARE(contaLocal(linhas), 4);
    QVERIFY(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE ref LIKE 'MER01%'")) == 1);

    // Two words of the description find the product through the full-text search.
    Roteiro texto;
    vende(texto, QStringLiteral("LENTILHA NENA"));
    QVERIFY2(texto.roda(), qPrintable(texto.erro()));
    QCOMPARE(qtdeDe(425), dec("1"));

    // F2 on an empty item field: the customer search, where his name is typed.
    Roteiro cliente;
    cliente.tecla(Principal, Qt::Key_F2, Item)
        .entra(QStringLiteral("Tfrmbuscacli"), QStringLiteral("JOSE CARLOS"))
        .espera(Principal);
    QVERIFY2(cliente.roda(), qPrintable(cliente.erro()));
    QCOMPARE(m_programa->ctx().venda().Venda_Codigo_Cliente, QStringLiteral("3"));

    // The lentils go again: Esc to the grid, on their line, Delete.
    auto* grade = m_programa->janela().findChild<QTableView*>(QStringLiteral("dbgridprod"));
    QVERIFY(grade);
    Roteiro apaga;
    apaga.tecla(Principal, Qt::Key_Escape, Item)
        .faz(
            Principal,
            [grade](QWidget*, QString* erro) {
                // From the first line down, as the cashier reads them.
                const QAbstractItemModel* m = grade->model();
                const auto naLentilha = [m, grade] {
                    const int linha = grade->currentIndex().row();
                    for (int coluna = 0; linha >= 0 && coluna < m->columnCount(); ++coluna)
                        if (m->index(linha, coluna).data().toString().contains(QStringLiteral("LENTILHA")))
                            return true;
                    return false;
                };
                QTest::keyClick(grade, Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i <= m->rowCount() && !naLentilha(); ++i) QTest::keyClick(grade, Qt::Key_Down);
                if (naLentilha()) return true;
                *erro = QStringLiteral("a linha das lentilhas não está na grade");
                return false;
            },
            QStringLiteral("dbgridprod"))
        .tecla(Principal, Qt::Key_Delete, QStringLiteral("dbgridprod"))
        .tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return)
        .tecla(Principal, Qt::Key_Escape, QStringLiteral("dbgridprod"))
        .espera(Principal, Item);
    QVERIFY2(apaga.roda(), qPrintable(apaga.erro()));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE codigo=425")), 0);
    QCOMPARE(contaLocal(linhas), 4);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM pdv2 WHERE numero=? AND codigo=425"),
                   {m_programa->ctx().turno().turno_numero}),
             1);
}

// F5 closes the sale: 5 % off the whole, 30,00 on the store's credit in two instalments, the rest in
// cash with change; the receipt and the NFC-e from the sale-finished screen.
void TestDiaNoCaixa::fechaVenda() {
    PROGRAMA_ABERTO();
    const QString Fim = QStringLiteral("Tfrmfimg");
    const Decimal bruto = Decimal::fromVariant(
        consulta(m_programa->ctx().dblocal(), QStringLiteral("SELECT SUM(bruto) FROM venda"), {}));
    Roteiro r;
    r.tecla(Principal, Qt::Key_F5, Item)
        .tecla(Fim, Qt::Key_F5, QStringLiteral("edtpgto"))
        .entra(QStringLiteral("Tfrmdetalhes"), QStringLiteral("5"), QStringLiteral("edtdesconto"))
        .digita(Fim, QStringLiteral("30r"), QStringLiteral("edtpgto"))
        .entra(Fim, QStringLiteral("2"), QStringLiteral("edtdesdobra"))
        .tecla(Fim, Qt::Key_Return, QStringLiteral("edtpartida"))
        .digita(Fim, QStringLiteral("100d"), QStringLiteral("edtpgto"))
        .tecla(Fim, Qt::Key_F12, QStringLiteral("btfim"))
        // The receipt; the NFC-e when this machine can check it.
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_E);
    if (m_fiscal) r.tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_N);
    r.tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));

    // The sale: customer, gross, the discount on the total and the interest of the instalments.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cupom")), 1);
    auto cupom = banco().firstRow(QStringLiteral("SELECT * FROM cupom"));
    QVERIFY(cupom.ok() && !cupom->isEmpty());
    m_venda = cupom->integer(QStringLiteral("numero"));
    QCOMPARE(cupom->integer(QStringLiteral("codigo")), 3);
    QCOMPARE(cupom->decimal(QStringLiteral("produtos")), bruto);
    QCOMPARE(cupom->decimal(QStringLiteral("taxa_desc_total")), dec("5"));
    const Decimal desconto = (bruto * dec("0.05")).rounded(2, RoundingMode::HalfEven);
    QCOMPARE(cupom->decimal(QStringLiteral("arredondamento")), desconto);
    const Decimal juros = cupom->decimal(QStringLiteral("encargos"));
    QVERIFY(juros > Decimal());
    const Decimal total = bruto - desconto + juros;
    QCOMPARE(cupom->decimal(QStringLiteral("total")), total);

    // Its lines and the stock they took.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=?"), {m_venda}), 4);
    const qint64 escolhido = conta(QStringLiteral("SELECT codigo FROM cupom1 WHERE numero=? AND codigo NOT IN (1,2,1186)"), {m_venda});
    const QList<std::pair<qint64, Decimal>> vendidos = {
        {1, dec("1")}, {2, dec("3")}, {1186, dec("0.4")}, {escolhido, dec("1")}, {425, Decimal()}};
    for (const auto& [codigo, qtde] : vendidos) {
        if (qtde > Decimal())
            QCOMPARE(valor(QStringLiteral("SELECT qtde FROM cupom1 WHERE numero=? AND codigo=?"), {m_venda, codigo}), qtde);
        QCOMPARE(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {codigo}),
                 m_estoque.value(codigo) - qtde);
    }

    // Settlement: two instalments of the credit with their interest, the cash with its change, the drawer
    // keeping only what the sale took in cash, the titles of the customer 30 and 60 days ahead.
    QCOMPARE(valor(QStringLiteral("SELECT SUM(valor) FROM cupom2 WHERE numero=? AND forma='CREDIARIO'"), {m_venda}),
             dec("30") + juros);
    auto dinheiro = banco().firstRow(
        QStringLiteral("SELECT valor,vl_pgto_liquido FROM cupom2 WHERE numero=? AND forma='DINHEIRO'"), {m_venda});
    QVERIFY(dinheiro.ok() && !dinheiro->isEmpty());
    QCOMPARE(dinheiro->decimal(QStringLiteral("valor")), dec("100"));
    const Decimal emDinheiro = total - dec("30") - juros;
    QCOMPARE(dinheiro->decimal(QStringLiteral("vl_pgto_liquido")), emDinheiro);
    QCOMPARE(valor(QStringLiteral("SELECT SUM(entrada)-SUM(saida) FROM pdv1 WHERE cupom=? AND forma='DINHEIRO'"), {m_venda}),
             emDinheiro);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=3")), 2);
    QCOMPARE(valor(QStringLiteral("SELECT SUM(valor) FROM cr WHERE codigo=3")), dec("30") + juros);
    for (int dias : {30, 60})
        QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=3 AND vencimento=?"), {Agora.date().addDays(dias)}), 1);
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 0);

    // The receipt (and its copy for the shop, the sale being on credit) reached the printer with the
    // sale's number and change, each ending with the drawer's kick.
    QVERIFY(m_impressora.esperaTrabalhos(2));
    const QByteArray numero = QStringLiteral("Nro.......:%1").arg(m_venda, 6, 10, QLatin1Char('0')).toLatin1();
    const QByteArray troco = formatavalor(dec("100") - emDinheiro).trimmed().toLatin1();
    int comprovantes = 0;
    for (const QByteArray& job : m_impressora.trabalhos)
        if (job.contains("COMPROVANTE DE VENDA")) {
            ++comprovantes;
            QVERIFY(job.contains(numero));
            QVERIFY(job.contains(troco));
            QVERIFY(job.contains(Gaveta));
        }
    QCOMPARE(comprovantes, 2);

    if (!m_fiscal) QSKIP("The shared fiscal reference folder is missing: the NFC-e is not checked.");
    auto nfce = banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"), {m_venda});
    QVERIFY(nfce.ok() && !nfce->isEmpty());
    QVERIFY(nfce->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(!nfce->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    const QString chave = nfce->text(QStringLiteral("nfce_chave"));
    QCOMPARE(m_sefaz->autorizadas.value(chave), nfce->text(QStringLiteral("NFCE_protocolo")));
    QCOMPARE(nfce->decimal(QStringLiteral("total_vl_prod")), bruto);
    const qint64 nNF = nfce->integer(QStringLiteral("nfce_numero"));
    QCOMPARE(conta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {m_venda}), nNF);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cupom1 WHERE numero=? AND tem_nfce IS TRUE AND nfce_numero=?"),
                   {m_venda, nNF}),
             4);
    // The DANFCe went to the roll printer as raw ESC/POS with the access key, and the drawer opened.
    QVERIFY(m_impressora.esperaTrabalhos(comprovantes + 2));
    QStringList grupos;
    for (int i = 0; i < 32; i += 4) grupos << chave.mid(i, 4); // one line of the 40-column form
    const auto danfce = std::find_if(m_impressora.trabalhos.cbegin(), m_impressora.trabalhos.cend(), [](const QByteArray& j) {
        return j.contains("Documento Auxiliar da Nota Fiscal de");
    });
    QVERIFY(danfce != m_impressora.trabalhos.cend());
    QVERIFY(danfce->contains(grupos.join(u' ').toLatin1()));
    QVERIFY(m_impressora.trabalhos.contains(Gaveta));
}

qint64 TestDiaNoCaixa::vendeAoConsumidor(const std::function<void(Roteiro&)>& prompt, QString* erro) {
    const qint64 antes = conta(QStringLiteral("SELECT COALESCE(MAX(numero),0) FROM cupom"));
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.tecla(Principal, Qt::Key_F5, Item)
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_N);
    prompt(r);
    r.tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape).espera(Principal, Item);
    if (!r.roda()) {
        *erro = r.erro();
        return 0;
    }
    const qint64 venda = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    if (venda <= antes) *erro = QStringLiteral("a venda não foi gravada");
    return venda > antes ? venda : 0;
}

QByteArray TestDiaNoCaixa::xmlDaVenda(qint64 venda) {
    const qint64 numero = conta(QStringLiteral("SELECT numero FROM nfce WHERE NFCE_Numero_da_Venda=?"), {venda});
    auto xml = fiscal::carreganfce(m_programa->ctx(), numero);
    if (!xml) qWarning("%s", qPrintable(xml.error()));
    return xml ? xml.value() : QByteArray();
}

// "CPF na nota?": a sale to the default consumer asks the consumer's document when its note is issued;
// the document typed goes into that note (and no further), Esc issues the note without a consumer.
void TestDiaNoCaixa::cpfNaNota() {
    PROGRAMA_ABERTO();
    if (!m_fiscal) QSKIP("The shared fiscal reference folder is missing: no NFC-e today.");
    QString erro;
    const qint64 comCpf =
        vendeAoConsumidor([](Roteiro& r) { r.entra(Cpf, CpfDigitado, QStringLiteral("edtcpf")); }, &erro);
    QVERIFY2(comCpf, qPrintable(erro));
    QCOMPARE(conta(QStringLiteral("SELECT codigo FROM cupom WHERE numero=?"), {comCpf}), 1);
    QVERIFY(conta(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCE_Numero_da_Venda=? AND NFCe_Transmitida IS TRUE"),
                  {comCpf}) == 1);
    const QByteArray autorizada = xmlDaVenda(comCpf);
    QVERIFY2(autorizada.contains(CpfNaNota), autorizada.constData());
    QVERIFY(autorizada.contains("<protNFe"));
    QVERIFY(m_programa->ctx().venda().ECF_CPF_CNPJ_Cliente.isEmpty());

    const qint64 semCpf = vendeAoConsumidor([](Roteiro& r) { r.tecla(Cpf, Qt::Key_Escape, QStringLiteral("edtcpf")); }, &erro);
    QVERIFY2(semCpf, qPrintable(erro));
    QVERIFY(conta(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE NFCE_Numero_da_Venda=? AND NFCe_Transmitida IS TRUE"),
                  {semCpf}) == 1);
    const QByteArray anonima = xmlDaVenda(semCpf);
    QVERIFY(anonima.contains("<protNFe"));
    QVERIFY2(!anonima.contains("<dest>"), anonima.constData());
}

// A sale paid by credit card through the TEF simulator: the card kind chosen by its number in the TEF's
// list, both receipts at the printer (no drawer kick), the TEF log row, the settlement with NSU,
// authorization, brand and acquirer, and the NFC-e's card group carrying the number reserved at the charge.
void TestDiaNoCaixa::vendaNoCartao() {
    PROGRAMA_ABERTO();
    if (!m_fiscal) QSKIP("The shared fiscal reference folder is missing: no NFC-e today.");
    m_impressora.limpa();
    const qint64 antes = conta(QStringLiteral("SELECT COALESCE(MAX(numero),0) FROM cupom"));
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.tecla(Principal, Qt::Key_F5, Item)
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("c"), QStringLiteral("edtpgto"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_F12, QStringLiteral("btfim"))
        .digita(QStringLiteral("Tfrmmenutefpaygo"), QStringLiteral("1"), QStringLiteral("lista"))
        .tecla(QStringLiteral("Tfrmmenutefpaygo"), Qt::Key_Return, QStringLiteral("lista"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_N)
        .tecla(Cpf, Qt::Key_Escape, QStringLiteral("edtcpf"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    const qint64 venda = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QVERIFY(venda > antes);

    auto linha = banco().firstRow(QStringLiteral("SELECT * FROM cupom2 WHERE numero=? AND evento=2"), {venda});
    QVERIFY(linha.ok() && !linha->isEmpty());
    const QString nsu = linha->text(QStringLiteral("NSU"));
    const QString cAut = linha->text(QStringLiteral("cAut"));
    QVERIFY(!nsu.isEmpty() && !cAut.isEmpty());
    QCOMPARE(linha->integer(QStringLiteral("tBand")), 1);
    QCOMPARE(linha->text(QStringLiteral("CNPJ")), QStringLiteral("11222333000181"));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM tef WHERE nsu=? AND Codigo_de_Autorizacao=? AND operacao=2 AND "
                                  "Rede_Adquirente='SIMULAÇÃO' AND Pagamento_Tipo='CREDITO'"),
                   {nsu, cAut}),
             1);

    // Both copies reached the printer, each its own job, cut and without the drawer's kick.
    int vias = 0;
    for (const QByteArray& job : m_impressora.trabalhos)
        if (job.contains("VIA DO ESTABELECIMENTO") || job.contains("VIA DO CLIENTE")) {
            ++vias;
            QVERIFY(job.contains("SIMULA"));
            QVERIFY(job.contains(nsu.toLatin1()));
            QVERIFY(!job.contains(Gaveta));
        }
    QCOMPARE(vias, 2);

    // The NFC-e carries the number reserved before the charge, and the card group of the approval.
    const QString documento = linha->text(QStringLiteral("tef_doc"));
    QVERIFY(documento.startsWith(QStringLiteral("NFCe-")));
    const qint64 reservado = documento.mid(5).toLongLong();
    QCOMPARE(conta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {venda}), reservado);
    QCOMPARE(conta(QStringLiteral("SELECT nfce_numero FROM nfce WHERE NFCE_Numero_da_Venda=? AND NFCe_Transmitida IS TRUE"),
                   {venda}),
             reservado);
    const QByteArray xml = xmlDaVenda(venda);
    QVERIFY2(xml.contains(QStringLiteral("<nNF>%1</nNF>").arg(reservado).toLatin1()), xml.constData());
    QVERIFY2(xml.contains("<tpIntegra>1</tpIntegra><CNPJ>11222333000181</CNPJ><tBand>02</tBand><cAut>" + cAut.toLatin1()),
             xml.constData());
}

// The authority stops answering: the next sale's NFC-e is issued offline and waits on the terminal.
void TestDiaNoCaixa::vendaEmContingencia() {
    PROGRAMA_ABERTO();
    if (!m_fiscal) QSKIP("The shared fiscal reference folder is missing: no NFC-e today.");
    m_sefaz.reset();
    const qint64 antes = conta(QStringLiteral("SELECT COALESCE(MAX(numero),0) FROM cupom"));
    m_impressora.limpa();
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.tecla(Principal, Qt::Key_F5, Item)
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_N)
        .entra(Cpf, CpfDigitado, QStringLiteral("edtcpf"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));

    m_contingencia = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QVERIFY(m_contingencia > antes);
    // A new sale starts with the default consumer, not the last sale's customer.
    QCOMPARE(conta(QStringLiteral("SELECT codigo FROM cupom WHERE numero=?"), {m_contingencia}), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE codigo=3")), 2);
    auto nfce = banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"), {m_contingencia});
    QVERIFY(nfce.ok() && !nfce->isEmpty());
    QVERIFY(nfce->boolean(QStringLiteral("NFCE_Emitida_em_Contingencia")));
    QVERIFY(!nfce->boolean(QStringLiteral("NFCe_Transmitida")));
    QVERIFY(m_programa->ctx().fiscal().contingenciaspendentes(m_programa->ctx()));
    // Offline, the consumer asked for the CPF once and keeps it in the note's consumer group.
    const QByteArray offline = xmlDaVenda(m_contingencia);
    QVERIFY(offline.contains("<tpEmis>9</tpEmis>"));
    QVERIFY2(offline.contains(CpfNaNota), offline.constData());
    // The consumer still leaves with a DANFCe, which says how it was issued.
    QVERIFY(m_impressora.esperaTrabalhos(1));
    QVERIFY(m_impressora.tudo().contains("EMITIDA EM CONTING"));
}

// The next start-up, with the authority back, sends the note issued offline before the first sale.
void TestDiaNoCaixa::reinicioTransmiteContingencia() {
    PROGRAMA_ABERTO();
    if (!m_fiscal || m_contingencia == 0) QSKIP("No note was issued offline.");
    QVERIFY(m_programa->ctx()
                .dblocal()
                .execute(QStringLiteral("UPDATE path SET NFCE_Processar_Pendecias_Automaticamente=?"), {true})
                .ok());
    fechaPrograma();
    m_sefaz = std::make_unique<test::SefazDouble>();
    m_sefaz->relogio = [this] { return m_relogio.now(); };
    QString erro;
    QVERIFY2(m_sefaz->inicia(m_servidor, m_certs.certPem, esquemasCompartilhados(), CscDemo, &erro), qPrintable(erro));
    QVERIFY2(abrePrograma(enderecoSefaz(), &erro), qPrintable(erro));

    auto nfce = banco().firstRow(QStringLiteral("SELECT * FROM nfce WHERE NFCE_Numero_da_Venda=?"), {m_contingencia});
    QVERIFY(nfce.ok() && !nfce->isEmpty());
    QVERIFY(nfce->boolean(QStringLiteral("NFCe_Transmitida")));
    QCOMPARE(m_sefaz->autorizadas.value(nfce->text(QStringLiteral("nfce_chave"))),
             nfce->text(QStringLiteral("NFCE_protocolo")));
    QVERIFY(!m_programa->ctx().fiscal().contingenciaspendentes(m_programa->ctx()));
    // The progress shown in the title while the notes were sent is gone.
    QCOMPARE(m_programa->janela().windowTitle(), m_titulo);
}

// What the README offers a new user to try finds what it says: a reference, the kit, words that many
// products share (the search opens on them). The sale is given up again.
void TestDiaNoCaixa::sugestoesDoReadme() {
    PROGRAMA_ABERTO();
    const QString linhas = QStringLiteral("SELECT COUNT(*) FROM venda");
    Roteiro r;
    vende(r, QStringLiteral("MER0101"));
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE codigo=101")), 1);

    const qint64 antesDoKit = contaLocal(linhas);
    Roteiro kit;
    vende(kit, QStringLiteral("7893921000012"));
    QVERIFY2(kit.roda(), qPrintable(kit.erro()));
    QVERIFY(contaLocal(linhas) > antesDoKit);

    const qint64 antesDasPalavras = contaLocal(linhas);
    Roteiro palavras;
    palavras.entra(Principal, QStringLiteral("arroz tipo"), Item).tecla(QStringLiteral("Tfrmbuscaprod"), Qt::Key_Return);
    ateOItem(palavras);
    QVERIFY2(palavras.roda(), qPrintable(palavras.erro()));
    QCOMPARE(contaLocal(linhas), antesDasPalavras + 1);
    QVERIFY(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE descricao LIKE 'ARROZ%TIPO%'")) >= 1);

    Roteiro desiste;
    desiste.tecla(Principal, QKeyCombination(Qt::ControlModifier, Qt::Key_L), Item)
        .tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return)
        .espera(Principal, Item);
    QVERIFY2(desiste.roda(), qPrintable(desiste.erro()));
    QCOMPARE(contaLocal(linhas), 0);
}

// F3 opens the drawer between sales: the kick goes to the roll printer.
void TestDiaNoCaixa::abreGaveta() {
    PROGRAMA_ABERTO();
    m_impressora.limpa();
    Roteiro r;
    r.tecla(Principal, Qt::Key_F3, Item).espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QVERIFY(m_impressora.esperaTrabalhos(1));
    QCOMPARE(m_impressora.trabalhos.constFirst(), Gaveta);
    QFile log(QDir(m_pasta).filePath(QStringLiteral("qfx_log/ZV_log_%1.txt").arg(Agora.toString(QStringLiteral("yyyyMMdd")))));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("ABERTURA DA GAVETA MANUALMENTE")));
}

// Ctrl+L gives up the whole sale: its lines go, each product line leaves its record of removal.
void TestDiaNoCaixa::cancelaVenda() {
    PROGRAMA_ABERTO();
    const qint64 turno = m_programa->ctx().turno().turno_numero;
    const QString removidos = QStringLiteral("SELECT COUNT(*) FROM pdv2 WHERE numero=? AND codigo=?");
    const qint64 antes1 = conta(removidos, {turno, 1}), antes2 = conta(removidos, {turno, 2});
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.digita(Principal, QStringLiteral("2*"), Item);
    vende(r, QStringLiteral("7891074000002"));
    r.tecla(Principal, QKeyCombination(Qt::ControlModifier, Qt::Key_L), Item)
        .tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 0);
    QCOMPARE(conta(removidos, {turno, 1}), antes1 + 1);
    QCOMPARE(conta(removidos, {turno, 2}), antes2 + 1);
    QCOMPARE(valor(QStringLiteral("SELECT qtde FROM pdv2 WHERE numero=? AND codigo=2 ORDER BY rowid DESC LIMIT 1"), {turno}),
             dec("2"));
    QCOMPARE(m_programa->janela().findChild<QTableView*>(QStringLiteral("dbgridprod"))->model()->rowCount(), 0);
}

// The terminal goes down in the middle of a sale; the next start finds the sale as it was, customer
// included, and it goes on.
void TestDiaNoCaixa::reinicioRetomaVenda() {
    PROGRAMA_ABERTO();
    Roteiro r;
    vende(r, QStringLiteral("7891037000001"));
    r.digita(Principal, QStringLiteral("3"), Item)
        .tecla(Principal, Qt::Key_F2, Item)
        .espera(Principal);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 1);

    QString erro;
    QVERIFY2(abrePrograma(enderecoSefaz(), &erro), qPrintable(erro));
    auto* grade = m_programa->janela().findChild<QTableView*>(QStringLiteral("dbgridprod"));
    QCOMPARE(grade->model()->rowCount(), 1);
    QCOMPARE(m_programa->ctx().venda().Venda_Codigo_Cliente, QStringLiteral("3"));
    Roteiro segue;
    vende(segue, QStringLiteral("7891074000002"));
    QVERIFY2(segue.roda(), qPrintable(segue.erro()));
    QCOMPARE(grade->model()->rowCount(), 2);
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE codigocli=3")), 2);
}

namespace {

// Presses a button of the window by its name (a modal window it opens runs inside the step).
std::function<bool(QWidget*, QString*)> pressiona(const QString& nome) {
    return [nome](QWidget* janela, QString* erro) {
        auto* b = janela->findChild<QAbstractButton*>(nome);
        if (!b) {
            *erro = QStringLiteral("sem o botão ") + nome;
            return false;
        }
        b->click();
        return true;
    };
}

const QString Suprimento = QStringLiteral("Tfrmsuprimento");
const QString Alerta = QStringLiteral("Tfrmalerta");
const QString Senha = QStringLiteral("Tfrmsenha");

// The value field starts at 0,00, selected, so that typing replaces it.
bool valorSelecionado(QWidget* janela, QString* erro) {
    auto* v = janela->findChild<QLineEdit*>(QStringLiteral("edtvalor"));
    if (!v || v->text() != u"0,00") {
        *erro = QStringLiteral("o valor não começa em 0,00");
        return false;
    }
    v->selectAll();
    return true;
}

Roteiro& supervisor(Roteiro& r) {
    return r.entra(Senha, QStringLiteral("SUPERVISOR"), QStringLiteral("edtuser"))
        .entra(Senha, QStringLiteral("1234"), QStringLiteral("edtsenha"));
}

} // namespace

// Money in and out of the drawer outside a sale: a supply above R$ 1.000,00 (the question and the
// supervisor's password) with its voucher, a withdrawal and an expense with its document.
void TestDiaNoCaixa::sangriaSuprimentoDespesa() {
    PROGRAMA_ABERTO();
    const qint64 turno = m_programa->ctx().turno().turno_numero;
    m_impressora.limpa();
    Roteiro r;
    r.faz(Principal, pressiona(QStringLiteral("btsangria")), Item);
    supervisor(r);
    r.faz(Suprimento, valorSelecionado)
        .digita(Suprimento, QStringLiteral("1000,01"), QStringLiteral("edtvalor"))
        .faz(Suprimento, pressiona(QStringLiteral("btsuprimento")))
        .tecla(Alerta, Qt::Key_Return); // above R$ 1.000,00: go on
    supervisor(r);
    r.tecla(Alerta, Qt::Key_Return)  // one voucher
        .tecla(Alerta, Qt::Key_Escape) // and no more
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QVERIFY(m_impressora.esperaTrabalhos(1));
    QVERIFY(m_impressora.trabalhos.constFirst().contains("S U P R I M E N T O"));
    QCOMPARE(valor(QStringLiteral("SELECT entrada FROM pdv1 WHERE numero=? AND status=5"), {turno}), dec("1000.01"));
    QCOMPARE(valor(QStringLiteral("SELECT saida FROM caixa WHERE id=71")), dec("1000.01"));

    Roteiro s;
    s.faz(Principal, pressiona(QStringLiteral("btsangria")), Item);
    supervisor(s);
    s.faz(Suprimento, valorSelecionado)
        .digita(Suprimento, QStringLiteral("50"), QStringLiteral("edtvalor"))
        .faz(Suprimento, pressiona(QStringLiteral("btsangria")))
        .tecla(Alerta, Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(s.roda(), qPrintable(s.erro()));
    QCOMPARE(valor(QStringLiteral("SELECT saida FROM pdv1 WHERE numero=? AND status=21"), {turno}), dec("50"));
    QCOMPARE(valor(QStringLiteral("SELECT entrada FROM caixa WHERE id=81")), dec("50"));

    Roteiro d;
    d.faz(Principal, pressiona(QStringLiteral("btsangria")), Item);
    supervisor(d);
    d.faz(Suprimento, valorSelecionado)
        .entra(Suprimento, QStringLiteral("35,90"), QStringLiteral("edtvalor"))
        .tecla(Suprimento, Qt::Key_Return, QStringLiteral("edtforma"))
        .entra(Suprimento, QStringLiteral("FRETE"), QStringLiteral("edtdescricao"))
        .digita(Suprimento, QStringLiteral("NF 123"), QStringLiteral("edtdocumento"))
        .faz(Suprimento, pressiona(QStringLiteral("btdespesa")))
        .tecla(Alerta, Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(d.roda(), qPrintable(d.erro()));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM despesas WHERE documento='NF 123' AND descricao='FRETE'")), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM caixa WHERE id=10 AND origem='DESPESAS'")), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE numero=? AND status=21"), {turno}), 2);
}

// F11 → J: the day's totals, the 80 mm summary at the printer, and F6 closes the shift and the program.
void TestDiaNoCaixa::resumoFechaTurno() {
    PROGRAMA_ABERTO();
    const qint64 turno = m_programa->ctx().turno().turno_numero;
    m_impressora.limpa();
    QString saldo;
    Roteiro r;
    r.tecla(Principal, Qt::Key_F11, Item)
        .digita(QStringLiteral("Tfrmfiscal"), QStringLiteral("J"))
        .faz(QStringLiteral("Tfrmresumo"), [&](QWidget* janela, QString*) {
            saldo = janela->findChild<QLineEdit*>(QStringLiteral("edtsaldo"))->text();
            return true;
        })
        .tecla(QStringLiteral("Tfrmresumo"), Qt::Key_F5)
        .tecla(QStringLiteral("Tfrmresumo"), Qt::Key_F6)
        .tecla(Alerta, Qt::Key_Return)  // "Deseja fechar o caixa ?!"
        .tecla(Alerta, Qt::Key_Escape); // "Imprimir resumo ?!"
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QVERIFY(m_impressora.esperaTrabalhos(1));
    QVERIFY(m_impressora.trabalhos.constFirst().contains("R E S U M O   D E   T E R M I N A L"));
    // The summary showed the shift's balance of that moment; the closing stored its own figures.
    QVERIFY(!saldo.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !m_programa->janela().isVisible(); }, 5000));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM pdv WHERE numero=? AND fechou IS TRUE"), {turno}), 1);
    QVERIFY(!m_programa->ctx().turno().turno_aberto);
    m_caixaFechado = true;
}

// The next start asks to open a shift; F11 → N lists the closed one with its stored balance.
void TestDiaNoCaixa::reinicioPedeAberturaETurnosFechados() {
    PROGRAMA_ABERTO();
    const qint64 fechado = conta(QStringLiteral("SELECT MAX(numero) FROM pdv WHERE fechou IS TRUE"));
    const Decimal saldo = valor(QStringLiteral("SELECT saldo FROM pdv WHERE numero=?"), {fechado});
    QString erro;
    QVERIFY2(abrePrograma(enderecoSefaz(), &erro), qPrintable(erro));
    QVERIFY(m_programa->ctx().turno().turno_aberto);
    QVERIFY(m_programa->ctx().turno().turno_numero > fechado);

    QString mostrado;
    QString listado;
    Roteiro r;
    r.tecla(Principal, Qt::Key_F11, Item)
        .digita(QStringLiteral("Tfrmfiscal"), QStringLiteral("N"))
        .faz(QStringLiteral("Tfrmturnos"), [&](QWidget* janela, QString*) {
            auto* grade = janela->findChild<QTableView*>(QStringLiteral("dbgridturnos"));
            listado = grade->model()->index(0, 0).data().toString();
            return true;
        })
        .tecla(QStringLiteral("Tfrmturnos"), Qt::Key_Return)
        .faz(QStringLiteral("Tfrmturnos"), [&](QWidget* janela, QString*) {
            mostrado = janela->findChild<QLineEdit*>(QStringLiteral("edtsaldo"))->text();
            return true;
        })
        .tecla(QStringLiteral("Tfrmturnos"), Qt::Key_Escape)
        .tecla(QStringLiteral("Tfrmturnos"), Qt::Key_Escape)
        .tecla(QStringLiteral("Tfrmfiscal"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    QCOMPARE(listado, QString::number(fechado));
    QCOMPARE(mostrado, formatavalor(saldo).trimmed());
}

// A customer brings back one of three units bought a moment ago: the product typed, "Troca / Devolução"
// finds the sale's line in the sold-products picker, one unit goes back, and F5 settles the pure return
// as a store voucher printed with its receipt.
void TestDiaNoCaixa::devolveComVale() {
    PROGRAMA_ABERTO();
    const qint64 antes = conta(QStringLiteral("SELECT COALESCE(MAX(numero),0) FROM cupom"));
    Roteiro venda;
    venda.digita(Principal, QStringLiteral("3*"), Item);
    vende(venda, QStringLiteral("7891037000001"));
    venda.tecla(Principal, Qt::Key_F5, Item)
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(venda.roda(), qPrintable(venda.erro()));
    const qint64 numero = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QVERIFY(numero > antes);
    const qint64 item = conta(QStringLiteral("SELECT item FROM cupom1 WHERE numero=? AND codigo=1"), {numero});
    QCOMPARE(valor(QStringLiteral("SELECT qtde FROM cupom1 WHERE item=?"), {item}), dec("3"));
    const Decimal estoque = valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=1"));
    const qint64 vales = conta(QStringLiteral("SELECT COUNT(*) FROM cp WHERE tipo=3"));
    m_impressora.limpa();

    Roteiro troca;
    troca.entra(Principal, QStringLiteral("7891037000001"), Item)
        .faz(Principal, pressiona(QStringLiteral("bttroca")))
        // The newest sale of the product is the last row, where the picker opens.
        .tecla(QStringLiteral("Tfrmvendas"), Qt::Key_Return, QStringLiteral("dbgridvendas"))
        .faz(
            Principal,
            [](QWidget* janela, QString*) {
                auto* qtde = janela->findChild<QLineEdit*>(QStringLiteral("edtqtde"));
                qtde->selectAll();
                QTest::keyClicks(qtde, QStringLiteral("1"));
                return true;
            },
            QStringLiteral("edtqtde"));
    ateOItem(troca);
    QVERIFY2(troca.roda(), qPrintable(troca.erro()));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda WHERE devolucao IS TRUE AND cupom=? AND "
                                       "numero_do_item_para_devolucao=? AND qtde=1"),
                        {numero, item}),
             1);

    Roteiro fim;
    fim.tecla(Principal, Qt::Key_F5, Item)
        .faz(QStringLiteral("Tfrmdevolucao"),
             [this](QWidget* janela, QString* erro) {
                 // Taken back by whoever is at the counter when the sale names no seller.
                 auto* vendedor = janela->findChild<QLineEdit*>(QStringLiteral("edtvendedor"));
                 if (vendedor->text().isEmpty())
                     vendedor->setText(QString::number(m_programa->ctx().operador().atendenteCodigo));
                 return pressiona(QStringLiteral("btfinalizar"))(janela, erro);
             })
        .tecla(Alerta, Qt::Key_Return)  // "Deseja executar a operação de devolução ?!"
        .tecla(Alerta, Qt::Key_Return)  // "Imprimir comprovante ?!": one copy
        .tecla(Alerta, Qt::Key_Escape)  // and no more
        .espera(Principal, Item);
    QVERIFY2(fim.roda(), qPrintable(fim.erro()));

    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cp WHERE tipo=3")), vales + 1);
    auto vale = banco().firstRow(QStringLiteral("SELECT documento,valor FROM cp WHERE tipo=3 ORDER BY nro DESC"));
    QVERIFY(vale.ok() && !vale->isEmpty());
    QCOMPARE(vale->decimal(QStringLiteral("valor")), valor(QStringLiteral("SELECT valor FROM cupom1 WHERE item=?"), {item}));
    const QString documento = vale->text(QStringLiteral("documento"));
    QVERIFY2(documento.size() == 13 && documento.startsWith(QStringLiteral("534")), qPrintable(documento));
    QCOMPARE(valor(QStringLiteral("SELECT SUM(qtde_devolvida) FROM cupom14 WHERE item=?"), {item}), dec("1"));
    QCOMPARE(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=1")), estoque + dec("1"));
    QCOMPARE(contaLocal(QStringLiteral("SELECT COUNT(*) FROM venda")), 0);
    QVERIFY(m_impressora.esperaTrabalhos(2));
    const QByteArray impresso = m_impressora.tudo();
    QVERIFY(impresso.contains("VALE COMPRAS"));
    QVERIFY(impresso.contains(documento.toLatin1()));
    QVERIFY(impresso.contains("D E V O L U C A O"));
}

// A sale in cash and on the store's credit is reversed from "Vendas gravadas": found by its number (F11),
// Del and confirmed. It shows "Cancelada", its instalments are annulled, the drawer books the reversal, the
// goods are back, and F5 on it refuses its documents.
void TestDiaNoCaixa::estornaVendaGravada() {
    PROGRAMA_ABERTO();
    const Decimal estoque = valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=2"));
    const QString Busca = QStringLiteral("Tfrmbuscareceita");
    const QString Lista = QStringLiteral("dbgridcupom");
    Roteiro r;
    r.digita(Principal, QStringLiteral("2*"), Item);
    vende(r, QStringLiteral("7891074000002"));
    // The customer of the morning's credit, by his code and F2.
    r.digita(Principal, QStringLiteral("3"), Item).tecla(Principal, Qt::Key_F2, Item).espera(Principal, Item);
    r.tecla(Principal, Qt::Key_F5, Item)
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("5r"), QStringLiteral("edtpgto"))
        .entra(QStringLiteral("Tfrmfimg"), QStringLiteral("2"), QStringLiteral("edtdesdobra"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_Return, QStringLiteral("edtpartida"))
        .digita(QStringLiteral("Tfrmfimg"), QStringLiteral("d"), QStringLiteral("edtpgto"))
        .tecla(QStringLiteral("Tfrmfimg"), Qt::Key_F12, QStringLiteral("btfim"))
        .tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
        .espera(Principal, Item);
    QVERIFY2(r.roda(), qPrintable(r.erro()));
    const qint64 numero = conta(QStringLiteral("SELECT MAX(numero) FROM cupom"));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND anulado IS NOT TRUE"), {numero}), 2);
    QCOMPARE(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=2")), estoque - dec("2"));

    // The list's "Situação" of the selected sale.
    const auto situacao = [&Lista](QWidget* janela) {
        auto* lista = janela->findChild<QTableView*>(Lista);
        const QAbstractItemModel* m = lista->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == u"Situação")
                return m->index(lista->currentIndex().row(), c).data().toString();
        return QString();
    };
    QString depois;
    QString recusa;
    Roteiro e;
    e.faz(Principal, pressiona(QStringLiteral("btmenuvenda")), Item)
        .tecla(Busca, Qt::Key_F11, Lista)
        .entra(Busca, QString::number(numero), QStringLiteral("edtnumero"))
        .tecla(Busca, Qt::Key_Delete, Lista)
        .tecla(Alerta, Qt::Key_Return) // "A venda selecionada será cancelada ?!"
        .faz(
            Busca,
            [&](QWidget* janela, QString*) {
                depois = situacao(janela);
                return true;
            },
            Lista)
        .tecla(Busca, Qt::Key_F5, Lista)
        .faz(Alerta,
             [&](QWidget*, QString*) {
                 recusa = descreveOndeEstamos();
                 return true;
             })
        .tecla(Alerta, Qt::Key_Return)
        .tecla(Busca, Qt::Key_Escape, Lista)
        .espera(Principal, Item);
    QVERIFY2(e.roda(), qPrintable(e.erro()));
    QCOMPARE(depois, QStringLiteral("Cancelada"));
    QVERIFY2(recusa.contains(QStringLiteral("A receita foi cancelada !")), qPrintable(recusa));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cupom WHERE numero=? AND estornado IS TRUE"), {numero}), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM cr WHERE cupom=? AND anulado IS NOT TRUE"), {numero}), 0);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM pdv1 WHERE cupom=? AND status=99"), {numero}),
             conta(QStringLiteral("SELECT COUNT(*) FROM cupom2 WHERE numero=?"), {numero}));
    QCOMPARE(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=2")), estoque);
}

QTEST_MAIN(TestDiaNoCaixa)
#include "tst_dia_no_caixa.moc"
