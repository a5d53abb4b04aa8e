// A shop with recorded sales to print, a receipt printer listening on loopback, and a terminal (context)
// working on them.
#pragma once

#include "app/context.h"
#include "doubles/receipt_printer.h"
#include "closing/document_numbers.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "work_folder.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quelvo::test {

// A loopback port nobody listens on.
inline quint16 portaFechada() {
    // Port 0 makes the OS choose a free loopback port. The server closes when s leaves scope, so
    // nothing listens on the returned port afterwards.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The same instant on every run, so anything printed from the clock is identical between runs and
// can match golden files.
inline QDateTime agora() {
    return QDateTime(QDate(2024, 2, 29), QTime(20, 15, 0));
}

// The sales of the shop.
enum VendaTeste : qint64 {
    // These values are the cupom numbers that LojaImpressao::semeia inserts.
    VendaDinheiro = 101,  // two items (one with 10 % off), paid in cash with change; one item returned
    VendaParcelada = 102, // down payment and two instalments, identifiers, delivery address, a term
    VendaTitulos = 103,   // settled two receivable titles, one of them in part
};

// Owns the working folder and the terminal context. ctx stays null until prepara succeeds, so
// every other member except dir() needs a successful prepara first.
class LojaImpressao {
    // The folder and the scratch database outlive the terminal that works on them.
    PastaDeTrabalho m_pasta;

public:
    // clock and dialogs are declared before ctx, so they are destroyed after the context that was
    // built with them.
    FixedClock clock{agora()};
    ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;

    // The working folder, the store of `engine` and the shop; false (with `why`) when not available.
    bool prepara(const QString& engine, QString* why) {
        // why carries the folder's own error text when the engine cannot be prepared.
        if (!m_pasta.prepara(engine, why))
            return false;
        auto tdm = store::Tdm::open(m_pasta.path(), connectionName(QStringLiteral("impressao")));
        if (!tdm) {
            *why = tdm.error();
            return false;
        }
        // The open store moves into the context, which owns it from here on; the terminal is
        // identified as caixa-01, the terminal recorded on the seeded sales.
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), clock, dialogs,
            TerminalIdentity{QStringLiteral("caixa-01"), QStringLiteral("10.0.0.7")});
        // Sets attendant code 1, the first staff row that semeia inserts into funcion.
        ctx->operador().atendenteCodigo = 1;
        ctx->operador().atendenteNome = QStringLiteral("ANA");
        // Seeding runs only after the context exists, because it writes through ctx's databases
        // and folder.
        if (auto s = semeia(); !s) {
            *why = s.error();
            return false;
        }
        // Starts with no printer name and model 1, the 40-column CP850 model seeded above.
        return usa(QString(), 1, why);
    }

    // The receipt printer and model of the terminal, and its settings read again.
    bool usa(const QString& impressora, qint64 modelo, QString* why = nullptr) {
        // The UPDATE has no WHERE, so it sets both columns on every row of path.
        auto s = ctx->dblocal().execute(
            QStringLiteral("UPDATE path SET ZV_Nome_Impressora_80mm=?,ZV_Impressora_modelo=?"),
            {impressora, modelo});
        // Each step runs only when the one before succeeded; the settings are reread, so the
        // context sees the new printer without being reopened.
        if (s) s = ctx->reabrePath();
        if (s) s = ctx->reabreSistema();
        // why is optional here, so the first error is reported only when the caller gives
        // somewhere to put it.
        if (!s && why) *why = s.error();
        return s.ok();
    }

    // Sets one column of path on every row and rereads path only. Unlike usa it does not reread
    // sistema and gives no error text, only false.
    bool ajusta(const QString& campo, const QVariant& valor) {
        return ctx->dblocal().execute(QStringLiteral("UPDATE path SET ") + campo + QStringLiteral("=?"),
                                      {valor}) &&
               ctx->reabrePath();
    }

    // Reads the NFC-e number stored on the sale's cupom row; a null column reads as 0 through
    // toLongLong.
    qint64 nfceDaVenda(qint64 venda) {
        return ctx->banco()
            .scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"), {venda})
            .value()
            .toLongLong();
    }

    QString dir() const { return m_pasta.path(); }

