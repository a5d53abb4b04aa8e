// The customer register on a real store of each engine: look-ups, saving, notes, filters, details, history.
#include "common/text.h"
#include "customer_fixture.h"
#include "customers/birthday.h"
#include "customers/customer_filter.h"
#include "customers/details.h"
#include "customers/history.h"
#include "customers/register.h"

#include <QFileInfo>

#include <map>

using namespace quelvo;
using quelvo::test::CustomerTerminal;

// Lets localiza_data carry "nobody found" as an empty optional column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestRegister : public QObject {
    Q_OBJECT

private slots:
    void identificador_data();
    void identificador();
    void localiza_data();
    void localiza();
    // The _data slots that call engines() run their test once on sqlite and once on PostgreSQL.
    void dados_data() { test::engines(); }
    void dados();
    void salvaNovoEAltera_data() { test::engines(); }
    void salvaNovoEAltera();
    void textoHostil_data() { test::engines(); }
    void textoHostil();
    void salvaRecusa_data() { test::engines(); }
    void salvaRecusa();
    void documentoDeOutro_data() { test::engines(); }
    void documentoDeOutro();
    void notasIlegiveisNaoSaoApagadas();
    void filtro_data();
    void filtro();
    void padrao_data();
    void padrao();
    void pesquisa_data() { test::engines(); }
    void pesquisa();
    void pesquisaLonga_data() { test::engines(); }
    void pesquisaLonga();
    void contatos_data() { test::engines(); }
    void contatos();
    void foto();
    void historicoLinhas();
    void historicoDoBanco_data() { test::engines(); }
    void historicoDoBanco();
    void aniversarioDoBanco_data() { test::engines(); }
    void aniversarioDoBanco();

private:
    // One seeded terminal per engine for the read-only look-ups, and one for the filters.
    CustomerTerminal* comClientes(const QString& engine, QString* why);
    CustomerTerminal* paraFiltros(const QString& engine, QString* why);
    // Kept for the life of the test object, so every localiza row reuses one seeded store per
    // engine; those rows must only read from it.
    std::map<QString, std::unique_ptr<CustomerTerminal>> m_leitura;
    // Kept apart from m_leitura: its seed repeats GIL's phone on record 63 and FABIO's
    // registration on record 62, which would make those look-ups ambiguous.
    std::map<QString, std::unique_ptr<CustomerTerminal>> m_filtros;
};

