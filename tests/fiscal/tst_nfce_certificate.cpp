// The A1 certificate from a PKCS#12 file (the modern kind and the "legacy" one of Brazilian authorities),
// with clear refusals for a wrong password, an expired certificate and one of another company; and
// configuranfce's refusals of a configuration that cannot sign.
#include "fiscal/certificate.h"
#include "fiscal/fiscal_config.h"
#include "nfce_fixture.h"

#include <QFile>
#include <QTest>

using namespace quelvo;
using namespace quelvo::fiscal;

// QtTest suite whose fixture is built once in initTestCase; m_pasta and m_certs are shared by
// every test function and every data row.
class TestNfceCertificate : public QObject {
    Q_OBJECT

private slots:
    // Creates the test certificates inside m_pasta before any row runs, and stops the whole suite
    // with the generator's reason if that fails.
    void initTestCase();
    void loads_data();
    void loads();
    void refusals_data();
    void refusals();
    void readableByOthersRefused();
    void configurationRefusals_data();
    void configurationRefusals();

private:
    // Holds the generated files and scratch copies; it lives as long as the test object, so every
    // path stored in m_certs stays valid across all test functions.
    QTemporaryDir m_pasta;
    test::CertificadosDeTeste m_certs;
};

void TestNfceCertificate::initTestCase() {
    QString why;
    QVERIFY2(test::geraCertificados(m_pasta.path(), test::CnpjLoja, &m_certs, &why), qPrintable(why));
}

// Each row pairs a PFX file with the CNPJ the caller expects; the modern and legacy rows differ
// only in the file.
void TestNfceCertificate::loads_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("cnpj");
    QTest::newRow("modern") << m_certs.pfx << test::CnpjLoja;
    QTest::newRow("legacy") << m_certs.pfxLegado << test::CnpjLoja;
    // A branch signs with the certificate of the head office: the CNPJ base is what must match.
    QTest::newRow("branch") << m_certs.pfxLegado << QStringLiteral("41.827.365/0002-52");
}

// Whatever CNPJ is expected, the certificate reports its own, so the branch row is also compared
// against test::CnpjLoja.
void TestNfceCertificate::loads() {
    QFETCH(QString, arquivo);
    QFETCH(QString, cnpj);
    // The fourth argument is the moment against which validity is judged, which is why the expired
    // file is refused in refusals while these load.
    auto c = CertificadoA1::carrega(arquivo, m_certs.senha, cnpj, test::momentoFiscal());
    QVERIFY2(c.ok(), qPrintable(c.error()));
    QCOMPARE(c.value()->cnpj(), test::CnpjLoja);
    // The holder name is the company name and the CNPJ joined by a colon.
    QCOMPARE(c.value()->titular(),
             QStringLiteral("VILA AURORA COMERCIO DE ALIMENTOS LTDA:") + test::CnpjLoja);
    // Expiry is compared as an exact UTC instant: midnight at the start of 1 January 2040.
    QCOMPARE(c.value()->validoAte(), QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
    QVERIFY(!c.value()->chavePrivadaDer().isEmpty());
    QVERIFY(!c.value()->certificadoDer().isEmpty());
}

// mensagem is only a fragment that the error must contain, so wording around it can change; a
// wrong password is tried on both PFX kinds.
void TestNfceCertificate::refusals_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("wrong password") << m_certs.pfxLegado << QStringLiteral("errada")
                                    << QStringLiteral("senha");
    QTest::newRow("wrong password, modern")
        << m_certs.pfx << QStringLiteral("errada") << QStringLiteral("senha");
    // The expiry date appears in the message as day/month/year.
    QTest::newRow("expired") << m_certs.pfxVencido << m_certs.senha << QStringLiteral("venceu em 30/06/2021");
    QTest::newRow("another company") << m_certs.pfxOutroCnpj << m_certs.senha
                                     << QStringLiteral("CNPJ 27.490.513/0001-84, de outra empresa");
    // A name inside m_pasta that is never created, so the file really is absent.
    QTest::newRow("missing file") << m_pasta.filePath(QStringLiteral("nenhum.pfx")) << m_certs.senha
                                  << QStringLiteral("não foi encontrado");
    // A PEM certificate opens as a file but is not PKCS#12, so this refusal comes from reading the
    // content, not from finding the file.
    QTest::newRow("not a PFX") << m_certs.certPem << m_certs.senha << QStringLiteral("não é um PFX");
}

void TestNfceCertificate::refusals() {
    QFETCH(QString, arquivo);
    QFETCH(QString, senha);
    QFETCH(QString, mensagem);
    // The expected CNPJ is always test::CnpjLoja, so only the other-company file fails on the CNPJ
    // check.
    auto c = CertificadoA1::carrega(arquivo, senha, test::CnpjLoja, test::momentoFiscal());
    QVERIFY(!c.ok());
    QVERIFY2(c.error().contains(mensagem), qPrintable(c.error()));
    // Each error must also leave out the password it was given, including the wrong one "errada".
    QVERIFY2(!c.error().contains(senha), "the password reached the message");
}

