// Authorisations: own rights, supervisor passwords, badges, prompts switched off, stored passwords.
#include "common/access.h"
#include "common/badges.h"
#include "common/text.h"
#include "common/password.h"
#include "scripted_dialogs.h"
#include "store/schema.h"
#include "testsupport.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::store;

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_db.reset(); }
    void passwordCheck_data();
    void passwordCheck();
    void plainPasswordBecomesHash();
    void ownRightOrSupervisor();
    void promptsOff();
    void badge();
    void badgeReissued();
    void employeeName();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::PgScratch> m_pg;
    std::unique_ptr<Database> m_db;
    test::ScriptedDialogs m_dialogs;
};

// Supervisor MARIA (code 2) holds 211 and 236; attendant JOAO (code 3) holds only 211 and 238;
// PEDRO (code 4) still has a password stored in clear by an older store.
void TestAccess::init() {
    QString why;
    m_db = test::openScratch(QStringLiteral("sqlite"), m_dir, m_pg, &why);
    QVERIFY2(m_db, qPrintable(why));
    QVERIFY(upgradeSchema(*m_db, Db::Shared).ok());
    const QString ins = QStringLiteral("INSERT INTO funcion (codigo,nome,codenome,senha,id) VALUES (?,?,?,?,?)");
    QVERIFY(m_db->execute(ins, {2, QStringLiteral("MARIA SUPERVISORA"), QStringLiteral("MARIA"), hashPassword(QStringLiteral("S3NHA")),
                                QStringLiteral("5600000000017")}));
    QVERIFY(m_db->execute(ins, {3, QStringLiteral("JOAO CAIXA"), QStringLiteral("JOAO"), hashPassword(QStringLiteral("1111")),
                                QStringLiteral("5600000000024")}));
    QVERIFY(m_db->execute(ins, {4, QStringLiteral("PEDRO ANTIGO"), QStringLiteral("PEDRO"), QStringLiteral("ABC"), QString()}));
    for (auto [code, right] : {std::pair{2, 211}, {2, 236}, {3, 211}, {3, 238}, {4, 211}})
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (?,?)"), {code, right}));
    m_dialogs = test::ScriptedDialogs{};
}

void TestAccess::passwordCheck_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("who");  // 0: refused
    QTest::newRow("supervisor") << 236 << QStringLiteral("MARIA") << QStringLiteral("S3NHA") << qint64(2);
    QTest::newRow("wrong password") << 236 << QStringLiteral("MARIA") << QStringLiteral("S3NHB") << qint64(0);
    QTest::newRow("lacks the right") << 236 << QStringLiteral("JOAO") << QStringLiteral("1111") << qint64(0);
    QTest::newRow("injection as user") << 211 << QStringLiteral("' OR 'A'='A") << QStringLiteral("' OR 'A'='A") << qint64(0);
    QTest::newRow("injection as password") << 211 << QStringLiteral("MARIA") << QStringLiteral("' OR '1'='1") << qint64(0);
    QTest::newRow("hash typed as password") << 211 << QStringLiteral("JOAO") << QStringLiteral("PBKDF2-SHA256") << qint64(0);
    QTest::newRow("empty password") << 211 << QStringLiteral("JOAO") << QString() << qint64(0);
    QTest::newRow("unknown user") << 211 << QStringLiteral("ANA") << QStringLiteral("1111") << qint64(0);
}

void TestAccess::passwordCheck() {
    QFETCH(int, right);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(qint64, who);
    const auto r = verificaSenha(*m_db, right, user, password);
    QCOMPARE(r ? r->codigo : 0, who);
}

void TestAccess::plainPasswordBecomesHash() {
    auto stored = [&] { return m_db->scalar(QStringLiteral("SELECT senha FROM funcion WHERE codigo=4")).value().toString(); };
    QVERIFY(!verificaSenha(*m_db, 211, QStringLiteral("PEDRO"), QStringLiteral("ABD")));
    QCOMPARE(stored(), QStringLiteral("ABC"));  // a wrong try changes nothing
    QCOMPARE(verificaSenha(*m_db, 211, QStringLiteral("PEDRO"), QStringLiteral("ABC"))->codigo, 4);
    QVERIFY(isPasswordHash(stored()));
    QVERIFY(!stored().contains(QStringLiteral("ABC")));
    QCOMPARE(verificaSenha(*m_db, 211, QStringLiteral("PEDRO"), QStringLiteral("ABC"))->codigo, 4);
}