// Opens and seeds the terminal on the first call for an engine and returns the cached one
// afterwards. A failed seed resets the entry, so a later call opens a fresh terminal instead of
// reusing a half-seeded one.
CustomerTerminal* TestRegister::comClientes(const QString& engine, QString* why) {
    auto& t = m_leitura[engine];
    if (t) return t.get();
    t = test::abreTerminal(engine, why);
    if (!t) return nullptr;
    // Each record serves one look-up path: ANA's card number equals identificadorCliente(7, 123),
    // BRUNO a plain code, CARLA a CPF stored punctuated in the cnpj column, DIEGO a CNPJ stored
    // bare, EVA an alphanumeric CNPJ, FABIO a state registration, and GIL and HUGO phones.
    const bool ok =
        t->cliente(123, QStringLiteral("ANA"), {{QStringLiteral("id"), QStringLiteral("5407000001238")}}) &&
        t->cliente(12345, QStringLiteral("BRUNO")) &&
        t->cliente(20, QStringLiteral("CARLA"),
                   {{QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")}}) &&
        t->cliente(21, QStringLiteral("DIEGO"),
                   {{QStringLiteral("cnpj"), QStringLiteral("11222333000181")}}) &&
        t->cliente(22, QStringLiteral("EVA"),
                   {{QStringLiteral("cnpj"), QStringLiteral("12.ABC.345/01DE-35")}}) &&
        t->cliente(23, QStringLiteral("FABIO"),
                   {{QStringLiteral("ie"), QStringLiteral("110.042.490.114")}}) &&
        t->cliente(24, QStringLiteral("GIL"), {{QStringLiteral("fone"), QStringLiteral("3333-4444")}}) &&
        // Its phone is digits only: as a code it finds nobody, then it is found as typed.
        t->cliente(25, QStringLiteral("HUGO"), {{QStringLiteral("fone"), QStringLiteral("988887777")}});
    if (!ok) {
        *why = QStringLiteral("could not seed customers");
        t.reset();
    }
    return t.get();
}

// Seeds records 60 to 63 with mixed customer and supplier flags, NULL columns and shared words, so
// each filter field has rows that match and rows that do not; record 1 comes from abreTerminal.
CustomerTerminal* TestRegister::paraFiltros(const QString& engine, QString* why) {
    auto& t = m_filtros[engine];
    if (t) return t.get();
    t = test::abreTerminal(engine, why);
    if (!t) return nullptr;
    // Only record 1's customer flag is set here, which puts it in the "customers only" result.
    bool ok = t->exec(QStringLiteral("UPDATE cliente SET cliente=? WHERE codigo=1"), {true});
    const QString ins =
        QStringLiteral("INSERT INTO cliente "
                       "(codigo,nome,fantasia,contato,bairro,cidade,uf,email,profissao,fone,obs,ie,cliente,"
                       "fornecedor) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // A null QVariant binds SQL NULL, which the filters must treat like an empty or unset column.
    const QVariant nulo;
    ok = ok &&
         t->exec(ins, {60, QStringLiteral("MARIA DOCES"), QStringLiteral("DOCES DA MARIA"),
                       QStringLiteral("ANA"), QStringLiteral("CENTRO"), QStringLiteral("CAMPINAS"),
                       QStringLiteral("SP"), QStringLiteral("maria@doces.com"), QStringLiteral("CONFEITEIRA"),
                       QStringLiteral("1111-2222"), QStringLiteral("cliente vip"), nulo, true, false});
    ok = ok && t->exec(ins, {61, QStringLiteral("MARCOS"), nulo, QStringLiteral("PEDRO"),
                             QStringLiteral("SAVASSI"), QStringLiteral("BELO HORIZONTE"),
                             QStringLiteral("MG"), nulo, nulo, nulo, nulo, nulo, true, false});
    // Never marked as customer: the flag is NULL, not false.
    ok = ok &&
         t->exec(ins, {62, QStringLiteral("PADARIA PAO BOM"), nulo, nulo, QStringLiteral("CENTRO"),
                       QStringLiteral("UBERLANDIA"), QStringLiteral("MG"), nulo, QStringLiteral("PADEIRO"),
                       nulo, nulo, QStringLiteral("110042490114"), nulo, true});
    // ZECA is flagged neither customer nor supplier; together with 62's NULL customer flag it
    // shows that Nao matches both false and NULL.
    ok = ok && t->exec(ins, {63, QStringLiteral("ZECA"), nulo, nulo, QStringLiteral("JARDIM"),
                             QStringLiteral("CAMPO GRANDE"), QStringLiteral("MS"), nulo, nulo,
                             QStringLiteral("3333-4444"), QStringLiteral("VIP"), nulo, false, false});

    if (!ok) {
        *why = QStringLiteral("could not seed customers");
        t.reset();
    }
    return t.get();
}

// The expected ids read as 54, the two-digit branch, the eight-digit code, and a GTIN-13 check
// digit, which gtinvalido confirms.
void TestRegister::identificador_data() {
    QTest::addColumn<qint64>("filial");
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("id");
    // For 540700000123 the weighted sum is 5 + 4·3 + 7·3 + 1·3 + 2 + 3·3 = 52, so the check digit
    // is 8.
    QTest::newRow("branch 7, customer 123") << qint64(7) << qint64(123) << QStringLiteral("5407000001238");
    // For 540000000001 the sum is 5 + 4·3 + 1·3 = 20, already a multiple of ten, so the check
    // digit is 0.
    QTest::newRow("sum already a multiple of ten")
        << qint64(0) << qint64(1) << QStringLiteral("5400000000010");
    QTest::newRow("eight-digit code") << qint64(12) << qint64(98765432) << QStringLiteral("5412987654322");
}

void TestRegister::identificador() {
    QFETCH(qint64, filial);
    QFETCH(qint64, codigo);
    QFETCH(QString, id);
    QCOMPARE(identificadorCliente(filial, codigo), id);
    QVERIFY(gtinvalido(id));
}

void TestRegister::localiza_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<std::optional<qint64>>("codigo");
    // Each case pairs the typed text with the code expected; nullopt means the look-up succeeds
    // and finds nobody.
    const std::pair<const char*, std::pair<const char*, std::optional<qint64>>> casos[] = {
        {"card number", {"5407000001238", 123}},
        {"code", {"12345", 12345}},
        {"unknown code", {"99999", std::nullopt}},
        {"cpf bare, stored punctuated", {"52998224725", 20}},
        {"cpf punctuated, stored punctuated", {"529.982.247-25", 20}},
        {"cnpj punctuated, stored bare", {"11.222.333/0001-81", 21}},
        {"cnpj bare, stored bare", {"11222333000181", 21}},
        {"alphanumeric cnpj", {"12abc34501de35", 22}},
        {"state registration as typed", {"110.042.490.114", 23}},
        {"telephone as typed", {"3333-4444", 24}},
        {"digits that are no code", {"988887777", 25}},
        {"empty", {"", std::nullopt}},
    };
    // The engine is a column here rather than coming from engines(), so both engines repeat every
    // case against their shared comClientes store.
    for (const char* engine : {"sqlite", "pg"})
        for (const auto& [nome, caso] : casos)
            QTest::addRow("%s: %s", engine, nome)
                << QString::fromLatin1(engine) << QString::fromLatin1(caso.first) << caso.second;
}

// Uses the cached store instead of ABRE_TERMINAL, so it repeats that macro's rule by hand: sqlite
// must open, while pg may be skipped.
void TestRegister::localiza() {
    QFETCH(QString, engine);
    QFETCH(QString, texto);
    QFETCH(std::optional<qint64>, codigo);
    QString why;
    CustomerTerminal* t = comClientes(engine, &why);
    if (!t && engine == u"sqlite") QFAIL(qPrintable(why));
    QUELVO_REQUIRE_DB(t, why);
    // Finding nobody is a successful result holding an empty optional, not an error.
    auto r = localizacliente(t->banco(), texto);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value(), codigo);
}

// dadoscliente reads a record's columns into a struct; for a missing code it still succeeds, with
// code 0 and an empty name.
void TestRegister::dados() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(t->cliente(40, QStringLiteral("LOJA X"),
                       {{QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81")},
                        {QStringLiteral("cidade"), QStringLiteral("CAMPINAS")},
                        {QStringLiteral("uf"), QStringLiteral("SP")},
                        {QStringLiteral("email_nfe"), QStringLiteral("nfe@lojax.com.br")}}));
    auto c = dadoscliente(t->banco(), 40);
    QVERIFY2(c.ok(), qPrintable(c.error()));
    QCOMPARE(c->codigo, 40);
    QCOMPARE(c->nome, QStringLiteral("LOJA X"));
    QCOMPARE(c->cnpj, QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(c->cidade, QStringLiteral("CAMPINAS"));
    QCOMPARE(c->email_nfe, QStringLiteral("nfe@lojax.com.br"));
    // Only the city name was stored, so the city id reads as 0.
    QCOMPARE(c->id_cidade, 0);
    auto nenhum = dadoscliente(t->banco(), 41);
    QVERIFY(nenhum.ok());
    QCOMPARE(nenhum->codigo, 0);
    QVERIFY(nenhum->nome.isEmpty());
}

// Texts with a NUL or a surrogate half standing alone, as a paste can bring them: the customer is saved
// and both engines keep the same text, without them; a valid pair (an emoji) is kept.
void TestRegister::textoHostil() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    // The NUL sits inside the name; 0xD800 and 0xDC00 are separated by "A", so neither half forms
    // a pair.
    const QString nul = QStringLiteral("JOSE") + QChar(0) + QStringLiteral(" SILVA");
    const QString solto = QStringLiteral("RUA ") + QChar(0xD800) + QStringLiteral("A") + QChar(0xDC00);
    // One code point outside the BMP becomes a valid surrogate pair in UTF-16.
    const QString par = QStringLiteral("SALA ") + QString::fromUcs4(U"\U0001F600", 1);
    FichaCliente f;
    f.nome = nul;
    f.endereco = solto;
    f.complemento = par;
    f.observacoes = nul + u'\n' + solto;
    // true saves a new record; on success the new code comes back.
    auto codigo = salvacli(*t->ctx, f, true);
    QVERIFY2(codigo.ok(), qPrintable(codigo.error()));
    auto lida = carregafichacliente(*t->ctx, codigo.value());
    QVERIFY2(lida.ok(), qPrintable(lida.error()));
    QCOMPARE(lida->nome, QStringLiteral("JOSE SILVA"));
    QCOMPARE(lida->endereco, QStringLiteral("RUA A"));
    QCOMPARE(lida->complemento, par);
    // The notes get the same cleaning as the columns, with their line break kept.
    QCOMPARE(lida->observacoes.value_or(QString()), QStringLiteral("JOSE SILVA\nRUA A"));
    // A text that reached a statement without passing an entry point is cleaned there, alike.
    QVERIFY(t->ctx->banco().execute(QStringLiteral("UPDATE cliente SET fantasia=? WHERE codigo=?"), {nul, codigo.value()}));
    QCOMPARE(t->ctx->banco().scalar(QStringLiteral("SELECT fantasia FROM cliente WHERE codigo=?"), {codigo.value()})
                 .value()
                 .toString(),
             QStringLiteral("JOSE SILVA"));
}

// Saves a new record, reads it back through carregafichacliente and raw SQL, then edits it; the
// seed fixes branch 7, counter 200 and the clock at 10:30:15.
void TestRegister::salvaNovoEAltera() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    // Employee 9 gives the representative a name for the read-back to join in.
    QVERIFY(t->exec(QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (9,'REPRESENTANTE')")));
    FichaCliente f;
    // Longer than the column: it must fit rather than make the store refuse the record.
    f.nome = QStringLiteral("MARIA DA CONCEIÇÃO D'ÁVILA SANTOS E OLIVEIRA FILHA");
    // Double quotes here and the apostrophe in the name must come back unchanged.
    f.fantasia = QStringLiteral("MARIA \"DOCES\"");
    f.endereco = QStringLiteral("RUA DAS FLORES");
    f.numero = QStringLiteral("120");
    f.bairro = QStringLiteral("CENTRO");
    f.cep = QStringLiteral("13010-000");
    f.cidade = QStringLiteral("CAMPINAS");
    f.uf = QStringLiteral("SP");
    f.cnpj = QStringLiteral("529.982.247-25");
    f.ie = QStringLiteral("12.345.678-9");
    f.email = QStringLiteral("maria@exemplo.com.br");
    f.dtnascim = QDate(1980, 4, 2);
    // fromUnits counts millionths: 1'500'250'000 / 1'000'000 = 1500.25.
    f.limite = Decimal::fromUnits(1'500'250'000); // 1500,25
    f.limitar = true;
    f.alerta = true;
    f.fornecedor = false;
    f.codigo_representante = 9;
    f.observacoes = QStringLiteral("Prefere entrega à tarde.\nPaga no dia 10.");

    auto codigo = salvacli(*t->ctx, f, true);
    QVERIFY2(codigo.ok(), qPrintable(codigo.error()));
    QCOMPARE(codigo.value(), 201); // the customer counter stood at 200
    QCOMPARE(f.codigo, 201);
    // A new record gets a card number built from branch 7 and its new code.
    QCOMPARE(f.id, identificadorCliente(7, 201));

    auto lida = carregafichacliente(*t->ctx, 201);
    QVERIFY2(lida.ok(), qPrintable(lida.error()));
    const FichaCliente& g = lida.value();
    // The name is cut to its first 40 characters rather than refused.
    QCOMPARE(g.nome, f.nome.left(40));
    QCOMPARE(g.fantasia, f.fantasia);
    QCOMPARE(g.cnpj, f.cnpj);
    QCOMPARE(g.ie, f.ie);
    QCOMPARE(g.cep, f.cep);
    QCOMPARE(g.dtnascim, QDate(1980, 4, 2));
    QCOMPARE(g.datacadastro, t->clock.today()); // not typed: today
    QCOMPARE(g.limite, f.limite);
    // Flags left untouched on the form come back at their defaults: customer and service fee on,
    // block off.
    QVERIFY(g.limitar && g.alerta && g.cliente && !g.fornecedor && g.servico_cobrar_taxa && !g.bloqueio);
    QVERIFY(!g.servico_codigo);
    QCOMPARE(g.codigo_representante, std::optional<qint64>(9));
    // The representative's name comes from funcion by code 9.
    QCOMPARE(g.nome_representante, QStringLiteral("REPRESENTANTE"));
    QCOMPARE(g.observacoes, f.observacoes);
    auto quando = t->banco().firstRow(
        QStringLiteral("SELECT data_alteracao,hora_alteracao FROM cliente WHERE codigo=201"));
    QVERIFY(quando.ok());
    // The change stamps come from the fixed clock, to the second.
    QCOMPARE(quando->date(QStringLiteral("data_alteracao")), t->clock.today());
    QCOMPARE(quando->time(QStringLiteral("hora_alteracao")), QTime(10, 30, 15));

    // An edit keeps the code; a card number left empty is built from the record's own code.
    FichaCliente h = g;
    h.nome = QStringLiteral("MARIA SANTOS");
    // A card number left empty on an edit is rebuilt from branch 7 and code 201, not stored empty.
    h.id.clear();
    h.dtnascim = QDate();
    h.codigo_representante.reset();
    auto alterado = salvacli(*t->ctx, h, false);
    QVERIFY2(alterado.ok(), qPrintable(alterado.error()));
    QCOMPARE(alterado.value(), 201);
    auto depois = t->banco().firstRow(
        QStringLiteral("SELECT nome,id,dtnascim,codigo_representante FROM cliente WHERE codigo=201"));
    QVERIFY(depois.ok());
    QCOMPARE(depois->text(QStringLiteral("nome")), QStringLiteral("MARIA SANTOS"));
    QCOMPARE(depois->text(QStringLiteral("id")), identificadorCliente(7, 201));
    QVERIFY(depois->isNull(QStringLiteral("dtnascim")));
    QVERIFY(depois->isNull(QStringLiteral("codigo_representante")));
    // Only the consumer and this record exist, so the edit updated in place instead of inserting.
    QCOMPARE(t->banco().scalar(QStringLiteral("SELECT COUNT(*) FROM cliente")).value().toInt(), 2);
}

// Editing the consumer is refused with a message and leaves its name; an edit of a code with no
// record fails and writes no notes.
void TestRegister::salvaRecusa() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    FichaCliente consumidor;
    consumidor.codigo = CodigoConsumidor;
    consumidor.nome = QStringLiteral("OUTRO NOME");
    auto r = salvacli(*t->ctx, consumidor, false);
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), QStringLiteral("O consumifor não pode ser alterado !"));
    // Record 1 is the consumer seeded by abreTerminal; its name must be untouched.
    QCOMPARE(t->banco().scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=1")).value().toString(),
             QStringLiteral("CONSUMIDOR"));

    // Removed by someone else while the form was open: reported, and no notes file left for it.
    FichaCliente sumido;
    // No record 77 exists in this store.
    sumido.codigo = 77;
    sumido.nome = QStringLiteral("SUMIDO");
    sumido.observacoes = QStringLiteral("nota");
    r = salvacli(*t->ctx, sumido, false);
    QVERIFY(!r.ok());
    QVERIFY(!QFileInfo::exists(t->notas(77)));
}

// clienteComDocumento finds another record holding the same document whatever its punctuation; the
// third argument names the record being edited and excludes it, and 0 excludes none of these.
void TestRegister::documentoDeOutro() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(
        t->cliente(30, QStringLiteral("JOAO"), {{QStringLiteral("cnpj"), QStringLiteral("52998224725")}}));
    auto outro = clienteComDocumento(t->banco(), QStringLiteral("529.982.247-25"), 0);
    QVERIFY2(outro.ok(), qPrintable(outro.error()));
    QCOMPARE(outro.value(), std::optional<qint64>(30));
    // The record itself is no duplicate of itself.
    auto proprio = clienteComDocumento(t->banco(), QStringLiteral("529.982.247-25"), 30);
    QVERIFY(proprio.ok());
    QVERIFY(!proprio.value());
}

