// The charge body, the status display and the provider rows, without a provider.
#include "pix/brcode.h"
#include "pix/corpo_cobranca.h"
#include "pix/perfis_psp.h"
#include "pix/sessao_pix.h"

#include <QJsonDocument>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

using namespace quelvo;
using namespace quelvo::pix;

// Registers TPIX_Resp with the meta-type system, so status_data can use it as a column type and
// QFETCH can copy it back out.
Q_DECLARE_METATYPE(quelvo::pix::TPIX_Resp)

namespace {

// Builds a store::Row from name and value pairs, each field typed from its QVariant, so
// configuracaoPsp can read a settings row without a database.
store::Row linhaPath(const QList<std::pair<QString, QVariant>>& campos) {
    QSqlRecord r;
    for (const auto& [nome, valor] : campos) {
        QSqlField f(nome, valor.metaType());
        f.setValue(valor);
        r.append(f);
    }
    return store::Row(r);
}

} // namespace

class TstPixCobranca : public QObject {
    Q_OBJECT
private slots:
    // Each row passes a customer document, a name and a decimal text through devedorDoCliente and
    // corpoCobranca, and expects the compact JSON exactly. Keys come out in alphabetical order
    // because QJsonObject keeps them sorted.
    void corpo_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        // Customer 0 or 1: no document reaches the body.
        QTest::newRow("sem cliente")
            << ""
            << ""
            << "12,5"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","valor":{"original":"12.50"}})";
        // The CPF loses its punctuation and the debtor object carries the digits with the name.
        // The value 1 becomes 1.00 because the value is written with two decimals.
        QTest::newRow("cpf valido")
            << "529.982.247-25"
            << "Maria da Silva"
            << "1"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","devedor":{"cpf":"52998224725","nome":"Maria da Silva"},"valor":{"original":"1.00"}})";
        // The CNPJ goes out as its 14 digits, and 1234567.891 is cut to two decimals as
        // 1234567.89.
        QTest::newRow("cnpj numerico")
            << "11.222.333/0001-81"
            << "Loja Ltda"
            << "1234567.891"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","devedor":{"cnpj":"11222333000181","nome":"Loja Ltda"},"valor":{"original":"1234567.89"}})";
        // Letters in a CNPJ are kept, so 12.ABC.345/01DE-35 goes out as 12ABC34501DE35 under the
        // cnpj key.
        QTest::newRow("cnpj alfanumerico")
            << "12.ABC.345/01DE-35"
            << "Empresa Nova"
            << "0.1"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","devedor":{"cnpj":"12ABC34501DE35","nome":"Empresa Nova"},"valor":{"original":"0.10"}})";
        // A document that fails validation leaves the debtor out of the body entirely.
        QTest::newRow("documento invalido")
            << "123.456.789-00"
            << "Fulano"
            << "5"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","valor":{"original":"5.00"}})";
        // A name of only spaces also drops the debtor, even with a valid CPF.
        QTest::newRow("sem nome")
            << "529.982.247-25"
            << "  "
            << "5"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","valor":{"original":"5.00"}})";
        // A 201-character name drops the debtor as well, despite the valid CPF.
        QTest::newRow("nome longo")
            << "529.982.247-25" << QString(201, QLatin1Char('A')) << "5"
            << R"({"calendario":{"expiracao":300},"chave":"chave@loja.com.br","valor":{"original":"5.00"}})";
    }
    void corpo() {
        QFETCH(QString, documento);
        QFETCH(QString, nome);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        DadosCobranca d;
        d.expiracao = 300;
        // Decimal::parse takes a comma as the decimal separator too, as the 12,5 row shows. The
        // dereference relies on every row's text parsing.
        d.valor = *Decimal::parse(valor);
        d.chave = QStringLiteral("chave@loja.com.br");
        d.devedor = devedorDoCliente(documento, nome);
        QCOMPARE(QString::fromUtf8(QJsonDocument(corpoCobranca(d)).toJson(QJsonDocument::Compact)), esperado);
    }

    // Each row builds a TPIX_Resp and expects the screen that atualizarStatus returns: its text,
    // whether a retry is offered, whether it closes, and the notice shown.
    void status_data() {
        QTest::addColumn<TPIX_Resp>("resp");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("tentar");
        QTest::addColumn<bool>("fecha");
        QTest::addColumn<QString>("aviso");
        // The defaults mean no refund, no approval and no error, so each row states only what
        // differs.
        auto r = [](SituacaoCobranca c, SituacaoDevolucao d = SituacaoDevolucao::Nenhum,
                    bool aprovada = false, bool erro = false) {
            TPIX_Resp x;
            x.StatusCobranca = c;
            x.StatusDevolucao = d;
            x.Emerro = erro;
            // Approval is marked by setting statusTransaction to statusAprovado(). The row for a
            // concluded charge without the PIX leaves it unset and gets no approval.
            if (aprovada) x.statusTransaction = statusAprovado();
            return x;
        };
        QTest::newRow("ativa") << r(SituacaoCobranca::Ativa) << "AGUARDANDO PAGAMENTO" << false << false
                               << "";
        // Only a concluded charge with the approval status closes the screen and shows the paid
        // notice.
        QTest::newRow("concluida") << r(SituacaoCobranca::Concluida, SituacaoDevolucao::Nenhum, true)
                                   << "PAGAMENTO FINALIZADO" << false << true << "Pagamento Realizado";
        // Concluded without the PIX that pays it is not an approval.
        QTest::newRow("concluida sem pix")
            << r(SituacaoCobranca::Concluida) << "COMUNICANDO..." << false << false << "";
        QTest::newRow("removida recebedor")
            << r(SituacaoCobranca::RemovidaPeloRecebedor) << "PAGAMENTO CANCELADO" << false << false << "";
        // Removal by the provider offers a retry, while removal by the receiver does not.
        QTest::newRow("removida psp")
            << r(SituacaoCobranca::RemovidaPeloPsp) << "CANCELADO PELO PSP" << true << false << "";
        QTest::newRow("desconhecido")
            << r(SituacaoCobranca::Nenhum) << "COMUNICANDO..." << false << false << "";
        // The refund state overrides the concluded charge. A pending refund keeps the screen open,
        // a completed refund closes it with the refund notice, and a failed refund offers a retry.
        QTest::newRow("devolucao pendente")
            << r(SituacaoCobranca::Concluida, SituacaoDevolucao::EmProcessamento) << "DEVOLUÇAO PENDENTE"
            << false << false << "";
        QTest::newRow("devolvido") << r(SituacaoCobranca::Concluida, SituacaoDevolucao::Devolvido)
                                   << "PAGAMENTO DEVOLVIDO" << false << true
                                   << "Pagamento Estornado com Sucesso";
        QTest::newRow("devolucao nao realizada")
            << r(SituacaoCobranca::Concluida, SituacaoDevolucao::NaoRealizado) << "DEVOLUÇÃO NÃO REALIZADA"
            << true << false << "";
        // Emerro wins over an active charge: the text becomes the query error and a retry is
        // offered.
        QTest::newRow("erro") << r(SituacaoCobranca::Ativa, SituacaoDevolucao::Nenhum, false, true)
                              << "ERRO AO CONSULTAR" << true << false << "";
    }
    void status() {
        QFETCH(TPIX_Resp, resp);
        QFETCH(QString, texto);
        QFETCH(bool, tentar);
        QFETCH(bool, fecha);
        QFETCH(QString, aviso);
        const Tela t = atualizarStatus(resp);
        QCOMPARE(t.texto, texto);
        QCOMPARE(t.tentarNovamente, tentar);
        QCOMPARE(t.fecha, fecha);
        QCOMPARE(t.aviso, aviso);
    }

    // Event 9 is refused at entry, naming the provider, until it can be served.
    void entrada_data() {
        // Rows pair a provider number with a timeout and a key, and trecho is text the refusal
        // must contain. Every row is expected to be refused.
        QTest::addColumn<int>("psp");
        QTest::addColumn<int>("expiracao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("nao configurado") << -1 << 300 << "k"
                                         << "";
        QTest::newRow("shipay") << 0 << 300 << "k"
                                << "Shipay";
        QTest::newRow("pixpdv") << 9 << 300 << "k"
                                << "PixPDV";
        QTest::newRow("mercado pago") << 14 << 300 << "k"
                                      << "Mercado Pago";
        QTest::newRow("gate2all") << 15 << 300 << "k"
                                  << "Gate2All";
        // With a zero timeout the refusal names the charge time instead of a provider.
        QTest::newRow("sem expiracao") << 5 << 0 << "k"
                                       << "tempo da cobrança";
        // An empty key gives a refusal that names Sicoob, whose key and client id columns this row
        // fills.
        QTest::newRow("sem chave") << 5 << 300 << ""
                                   << "Sicoob";
    }
    void entrada() {
        QFETCH(int, psp);
        QFETCH(int, expiracao);
        QFETCH(QString, chave);
        QFETCH(QString, trecho);
        // Besides the provider number and timeout, only the Sicoob key and client id columns are
        // present in the row.
        const auto path = linhaPath({{QStringLiteral("pix_psp_atual"), psp},
                                     {QStringLiteral("pix_timeout_cobranca"), expiracao},
                                     {QStringLiteral("Pix_PSPSicoob_chave"), chave},
                                     {QStringLiteral("Pix_PSPSicoob_ClienteID"), QStringLiteral("id")}});
        PerfilPsp perfil;
        perfil.nome = QStringLiteral("teste");
        // This call passes an explicit profile named teste. The call without a profile is checked
        // separately below.
        const auto r = configuracaoPsp(path, perfil);
        QVERIFY(!r);
        // Every refusal starts with the shared pixIndisponivel text, whatever its cause.
        QVERIFY2(r.error().startsWith(pixIndisponivel()), qPrintable(r.error()));
        QVERIFY2(r.error().contains(trecho), qPrintable(r.error()));
        // Without a verified profile every standard row is refused too, by its name.
        if (psp == 5 && !chave.isEmpty())
            QVERIFY(configuracaoPsp(path).error().contains(QStringLiteral("Sicoob")));
    }

    // crcBrCode is checked against a fixed reference input. Then a dynamic BR Code is built from a
    // URL, a merchant name and a city.
    void brcode() {
        QCOMPARE(crcBrCode("123456789"), QStringLiteral("29B1"));
        const QString s = brCodeDinamico(QStringLiteral("https://pix.exemplo.com.br/qr/v2/abc"),
                                         QStringLiteral("Padaria São João"), QStringLiteral("São Paulo"));
        // The URL goes in without its scheme, behind the id 25 and the length 28:
        // pix.exemplo.com.br/qr/v2/abc has 28 characters.
        QVERIFY(s.contains(QStringLiteral("2528pix.exemplo.com.br/qr/v2/abc")));
        // Name and city are upper-cased and stripped of accents, each after its two-digit length:
        // 16 for PADARIA SAO JOAO and 09 for SAO PAULO.
        QVERIFY(s.contains(QStringLiteral("5916PADARIA SAO JOAO6009SAO PAULO")));
        // The last four characters must equal the CRC of everything before them.
        QCOMPARE(s.right(4), crcBrCode(s.left(s.size() - 4).toLatin1()));
    }
};

// QTEST_GUILESS_MAIN runs these tests without a GUI application, since none of them opens a
// window.
QTEST_GUILESS_MAIN(TstPixCobranca)
#include "tst_pix_cobranca.moc"
