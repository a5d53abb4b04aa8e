// The utilities menu without its window: a key chooses an entry (either case), a missing module says so
// before any password is asked, a right not held refuses with the entry's own words (or silently), and
// the entry's module decides with its answer whether the window closes.
#include "products/utilities.h"
#include "scripted_dialogs.h"
#include "testsupport.h"
#include "work_folder.h"

#include <QTest>

#include <memory>

using namespace quelvo;
using namespace quelvo::products;
using namespace quelvo::test;

// TestUtilities drives the utilities menu through one data-driven test. ModulosUtilitarios::aciona
// runs with ScriptedDialogs recording every message and password request, so no window is opened.
class TestUtilities : public QObject {
    Q_OBJECT

private slots:
    // Prepares the work folder once with the sqlite engine and stops the whole case with the
    // reason if that fails. Every row of tecla then opens a new connection to the same folder.
    void initTestCase();
    void tecla_data();
    void tecla();

private:
    // Shared by every row of tecla, so rows written by one row stay visible to the next unless
    // tecla deletes them first.
    PastaDeTrabalho m_pasta;
};

void TestUtilities::initTestCase() {
    QString why;
    QVERIFY2(m_pasta.prepara(QStringLiteral("sqlite"), &why), qPrintable(why));
}

void TestUtilities::tecla_data() {
    QTest::addColumn<QString>("tecla");
    QTest::addColumn<int>("direitoDoAtendente"); // 0: holds none
    QTest::addColumn<bool>("comModulo");
    QTest::addColumn<int>("respostaDoModulo");   // the Efeito the module answers
    QTest::addColumn<int>("aberto");              // the Utilitario the module was asked for; -1 none
    QTest::addColumn<QString>("mensagem");        // what the operator saw; empty: nothing
    QTest::addColumn<int>("senhaPedida");         // the right the password window asked for; 0 none
    QTest::addColumn<bool>("fecha");

    // -1 in column aberto means no module may be called. The last comparison in tecla then expects
    // Efeito::Nenhum whatever respostaDoModulo says.
    const int nenhum = -1;
    const auto feito = int(Efeito::Feito);
    const auto consumida = int(Efeito::VendaConsumida);
    const auto desistiu = int(Efeito::Nenhum);
    const QString naoRealizar = QStringLiteral("Usuário não autorizado a realizar a operação ! | * * *");
    const QString naoEfetuar = QStringLiteral("Usuário não autorizado a efetuar a operação ! | * * *");

    // "d" and "D" reach the same entry, Perdas. The module's answer decides: VendaConsumida closes
    // the window and Nenhum keeps it open.
    QTest::newRow("d: perdas, a janela fecha")
        << QStringLiteral("d") << 0 << true << consumida << int(Utilitario::Perdas) << QString() << 0 << true;
    QTest::newRow("D desistida: a janela fica")
        << QStringLiteral("D") << 0 << true << desistiu << int(Utilitario::Perdas) << QString() << 0 << false;
    // With no module registered, the row expects the missing-module message and senhaPedida 0. The
    // operator is told before any password window is opened.
    QTest::newRow("D sem módulo")
        << QStringLiteral("D") << 0 << false << feito << nenhum
        << QStringLiteral("Módulo de perdas ainda não disponível neste terminal ! | * * *") << 0 << false;
    QTest::newRow("f: recebimentos") << QStringLiteral("f") << 0 << true << feito << int(Utilitario::Recebimentos) << QString()
                                     << 0 << false;
    // Promocoes closes even on a Nenhum answer, so closing is not decided by the answer alone for
    // every entry.
    QTest::newRow("G desistida: fecha assim mesmo")
        << QStringLiteral("G") << 0 << true << desistiu << int(Utilitario::Promocoes) << QString() << 0 << true;
    // When the attendant already holds right 224, the module opens and no password is asked.
    QTest::newRow("J com 224") << QStringLiteral("J") << 224 << true << feito << int(Utilitario::Resumo) << QString() << 0
                               << false;
    // Without right 224 the password window is asked for 224, the refusal text uses the "realizar"
    // wording, and the module is never called.
    QTest::newRow("j sem 224") << QStringLiteral("j") << 0 << true << feito << nenhum << naoRealizar << 224 << false;
    // Neither module nor right 224: only the missing-module message appears and no password is
    // asked, so the module check runs before the right check.
    QTest::newRow("J sem módulo nem 224: nenhuma senha")
        << QStringLiteral("J") << 0 << false << feito << nenhum
        << QStringLiteral("Módulo de turnos de caixa ainda não disponível neste terminal ! | * * *") << 0
        << false;
    QTest::newRow("N com 224") << QStringLiteral("N") << 224 << true << feito << int(Utilitario::TurnosFechados) << QString()
                               << 0 << false;
    // Same refusal as "j" with the password asked for 224, but the operator sees no message at
    // all.
    QTest::newRow("n sem 224: recusa calada") << QStringLiteral("n") << 0 << true << feito << nenhum << QString() << 224 << false;
    QTest::newRow("L com 170") << QStringLiteral("L") << 170 << true << feito << int(Utilitario::Convenio) << QString() << 0
                               << false;
    // Holding 224 does not open an entry that needs 170. The refusal uses the "efetuar" wording.
    QTest::newRow("l sem 170") << QStringLiteral("l") << 224 << true << feito << nenhum << naoEfetuar << 170 << false;
    QTest::newRow("o: lançar para OS") << QStringLiteral("o") << 0 << true << consumida << int(Utilitario::LancaOS) << QString()
                                       << 0 << true;
    QTest::newRow("p: carregar OS") << QStringLiteral("p") << 0 << true << int(Efeito::VendaAlterada)
                                    << int(Utilitario::CarregaOS) << QString() << 0 << true;
    QTest::newRow("q: adiantamento") << QStringLiteral("q") << 0 << true << feito << int(Utilitario::AdiantamentoOS)
                                     << QString() << 0 << false;
    QTest::newRow("s: NFC-e") << QStringLiteral("s") << 0 << true << feito << int(Utilitario::GerenciadorNFCe) << QString()
                              << 0 << false;
    QTest::newRow("1: inventário") << QStringLiteral("1") << 0 << true << consumida << int(Utilitario::Inventario)
                                   << QString() << 0 << true;
    QTest::newRow("c: lista de compras") << QStringLiteral("c") << 0 << true << feito << int(Utilitario::ListaDeCompras)
                                         << QString() << 0 << false;
    QTest::newRow("e: entregas pela tecla") << QStringLiteral("e") << 0 << true << feito << int(Utilitario::Entregas)
                                            << QString() << 0 << false;
    // For these keys entradaDaTecla finds no entry, so aciona is never called. The default
    // Acionamento must then show fecha false and Efeito::Nenhum.
    QTest::newRow("T não tem tecla") << QStringLiteral("T") << 0 << true << feito << nenhum << QString() << 0 << false;
    QTest::newRow("x não é entrada") << QStringLiteral("x") << 0 << true << feito << nenhum << QString() << 0 << false;
}