// Runs only on sqlite; it checks that notes which failed to load are not overwritten by the save
// that follows.
void TestRegister::notasIlegiveisNaoSaoApagadas() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->cliente(50, QStringLiteral("NOTAS")));
    // The notes cannot be read when the form opens (here a folder stands in their place) ...
    QVERIFY(QDir().mkpath(t->notas(50)));
    auto ficha = carregafichacliente(*t->ctx, 50);
    QVERIFY2(ficha.ok(), qPrintable(ficha.error()));
    // The notes are absent, not empty, and the reason is kept in erroObservacoes; the save below,
    // made with that absent value, must leave the file as written.
    QVERIFY(!ficha->observacoes.has_value());
    QVERIFY(!ficha->erroObservacoes.isEmpty());

    // ... and are readable again by the time the form is saved: they must still be there, whole.
    QVERIFY(QDir().rmdir(t->notas(50)));
    QFile f(t->notas(50));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Cliente antigo: não vender fiado.");
    f.close();
    // The copy keeps observacoes absent; only the phone changes.
    FichaCliente alterada = ficha.value();
    alterada.fone = QStringLiteral("3232-1010");
    auto r = salvacli(*t->ctx, alterada, false);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(lenotascliente(*t->ctx, 50).value(),
             QStringLiteral("Cliente antigo: não vender fiado."));

    // Notes that were read are written back as edited.
    auto relida = carregafichacliente(*t->ctx, 50);
    QVERIFY(relida.ok() && relida->observacoes);
    FichaCliente comNotas = relida.value();
    comNotas.observacoes = QStringLiteral("Agora só à vista.");
    QVERIFY(salvacli(*t->ctx, comNotas, false).ok());
    QCOMPARE(lenotascliente(*t->ctx, 50).value(), QStringLiteral("Agora só à vista."));
}