// Modes 0644 and 0640 are refused with the file's name and the command that mends it; 0600 loads.
void TestNfceCertificate::readableByOthersRefused() {
    // A copy is used so that changing modes never touches the fixture file that other tests load.
    const QString copia = m_pasta.filePath(QStringLiteral("aberto.pfx"));
    QVERIFY(QFile::copy(m_certs.pfx, copia));
    const QFileDevice::Permissions dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The first pass adds group and other read (0644), the second only group read (0640); owner
    // read and write stay in both.
    for (const QFileDevice::Permissions extra : {QFileDevice::Permissions(QFileDevice::ReadGroup | QFileDevice::ReadOther),
                                                QFileDevice::Permissions(QFileDevice::ReadGroup)}) {
        QVERIFY(QFile::setPermissions(copia, dono | extra));
        auto c = CertificadoA1::carrega(copia, m_certs.senha, test::CnpjLoja, test::momentoFiscal());
        QVERIFY(!c.ok());
        QVERIFY2(c.error().contains(copia) && c.error().contains(QStringLiteral("chmod 600")), qPrintable(c.error()));
    }
    // Returning to owner-only on the same copy shows that the earlier refusals came from the mode
    // alone.
    QVERIFY(QFile::setPermissions(copia, dono));
    auto c = CertificadoA1::carrega(copia, m_certs.senha, test::CnpjLoja, test::momentoFiscal());
    QVERIFY2(c.ok(), qPrintable(c.error()));
}

// Each row names a table and the SET clause of an UPDATE on it; mensagem is a fragment of the
// expected refusal.
void TestNfceCertificate::configurationRefusals_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("mudanca");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("store certificate")
        << QStringLiteral("path") << QStringLiteral("tipo_certificado=0") << QStringLiteral("arquivo PFX");
    // An empty token leaves the CSC unset.
    QTest::newRow("no CSC") << QStringLiteral("confignf") << QStringLiteral("NFCE_token=''")
                            << QStringLiteral("CSC da NFC-e não está configurado");
    QTest::newRow("wrong password") << QStringLiteral("path") << QStringLiteral("Senha_Certificado_PFX='x'")
                                    << QStringLiteral("senha do certificado");
    // XX is not in the states table, so the emitter's UF cannot be resolved.
    QTest::newRow("unknown state") << QStringLiteral("sistema") << QStringLiteral("uf='XX'")
                                   << QStringLiteral("UF do emitente");
}

void TestNfceCertificate::configurationRefusals() {
    QFETCH(QString, tabela);
    QFETCH(QString, mudanca);
    QFETCH(QString, mensagem);
    // A fresh store for each row keeps one row's UPDATE from reaching the next.
    test::LojaFiscal loja;
    QString why;
    QVERIFY2(loja.prepara(QStringLiteral("sqlite"), m_certs, &why), qPrintable(why));
    // The untouched configuration must load first, so the refusal after the UPDATE can come only
    // from the changed column.
    auto certo = configuranfce(*loja.ctx);
    QVERIFY2(certo.ok(), qPrintable(certo.error()));
    QCOMPARE(certo->ambiente, Ambiente::Homologacao);
    QCOMPARE(certo->idCsc, QStringLiteral("1"));
    QCOMPARE(certo->uf->codigo, 35);

    // Only the path table is in the local database given by dblocal(); the other tables are in
    // loja.banco().
    store::Database& db = tabela == u"path" ? loja.ctx->dblocal() : loja.banco();
    // The UPDATE has no WHERE, so every row of the table takes the change.
    QVERIFY(db.execute(QStringLiteral("UPDATE %1 SET %2").arg(tabela, mudanca)).ok());
    auto r = configuranfce(*loja.ctx);
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(mensagem), qPrintable(r.error()));
    // The NF-e services share every refusal but the CSC, which only the NFC-e needs.
    auto nfe = configuranfe(*loja.ctx);
    // configuranfe must succeed exactly when the expected message mentions the CSC, that is, only
    // in the no-CSC row; every other row must also refuse it.
    QCOMPARE(nfe.ok(), mensagem.contains(QStringLiteral("CSC")));
    // Secrets must never appear in the refusal text: neither the test CSC nor the certificate
    // password.
    QVERIFY(!r.error().contains(test::CscTeste));
    QVERIFY(!r.error().contains(m_certs.senha));
}

QTEST_GUILESS_MAIN(TestNfceCertificate)
#include "tst_nfce_certificate.moc"
