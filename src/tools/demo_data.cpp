// The demo shop: a neighbourhood grocery in Campinas (SP) with its operators, payment methods, customers
// and a product register of a few thousand items, weighed goods, a kit and timed offers.
#include "tools/demo_data.h"

#include "common/badges.h"
#include "common/rights.h"

#include "common/decimal.h"
#include "common/password.h"
#include "common/text.h"

#include <QHash>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace quelvo::tools {

namespace {

// Log-ins of the demo operators. The prompt upper-cases what is typed, so the hashes are of these
// texts in upper case; quelvoctl senha changes them.
constexpr char16_t SupervisorLogin[] = u"SUPERVISOR";
// These texts are digits only, so the toUpper applied before hashing in fillOperators leaves them
// unchanged. A password with letters would be hashed in upper case.
constexpr char16_t SupervisorPassword[] = u"1234";
constexpr char16_t CashierLogin[] = u"CAIXA";
constexpr char16_t CashierPassword[] = u"1111";
constexpr char16_t SellerLogin[] = u"VENDEDOR";
constexpr char16_t SellerPassword[] = u"2222";

// Weighed-goods labels: "2", five digits of scale code, six digits of total in cents, check digit.
constexpr char16_t ScaleLabelMask[] = u"2CCCCCTTTTTTD";

// The branch number goes into the shop record's filial and into the digits after "54" in every
// customer card code.
constexpr int Branch = 1;
// GS1 company prefix of the shop's own codes (the kit).
constexpr char16_t ShopBarcodePrefix[] = u"7893921";

// A fixed seed: the demo is the same shop every time, only its dates follow the calendar.
constexpr std::uint32_t DemoSeed = 20'240'611;

using store::Database;

// Reads a null-terminated UTF-16 literal, which is the form of every char16_t constant and table
// field in this file.
QString str(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Amounts and rates with two decimals, given in hundredths.
QVariant money(std::int64_t cents) {
    // The scaling treats Decimal units as millionths, so 1 cent is 10 000 units and money(649)
    // stores 6.49. On the same scale, fromUnits(33'000) in fillShop reads 0.033.
    return QVariant::fromValue(Decimal::fromUnits(cents * 10'000));
}
QVariant percent(std::int64_t hundredths) {
    // Uses the same two-decimal scale as money: percent(200) is 2.00 and percent(1345) is 13.45.
    return money(hundredths);
}
QVariant quantity(std::int64_t units) {
    // Whole units, used for stock limits, kit stock and kit component counts.
    return QVariant::fromValue(Decimal::fromInt(units));
}
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}
QVariant text(const QString& t) {
    // An empty text becomes a null value, so blank optional columns are stored as NULL rather than
    // as empty strings.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// n in [0, bound), the same on every platform (std distributions are not).
int below(std::mt19937& rng, int bound) {
    // The result is the generator's output modulo bound. mt19937's sequence is fixed by the
    // standard, so DemoSeed yields the same shop on every platform. A bound of 0 or 1 returns 0
    // without drawing, so it does not advance the generator.
    return bound <= 1 ? 0 : int(rng() % std::uint32_t(bound));
}
bool chance(std::mt19937& rng, int percent) {
    // Always draws exactly once: chance(rng, 90) is true when the draw modulo 100 is below 90.
    // Each draw shifts every later random value, so adding, removing or reordering calls changes
    // the whole demo register.
    return below(rng, 100) < percent;
}

using Fields = std::vector<std::pair<const char*, QVariant>>;

// One INSERT; the table and column names are this file's constants, the values are bound.
Status insertRow(Database& db, const char* table, const Fields& fields) {
    // Builds the column list, one "?" per value and the bound values in the same order, so the
    // statement follows the order of fields. Table and column names pass through the dialect's id
    // quoting.
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        columns << db.dialect().id(name);
        marks << QStringLiteral("?");
        values << value;
    }
    return db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(db.dialect().id(table), columns.join(u','), marks.join(u',')),
                      values);
}

// --- Check digits -----------------------------------------------------------------------------------

QString ean13(const QString& twelveDigits) {
    // Appends the check digit from digitoean, or 0 when it yields none.
    return twelveDigits + QString::number(digitoean(twelveDigits).value_or(0));
}

int digitAt(const QString& s, int i) {
    return s.at(i).digitValue();
}

// CPF: two mod-11 digits over the nine-digit base.
QString cpf(const QString& nine) {
    // Each round weighs the digits so far from n+1 down to 2. It appends 0 when the remainder mod
    // 11 is below 2, else 11 minus the remainder. For "111111111" the first sum is 54, remainder
    // 10, digit 1. The second sum is 65, remainder 10, digit 1, giving "111.111.111-11".
    QString d = nine;
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int n = d.size();
        for (int i = 0; i < n; ++i)
            sum += digitAt(d, i) * (n + 1 - i);
        const int r = sum % 11;
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

// CNPJ: two mod-11 digits with the weights 2..9 repeating from the right.
QString cnpj(const QString& twelve) {
    // Weights run 2 to 9 and wrap, starting from the rightmost digit, and both rounds recompute
    // over the digits so far. For "000000000001": 1×2 = 2 gives digit 9. Then 9×2 + 1×3 = 21,
    // remainder 10, gives digit 1, so the result is "00.000.000/0001-91".
    QString d = twelve;
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        int weight = 2;
        for (int i = int(d.size()) - 1; i >= 0; --i) {
            sum += digitAt(d, i) * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int r = sum % 11;
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// State registration of São Paulo: eight digits, a check digit, two digits, a second check digit.
QString inscricaoSP(const QString& eight, const QString& two) {
    static constexpr int w1[] = {1, 3, 4, 5, 6, 7, 8, 10};
    static constexpr int w2[] = {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    QString d = eight;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += digitAt(d, i) * w1[i];
    d += QString::number(sum % 11 % 10) + two;
    sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += digitAt(d, i) * w2[i];
    d += QString::number(sum % 11 % 10);
    return QStringLiteral("%1.%2.%3.%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 3));
}

// The customer card code: "54", branch, code, check digit.
QString customerId(int codigo) {
    // Joins "54", the branch and the customer code, and ean13 appends the check digit. The result
    // is stored as cliente.id.
    return ean13(QStringLiteral("54") + zeros(Branch, 2) + zeros(codigo, 8));
}

// The badge: "56", ten random digits of the operator's own, check digit.
QString badge(int) {
    // The badge comes from crachaaleatorio, not from the seeded generator used elsewhere in this
    // file, so it does not follow DemoSeed.
    return crachaaleatorio();
}

// --- Shop record ------------------------------------------------------------------------------------

constexpr int TechnicalResponsible = 13;
// These are customer codes. Customers are numbered 1, 2, … in list order, so these two are the
// 13th and 14th entries of fillCustomers' list. CardAcquirer is also the customer linked to the
// three event-3 payment methods.
constexpr int CardAcquirer = 14;

// Writes the single shop record with code 1. codigo_cliente_responsavel_tecnico names customer 13,
// which fillCustomers writes later in the same transaction.
Status fillShop(Database& db) {
    return insertRow(db, "sistema",
                     {{"codigo", 1},
                      {"fantasia", QStringLiteral("MERCADO VILA AURORA")},
                      {"razao", QStringLiteral("VILA AURORA COMÉRCIO DE ALIMENTOS LTDA")},
                      {"cnpj", cnpj(QStringLiteral("418273650001"))},
                      {"ie", inscricaoSP(QStringLiteral("24461738"), QStringLiteral("11"))},
                      {"endereco", QStringLiteral("AVENIDA DAS PALMEIRAS IMPERIAIS")},
                      {"nro", QStringLiteral("1480")},
                      {"complemento", QStringLiteral("LOJA 2")},
                      {"bairro", QStringLiteral("JARDIM AURORA")},
                      {"cidade", QStringLiteral("CAMPINAS")},
                      {"uf", QStringLiteral("SP")},
                      {"cep", QStringLiteral("13045-210")},
                      {"telefone", QStringLiteral("(19) 3254-7781 / (19) 99812-4470")},
                      {"email", QStringLiteral("contato@mercadovilaaurora.com.br")},
                      {"pagina", QStringLiteral("www.mercadovilaaurora.com.br")},
                      // 2% a month on overdue instalments, 0,033% a day of late charge, 2% fine after 5 days.
                      {"juro", percent(200)},
                      {"mora", dec(Decimal::fromUnits(33'000))},
                      {"multa", percent(200)},
                      {"tolerancia", 5},
                      {"movimento", 0},
                      {"contacaixa", 1},
                      {"contasangria", 2},
                      {"nf", 0},
                      {"filial", Branch},
                      {"ccvenda", 1},
                      {"cccompra", 2},
                      {"ccdespesas", 3},
                      {"cccaixa", 4},
                      {"ccfinanceiras", 5},
                      {"numero_nfce", 0},
                      {"desc_compl1_prod", QStringLiteral("LOTE")},
                      {"desc_compl2_prod", QStringLiteral("VALIDADE")},
                      {"balanca_mascara_leitura", str(ScaleLabelMask)},
                      {"codigo_cliente_responsavel_tecnico", TechnicalResponsible}});
}

// --- Operators and rights ---------------------------------------------------------------------------


struct Operator {
    int codigo;
    const char16_t* nome;
    const char16_t* login;
    const char16_t* senha;
    const char* cpfBase;
    // In cents, passed through money: 520000 is stored as 5200.00.
    std::int64_t salarioCentavos;
    // In hundredths of a percent, passed through percent: 250 is stored as 2.50.
    std::int64_t comissaoCentesimos;
    std::vector<int> direitos; // empty: every right
};

Status fillOperators(Database& db) {
    // Every right in Direitos becomes an acesso row first, so the acessos rows written below name
    // codes that already exist.
    for (const Direito& r : Direitos)
        if (auto s = insertRow(db, "acesso", {{"codigo", r.codigo}, {"descricao", QString::fromUtf8(r.operacao)}}); !s)
            return s;

    // Code 1 is how records and logs name the automatic operator when password prompts are off: a row
    // without log-in, password or rights, so a lookup of code 1 shows that name.
    if (auto s = insertRow(db, "funcion", {{"codigo", 1}, {"nome", QStringLiteral("AUTOMATICO")}}); !s)
        return s;

    // Codes 2 to 4 follow the automatic operator's code 1. The cashier and the seller hold only
    // the right codes listed. The supervisor's empty list expands to every right.
    const std::vector<Operator> operators = {
        {2, u"MARCOS ANTONIO FERRAZ", SupervisorLogin, SupervisorPassword, "318402765", 520000, 0, {}},
        {3, u"JULIANA PEREIRA SOUZA", CashierLogin, CashierPassword, "402918377", 210000, 0, {211, 215, 238}},
        {4,
         u"RAFAEL DOS SANTOS LIMA",
         SellerLogin,
         SellerPassword,
         "287650194",
         190000,
         250,
         {211, 200, 235}},
    };
    for (const Operator& o : operators) {
        // The login is stored as codenome and, lower-cased, becomes the user part of the email.
        const QString login = str(o.login);
        // The phone number is derived from the code. For code 2, 9700+74 = 9774 and 1200+822 =
        // 2022, giving "(19) 99774-2022". The password is hashed after upper-casing, to match the
        // prompt, which upper-cases what is typed.
        if (auto s = insertRow(
                db, "funcion",
                {{"codigo", o.codigo},
                 {"nome", str(o.nome)},
                 {"codenome", login},
                 {"senha", hashPassword(str(o.senha).toUpper())},
                 {"telefone",
                  QStringLiteral("(19) 9%1-%2").arg(9700 + o.codigo * 37).arg(1200 + o.codigo * 411)},
                 {"codigo_cc", 4},
                 {"salario", money(o.salarioCentavos)},
                 {"email", login.toLower() + QStringLiteral("@mercadovilaaurora.com.br")},
                 {"cpf", cpf(QString::fromLatin1(o.cpfBase))},
                 {"comissao", percent(o.comissaoCentesimos)},
                 {"id", badge(o.codigo)}});
            !s)
            return s;
        // An empty list is replaced by every code in Direitos, in Direitos' order.
        std::vector<int> held = o.direitos;
        if (held.empty())
            for (const Direito& r : Direitos)
                held.push_back(r.codigo);
        // Writes one acessos row per held right, keyed by the operator's code.
        for (int right : held)
            if (auto s = insertRow(db, "acessos", {{"codigo", o.codigo}, {"acesso", right}}); !s) return s;
    }
    return {};
}

// --- NFC-e settings ---------------------------------------------------------------------------------

// The shop issues NFC-e in the homologation environment of São Paulo, as a Simples Nacional emitter. The
// CSC is a placeholder: the shop's own comes from the state's portal.
Status fillFiscal(Database& db) {
    // Writes one confignf row with operacao 0. tributos_nacionais goes through percent(1345) and
    // is stored as 13.45.
    return insertRow(db, "confignf",
                     {{"operacao", 0},
                      {"NFCE_id_token", QStringLiteral("000001")},
                      {"NFCE_token", QStringLiteral("CSC-DE-HOMOLOGACAO-DA-LOJA-DEMO-0001")},
                      {"NFCE_Serie", 1},
                      {"NFCE_Emitir_Contingencia", true},
                      {"NFCE_Motivo_Cancelamento", QStringLiteral("VENDA NAO CONCLUIDA PELO CONSUMIDOR")},
                      {"crt", 0},
                      {"NFCE_sem_ST_Cfop", QStringLiteral("102")},
                      {"NFCE_sem_ST_Cst", QStringLiteral("102")},
                      {"NFCE_ST_Cfop", QStringLiteral("405")},
                      {"NFCE_ST_Cst", QStringLiteral("500")},
                      {"tributos_nacionais", percent(1345)},
                      {"NFCe_Servicos_forma", 0},
                      {"NFCe_NCM_Servicos", QStringLiteral("00000000")},
                      {"NFCe_Despesas_forma", 0},
                      {"NFCe_NCM_Despesas", QStringLiteral("00000000")},
                      {"NFCe_pag_igual_prod_os", false},
                      {"aliqfixasreformatrib2026", false}});
}

// --- Payment methods and plans ----------------------------------------------------------------------

// The method's payment kind for the NFC-e (formas.forma_nfe_nfce): the program's own index, which the
// assembly turns into the document's tPag (0 → 01 cash, 1 → 02 cheque, … 11 → 17 PIX, 12 → 05 store credit).
enum NfcePayment {
    Dinheiro = 0,
    Cheque = 1,
    CartaoCredito = 2,
    CartaoDebito = 3,
    ValeAlimentacao = 5,
    ValeRefeicao = 6,
    Outros = 10,
    Pix = 11,
    CreditoLoja = 12,
};

Status fillPayments(Database& db) {
    // The fields after nfce have defaults, so each list entry sets only the leading ones it needs.
    // The order is descricao, evento, atalho, nfce, rate, termo, customer, then the three checkout
    // codes.
    struct Method {
        const char16_t* descricao;
        int evento;
        const char16_t* atalho;
        int nfce;
        std::int64_t taxaCentesimos = 0;
        bool termo = false;
        int cliente = 0;
        int payerMethod = 0, payerType = 0, payerSubType = 0;
    };
    // Each method's code is its position in this list, counting from 1. The plans below name their
    // method by descricao, so renaming "CREDIARIO" or "CHEQUE PRE-DATADO" here needs the same
    // change there.
    const std::vector<Method> methods = {
        {u"DINHEIRO", 0, u"D", Dinheiro},
        {u"CHEQUE", 0, u"Q", Cheque},
        {u"CREDIARIO", 1, u"R", CreditoLoja, 0, true},
        {u"CHEQUE PRE-DATADO", 1, u"H", Cheque, 0, true},
        {u"TEF CREDITO", 2, u"C", CartaoCredito},
        {u"TEF DEBITO", 2, u"B", CartaoDebito},
        {u"CARTAO POS", 3, u"P", CartaoCredito, 350, false, CardAcquirer},
        {u"VALE ALIMENTACAO", 3, u"A", ValeAlimentacao, 0, false, CardAcquirer},
        {u"VALE REFEICAO", 3, u"E", ValeRefeicao, 0, false, CardAcquirer},
        {u"CARTAO DIGITADO", 4, u"G", CartaoCredito},
        {u"VALE TROCA", 5, u"V", CreditoLoja},
        {u"CORTESIA", 6, u"O", Outros},
        {u"CONVENIO", 7, u"N", CreditoLoja, 0, true},
        // The checkout's codes: card, credit, full payment; PIX, cash, full payment.
        {u"CARTAO PAYER", 8, u"Y", CartaoCredito, 0, false, 0, 1, 2, 1},
        {u"PIX", 9, u"X", Pix, 0, false, 0, 3, 1, 1},
    };
    int codigo = 0;
    for (const Method& m : methods) {
        // Events 2 to 4 get 30 days of prazo_compensacao, and imprimeadicional is true only for
        // event 1. The rate is in hundredths of a percent, so 350 on the POS card is stored as
        // 3.50.
        Fields f = {{"codigo", ++codigo},
                    {"descricao", str(m.descricao)},
                    {"evento", m.evento},
                    {"atalho", str(m.atalho)},
                    {"imprimirtermo", m.termo},
                    {"prazo_compensacao", m.evento >= 2 && m.evento <= 4 ? 30 : 0},
                    {"codigo_cliente", m.cliente},
                    {"forma_nfe_nfce", m.nfce},
                    // -1: no brand preset, the operator picks it.
                    {"bandeira_cartao", -1},
                    {"imprimeadicional", m.evento == 1},
                    {"taxa_encargo", percent(m.taxaCentesimos)}};
        // The integrated TEF's card kind (1 credit, 2 debit), paid in one go; the demo's TEF is the simulator.
        if (m.evento == 2) {
            // Only event-2 methods get the TEF_PAYGO columns. The debit method gets card kind 2
            // and the other event-2 method gets 1.
            f.push_back({"TEF_PAYGO_Modalidade", 1});
            f.push_back({"TEF_PAYGO_Tipocartao", m.nfce == CartaoDebito ? 2 : 1});
            f.push_back({"TEF_PAYGO_ModFinanciamento", 1});
        }
        // Events 8 and 9 take their three checkout codes from the list entry. Every other method
        // leaves these columns out of its INSERT.
        if (m.evento == 8 || m.evento == 9) {
            f.push_back({"TEF_PAYER_paymentMethod", m.payerMethod});
            f.push_back({"TEF_PAYER_paymentType", m.payerType});
            f.push_back({"TEF_PAYER_paymentMethodSubType", m.payerSubType});
        }
        if (auto s = insertRow(db, "formas", f); !s) return s;
    }

    // Card acquirers by the names the TEF answers with. The simulator's approvals name "SIMULAÇÃO";
    // its CNPJ is a sample number, for the demo only.
    struct Acquirer {
        const char16_t* descricao;
        const char16_t* rede2;
        const char16_t* cnpj;
    };
    const std::vector<Acquirer> acquirers = {
        {u"SIMULAÇÃO", u"SIMULACAO", u"11222333000181"},
        {u"REDE EXEMPLO", u"EXEMPLO", u"11444777000161"},
    };
    for (const Acquirer& a : acquirers)
        if (auto s = insertRow(db, "adquirentes",
                               {{"descricao", str(a.descricao)}, {"rede_2", str(a.rede2)}, {"cnpj", str(a.cnpj)}});
            !s)
            return s;

    // In the list below, plans with tipo 0 set periodo and partida and leave the due day at 0.
    // Plans with tipo 1 set the due day and leave periodo and partida at 0.
    struct Plan {
        const char16_t* descricao;
        int parcelas, periodo, partida;
        const char16_t* forma;
        int tipo, dia, mesSeguinte;
        bool juro, entrada;
    };
    const std::vector<Plan> plans = {
        {u"30 DIAS", 1, 30, 30, u"CREDIARIO", 0, 0, 0, false, false},
        {u"30/60 DIAS", 2, 30, 30, u"CREDIARIO", 0, 0, 0, false, false},
        {u"30/60/90 DIAS", 3, 30, 30, u"CREDIARIO", 0, 0, 0, false, false},
        {u"0/30/60 DIAS", 3, 30, 0, u"CREDIARIO", 0, 0, 0, false, false},
        {u"CHEQUE 30/60/90", 3, 30, 30, u"CHEQUE PRE-DATADO", 0, 0, 0, false, false},
        {u"MENSAL DIA 10 - 3X", 3, 0, 0, u"CREDIARIO", 1, 10, 1, false, false},
        {u"MENSAL 5X C/ ENTRADA", 5, 0, 0, u"CREDIARIO", 1, 15, 1, true, true},
    };
    // Plan codes restart at 1, independent of the method codes.
    codigo = 0;
    for (const Plan& p : plans) {
        if (auto s = insertRow(db, "desdobra",
                               {{"codigo", ++codigo},
                                {"descricao", str(p.descricao)},
                                {"parcelas", p.parcelas},
                                {"periodo", p.periodo},
                                {"partida", p.partida},
                                {"forma", str(p.forma)},
                                {"tipo", p.tipo},
                                {"vencimento_dia", p.dia},
                                {"inicio_parcelamento_mes_atual", p.mesSeguinte},
                                {"aplicar_juro", p.juro},
                                {"com_entrada", p.entrada}});
            !s)
            return s;
    }
    return {};
}

// --- Customers --------------------------------------------------------------------------------------

// A birth date in the month of `today` (day clamped for short months and 29 February).
QDate birthdayThisMonth(const QDate& today, int year, int day) {
    // The month always comes from today, and the day is cut to that month's length in the given
    // year. For example, a today of 29 February with year 1962 gives 28 February, since 1962 has
    // no 29 February.
    const QDate first(year, today.month(), 1);
    return QDate(year, today.month(), std::min(day, first.daysInMonth()));
}

// Inserts the customers in list order, numbering them from 1, with dates relative to today.
Status fillCustomers(Database& db, const QDate& today) {
    struct Customer {
        const char16_t* nome;
        const char16_t* fantasia;
        const char16_t* endereco;
        const char16_t* numero;
        const char16_t* bairro;
        const char16_t* cidade;
        const char16_t* cep;
        const char16_t* fone;
        const char16_t* email;
        QString documento; // CPF or CNPJ, formatted
        QString ie;        // company registration, or the person's identity card
        QDate nascimento;
        std::int64_t limiteCentavos = 0;
        bool limitar = false;
        bool bloqueio = false;
        bool fornecedor = false;
        int representante = 0;
        const char16_t* contato = u"";
    };
    // The first entry is the anonymous consumer, and entries are numbered in order. Inserting an
    // entry before the 13th or 14th moves the customers that TechnicalResponsible and CardAcquirer
    // name. Entries built with birthdayThisMonth always have their birthday in the month the demo
    // is created.
    const std::vector<Customer> customers = {
        {u"CONSUMIDOR", u"CONSUMIDOR", u"", u"", u"", u"CAMPINAS", u"", u"", u"", {}, {}, {}},
        {u"MARIA APARECIDA DOS SANTOS", u"DONA CIDA", u"RUA DOS IPÊS", u"215", u"JARDIM AURORA", u"CAMPINAS",
         u"13045-180", u"(19) 99741-2231", u"cida.santos@email.com.br", cpf(QStringLiteral("274183956")),
         QStringLiteral("28.514.337-6"), birthdayThisMonth(today, 1962, today.day()), 80000, true},
        {u"JOSÉ CARLOS OLIVEIRA", u"ZÉ CARLOS", u"RUA SÃO BENEDITO", u"78", u"VILA NOGUEIRA", u"CAMPINAS",
         u"13088-030", u"(19) 3241-8876", u"zecarlos.oliveira@email.com.br", cpf(QStringLiteral("135792468")),
         QStringLiteral("17.902.114-3"), QDate(1958, 8, 14), 150000, true, false, false, 4},
        {u"ANA PAULA RODRIGUES LIMA", u"", u"AVENIDA ANDRADE NEVES", u"1022", u"CENTRO", u"CAMPINAS",
         u"13013-161", u"(19) 98220-5514", u"anapaula.lima@email.com.br", cpf(QStringLiteral("361045827")),
         QStringLiteral("42.118.905-X"), QDate(1989, 3, 2)},
        {u"FRANCISCO DE ASSIS PEREIRA", u"CHICO", u"RUA TIRADENTES", u"340", u"VILA PROGRESSO", u"VALINHOS",
         u"13271-410", u"(19) 3869-2210", u"", cpf(QStringLiteral("048291736")),
         QStringLiteral("9.874.221-0"), QDate(1951, 11, 23), 50000, true},
        {u"LUCIANA MARTINS COSTA", u"", u"RUA DAS ORQUÍDEAS", u"12", u"PARQUE DAS FLORES", u"HORTOLÂNDIA",
         u"13184-322", u"(19) 99105-7788", u"lu.martins@email.com.br", cpf(QStringLiteral("512603948")),
         QStringLiteral("33.671.480-2"), birthdayThisMonth(today, 1994, 29), 60000, true, false, false, 4},
        {u"PEDRO HENRIQUE ALVES", u"", u"RUA ANTÔNIO CARLOS DE OLIVEIRA", u"655", u"JARDIM SÃO PEDRO",
         u"SUMARÉ", u"13171-520", u"(19) 98877-1320", u"pedrohalves@email.com.br",
         cpf(QStringLiteral("629481035")), QStringLiteral("45.208.337-1"), QDate(2001, 6, 5)},
        {u"SEBASTIANA GOMES DA SILVA", u"TIANA", u"RUA PADRE ANCHIETA", u"901", u"JARDIM AURORA", u"CAMPINAS",
         u"13045-230", u"(19) 3254-1987", u"", cpf(QStringLiteral("713920584")),
         QStringLiteral("12.045.778-9"), QDate(1947, 1, 30), 30000, true, true},
        {u"CLÁUDIO ROBERTO NUNES", u"", u"AVENIDA BRASIL", u"2210", u"JARDIM GUANABARA", u"CAMPINAS",
         u"13073-148", u"(19) 99630-4418", u"claudio.nunes@email.com.br", cpf(QStringLiteral("205837169")),
         QStringLiteral("22.839.016-5"), birthdayThisMonth(today, 1975, 3), 100000, false},
        {u"FERNANDA CRISTINA BARBOSA", u"", u"RUA DR. QUIRINO", u"455", u"CENTRO", u"PAULÍNIA", u"13140-014",
         u"(19) 98154-6632", u"fe.barbosa@email.com.br", cpf(QStringLiteral("846120973")),
         QStringLiteral("39.552.604-8"), QDate(1983, 12, 17)},
        {u"RESTAURANTE SABOR CAIPIRA LTDA",
         u"SABOR CAIPIRA",
         u"RUA BARÃO DE ITAPURA",
         u"1320",
         u"GUANABARA",
         u"CAMPINAS",
         u"13073-300",
         u"(19) 3232-4580",
         u"compras@saborcaipira.com.br",
         cnpj(QStringLiteral("274905130001")),
         inscricaoSP(QStringLiteral("24475120"), QStringLiteral("03")),
         {},
         500000,
         true,
         false,
         false,
         4,
         u"ROSÂNGELA (COMPRAS)"},
        {u"CONDOMÍNIO RESIDENCIAL ACÁCIAS",
         u"RESIDENCIAL ACÁCIAS",
         u"RUA DAS ACÁCIAS",
         u"100",
         u"JARDIM AURORA",
         u"CAMPINAS",
         u"13045-250",
         u"(19) 3254-9900",
         u"sindico@residencialacacias.com.br",
         cnpj(QStringLiteral("091736480001")),
         QStringLiteral("ISENTO"),
         {},
         300000,
         true,
         false,
         false,
         0,
         u"SR. VALDEMAR (SÍNDICO)"},
        {u"TECNOPONTO SISTEMAS LTDA",
         u"TECNOPONTO",
         u"AVENIDA JOSÉ DE SOUZA CAMPOS",
         u"3400",
         u"CAMBUÍ",
         u"CAMPINAS",
         u"13025-320",
         u"(19) 3385-7200",
         u"suporte@tecnoponto.com.br",
         cnpj(QStringLiteral("153264870001")),
         inscricaoSP(QStringLiteral("24490337"), QStringLiteral("20")),
         {},
         0,
         false,
         false,
         true,
         0,
         u"SUPORTE TÉCNICO"},
        {u"CARTOPAG MEIOS DE PAGAMENTO S.A.",
         u"CARTOPAG",
         u"AVENIDA PAULISTA",
         u"1842",
         u"BELA VISTA",
         u"SÃO PAULO",
         u"01310-200",
         u"(11) 4003-5521",
         u"credenciamento@cartopag.com.br",
         cnpj(QStringLiteral("205118390001")),
         inscricaoSP(QStringLiteral("11204789"), QStringLiteral("01")),
         {},
         0,
         false,
         false,
         true},
    };
    // Checks only the two constants, not the list, so the entries' positions must be kept in step
    // by hand.
    static_assert(TechnicalResponsible == 13 && CardAcquirer == 14, "codes follow the order of the list");

    int codigo = 0;
    for (const Customer& c : customers) {
        ++codigo;
        // Code 1 is the consumer entry, which gets an older registration date than the others.
        const bool consumer = codigo == 1;
        // Registration dates step back 30 days per code (code 5 is 150 days before today), while
        // the consumer goes back 900. Empty texts, invalid birth dates and representative 0 become
        // NULL. Representative 4 matches the seller's operator code. Suppliers are stored with
        // cliente false.
        if (auto s = insertRow(
                db, "cliente",
                {{"codigo", codigo},
                 {"id", customerId(codigo)},
                 {"nome", str(c.nome)},
                 {"fantasia", text(str(c.fantasia))},
                 {"endereco", text(str(c.endereco))},
                 {"numero", text(str(c.numero))},
                 {"bairro", text(str(c.bairro))},
                 {"cep", text(str(c.cep))},
                 {"cidade", str(c.cidade)},
                 {"uf", QStringLiteral("SP")},
                 {"fone", text(str(c.fone))},
                 {"email", text(str(c.email))},
                 {"email_nfe", text(str(c.email))},
                 {"contato", text(str(c.contato))},
                 {"cnpj", text(c.documento)},
                 {"ie", text(c.ie)},
                 {"dtnascim", c.nascimento.isValid() ? QVariant(c.nascimento) : QVariant()},
                 {"datacadastro", today.addDays(consumer ? -900 : -30 * codigo)},
                 {"limite", money(c.limiteCentavos)},
                 {"limitar", c.limitar},
                 {"bloqueio", c.bloqueio},
                 {"cliente", !c.fornecedor},
                 {"fornecedor", c.fornecedor},
                 {"alerta", false},
                 {"marca", false},
                 {"servico_cobrar_taxa", false},
                 {"codigo_representante", c.representante ? QVariant(c.representante) : QVariant()}});
            !s)
            return s;
    }
    return {};
}

// --- Products ---------------------------------------------------------------------------------------

struct ItemDef {
    const char16_t* nome;
    const char16_t* variantes; // "|"-separated; empty: none
    const char16_t* tamanhos;  // "|"-separated; the first one is priced at `centavos`
    const char* ncm;
    // Price in cents of the first size. Larger sizes are priced from it in fillGroupsAndProducts.
    int centavos;
    // Unit of sale: "UN" unless the item gives another.
    const char16_t* un = u"UN";
};

struct GroupDef {
    // Stored as the group's code and also used in the product's prateleira and box texts.
    int codigo;
    const char16_t* nome;
    const char16_t* prefixo; // of the main references
    const char16_t* linha;
    // Each maker gets its own barcode company number and price level, and every item size is tried
    // once per maker.
    const char16_t* marcas; // "|"-separated
    std::vector<ItemDef> itens;
};

// Group 11 has no makers and no items; fillKit writes the kit with codigo_grupo 11. The order of
// groups, items, variants and sizes fixes product codes and the sequence of random draws, so
// reordering them changes the whole register.
std::vector<GroupDef> groups() {
    return {
        {1,
         u"MERCEARIA",
         u"MER",
         u"ALIMENTOS",
         u"GRÃO NOBRE|CAMPO FORTE|SABOR DA ROÇA|VALE DOURADO|TIA NENA|BOA COLHEITA|SOL NASCENTE|TERRA ROXA",
         {
             {u"ARROZ BRANCO TIPO 1", u"", u"1KG|2KG|5KG", "10063021", 649},
             {u"ARROZ PARBOILIZADO TIPO 1", u"", u"1KG|5KG", "10063011", 679},
             {u"ARROZ INTEGRAL", u"", u"1KG", "10063021", 899},
             {u"FEIJÃO CARIOCA TIPO 1", u"", u"1KG|2KG", "07133399", 799},
             {u"FEIJÃO PRETO TIPO 1", u"", u"1KG", "07133319", 849},
             {u"AÇÚCAR REFINADO", u"", u"1KG|5KG", "17019900", 499},
             {u"AÇÚCAR CRISTAL", u"", u"1KG|5KG", "17011400", 429},
             {u"CAFÉ TORRADO E MOÍDO", u"TRADICIONAL|EXTRAFORTE", u"250G|500G", "09012100", 1290},
             {u"ÓLEO DE SOJA", u"", u"900ML", "15079011", 749},
             {u"MACARRÃO ESPAGUETE COM OVOS", u"", u"500G", "19021100", 429},
             {u"MACARRÃO PARAFUSO SÊMOLA", u"", u"500G", "19021900", 399},
             {u"FARINHA DE TRIGO", u"TIPO 1|INTEGRAL", u"1KG|5KG", "11010010", 549},
             {u"FARINHA DE MANDIOCA", u"CRUA|TORRADA", u"500G|1KG", "11062000", 459},
             {u"SAL REFINADO IODADO", u"", u"1KG", "25010020", 249},
             {u"MOLHO DE TOMATE", u"TRADICIONAL|MANJERICÃO|PIZZA", u"340G", "21032010", 299},
             {u"EXTRATO DE TOMATE", u"", u"190G|340G", "20029090", 349},
             {u"MILHO VERDE EM CONSERVA", u"", u"170G", "20058000", 399},
             {u"ERVILHA EM CONSERVA", u"", u"170G", "20054000", 379},
             {u"ATUM RALADO", u"EM ÓLEO|AO NATURAL", u"170G", "16041410", 899},
             {u"SARDINHA EM ÓLEO", u"", u"125G", "16041310", 589},
             {u"BISCOITO RECHEADO", u"CHOCOLATE|MORANGO|BAUNILHA", u"140G", "19053100", 299},
             {u"BISCOITO CREAM CRACKER", u"", u"400G", "19059020", 549},
             {u"BISCOITO MAISENA", u"", u"400G", "19053100", 529},
             {u"FUBÁ MIMOSO", u"", u"1KG", "11022000", 399},
             {u"AVEIA EM FLOCOS", u"", u"200G|500G", "11041200", 549},
             {u"ACHOCOLATADO EM PÓ", u"", u"400G|800G", "18069000", 799},
             {u"GELATINA EM PÓ", u"MORANGO|UVA|LIMÃO|ABACAXI", u"20G", "21069090", 149},
             {u"BATATA PALHA", u"", u"100G", "20052000", 649},
             {u"VINAGRE DE ÁLCOOL", u"", u"750ML", "22090000", 269},
             {u"MAIONESE", u"", u"500G", "21039011", 889},
             {u"CATCHUP", u"TRADICIONAL|PICANTE", u"390G", "21032010", 699},
             {u"AZEITE DE OLIVA EXTRA VIRGEM", u"", u"500ML", "15092000", 3290},
             {u"LENTILHA", u"", u"500G", "07134090", 899},
             {u"GRÃO DE BICO", u"", u"500G", "07132090", 1090},
             {u"CANJICA DE MILHO BRANCA", u"", u"500G", "11042300", 549},
             {u"LEITE DE COCO", u"", u"200ML", "21069090", 449},
             {u"CREME DE AVELÃ", u"", u"350G", "18069000", 1990},
         }},
        {2,
         u"BEBIDAS",
         u"BEB",
         u"BEBIDAS",
         u"FONTE CLARA|GELADÃO|TROPICAL SUL|BOA SEDE|RIO VERDE|SERRA GELADA|POMAR DO VALE|ALTO DA SERRA",
         {
             {u"REFRIGERANTE", u"COLA|GUARANÁ|LARANJA|LIMÃO", u"350ML LATA|600ML|2L", "22021000", 329},
             {u"REFRIGERANTE ZERO AÇÚCAR", u"COLA|GUARANÁ", u"350ML LATA|2L", "22021000", 349},
             {u"ÁGUA MINERAL SEM GÁS", u"", u"500ML|1,5L|5L", "22011000", 149},
             {u"ÁGUA MINERAL COM GÁS", u"", u"500ML", "22011000", 189},
             {u"NÉCTAR DE FRUTA", u"UVA|LARANJA|PÊSSEGO|MARACUJÁ|MANGA", u"1L", "22029900", 649},
             {u"SUCO EM PÓ", u"UVA|LARANJA|MARACUJÁ|LIMÃO", u"25G", "21069010", 99},
             {u"CERVEJA PILSEN", u"", u"350ML LATA|600ML", "22030000", 349},
             {u"BEBIDA ENERGÉTICA", u"", u"250ML", "22029900", 799},
             {u"CHÁ GELADO", u"LIMÃO|PÊSSEGO", u"1,5L", "22029900", 699},
             {u"VINHO TINTO", u"SUAVE|SECO", u"750ML", "22042100", 1990},
             {u"CACHAÇA ENVELHECIDA", u"", u"700ML", "22084000", 2490},
             {u"ÁGUA DE COCO", u"", u"1L", "20098990", 899},
             {u"ISOTÔNICO", u"LIMÃO|LARANJA|TANGERINA", u"500ML", "22029900", 549},
             {u"CERVEJA PURO MALTE", u"", u"350ML LATA|600ML", "22030000", 449},
         }},
        {3,
         u"LATICÍNIOS E FRIOS",
         u"LAT",
         u"FRIOS",
         u"LEITERIA SÃO BENTO|VACA MALHADA|BOM PASTO|QUEIJARIA ALTO ALEGRE|CAMPINA VERDE|LAGOA SERENA|"
         u"SERRA DO LEITE|FAZENDA AURORA",
         {
             {u"LEITE UHT", u"INTEGRAL|DESNATADO|SEMIDESNATADO", u"1L", "04012010", 479},
             {u"IOGURTE", u"MORANGO|NATURAL|COCO|AMEIXA", u"170G|900G", "04032000", 249},
             {u"BEBIDA LÁCTEA", u"MORANGO|SALADA DE FRUTAS", u"1L", "04039000", 549},
             {u"QUEIJO MUSSARELA FATIADO", u"", u"150G", "04069090", 990},
             {u"QUEIJO PRATO FATIADO", u"", u"150G", "04069090", 1090},
             {u"QUEIJO MINAS FRESCAL", u"", u"500G", "04061010", 1890},
             {u"REQUEIJÃO CREMOSO", u"TRADICIONAL|LIGHT", u"200G", "04061090", 749},
             {u"MANTEIGA", u"COM SAL|SEM SAL", u"200G", "04051000", 1190},
             {u"MARGARINA", u"COM SAL|SEM SAL", u"500G", "15171000", 699},
             {u"CREME DE LEITE", u"", u"200G", "04015021", 369},
             {u"LEITE CONDENSADO", u"", u"395G", "04029900", 649},
             {u"DOCE DE LEITE", u"", u"400G", "19019020", 899},
             {u"PRESUNTO COZIDO FATIADO", u"", u"200G", "16024900", 790},
             {u"MORTADELA FATIADA", u"", u"200G", "16010000", 549},
             {u"SALSICHA HOT DOG", u"", u"500G", "16010000", 890},
             {u"LEITE EM PÓ INTEGRAL", u"", u"400G", "04022110", 1790},
         }},
        {4,
         u"HORTIFRUTI",
         u"HOR",
         u"HORTIFRUTI",
         u"GRANJA SANTA FÉ|HORTA DO VALE|SÍTIO BOA VISTA|FAZENDA RECANTO|CHÁCARA DOIS IRMÃOS",
         {
             {u"OVOS BRANCOS GRANDES", u"", u"12UN|30UN", "04072100", 1099, u"DZ"},
             {u"OVOS VERMELHOS GRANDES", u"", u"12UN", "04072100", 1199, u"DZ"},
             {u"ALHO DESCASCADO", u"", u"200G", "07032090", 899},
             {u"ALFACE CRESPA HIDROPÔNICA", u"", u"UN", "07051900", 349},
             {u"CHEIRO VERDE", u"", u"MAÇO", "07099990", 299},
             {u"TEMPERO PRONTO", u"ALHO E SAL|COMPLETO", u"300G", "21039021", 549},
             {u"MANDIOCA DESCASCADA CONGELADA", u"", u"1KG", "07141000", 899},
             {u"MIX DE FOLHAS HIGIENIZADAS", u"", u"200G", "07051900", 699},
             {u"COGUMELO CHAMPIGNON FATIADO", u"", u"100G", "20031000", 799},
             {u"AZEITONA VERDE", u"INTEIRA|FATIADA", u"200G", "20057000", 799},
         }},
        {5,
         u"AÇOUGUE",
         u"ACO",
         u"CARNES",
         u"BOI BOM|AVES DO CAMPO|GRANJA REAL|SABOR CAIPIRA|CARNES PRIMAVERA|FRIGORÍFICO SERRANO",
         {
             {u"FILÉ DE PEITO DE FRANGO CONGELADO", u"", u"1KG", "02071400", 1790},
             {u"COXA E SOBRECOXA DE FRANGO CONGELADA", u"", u"1KG", "02071400", 1290},
             {u"HAMBÚRGUER BOVINO", u"", u"672G", "16025000", 1990},
             {u"LINGUIÇA CALABRESA DEFUMADA", u"", u"500G", "16010000", 1490},
             {u"NUGGETS DE FRANGO", u"TRADICIONAL|CROCANTE", u"300G", "16023220", 1190},
             {u"ALMÔNDEGA BOVINA", u"", u"500G", "16025000", 1390},
             {u"BACON EM CUBOS", u"", u"250G", "02101900", 1290},
             {u"CARNE SECA DESFIADA", u"", u"400G", "02102000", 2990},
             {u"TOUCINHO DEFUMADO", u"", u"500G", "02101900", 1690},
             {u"FÍGADO BOVINO CONGELADO", u"", u"1KG", "02062200", 1390},
         }},
        {6,
         u"PADARIA",
         u"PAD",
         u"PADARIA",
         u"TRIGO DE OURO|PÃO DA VOVÓ|FORNO MINEIRO|DELÍCIAS DA SERRA|CASA DO PÃO|FORNALHA",
         {
             {u"PÃO DE FORMA", u"TRADICIONAL|INTEGRAL|MULTIGRÃOS", u"500G", "19059010", 849},
             {u"BISNAGUINHA", u"", u"300G", "19059010", 749},
             {u"BOLO PRONTO", u"CHOCOLATE|LARANJA|CENOURA|FUBÁ", u"250G", "19059090", 699},
             {u"TORRADA", u"TRADICIONAL|INTEGRAL", u"160G", "19054000", 549},
             {u"PÃO DE QUEIJO CONGELADO", u"", u"400G|1KG", "19012000", 1190},
             {u"ROSCA DOCE", u"COCO|LEITE CONDENSADO", u"400G", "19059090", 899},
             {u"PANETONE", u"FRUTAS|GOTAS DE CHOCOLATE", u"400G", "19059090", 1690},
         }},
        {7,
         u"LIMPEZA",
         u"LIM",
         u"LIMPEZA",
         u"BRILHO CASA|CASA CHEIROSA|ESPUMA BRANCA|LAR FELIZ|FLOR DE LIS|NOVA LIMPEZA|ÁGUA VIVA|LIMPA BEM",
         {
             {u"SABÃO EM PÓ", u"", u"800G|1,6KG", "34022000", 990},
             {u"SABÃO LÍQUIDO PARA ROUPAS", u"", u"3L", "34022000", 2490},
             {u"SABÃO EM BARRA", u"GLICERINADO|NEUTRO", u"5UN", "34011900", 849},
             {u"DETERGENTE LÍQUIDO", u"NEUTRO|LIMÃO|MAÇÃ", u"500ML", "34022000", 229},
             {u"AMACIANTE DE ROUPAS", u"BRISA|FLORAL|TALCO", u"2L", "38091000", 1190},
             {u"DESINFETANTE", u"LAVANDA|EUCALIPTO|PINHO", u"2L", "38089419", 699},
             {u"ÁGUA SANITÁRIA", u"", u"1L|2L", "28289011", 349},
             {u"ESPONJA DUPLA FACE", u"", u"4UN", "39249000", 499},
             {u"LIMPADOR MULTIUSO", u"", u"500ML", "34022000", 449},
             {u"SACO PARA LIXO", u"", u"50L|100L", "39232190", 790},
             {u"PALHA DE AÇO", u"", u"8UN", "73239000", 299},
             {u"LUSTRA MÓVEIS", u"", u"200ML", "34052000", 890},
             {u"ÁLCOOL LÍQUIDO 70%", u"", u"1L", "22071090", 899},
             {u"LIMPA VIDROS", u"", u"500ML", "34022000", 699},
             {u"CERA LÍQUIDA", u"INCOLOR|VERMELHA", u"750ML", "34054000", 1190},
             {u"PANO DE CHÃO", u"", u"UN", "63071000", 599},
         }},
        {8,
         u"HIGIENE E PERFUMARIA",
         u"HIG",
         u"HIGIENE",
         u"PELE SUAVE|BELLA FLOR|FRESCOR|NATUREZA VIVA|SORRISO BRANCO|CUIDADO DIÁRIO|ORVALHO|BEM ESTAR",
         {
             {u"SABONETE", u"ERVA DOCE|AVEIA|LAVANDA|ALGODÃO", u"85G", "34011190", 199},
             {u"CREME DENTAL", u"MENTA|HORTELÃ|CARVÃO", u"90G", "33061000", 399},
             {u"SHAMPOO", u"CACHOS|LISOS|ANTICASPA", u"350ML", "33051000", 1290},
             {u"CONDICIONADOR", u"CACHOS|LISOS|HIDRATAÇÃO", u"350ML", "33059000", 1390},
             {u"DESODORANTE AEROSOL", u"MASCULINO|FEMININO", u"150ML", "33072010", 1290},
             {u"PAPEL HIGIÊNICO FOLHA DUPLA", u"", u"4 ROLOS|12 ROLOS", "48181000", 690, u"PC"},
             {u"ESCOVA DENTAL MACIA", u"", u"UN", "96032100", 590},
             {u"ABSORVENTE COM ABAS", u"", u"8UN", "96190000", 499, u"PC"},
             {u"FRALDA DESCARTÁVEL", u"P|M|G|XG", u"PACOTE", "96190000", 3990, u"PC"},
             {u"ALGODÃO HIDRÓFILO", u"", u"50G", "56012190", 449},
             {u"HASTES FLEXÍVEIS", u"", u"75UN", "56012190", 399},
             {u"ENXAGUANTE BUCAL", u"MENTA|SEM ÁLCOOL", u"500ML", "33069000", 1690},
             {u"APARELHO DE BARBEAR DESCARTÁVEL", u"", u"2UN", "82121020", 899, u"PC"},
         }},
        {9,
         u"BAZAR E UTILIDADES",
         u"BAZ",
         u"BAZAR",
         u"UTIL LAR|FORTEX|CLARIDADE|TOP LAR|CASA PRÁTICA|FAÍSCA",
         {
             {u"PILHA ALCALINA AA", u"", u"2UN|4UN", "85061019", 990, u"CT"},
             {u"PILHA ALCALINA AAA", u"", u"2UN", "85061019", 1090, u"CT"},
             {u"LÂMPADA LED BRANCA", u"", u"9W|12W", "85395000", 890},
             {u"FÓSFORO", u"", u"10 CAIXAS", "36050000", 399, u"PC"},
             {u"VELA BRANCA", u"", u"8UN", "34060000", 590, u"PC"},
             {u"PAPEL ALUMÍNIO", u"", u"30CM X 7,5M", "76071990", 599},
             {u"FILME PVC", u"", u"28CM X 15M", "39201099", 549},
             {u"COPO DESCARTÁVEL", u"", u"200ML 100UN", "39241000", 449, u"PC"},
             {u"GUARDANAPO DE PAPEL", u"", u"50UN", "48183000", 299, u"PC"},
             {u"CARVÃO VEGETAL", u"", u"3KG", "44029000", 1490, u"SC"},
             {u"ISQUEIRO", u"", u"UN", "96138000", 499},
         }},
        {10,
         u"PET SHOP",
         u"PET",
         u"PET",
         u"AMIGO FIEL|PATAS FELIZES|CÃO NOBRE|PET VIDA|BICHO MANSO|FOCINHO",
         {
             {u"RAÇÃO PARA CÃES ADULTOS", u"CARNE|FRANGO", u"1KG|10KG|15KG", "23091000", 1490},
             {u"RAÇÃO PARA GATOS ADULTOS", u"PEIXE|FRANGO", u"1KG|3KG", "23091000", 1790},
             {u"AREIA HIGIÊNICA PARA GATOS", u"", u"4KG", "25309090", 1290},
             {u"PETISCO PARA CÃES", u"", u"65G", "23091000", 699},
             {u"SACHÊ PARA GATOS", u"CARNE|PEIXE|FRANGO", u"85G", "23091000", 299},
         }},
        {11, u"CESTAS E KITS", u"KIT", u"CESTAS", u"", {}},
        {12,
         u"DOCES E SALGADINHOS",
         u"DOC",
         u"DOCES",
         u"DOCE MEL|CACAU NOBRE|FESTA BOA|DOÇURA MINEIRA|BOMBOM REAL|CROCANTE & CIA|SABOR DE INFÂNCIA",
         {
             {u"CHOCOLATE EM BARRA", u"AO LEITE|MEIO AMARGO|BRANCO", u"90G", "18063210", 599},
             {u"BALA MASTIGÁVEL", u"MORANGO|MENTA|SORTIDA", u"600G", "17049020", 1190, u"PC"},
             {u"PIRULITO", u"", u"50UN", "17049090", 999, u"PC"},
             {u"PAÇOCA DE AMENDOIM", u"", u"24UN|50UN", "20081100", 1290, u"CX"},
             {u"GOIABADA CASCÃO", u"", u"300G", "20079990", 699},
             {u"AMENDOIM TORRADO", u"SALGADO|JAPONÊS", u"500G", "20081100", 999},
             {u"BATATA FRITA ONDULADA", u"ORIGINAL|CHURRASCO|CEBOLA E SALSA", u"45G|100G", "20052000", 449},
             {u"PIPOCA DE MICRO-ONDAS", u"MANTEIGA|NATURAL", u"100G", "19041000", 349},
             {u"SALGADINHO DE MILHO", u"QUEIJO|REQUEIJÃO|PRESUNTO", u"50G", "19041000", 299},
             {u"BISCOITO WAFER", u"CHOCOLATE|MORANGO|LIMÃO", u"115G", "19053200", 329},
             {u"BOMBOM SORTIDO", u"", u"250G", "18069000", 1490, u"CX"},
             {u"GOMA DE MASCAR", u"MENTA|TUTTI FRUTTI|HORTELÃ", u"5UN", "17041000", 199},
         }},
        {13,
         u"CONGELADOS",
         u"CON",
         u"CONGELADOS",
         u"GELO AZUL|NEVE BRANCA|SABOR GELADO|FRIO BOM|PINGUIM DO SUL",
         {
             {u"PIZZA CONGELADA", u"MUSSARELA|CALABRESA|FRANGO COM REQUEIJÃO|QUATRO QUEIJOS", u"460G",
              "19022000", 1590},
             {u"LASANHA CONGELADA", u"BOLONHESA|QUATRO QUEIJOS|FRANGO", u"600G", "19022000", 1690},
             {u"SORVETE", u"CHOCOLATE|NAPOLITANO|CREME|FLOCOS", u"1,5L|2L", "21050010", 1890},
             {u"BATATA PRÉ-FRITA CONGELADA", u"", u"400G|1KG", "20041000", 899},
             {u"POLPA DE FRUTA", u"ACEROLA|MORANGO|MARACUJÁ|GOIABA|CAJU", u"100G", "20089900", 299},
             {u"AÇAÍ COM GUARANÁ", u"", u"1L", "20089900", 2290},
             {u"PICOLÉ DE FRUTA", u"LIMÃO|COCO|UVA", u"60G", "21050010", 299},
             {u"EMPANADO DE FRANGO", u"", u"300G", "16023220", 1090},
             {u"PÃO DE ALHO CONGELADO", u"TRADICIONAL|PICANTE", u"400G", "19059090", 1290},
         }},
    };
}

// What a size label stands for, in grams, millilitres or thousandths of a unit, so prices scale between
// the sizes of one item. Zero when the label has no leading number ("PACOTE").
std::int64_t sizeAmount(const QString& size) {
    // Reads the leading digits and an optional one-digit decimal comma. It returns grams for G,
    // millilitres for ML, and thousandths for every other unit. Examples: "500G" gives 500, "1KG"
    // 1000, "1,5L" 1500, "12UN" 12000, "PACOTE" 0.
    std::int64_t whole = 0;
    std::int64_t tenths = -1;
    qsizetype i = 0;
    for (; i < size.size() && size.at(i).isDigit(); ++i)
        whole = whole * 10 + size.at(i).digitValue();
    if (i == 0) return 0;
    // Only one digit after the comma is read. In "1,5L" the whole part is 1 and the tenths are 5.
    if (i + 1 < size.size() && size.at(i) == u',' && size.at(i + 1).isDigit()) {
        tenths = size.at(i + 1).digitValue();
        i += 2;
    }
    // "1,5L" gives 1×1000 + 5×100 = 1500. "500G" gives 500000 here and is divided back to 500
    // below.
    const std::int64_t thousandths = whole * 1000 + (tenths > 0 ? tenths * 100 : 0);
    // The unit is the text after the number up to the first space. So "350ML LATA" reads "ML", and
    // "4 ROLOS" reads an empty unit and ends in the thousandths branch.
    const QString unit = size.mid(i).section(u' ', 0, 0);
    // Grams and millilitres come out on the same scale as kilos and litres in thousandths ("500G"
    // gives 500, "1KG" 1000), so sizes of one item compare directly.
    if (unit == u"G" || unit == u"ML") return thousandths / 1000;
    return thousandths; // KG, L, units, rolls, watts: all in thousandths
}

// A shelf price ending in 9 cents.
std::int64_t shelfPrice(std::int64_t cents) {
    // Drops the last cent digit and puts a 9 there, with a floor of 49: 1234 becomes 1239, and 30
    // becomes 49.
    return std::max<std::int64_t>(cents / 10 * 10 + 9, 49);
}

// What ProductWriter keeps of each written row; fillKit and fillOffers work from these copies.
struct Product {
    int codigo = 0;
    QString ref;
    QString descricao;
    QString un;
    QString marca;
    QString barra;
    // Item name, variant and size joined by "|" without the maker, so every maker's version of one
    // item size shares the key.
    QString key; // item and size, to find kit components
    // Cost and shelf price in cents.
    std::int64_t custo = 0;
    std::int64_t venda = 0;
    QString ncm;
    int codigoBalanca = 0; // weighed goods only
    bool weighed = false;
};

struct WeighedDef {
    int codigoBalanca;
    const char16_t* descricao;
    // The code of the group the good belongs to; it is written only while that group is being
    // filled.
    int grupo;
    const char* ncm;
    // Price per kilo in cents, stored unchanged as the sale price.
    int centavosKg;
    const char16_t* marca;
};

// Goods weighed at the deli, bakery and produce counters; the scale prints their labels.
std::vector<WeighedDef> weighedGoods() {
    // Each good's scale code becomes codigo_balanca. A grupo that is not in groups() would never
    // be written, because goods are written only while their group is being filled.
    return {
        {1, u"PÃO FRANCÊS KG", 6, "19059090", 1690, u"PRODUÇÃO PRÓPRIA"},
        {2, u"BANANA PRATA KG", 4, "08039000", 698, u""},
        {3, u"TOMATE ITALIANO KG", 4, "07020000", 849, u""},
        {4, u"QUEIJO MUSSARELA KG", 3, "04069090", 4490, u"LEITERIA SÃO BENTO"},
        {5, u"PRESUNTO COZIDO KG", 3, "16024900", 3290, u"LEITERIA SÃO BENTO"},
        {6, u"CARNE MOÍDA PATINHO KG", 5, "02013000", 4290, u""},
        {7, u"PEITO DE FRANGO RESFRIADO KG", 5, "02071300", 2190, u""},
        {8, u"LINGUIÇA TOSCANA KG", 5, "16010000", 2490, u""},
        {9, u"BATATA INGLESA KG", 4, "07019000", 599, u""},
        {10, u"CEBOLA KG", 4, "07031019", 499, u""},
        {11, u"MAÇÃ GALA KG", 4, "08081000", 1190, u""},
        {12, u"LARANJA PERA KG", 4, "08051000", 449, u""},
        {13, u"MORTADELA BOLOGNA KG", 3, "16010000", 2790, u""},
        {14, u"ALCATRA BOVINA KG", 5, "02013000", 4990, u""},
        {15, u"CONTRA FILÉ BOVINO KG", 5, "02013000", 5490, u""},
        {16, u"BOLO CASEIRO DE FUBÁ KG", 6, "19059090", 3490, u"PRODUÇÃO PRÓPRIA"},
        {17, u"MAMÃO FORMOSA KG", 4, "08072000", 699, u""},
        {18, u"CENOURA KG", 4, "07061000", 549, u""},
        {19, u"QUEIJO PRATO KG", 3, "04069090", 4790, u""},
        {20, u"BISCOITO DE POLVILHO KG", 6, "19059090", 3990, u"PRODUÇÃO PRÓPRIA"},
    };
}

// Numbers products from 1 in write order, inserts each one and keeps a copy. It shares the
// caller's generator, so its draws interleave with the caller's.
class ProductWriter {
public:
    ProductWriter(Database& db, const QDate& today, std::mt19937& rng)
        : m_db(db), m_today(today), m_rng(rng) {}

    const std::vector<Product>& products() const { return m_products; }

    // Takes the product by value and sets its code and barcode. A barcodeCompany of 0 leaves it
    // without a barcode, and similar is stored as NULL when empty.
    Status write(Product p, const GroupDef& g, const QString& similar, int barcodeCompany) {
        // Codes are consecutive from 1 because each written product is appended. A failed insert
        // returns before the append, and the caller stops there.
        p.codigo = int(m_products.size()) + 1;
        const int n = p.codigo;
        QString ref1, ref2, ref3, ref4;
        // Alternate references as shops keep them: the supplier's code, the maker's code, the case code
        // and the code of the shop's previous system.
        if (!p.weighed && chance(m_rng, 60)) ref1 = QStringLiteral("F") + zeros(40'000 + n * 7, 6);
        if (!p.weighed && chance(m_rng, 35))
            ref2 = limpatexto(p.marca.left(2)) + zeros(n * 13 % 100'000, 5) + QStringLiteral("-") +
                   zeros(n % 10, 1);
        if (!p.weighed && chance(m_rng, 20)) ref3 = QStringLiteral("CX") + zeros(n, 5);
        if (chance(m_rng, 12)) ref4 = QStringLiteral("A") + zeros(900'000 + n * 3, 6);
        // The barcode is "789", the maker's company number and its running item count, followed by
        // a check digit. QHash's operator[] starts a maker not yet seen at 0.
        if (barcodeCompany > 0)
            p.barra = ean13(QStringLiteral("789") + zeros(barcodeCompany, 4) +
                            zeros(m_perCompany[barcodeCompany]++, 5));
        // In thousandths: grams of weighed goods, whole units of the rest (some out of stock).
        const std::int64_t qtde =
            p.weighed ? 5'000 + below(m_rng, 60'000) : (chance(m_rng, 4) ? 0 : below(m_rng, 240) * 1'000);
        // A low-stock product gets a minimum of 6 and a medio of 24; every other product gets 0
        // for both.
        const bool lowStock = chance(m_rng, 30);
        // The produto search text joins the description, maker, group name and every non-empty
        // reference with spaces.
        const QStringList memo = {p.descricao, p.marca, str(g.nome), p.ref, ref1, ref2, ref3, ref4};
        QStringList words;
        for (const QString& w : memo)
            if (!w.isEmpty()) words << w;
        // Braced initializers are evaluated left to right, so the draws inside run in field order:
        // discount, last purchase 1 to 60 days ago, last sale 1 to 20 days ago. The maximum
        // discount is 0 for three products in four; otherwise it is 5.00 or 10.00 with even odds.
        Fields f = {{"codigo", p.codigo},
                    {"ref", p.ref},
                    {"descricao", p.descricao},
                    {"un", p.un},
                    {"barra", text(p.barra)},
                    {"ref1", text(ref1)},
                    {"ref2", text(ref2)},
                    {"ref3", text(ref3)},
                    {"ref4", text(ref4)},
                    {"marca", text(p.marca)},
                    {"ncm", p.ncm},
                    {"custo", money(p.custo)},
                    {"venda", money(p.venda)},
                    {"minimo", quantity(lowStock ? 6 : 0)},
                    {"medio", quantity(lowStock ? 24 : 0)},
                    {"balanca", p.weighed},
                    {"validade", p.weighed ? 3 : 180},
                    {"prateleira", QStringLiteral("CORREDOR %1").arg(g.codigo)},
                    {"box", QStringLiteral("G%1-P%2").arg(g.codigo).arg(1 + n % 5)},
                    {"comissao", percent(0)},
                    {"similar", text(similar)},
                    {"desconto", percent(chance(m_rng, 25) ? (chance(m_rng, 50) ? 500 : 1000) : 0)},
                    {"linha", str(g.linha)},
                    {"produto", words.join(u' ')},
                    {"codigo_grupo", g.codigo},
                    {"origem", 0},
                    {"data_ultima_atualizacao", m_today},
                    {"hora_ultima_atualizacao", QTime(8, 0)},
                    {"cstpis_cofins", QStringLiteral("49")},
                    {"qtde", dec(Decimal::fromUnits(qtde * 1'000))},
                    {"data_ultima_compra", m_today.addDays(-1 - below(m_rng, 60))},
                    {"data_ultima_venda", m_today.addDays(-1 - below(m_rng, 20))},
                    {"CST_CSOSN_ICMS", QStringLiteral("102")},
                    {"CFOP", QStringLiteral("5102")},
                    {"UN_Trib", p.un},
                    {"Qtde_Trib", 1},
                    {"codigo_balanca", p.weighed ? QVariant(p.codigoBalanca) : QVariant()},
                    {"apagado", false}};
        if (auto s = insertRow(m_db, "produtos", f); !s) return s;
        // Only a row that was inserted is kept, so products() lists the same rows as the table, in
        // code order.
        m_products.push_back(std::move(p));
        return {};
    }

private:
    Database& m_db;
    QDate m_today;
    // A reference to the caller's generator; the writer must not outlive it.
    std::mt19937& m_rng;
    std::vector<Product> m_products;
    // Keyed by the maker's company number. The count fills the last digits of the barcode before
    // the check digit.
    QHash<int, int> m_perCompany; // next item number per maker
};

Status fillGroupsAndProducts(Database& db, const QDate& today, std::vector<Product>& out) {
    // A fresh generator from DemoSeed on each run. Product data repeat exactly as long as the
    // definitions and the order of draws stay the same.
    std::mt19937 rng(DemoSeed);
    const std::vector<GroupDef> defs = groups();
    // Every group is inserted before any product, so each product's codigo_grupo names an existing
    // group.
    for (const GroupDef& g : defs)
        if (auto s = insertRow(db, "grupos", {{"codigo", g.codigo}, {"descricao", str(g.nome)}}); !s)
            return s;

    ProductWriter writer(db, today, rng);
    int similarCodes = 0;
    // Counts makers across all groups. The 81 makers give company numbers up to 1000+37×81 = 3997.
    // The number stays four digits up to 243 makers.
    int company = 0;
    for (const GroupDef& g : defs) {
        const QStringList marcas = str(g.marcas).split(u'|', Qt::SkipEmptyParts);
        // Each maker has its own GS1 company prefix and price level.
        std::vector<int> companies, priceLevel;
        for (qsizetype b = 0; b < marcas.size(); ++b) {
            companies.push_back(1000 + 37 * ++company);
            // Each maker's price level, 82 to 121 percent of the item's base price.
            priceLevel.push_back(82 + below(rng, 40));
        }
        // Runs on per group through the packaged items and then the weighed goods, so each
        // reference is the group's prefix plus its own number.
        int seq = 0;
        for (const ItemDef& item : g.itens) {
            const QStringList sizes = str(item.tamanhos).split(u'|');
            QStringList variants = str(item.variantes).split(u'|', Qt::SkipEmptyParts);
            // An item without variants gets one empty variant, so the loops still run once for it.
            if (variants.isEmpty()) variants << QString();
            // The first size is the one priced at item.centavos; the others are compared to it.
            const std::int64_t firstAmount = sizeAmount(sizes.first());
            for (const QString& variant : variants) {
                for (const QString& size : sizes) {
                    const std::int64_t amount = sizeAmount(size);
                    std::int64_t base = item.centavos;
                    // Larger sizes scale by amount and take 8% off. For 5KG rice priced 649 at
                    // 1KG: 649×5000/1000 = 3245, then ×92/100 = 2985. Sizes no larger than the
                    // first, or without a number, keep the base price.
                    if (firstAmount > 0 && amount > firstAmount) // larger packs cost less per kilo
                        base = item.centavos * amount / firstAmount * 92 / 100;
                    // Some items are alike across makers: the similarity window offers the others.
                    const QString similar = chance(rng, 35) ? zeros(++similarCodes, 6) : QString();
                    // The similar code above is drawn once per size, before the makers, so every
                    // maker's version of that item size shares it. About 35% of sizes get one.
                    for (qsizetype b = 0; b < marcas.size(); ++b) {
                        // Each maker carries a given item size with 90% chance. A maker that
                        // misses it gets no row and uses no barcode number.
                        if (!chance(rng, 90)) continue;
                        Product p;
                        QStringList parts = {str(item.nome)};
                        if (!variant.isEmpty()) parts << variant;
                        parts << marcas.at(b) << size;
                        // Name, variant if any, maker and size, cut to 60 characters.
                        p.descricao = parts.join(u' ').left(60);
                        p.marca = marcas.at(b);
                        p.un = str(item.un);
                        p.ref = str(g.prefixo) + zeros(++seq, 4);
                        // An item without a variant gives a key of the form "NAME||SIZE", the form
                        // fillKit looks for.
                        p.key = str(item.nome) + u'|' + variant + u'|' + size;
                        // Base 2985 at level 100 gives a shelf price of 2989. At level 82 it gives
                        // 2447, shelf-priced to 2449.
                        p.venda = shelfPrice(base * priceLevel[size_t(b)] / 100);
                        // Cost is 60 to 75 percent of the shelf price: 2989 at 60 gives 1793.
                        p.custo = p.venda * (60 + below(rng, 16)) / 100;
                        p.ncm = QString::fromLatin1(item.ncm);
                        if (auto s = writer.write(std::move(p), g, similar, companies[size_t(b)]); !s)
                            return s;
                    }
                }
            }
        }
        // The group's weighed goods follow its packaged items. They get unit KG, no barcode
        // (company 0), no similar code, and a cost of 62% of the kilo price.
        for (const WeighedDef& w : weighedGoods()) {
            if (w.grupo != g.codigo) continue;
            Product p;
            p.descricao = str(w.descricao);
            p.marca = str(w.marca);
            p.un = QStringLiteral("KG");
            p.ref = str(g.prefixo) + zeros(++seq, 4);
            p.venda = w.centavosKg;
            p.custo = w.centavosKg * 62 / 100;
            p.weighed = true;
            p.ncm = QString::fromLatin1(w.ncm);
            p.codigoBalanca = w.codigoBalanca;
            if (auto s = writer.write(std::move(p), g, QString(), 0); !s) return s;
        }
    }
    // out receives a copy of every written product in code order.
    out = writer.products();
    return {};
}

// The basic-needs basket sold as one item; selling it moves the stock of its components.
Status fillKit(Database& db, const QDate& today, std::vector<Product>& products) {
    struct Component {
        // In the form item name, "|", variant, "|", size, matching Product::key.
        const char16_t* key;
        int qtde;
    };
    const Component components[] = {
        {u"ARROZ BRANCO TIPO 1||5KG", 1},
        {u"FEIJÃO CARIOCA TIPO 1||1KG", 3},
        {u"ÓLEO DE SOJA||900ML", 2},
        {u"AÇÚCAR REFINADO||1KG", 2},
        {u"CAFÉ TORRADO E MOÍDO|TRADICIONAL|500G", 1},
    };
    // The kit takes the code after the last written product.
    const int kit = int(products.size()) + 1;
    std::int64_t custo = 0, venda = 0;
    std::vector<std::pair<const Product*, int>> chosen;
    for (const Component& c : components) {
        // The first product with the key is the first maker, in list order, whose draw kept that
        // item size, so the chosen maker depends on the random draws.
        const auto it = std::find_if(products.begin(), products.end(),
                                     [&](const Product& p) { return p.key == str(c.key); });
        // If every maker missed a component size, the second transaction fails with this message.
        if (it == products.end())
            return fail(QStringLiteral("Componente da cesta não encontrado: %1").arg(str(c.key)));
        // These pointers into products stay valid because nothing is added to the vector until
        // after the last prod1 row is written.
        chosen.push_back({&*it, c.qtde});
        custo += it->custo * c.qtde;
        venda += it->venda * c.qtde;
    }
    // The kit sells at 95% of its components' total, then shelf-priced: components worth 10 000
    // give 9500, stored as 9509.
    venda = shelfPrice(venda * 95 / 100);
    const QString descricao = QStringLiteral("CESTA BÁSICA FAMÍLIA");
    const QString ref = QStringLiteral("KIT0001");
    // The shop's prefix, item number 1 and a check digit.
    const QString barra = ean13(str(ShopBarcodePrefix) + zeros(1, 5));
    // The kit row gets a stock of 12, group 11, no similar code, and a search text built from its
    // description and reference.
    if (auto s =
            insertRow(db, "produtos",
                      {{"codigo", kit},
                       {"ref", ref},
                       {"descricao", descricao},
                       {"un", QStringLiteral("UN")},
                       {"barra", barra},
                       {"marca", QStringLiteral("VILA AURORA")},
                       {"ncm", QStringLiteral("10063021")},
                       {"custo", money(custo)},
                       {"venda", money(venda)},
                       {"minimo", quantity(0)},
                       {"balanca", false},
                       {"similar", QVariant()},
                       {"desconto", percent(0)},
                       {"linha", QStringLiteral("CESTAS")},
                       {"produto", QStringLiteral("%1 VILA AURORA CESTAS E KITS %2").arg(descricao, ref)},
                       {"codigo_grupo", 11},
                       {"origem", 0},
                       {"data_ultima_atualizacao", today},
                       {"cstpis_cofins", QStringLiteral("49")},
                       {"qtde", quantity(12)},
                       {"CST_CSOSN_ICMS", QStringLiteral("102")},
                       {"CFOP", QStringLiteral("5102")},
                       {"UN_Trib", QStringLiteral("UN")},
                       {"Qtde_Trib", 1},
                       {"apagado", false}});
        !s)
        return s;
    // One prod1 row per component, copying the component's reference, description, unit, maker and
    // current prices, and the kit quantity.
    for (const auto& [p, qtde] : chosen) {
        if (auto s = insertRow(db, "prod1",
                               {{"produto", kit},
                                {"codigo", p->codigo},
                                {"ref", p->ref},
                                {"descricao", p->descricao},
                                {"un", p->un},
                                {"marca", p->marca},
                                {"qtde", quantity(qtde)},
                                {"custo", money(p->custo)},
                                {"venda", money(p->venda)}});
            !s)
            return s;
    }
    // Only the code is kept. With no barcode and no key, the kit never becomes an offer candidate
    // or a kit component.
    Product k;
    k.codigo = kit;
    products.push_back(k);
    return {};
}

// Offers around `today`: running, finished, still to come, one for a few hours today and one that ends
// at noon today. An offer stays within its product's maximum discount (the product's own is raised to the
// offer's when lower), so a cashier sells it without a supervisor.
Status fillOffers(Database& db, const QDate& today, const std::vector<Product>& products) {
    // Packaged products with a barcode, excluding the kit; weighed goods have no barcode.
    std::vector<const Product*> candidates;
    for (const Product& p : products)
        if (!p.weighed && !p.barra.isEmpty() && !p.ref.startsWith(u"KIT")) candidates.push_back(&p);
    // Spread over the register, one product per offer.
    constexpr int Offers = 39;
    // The index size×i/39 spreads the offers over the candidates: with 390 candidates, offer 10
    // takes candidate 100. i must stay below Offers, and the blocks below use exactly 39.
    const auto pick = [&](int i) { return candidates[candidates.size() * size_t(i) / Offers]; };
    const auto offer = [&](const Product* p, int percentOff, QDate dti, QTime hi, QDate dtf, QTime hf,
                           bool ativo) {
        // Rounded up to the cent: never under the product's floor, its price less the discount.
        const std::int64_t price = std::max(p->custo + 1, (p->venda * (100 - percentOff) + 99) / 100);
        // Raises the product's maximum discount to the offer's when it is lower and never lowers
        // it: 15 is stored as 15.00.
        if (auto s = db.execute(QStringLiteral("UPDATE produtos SET desconto=? WHERE codigo=? AND desconto<?"),
                                {percent(percentOff * 100), p->codigo, percent(percentOff * 100)});
            !s)
            return s;
        return insertRow(db, "ofertas",
                         {{"codigo", p->codigo},
                          {"ref", p->ref},
                          {"venda", money(price)},
                          {"dti", dti},
                          {"hi", hi},
                          {"dtf", dtf},
                          {"hf", hf},
                          {"ativo", ativo}});
    };
    const QTime start(0, 0, 0);
    const QTime end(23, 59, 59);
    int i = 0;
    // Offers 0 to 23 are running: 10, 15 or 20% by i mod 3, started 3 to 7 days ago and ending 4
    // to 12 days from today.
    for (; i < 24; ++i)
        if (auto s = offer(pick(i), 10 + i % 3 * 5, today.addDays(-3 - i % 5), start,
                           today.addDays(4 + i % 9), end, true);
            !s)
            return s;
    // Offers 24 to 33 are finished and inactive. All started 45 days ago and ended 15 to 6 days
    // ago (i = 24 ended 11 days ago).
    for (; i < 34; ++i)
        if (auto s = offer(pick(i), 15, today.addDays(-45), start, today.addDays(-15 + i % 10), end, false);
            !s)
            return s;
    // Offers 34 to 36 are still to come: they start in 3 days and end in 10, at 12%.
    for (; i < 37; ++i)
        if (auto s = offer(pick(i), 12, today.addDays(3), start, today.addDays(10), end, true); !s) return s;
    // Offer 37 runs today from 8:00 to 18:00 at 20%. Offer 38 started two days ago and ends at
    // noon today at 25%.
    if (auto s = offer(pick(i++), 20, today, QTime(8, 0), today, QTime(18, 0), true); !s) return s;
    return offer(pick(i), 25, today.addDays(-2), start, today, QTime(12, 0), true);
}

// Returns false as soon as one of the six tables has a row. A failed count comes back as an error.
Result<bool> storeIsEmpty(Database& db) {
    for (const char* table : {"sistema", "produtos", "funcion", "formas", "cliente", "grupos"}) {
        auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.dialect().id(table)));
        if (!n) return fail(n.error());
        if (n.value().toLongLong() > 0) return false;
    }
    return true;
}

// Explicit codes leave PostgreSQL's identity sequences behind; the next code drawn must follow them.
Status resyncIdentities(Database& db) {
    // Other engines return at once. On PostgreSQL, rows inserted with explicit codes do not
    // advance the identity sequences.
    if (db.engine() != store::Engine::Postgres) return {};
    for (const char* table : {"produtos", "grupos", "funcion", "acesso", "formas", "desdobra", "cliente"}) {
        const QString t = db.dialect().id(table);
        // setval puts each codigo sequence at the table's largest code, so the next generated code
        // is one above it.
        auto s = db.scalar(
            QStringLiteral(
                "SELECT setval(pg_get_serial_sequence('%1','codigo'), (SELECT MAX(codigo) FROM %1))")
                .arg(t));
        if (!s) return fail(s.error());
    }
    return {};
}

} // namespace

// Refuses a store that already has data. It then fills it in two transactions: first the shop,
// fiscal settings, operators, payments and customers; then the product register, kit, offers and
// sequence resync.
Status fillDemoData(Database& banco, const QDate& today) {
    auto empty = storeIsEmpty(banco);
    if (!empty) return fail(empty.error());
    if (!empty.value())
        return fail(
            QStringLiteral("O banco já tem dados: a loja de demonstração só é criada num banco vazio."));
    {
        store::Transaction tx(banco);
        if (!tx.status().ok()) return tx.status();
        // The shop record comes first, and the steps run in list order; the first failure returns
        // before commit.
        for (auto step : {fillShop, fillFiscal, fillOperators, fillPayments}) {
            if (auto s = step(banco); !s) return s;
        }
        if (auto s = fillCustomers(banco, today); !s) return s;
        if (auto s = tx.commit(); !s) return s;
    }
    {
        // Products, kit and offers share one vector. The kit is appended before fillOffers runs,
        // which then leaves it out as it has no barcode.
        store::Transaction tx(banco);
        if (!tx.status().ok()) return tx.status();
        std::vector<Product> products;
        if (auto s = fillGroupsAndProducts(banco, today, products); !s) return s;
        if (auto s = fillKit(banco, today, products); !s) return s;
        if (auto s = fillOffers(banco, today, products); !s) return s;
        // Runs after the last row with an explicit code, inside the same transaction.
        if (auto s = resyncIdentities(banco); !s) return s;
        if (auto s = tx.commit(); !s) return s;
    }
    return {};
}

} // namespace quelvo::tools