// Each case maps field names to typed text, which filtro copies into CamposFiltroCliente; the
// expected codes come from the paraFiltros seed plus record 1, in code order.
void TestRegister::filtro_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QVariantMap>("campos");
    QTest::addColumn<QList<qint64>>("codigos");
    // Builds a QVariantMap from name and value pairs.
    auto m = [](std::initializer_list<std::pair<const char*, QVariant>> l) {
        QVariantMap r;
        for (const auto& [k, v] : l)
            r.insert(QString::fromLatin1(k), v);
        return r;
    };
    // Text matches ignore case, as "mar" finds MARIA and MARCOS; some fields match from the start
    // and others anywhere, as each case's name says. Record 62 has a NULL trade name, contact,
    // e-mail and phone and must still match "PADARIA" on its name.
    const std::pair<const char*, std::pair<QVariantMap, QList<qint64>>> casos[] = {
        {"empty screen keeps every record", {{}, {1, 60, 61, 62, 63}}},
        {"name begins", {m({{"nome", QStringLiteral("mar")}}), {60, 61}}},
        {"trade name begins", {m({{"fantasia", QStringLiteral("DOCES")}}), {60}}},
        {"contact contains", {m({{"contato", QStringLiteral("pedro")}}), {61}}},
        {"district begins", {m({{"bairro", QStringLiteral("CENT")}}), {60, 62}}},
        {"city begins", {m({{"cidade", QStringLiteral("CAMP")}}), {60, 63}}},
        {"state", {m({{"uf", QStringLiteral("MG")}}), {61, 62}}},
        {"e-mail contains", {m({{"email", QStringLiteral("@doces")}}), {60}}},
        {"profession begins", {m({{"profissao", QStringLiteral("pad")}}), {62}}},
        {"telephone contains", {m({{"fone", QStringLiteral("4444")}}), {63}}},
        {"observation contains", {m({{"obs", QStringLiteral("VIP")}}), {60, 63}}},
        {"name and observation both",
         {m({{"nome", QStringLiteral("MARIA")}, {"obs", QStringLiteral("VIP")}}), {60}}},
        {"any field: registration", {m({{"qualquer", QStringLiteral("110042")}}), {62}}},
        {"any field: an empty column does not hide the rest",
         {m({{"qualquer", QStringLiteral("PADARIA")}}), {62}}},
        {"customers only", {m({{"clientes", int(CamposFiltroCliente::Sim)}}), {1, 60, 61}}},
        {"not customers, never set counts", {m({{"clientes", int(CamposFiltroCliente::Nao)}}), {62, 63}}},
        {"suppliers only", {m({{"fornecedores", int(CamposFiltroCliente::Sim)}}), {62}}},
        {"not suppliers", {m({{"fornecedores", int(CamposFiltroCliente::Nao)}}), {1, 60, 61, 63}}},
    };
    for (const char* engine : {"sqlite", "pg"})
        for (const auto& [nome, caso] : casos)
            QTest::addRow("%s: %s", engine, nome) << QString::fromLatin1(engine) << caso.first << caso.second;
}