// Each row rebuilds the context and the access rows, registers stub modules, presses one key and
// checks four records. These are which module ran, the messages, the passwords asked, and the
// Acionamento's fecha and efeito.
void TestUtilities::tecla() {
    QFETCH(QString, tecla);
    QFETCH(int, direitoDoAtendente);
    QFETCH(bool, comModulo);
    QFETCH(int, respostaDoModulo);
    QFETCH(int, aberto);
    QFETCH(QString, mensagem);
    QFETCH(int, senhaPedida);
    QFETCH(bool, fecha);

    auto tdm = store::Tdm::open(m_pasta.path(), connectionName(QStringLiteral("util")));
    // error() is read only when the open failed, so a successful row never asks an ok result for
    // its error.
    QVERIFY2(tdm.ok(), qPrintable(tdm.ok() ? QString() : tdm.error()));
    // A fixed clock keeps any time the context reads the same for every row.
    FixedClock relogio(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    ScriptedDialogs dialogs;
    TerminalContext ctx(std::move(tdm.value()), relogio, dialogs, {QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
    auto& banco = ctx.banco();
    // Clearing both tables is needed because m_pasta's store is shared by all rows. Without it, a
    // right inserted for "J com 224" would still be held in later rows.
    QVERIFY(banco.execute(QStringLiteral("DELETE FROM acessos")));
    QVERIFY(banco.execute(QStringLiteral("DELETE FROM funcion")));
    QVERIFY(banco.execute(QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (2,'ANA')")));
    // Right 0 inserts no row, so the attendant holds no right at all.
    if (direitoDoAtendente)
        QVERIFY(banco.execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (2,?)"),
                              {direitoDoAtendente}));
    // Rights are checked for attendant 2, the only funcion row left.
    ctx.operador().atendenteCodigo = 2;

    // Every module of the menu present (or none), each noting which entry it was asked for.
    QList<int> abertos;
    // Left empty when comModulo is false, which is how a terminal without the module is modelled.
    ModulosUtilitarios modulos;
    if (comModulo) {
        // Every entry's module gets a stub that records the Utilitario it was asked for and
        // answers respostaDoModulo. abertos and respostaDoModulo are captured by reference and
        // outlive the aciona call.
        for (const EntradaUtilitario& e : entradasUtilitarios())
            modulos.registra(e.modulo, [&](const EntradaUtilitario& entrada, TerminalContext&) {
                abertos << int(entrada.utilitario);
                return Efeito(respostaDoModulo);
            });
    }

    // Only the first character of the key is looked up; upper and lower case are covered by
    // separate rows.
    const EntradaUtilitario* entrada = entradaDaTecla(tecla.front());
    Acionamento a;
    // With no entry the Acionamento keeps its default values, which the last two comparisons rely
    // on.
    if (entrada) a = modulos.aciona(*entrada, ctx);

    // One key press calls at most one module, and only the module of its own entry.
    QCOMPARE(abertos, aberto == -1 ? QList<int>() : QList<int>{aberto});
    QCOMPARE(dialogs.mensagens, mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
    QCOMPARE(dialogs.senhasPedidas, senhaPedida ? QList<int>{senhaPedida} : QList<int>());
    QCOMPARE(a.fecha, fecha);
    // When a module ran, its answer passes through unchanged; otherwise the effect must be Nenhum.
    QCOMPARE(int(a.efeito), aberto == -1 ? int(Efeito::Nenhum) : respostaDoModulo);
}

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