private:
    // Converts the UTF-8 literal to QString and binds the values positionally to its ?
    // placeholders.
    Status executa(store::Database& db, const char* sql, const QVariantList& valores) {
        return db.execute(QString::fromUtf8(sql), valores);
    }

    // Seeds the shop, staff, customers, products, payment methods, three sales, two receivables,
    // two printer models and the term file. The amounts agree. Sale 101: 149.90 + 2 × 14.90 =
    // 179.70, less 14.99 (10 % of 149.90), totals 164.71 against 200 in cash. Sale 102: 2 × 149.90
    // + 3 × 9.90 = 329.50, plus 10.50 in charges, totals 340 = 40 + 150 + 150. Sale 103 totals
    // 253.75 = 153.75 + 100.
    Status semeia() {
        store::Database& b = ctx->banco();
        store::Database& l = ctx->dblocal();
        // Every sale and settlement falls on the same day as the fixed clock.
        const QDate dia(2024, 2, 29);
        // Text is built from UTF-16 literals, so accented names keep their characters whatever the
        // source encoding.
        const auto s = [](const char16_t* t) { return QString::fromUtf16(t); };
        // Money is bound as Decimal values parsed from text, so an amount like 14.99 is never
        // passed as a binary floating-point number.
        const auto dec = [](const char* t) { return Decimal::parse(QString::fromLatin1(t))->toVariant(); };
        // One statement: the database it runs on, its SQL and the values bound to it, in
        // placeholder order.
        struct Passo {
            store::Database& db;
            const char* sql;
            QVariantList valores;
        };
        // The statements run in list order. b is ctx's banco() database, which holds the shop and
        // sales; l is its dblocal() database, which holds the printer models and path settings.
        const QList<Passo> passos = {
            {b,
             "INSERT INTO sistema "
             "(codigo,fantasia,razao,endereco,nro,complemento,bairro,cidade,uf,telefone,cnpj,ie,"
             "movimento) VALUES (1,?,?,?,?,?,?,?,?,?,?,?,0)",
             {s(u"CASA DAS PANELAS"), s(u"Panelas & Utilidades Ltda"), s(u"Rua das Acácias"), s(u"120"),
              s(u"Loja 2"), s(u"Centro"), s(u"Campinas"), s(u"SP"), s(u"(19) 3232-1000"),
              s(u"12.345.678/0001-95"), s(u"244.123.456.119")}},
            {b, "INSERT INTO funcion (codigo,nome) VALUES (1,'ANA')", {}},
            {b, "INSERT INTO funcion (codigo,nome) VALUES (2,'BETO VENDEDOR')", {}},
            {b, "INSERT INTO acessos (codigo,acesso) VALUES (1,246)", {}},
            {b, "INSERT INTO cliente (codigo,nome) VALUES (1,'CONSUMIDOR')", {}},
            {b,
             "INSERT INTO cliente "
             "(codigo,nome,endereco,numero,complemento,bairro,cidade,uf,cep,fone,email,cnpj,ie) "
             "VALUES (2,?,?,?,?,?,?,?,?,?,?,?,?)",
             {s(u"MARIA APARECIDA SOUZA"), s(u"Av. Brasil"), s(u"1500"), s(u"Ap 31"), s(u"Jardim Guanabara"),
              s(u"Campinas"), s(u"SP"), s(u"13070-000"), s(u"(19) 99876-5432"), s(u"maria@email.com.br"),
              s(u"123.456.789-09"), s(u"12.345.678-9")}},
            {b,
             "INSERT INTO produtos (codigo,ref,descricao,un,barra,marca) VALUES (10,?,?,?,?,?)",
             {s(u"PN-045"), s(u"PANELA DE PRESSÃO 4,5 LITROS"), s(u"UN"), s(u"7890000000105"), s(u"FORTIS")}},
            {b,
             "INSERT INTO produtos (codigo,ref,descricao,un,barra,marca) VALUES (11,?,?,?,?,?)",
             {s(u"CP-190"), s(u"COPO AMERICANO 190ML"), s(u"UN"), s(u"7890000000112"), s(u"VIDRALUX")}},
            {b,
             "INSERT INTO produtos (codigo,ref,descricao,un,barra,marca) VALUES (12,?,?,?,?,?)",
             {s(u"CL-30"), s(u"COLHER DE PAU 30CM"), s(u"UN"), s(u"7890000000129"), s(u"MADEIRAL")}},
            {b,
             "INSERT INTO formas (descricao,evento,imprimirtermo,imprimeadicional) VALUES ('DINHEIRO',0,?,?)",
             {false, false}},
            {b,
             "INSERT INTO formas (descricao,evento,imprimirtermo,imprimeadicional) VALUES "
             "('CREDIARIO',1,?,?)",
             {true, false}},

            // Sale 101: cash, with change; the first item 10 % off; one unit of it came back later.
            {b,
             "INSERT INTO cupom "
             "(numero,data,hora,codigo,produtos,servicos,desconto,arredondamento,taxa_desc_total,"
             "encargos,despesas,total,vendedor,terminal) VALUES (101,?,?,1,?,0,?,0,0,0,0,?,2,'caixa-01')",
             {dia, QTime(18, 45, 10), dec("179.70"), dec("14.99"), dec("164.71")}},
            {b,
             "INSERT INTO cupom1 (numero,item,codigo,qtde,valor,custo,desconto) VALUES "
             "(101,10101,10,1,?,0,10)",
             {dec("149.90")}},
            {b,
             "INSERT INTO cupom1 (numero,item,codigo,qtde,valor,custo,desconto) VALUES "
             "(101,10102,11,2,?,0,0)",
             {dec("14.90")}},
            {b,
             "INSERT INTO cupom2 (numero,dup,venc,valor,forma,pgto,evento) VALUES "
             "(101,?,?,200,'DINHEIRO',?,0)",
             {closing::documentoParcela(101, 1), dia, true}},
            {b, "INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (101,10101,1)", {}},

            // Sale 102: down payment and two instalments with charges, for a registered customer.
            {b,
             "INSERT INTO cupom "
             "(numero,data,hora,codigo,produtos,servicos,desconto,arredondamento,taxa_desc_total,"
             "encargos,despesas,total,vendedor,terminal) VALUES (102,?,?,2,?,0,0,0,0,?,0,?,2,'caixa-01')",
             {dia, QTime(19, 2, 33), dec("329.50"), dec("10.50"), dec("340.00")}},
            {b,
             "INSERT INTO cupom1 (numero,item,codigo,qtde,valor,custo,desconto) VALUES "
             "(102,10201,10,2,?,0,0)",
             {dec("149.90")}},
            {b,
             "INSERT INTO cupom1 (numero,item,codigo,qtde,valor,custo,desconto) VALUES "
             "(102,10202,12,3,?,0,0)",
             {dec("9.90")}},
            {b,
             "INSERT INTO cupom13 (numero,item,codigo,descricao_alternativa) VALUES (102,10201,10,?)",
             {s(u"PANELA PRESSÃO INOX 4,5L")}},
            {b,
             "INSERT INTO cupom2 (numero,dup,venc,valor,forma,pgto,evento) VALUES "
             "(102,?,?,40,'DINHEIRO',?,0)",
             {closing::documentoParcela(102, 1), dia, true}},
            {b,
             "INSERT INTO cupom2 (numero,dup,venc,valor,forma,pgto,evento) VALUES "
             "(102,?,?,150,'CREDIARIO',?,1)",
             {closing::documentoParcela(102, 2), QDate(2024, 3, 29), false}},
            {b,
             "INSERT INTO cupom2 (numero,dup,venc,valor,forma,pgto,evento) VALUES "
             "(102,?,?,150,'CREDIARIO',?,1)",
             {closing::documentoParcela(102, 3), QDate(2024, 4, 29), false}},
            {b,
             "INSERT INTO cupom9 (numero,id1,id2,id3,id4) VALUES (102,?,'',?,'')",
             {s(u"PEDIDO 778"), s(u"OBRA CENTRO")}},
            {b,
             "INSERT INTO cupom10 (numero,enderecoentrega,bairroentrega,cidadeentrega,obsentrega) VALUES "
             "(102,?,?,?,?)",
             {s(u"Rua Sete de Setembro, 45"), s(u"Vila Nova"), s(u"Sumaré"), s(u"Entregar após 14h")}},
            {b,
             "INSERT INTO cupom11 (numero,item,codigo,ref,descricao,un,marca,qtde,status) "
             "VALUES (102,102001,10,?,?,'UN',?,2,'A')",
             {s(u"PN-045"), s(u"PANELA DE PRESSÃO 4,5 LITROS"), s(u"FORTIS")}},

            // Sale 103: two receivable titles settled, the second one in part.
            {b,
             "INSERT INTO cupom "
             "(numero,data,hora,codigo,produtos,servicos,desconto,arredondamento,taxa_desc_total,"
             "encargos,despesas,total,vendedor,terminal) VALUES (103,?,?,2,0,0,0,0,0,0,0,?,1,'caixa-01')",
             {dia, QTime(19, 30, 0), dec("253.75")}},
            {b, "INSERT INTO cupom16 (numero,cr_nro) VALUES (103,501)", {}},
            {b, "INSERT INTO cupom16 (numero,cr_nro) VALUES (103,502)", {}},
            {b,
             "INSERT INTO cr "
             "(nro,codigo,nome,data,descricao,documento,vencimento,valor,juro,multa,jurop,multap,"
             "dtbaixa,vlpgto) VALUES (501,2,?,?,?,?,?,150,?,?,?,?,?,?)",
             {s(u"MARIA APARECIDA SOUZA"), QDate(2024, 1, 15), s(u"CREDIARIO 1/2"),
              closing::documentoParcela(90, 2), QDate(2024, 2, 15), dec("2.25"), dec("1.50"), dec("1.5"),
              dec("1"), dia, dec("153.75")}},
            {b,
             "INSERT INTO cr "
             "(nro,codigo,nome,data,descricao,documento,vencimento,valor,juro,multa,jurop,multap,"
             "dtbaixa,vlpgto) VALUES (502,2,?,?,'',?,?,150,0,0,0,0,?,100)",
             {s(u"MARIA APARECIDA SOUZA"), QDate(2024, 1, 15), closing::documentoParcela(90, 3),
              QDate(2024, 3, 15), dia}},

            // Two printer models: 40 columns in CP850 and 48 in CP860.
            {l,
             "INSERT INTO iescpos "
             "(codigo,descricao,inicializar,ativa_negrito,desativa_negrito,ativa_comprimido,"
             "desativa_comprimido,ativa_expandido,desativa_expandido,guilhotina,gaveta,barras,avanco,largura,"
             "largura_comprimido,pagina_codigo) VALUES (1,'ESC/POS 80mm CP850','#27#64#27#116#2','#27#69#1',"
             "'#27#69#0','#27#33#1','#27#33#0','#27#33#32','#27#33#0','#29#86#66#0','#27#112#0#25#250',"
             "'#29#107#2',3,40,56,'CP850')",
             {}},
            {l,
             "INSERT INTO iescpos "
             "(codigo,descricao,inicializar,ativa_negrito,desativa_negrito,ativa_comprimido,"
             "desativa_comprimido,ativa_expandido,desativa_expandido,guilhotina,gaveta,barras,avanco,largura,"
             "largura_comprimido,pagina_codigo) VALUES (2,'ESC/POS 80mm 48 colunas CP860','#27#64#27#116#3',"
             "'#27#69#1','#27#69#0','#27#33#1','#27#33#0','#27#33#32','#27#33#0','#29#86#66#0',"
             "'#27#112#0#25#250','#29#107#2',2,48,64,'CP860')",
             {}},
            {l,
             "UPDATE path SET idpdv1='Pedido',idpdv2='Obra',idpdv3='Local',ZV_termo_cupom80mm_1=?",
             {s(u"Trocas somente com este comprovante.")}},
        };
        // The first failing statement stops seeding; the error names the first 60 characters of
        // its SQL.
        for (const Passo& p : passos)
            if (auto st = executa(p.db, p.sql, p.valores); !st)
                return fail(QString::fromUtf8(p.sql).left(60) + QStringLiteral(": ") + st.error());
        // The term of commitment the credit methods print.
        const QString documentos = QDir(ctx->pastadados()).filePath(QStringLiteral("documentos"));
        // The result of mkpath is not checked; if the folder is missing, the open below fails and
        // reports termo.txt.
        QDir().mkpath(documentos);
        QFile termo(QDir(documentos).filePath(QStringLiteral("termo.txt")));
        if (!termo.open(QIODevice::WriteOnly)) return fail(QStringLiteral("termo.txt"));
        termo.write(QStringLiteral(
                        "Declaro que recebi as mercadorias acima e\npagarei as parcelas nos vencimentos.\n")
                        .toUtf8());
        return {};
    }
};