void TestRegister::filtro() {
    QFETCH(QString, engine);
    QFETCH(QVariantMap, campos);
    QFETCH(QList<qint64>, codigos);
    QString why;
    CustomerTerminal* t = paraFiltros(engine, &why);
    if (!t && engine == u"sqlite") QFAIL(qPrintable(why));
    QUELVO_REQUIRE_DB(t, why);
    CamposFiltroCliente c;
    c.nome = campos.value(QStringLiteral("nome")).toString();
    c.fantasia = campos.value(QStringLiteral("fantasia")).toString();
    c.contato = campos.value(QStringLiteral("contato")).toString();
    c.profissao = campos.value(QStringLiteral("profissao")).toString();
    c.bairro = campos.value(QStringLiteral("bairro")).toString();
    c.cidade = campos.value(QStringLiteral("cidade")).toString();
    c.uf = campos.value(QStringLiteral("uf")).toString();
    c.email = campos.value(QStringLiteral("email")).toString();
    c.fone = campos.value(QStringLiteral("fone")).toString();
    c.obs = campos.value(QStringLiteral("obs")).toString();
    c.qualquer = campos.value(QStringLiteral("qualquer")).toString();
    c.clientes = CamposFiltroCliente::Escolha(
        campos.value(QStringLiteral("clientes"), int(CamposFiltroCliente::Todos)).toInt());
    c.fornecedores = CamposFiltroCliente::Escolha(
        campos.value(QStringLiteral("fornecedores"), int(CamposFiltroCliente::Todos)).toInt());
    // The statement's SQL is appended after WHERE, and its values are bound to its placeholders.
    const store::Statement st = filtroDosCampos(c);
    auto rows = t->banco().rows(QStringLiteral("SELECT codigo FROM cliente WHERE ") + st.sql +
                                    QStringLiteral(" ORDER BY codigo"),
                                st.values);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QList<qint64> achados;
    for (const store::Row& r : rows.value())
        achados << r.integer(QStringLiteral("codigo"));
    QCOMPARE(achados, codigos);
}