void TestAccess::ownRightOrSupervisor() {
    OperatorState st;
    st.atendenteCodigo = 3;
    st.atendenteNome = QStringLiteral("JOAO CAIXA");
    // Someone authorised something earlier: that must not make them responsible for the next action.
    st.quem = 2;
    st.nomequem = QStringLiteral("MARIA SUPERVISORA");
    QVERIFY(autoriza(*m_db, m_dialogs, st, 238));
    QVERIFY(m_dialogs.senhasPedidas.isEmpty());
    QCOMPARE(st.quemfez, 3);
    QCOMPARE(st.nomequemfez, QStringLiteral("JOAO CAIXA"));

    // Without the right, the supervisor's password allows it and she becomes responsible.
    m_dialogs.senhas.push_back(test::Senha::digitada(QStringLiteral("maria"), QStringLiteral("s3nha")));
    QVERIFY(autoriza(*m_db, m_dialogs, st, 236));
    QCOMPARE(m_dialogs.senhasPedidas, QList<int>{236});
    QCOMPARE(st.quemfez, 2);
    // The attendant's own password does not carry a right he lacks; a cancelled prompt refuses.
    m_dialogs.senhas.push_back(test::Senha::digitada(QStringLiteral("JOAO"), QStringLiteral("1111")));
    QVERIFY(!autoriza(*m_db, m_dialogs, st, 236));
    m_dialogs.senhas.push_back(test::Senha::cancelada());
    QVERIFY(!autoriza(*m_db, m_dialogs, st, 236));
    QCOMPARE(st.quemfez, 2);
}

void TestAccess::promptsOff() {
    auto local = Database::openSqlite(m_dir.filePath(QStringLiteral("local.db")), test::connectionName(QStringLiteral("l")));
    QVERIFY(local.ok());
    QVERIFY(upgradeSchema(*local.value(), Db::Local).ok());
    QVERIFY(pedirsenhaDoTerminal(*local.value()));
    QVERIFY(local.value()->execute(QStringLiteral("INSERT INTO configs (programa,senha) VALUES ('VENDA',?)"), {false}));
    QVERIFY(!pedirsenhaDoTerminal(*local.value()));

    OperatorState st;
    st.atendenteCodigo = 3;
    st.pedirsenha = false;
    QVERIFY(autoriza(*m_db, m_dialogs, st, 236));
    QVERIFY(m_dialogs.senhasPedidas.isEmpty());
    QCOMPARE(st.quemfez, CodigoAutomatico);
    QCOMPARE(st.nomequemfez, QStringLiteral("AUTOMATICO"));
    // The log-in always goes through pedesenha with the terminal's setting.
    OperatorState login;
    QVERIFY(pedesenha(*m_db, m_dialogs, login, 211, false));
    QCOMPARE(login.quem, 1);
    QCOMPARE(login.nomequem, QStringLiteral("AUTOMATICO"));
}

void TestAccess::badge() {
    OperatorState st;
    m_dialogs.senhas.push_back(test::Senha::deCracha(QStringLiteral("5600000000017")));
    QVERIFY(pedesenha(*m_db, m_dialogs, st, 236, true));
    QCOMPARE(st.quem, 2);
    // A badge of someone without the right, or unknown, is refused.
    m_dialogs.senhas.push_back(test::Senha::deCracha(QStringLiteral("5600000000024")));
    QVERIFY(!pedesenha(*m_db, m_dialogs, st, 236, true));
    m_dialogs.senhas.push_back(test::Senha::deCracha(QStringLiteral("5600000000031")));
    QVERIFY(!pedesenha(*m_db, m_dialogs, st, 211, true));
}

// A shop whose badges were derived from the codes: once an operator gets a random badge, the derived
// one (which anyone who knows the code can type) opens nothing, and the random one opens as before.
void TestAccess::badgeReissued() {
    QVERIFY(m_db->execute(QStringLiteral("UPDATE funcion SET id=NULL")));
    QVERIFY(m_db->execute(QStringLiteral("UPDATE funcion SET id=? WHERE codigo=2"), {crachadocodigo(2)}));
    QVERIFY(m_db->execute(QStringLiteral("UPDATE funcion SET id=? WHERE codigo=3"), {crachadocodigo(3)}));
    OperatorState st;
    m_dialogs.senhas.push_back(test::Senha::deCracha(crachadocodigo(2)));
    QVERIFY(pedesenha(*m_db, m_dialogs, st, 236, true));

    auto novo = reemitecracha(*m_db, 2);
    QVERIFY2(novo, qPrintable(novo.error()));
    QCOMPARE(novo->size(), 13);
    QVERIFY(novo->startsWith(QStringLiteral("56")));
    QVERIFY(gtinvalido(*novo));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT id FROM funcion WHERE codigo=2")).value().toString(), *novo);
    auto outro = reemitecracha(*m_db, 3);
    QVERIFY(outro && *outro != *novo);
    QVERIFY(!reemitecracha(*m_db, 99).ok());

    m_dialogs.senhas.push_back(test::Senha::deCracha(*novo));
    QVERIFY(pedesenha(*m_db, m_dialogs, st, 236, true));
    QCOMPARE(st.quem, 2);
    // The derived badges are refused now, a still-stored one included.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE funcion SET id=? WHERE codigo=3"), {crachadocodigo(3)}));
    for (const QString& derivado : {crachadocodigo(2), crachadocodigo(3)}) {
        m_dialogs.senhas.push_back(test::Senha::deCracha(derivado));
        QVERIFY(!pedesenha(*m_db, m_dialogs, st, 211, true));
    }
}

void TestAccess::employeeName() {
    QCOMPARE(nomefuncionario(*m_db, 3), QStringLiteral("JOAO CAIXA"));
    QCOMPARE(nomefuncionario(*m_db, 99), QString());
}

QTEST_GUILESS_MAIN(TestAccess)
#include "tst_access.moc"