// Data function for tests that take an engine column: each such test runs once for sqlite and once
// for pg.
inline void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

// Compares printed bytes with the golden file `nome`.bin; with QUELVO_GOLDEN_UPDATE set, writes it.
inline bool confereGolden(const QString& nome, const QByteArray& bytes, QString* diferenca) {
    // Golden files are found under QUELVO_SOURCE; if it is unset, QDir of an empty path resolves
    // against the current directory.
    const QString arquivo =
        QDir(qEnvironmentVariable("QUELVO_SOURCE"))
            .filePath(QStringLiteral("tests/printing/golden/") + nome + QStringLiteral(".bin"));
    QFile f(arquivo);
    // In update mode the bytes replace the golden file and the check passes without comparing.
    if (qEnvironmentVariableIsSet("QUELVO_GOLDEN_UPDATE")) {
        // Truncate drops the tail of a longer old file; a short write counts as failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            *diferenca = QStringLiteral("cannot write ") + arquivo;
            return false;
        }
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *diferenca = QStringLiteral("missing ") + arquivo;
        return false;
    }
    // Splitting on newline bytes lets the report point at the first line that differs, not just
    // say the files differ.
    const QList<QByteArray> esperado = f.readAll().split('\n');
    const QList<QByteArray> obtido = bytes.split('\n');
    for (qsizetype i = 0; i < qMax(esperado.size(), obtido.size()); ++i) {
        const QByteArray e = esperado.value(i), o = obtido.value(i);
        if (e != o) {
            *diferenca = QStringLiteral("%1 line %2:\n expected %3\n      got %4")
                             .arg(nome)
                             .arg(i + 1)
                             .arg(QString::fromLatin1(e.toHex(' ')), QString::fromLatin1(o.toHex(' ')));
            return false;
        }
    }
    // Reached only when every line, and so the line count, matches.
    return true;
}

} // namespace quelvo::test