// padraoDePesquisa splits on blanks, strips typed stars and ends each word with one star; a word
// made only of stars is dropped, so "MAR*IA *" gives "MARIA*".
void TestRegister::padrao_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("padrao");
    QTest::newRow("two words") << QStringLiteral("JOSE SILVA") << QStringLiteral("JOSE* SILVA*");
    QTest::newRow("partial second word") << QStringLiteral("MARIA JO") << QStringLiteral("MARIA* JO*");
    QTest::newRow("typed stars dropped") << QStringLiteral("MAR*IA *") << QStringLiteral("MARIA*");
    QTest::newRow("trailing blank") << QStringLiteral("JOSE ") << QStringLiteral("JOSE*");
}

void TestRegister::padrao() {
    QFETCH(QString, texto);
    QFETCH(QString, padrao);
    QCOMPARE(padraoDePesquisa(texto), padrao);
}

void TestRegister::pesquisa() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    // The result must be 70, 71 and 72; 73 has JOSEFA in its name and SILVANIA in its city, so
    // each pattern matches only in a separate column.
    QVERIFY(t->cliente(70, QStringLiteral("JOSE CARLOS SILVA")));
    QVERIFY(t->cliente(71, QStringLiteral("PEDRO"),
                       {{QStringLiteral("fantasia"), QStringLiteral("SILVA E JOSE LTDA")}}));
    QVERIFY(t->cliente(72, QStringLiteral("ANA"),
                       {{QStringLiteral("endereco"), QStringLiteral("RUA JOSE SILVA")}}));
    QVERIFY(
        t->cliente(73, QStringLiteral("JOSEFA"), {{QStringLiteral("cidade"), QStringLiteral("SILVANIA")}}));
    QVERIFY(t->cliente(74, QStringLiteral("JOSE"), {{QStringLiteral("bairro"), QStringLiteral("SILVEIRA")}}));
    // Both words in one column: names, trade names and streets; not words split over two columns.
    auto st = filtroDePesquisa(t->banco(), QStringLiteral("JOSE SILVA"));
    QVERIFY2(st.ok(), qPrintable(st.error()));
    auto rows = t->banco().rows(QStringLiteral("SELECT codigo FROM cliente WHERE ") + st->sql +
                                    QStringLiteral(" ORDER BY codigo"),
                                st->values);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QList<qint64> achados;
    for (const store::Row& r : rows.value())
        achados << r.integer(QStringLiteral("codigo"));
    QCOMPARE(achados, (QList<qint64>{70, 71, 72}));
}

// A 100 KB search text (a paste gone wrong) is cut before it reaches SQL: the search and the filter of the
// register answer normally instead of the engine giving up on the pattern.
void TestRegister::pesquisaLonga() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(t->cliente(70, QStringLiteral("JOSE CARLOS SILVA")));
    // "a%_b*(c " repeated 12800 times is 102400 characters, with LIKE wildcards, a star and a
    // parenthesis in each word.
    const QString longo = QStringLiteral("JOSE ") + QStringLiteral("a%_b*(c ").repeated(100 * 1024 / 8);
    auto st = filtroDePesquisa(t->banco(), longo);
    QVERIFY2(st.ok(), qPrintable(st.error()));
    CamposFiltroCliente c;
    // Both a name field and the any-field search get the long text.
    c.nome = longo;
    c.qualquer = longo;
    const store::Statement campos = filtroDosCampos(c);
    // Only success is checked; which rows come back does not matter.
    for (const store::Statement& s : {st.value(), campos}) {
        auto rows = t->banco().rows(QStringLiteral("SELECT codigo FROM cliente WHERE ") + s.sql, s.values);
        QVERIFY2(rows.ok(), qPrintable(rows.error()));
    }
}

// salvacontato refuses a contact holding only an e-mail but accepts b with no name; it assigns ids
// on insert and updates when the id is set.
void TestRegister::contatos() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(t->cliente(80, QStringLiteral("EMPRESA")));
    ContatoCliente vazio;
    vazio.codigo = 80;
    vazio.email = QStringLiteral("x@y.com");
    auto s = salvacontato(t->banco(), vazio);
    QVERIFY(!s.ok());
    QCOMPARE(s.error(), QStringLiteral("Falta dados para salvar o registro !!"));

    ContatoCliente a{
        0, 80, QStringLiteral("RITA"), QStringLiteral("COMPRAS"), {}, QStringLiteral("rita@empresa.com")};
    ContatoCliente b{0, 80, {}, QStringLiteral("PORTARIA"), QStringLiteral("3030-4040"), {}};
    QVERIFY(salvacontato(t->banco(), a).ok());
    QVERIFY(salvacontato(t->banco(), b).ok());
    // Ids are written back into a and b and increase in save order.
    QVERIFY(a.id > 0 && b.id > a.id);
    a.telefone = QStringLiteral("9999-0000");
    // a now carries its id, so this save updates it; after b is deleted one contact remains, with
    // the new phone.
    QVERIFY(salvacontato(t->banco(), a).ok());
    QVERIFY(apagacontato(t->banco(), b.id).ok());
    auto lista = contatoscliente(t->banco(), 80);
    QVERIFY(lista.ok());
    QCOMPARE(lista->size(), 1);
    QCOMPARE(lista->first().nome, QStringLiteral("RITA"));
    QCOMPARE(lista->first().telefone, QStringLiteral("9999-0000"));
}

// anexafotocliente moves workDir/foto.jpg into the shared imagens folder under a name built from
// the clock; buscaimagemcliente returns its local path under workDir/temp.
void TestRegister::foto() {
    ABRE_TERMINAL(t, QStringLiteral("sqlite"));
    QVERIFY(t->cliente(90, QStringLiteral("FOTOGENICO")));
    QVERIFY(!anexafotocliente(*t->ctx, 90).ok()); // nothing captured
    const QString foto = QDir(t->ctx->workDir()).filePath(QStringLiteral("foto.jpg"));
    QFile f(foto);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("JPEGDATA");
    f.close();
    // The name follows cli + yyyyMMddhhmmsszzz, so 10:30:15.042 gives cli20240325103015042.jpg;
    // the description stops at seconds.
    t->clock.set(QDateTime(QDate(2024, 3, 25), QTime(10, 30, 15, 42)));
    auto img = anexafotocliente(*t->ctx, 90);
    QVERIFY2(img.ok(), qPrintable(img.error()));
    QCOMPARE(img->arquivo, QStringLiteral("cli20240325103015042.jpg"));
    QCOMPARE(img->descricao, QStringLiteral("FOTO CAPTURADA EM 25/03/2024 10:30:15"));
    // The captured file is moved, not copied: it no longer exists in the work folder.
    QVERIFY(!QFileInfo::exists(foto));
    const QString compartilhada =
        QDir(t->ctx->pastadados()).filePath(QStringLiteral("imagens/") + img->arquivo);
    QVERIFY(QFileInfo::exists(compartilhada));
    auto local = buscaimagemcliente(*t->ctx, img->arquivo);
    QVERIFY2(local.ok(), qPrintable(local.error()));
    QCOMPARE(local.value(), QDir(t->ctx->workDir()).filePath(QStringLiteral("temp/") + img->arquivo));
    // A name that climbs out of the image folder is refused.
    QVERIFY(!buscaimagemcliente(*t->ctx, QStringLiteral("../quelvo.db")).ok());
    // One image row is recorded for customer 90.
    QCOMPARE(imagenscliente(t->banco(), 90)->size(), 1);
}

// Builds the history by hand to pin the report text column by column; the date given is 25 March
// 2024, which decides what is overdue.
void TestRegister::historicoLinhas() {
    DadosHistorico d;
    d.codigo = 7;
    d.nome = QStringLiteral("ANA");
    VendaHistorico v1;
    v1.numero = 15;
    v1.data = QDate(2024, 3, 1);
    v1.hora = QTime(9, 5, 0);
    v1.total = Decimal(100);
    // 2'500'000 millionths print as 2,50 in the discounts column; 18'900'000 prints as 18,90 per
    // unit.
    v1.descontos = Decimal::fromUnits(2'500'000);
    v1.itens << ItemHistorico{QStringLiteral("REF1"), QStringLiteral("CAFE 500G"), Decimal(2),
                              Decimal::fromUnits(18'900'000), QStringLiteral("BEBIDAS")};
    v1.servicos << ServicoHistorico{3, QStringLiteral("ENTREGA"), Decimal(1), Decimal(5),
                                    QStringLiteral("BETO")};
    VendaHistorico v2;
    v2.numero = 16;
    v2.data = QDate(2024, 3, 2);
    v2.hora = QTime(14, 0, 0);
    v2.total = Decimal(30);
    v2.itens << ItemHistorico{QStringLiteral("REF2"), QStringLiteral("ACUCAR"), Decimal(3), Decimal(10), {}};
    d.vendas << v1 << v2;
    // Three installments: 50 paid on 19 March, 30 due 24 March and 20 due 25 March.
    d.titulos << TituloHistorico{QDate(2024, 3, 1),
                                 QStringLiteral("5140000015011"),
                                 Decimal(50),
                                 QDate(2024, 3, 20),
                                 true,
                                 QDate(2024, 3, 19),
                                 Decimal(50)}
              << TituloHistorico{QDate(2024, 3, 1),
                                 QStringLiteral("5140000015028"),
                                 Decimal(30),
                                 QDate(2024, 3, 24),
                                 false,
                                 {},
                                 {}}
              << TituloHistorico{QDate(2024, 3, 2),
                                 QStringLiteral("5140000016001"),
                                 Decimal(20),
                                 QDate(2024, 3, 25),
                                 false,
                                 {},
                                 {}};
    QCOMPARE(titulohistorico(d), QStringLiteral("HISTÓRICO DE CLIENTE - 7 ANA"));
    // Totals trace from the data: sales 100 + 30 = 130; received 50; open 30 + 20 = 50, of which
    // 20 falls due on the reference day and is not yet overdue, while 30 fell due the day before
    // and is.
    const QStringList esperado = {
        QStringLiteral("H I S T O R I C O   D E   C L I E N T E"),
        QStringLiteral("======================================="),
        QString(),
        QStringLiteral("COMPRAS DO CLIENTE"),
        QStringLiteral("====== ========== ======== ============== ============== =============="),
        QStringLiteral(" Nro.     Data      Hora      Valor R$     Descontos R$    Encargos R$ "),
        QStringLiteral("====== ========== ======== ============== ============== =============="),
        QStringLiteral("    15 01/03/2024 09:05:00         100,00           2,50           0,00"),
        QStringLiteral("   ----------------------------"),
        QStringLiteral("   REF1           CAFE 500G                             2,000 x      18,90 BEBIDAS   "
                       "          "),
        QStringLiteral("   ----------------------------"),
        QStringLiteral(
            "        3 ENTREGA                               1,000 x       5,00 BETO                     "),
        QStringLiteral("    16 02/03/2024 14:00:00          30,00           0,00           0,00"),
        QStringLiteral("   ----------------------------"),
        QStringLiteral("   REF2           ACUCAR                                3,000 x      10,00           "
                       "          "),
        QStringLiteral("   ----------------------------"),
        QStringLiteral("====== ========== ======== =============="),
        QStringLiteral("Valor total das vendas -->         130,00"),
        QString(),
        QString(),
        QStringLiteral("PARCELAMENTO DAS ZIRIVO"),
        QStringLiteral(
            "========== ============= ============== ========== ========== ========== =============="),
        QStringLiteral(
            "   Data      Documento      Valor R$    Vencimento  Situação   Dt. Pgto.   Vl.Pgto R$  "),
        QStringLiteral(
            "========== ============= ============== ========== ========== ========== =============="),
        QStringLiteral(
            "01/03/2024 5140000015011          50,00 20/03/2024  QUITADO   19/03/2024          50,00"),
        QStringLiteral(
            "01/03/2024 5140000015028          30,00 24/03/2024  PENDENTE                           "),
        QStringLiteral(
            "02/03/2024 5140000016001          20,00 25/03/2024  PENDENTE                           "),
        QStringLiteral(
            "========== ============= ============== ========== ========== ========== =============="),
        QStringLiteral("      Valor Recebido  -->         50,00"),
        QStringLiteral("      Valor em aberto -->         50,00"),
        QStringLiteral("                    A vencer -->         20,00"),
        QStringLiteral("                    Vencido  -->         30,00"),
        QStringLiteral(
            "========== ============= ============== ========== ========== ========== =============="),
    };
    QCOMPARE(linhashistorico(d, QDate(2024, 3, 25)), esperado);
}

// dadoshistorico reads a customer's receivables from cr, leaving out cancelled rows and other
// customers' rows; an unknown customer gives no data, and historicocliente returns false for it.
void TestRegister::historicoDoBanco() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(t->cliente(95, QStringLiteral("DEVEDOR")));
    const QString ins =
        QStringLiteral("INSERT INTO cr (nro,codigo,data,documento,valor,vencimento,baixado,anulado,vlpgto) "
                       "VALUES (?,?,?,?,?,?,?,?,?)");
    QVERIFY(t->exec(ins, {1, 95, QDate(2024, 3, 1), QStringLiteral("A"), QStringLiteral("40"),
                          QDate(2024, 3, 30), false, QVariant(), QVariant()}));
    // Cancelled: ignored, never counted as owed.
    QVERIFY(t->exec(ins, {2, 95, QDate(2024, 3, 1), QStringLiteral("B"), QStringLiteral("99"),
                          QDate(2024, 3, 30), false, true, QVariant()}));
    // Code 96 has no customer record; its receivable must not appear in 95's history.
    QVERIFY(t->exec(ins, {3, 96, QDate(2024, 3, 1), QStringLiteral("C"), QStringLiteral("10"),
                          QDate(2024, 3, 30), false, false, QVariant()}));
    auto d = dadoshistorico(t->banco(), 95);
    QVERIFY2(d.ok(), qPrintable(d.error()));
    QVERIFY(d.value().has_value());
    QCOMPARE(d.value()->nome, QStringLiteral("DEVEDOR"));
    QCOMPARE(d.value()->titulos.size(), 1);
    QCOMPARE(d.value()->titulos.first().documento, QStringLiteral("A"));
    // An unknown code is a successful read with no data.
    QVERIFY(!dadoshistorico(t->banco(), 999).value().has_value());

    QVERIFY(historicocliente(*t->ctx, 95));
    // The message begins with the title and " | * * * | "; the rest is not checked.
    QVERIFY(t->dialogs.mensagens.last().startsWith(
        QStringLiteral("HISTÓRICO DE CLIENTE - 95 DEVEDOR | * * * | ")));
    QVERIFY(!historicocliente(*t->ctx, 999));
}

// With rule 3 on 25 March, a birth date of 2 April is near; a null birth date gives nothing except
// under rule 5, and an unknown customer gives nothing even under rule 5.
void TestRegister::aniversarioDoBanco() {
    QFETCH(QString, engine);
    ABRE_TERMINAL(t, engine);
    QVERIFY(
        t->cliente(97, QStringLiteral("ANIVERSARIANTE"), {{QStringLiteral("dtnascim"), QDate(1990, 4, 2)}}));
    QVERIFY(t->cliente(98, QStringLiteral("SEM DATA")));
    auto a = aniversariocliente(t->banco(), 3, QDate(2024, 3, 25), 97);
    QVERIFY2(a.ok(), qPrintable(a.error()));
    QVERIFY(a.value().has_value());
    QCOMPARE(a.value()->nascimento, QDate(1990, 4, 2));
    QCOMPARE(a.value()->tipo, Aniversario::Proximo);
    QVERIFY(!aniversariocliente(t->banco(), 3, QDate(2024, 3, 25), 98).value().has_value());
    QCOMPARE(aniversariocliente(t->banco(), 5, QDate(2024, 3, 25), 98).value()->tipo, Aniversario::Sempre);
    QVERIFY(!aniversariocliente(t->banco(), 5, QDate(2024, 3, 25), 999).value().has_value());
}

QTEST_GUILESS_MAIN(TestRegister)
#include "tst_customer_register.moc"
