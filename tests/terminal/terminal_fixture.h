// A terminal on a scratch store for the item-entry tests: scripted windows, an attendant, products and
// titles.
#pragma once

#include "app/context.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "terminal/item_entry.h"
#include "testsupport.h"
#include "tools/workdir.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace quelvo::test {

using terminal::ConsultaPreco;
using terminal::FiltroProdutos;

// Test double for the product search window: every call is logged in `pedidos`, and the answers
// queued in `escolhas` are handed out one per call.
struct ScriptedSearch : terminal::ProductSearch {
    QList<FiltroProdutos> pedidos;
    std::deque<std::optional<qint64>> escolhas; // nothing left: the operator gives up
    // The filter is logged before the queue is checked, so a call that gives up is still visible
    // to the test. Two queued answers serve two opens, front first.
    std::optional<qint64> escolheProduto(TerminalContext&, const FiltroProdutos& filtro) override {
        pedidos << filtro;
        if (escolhas.empty()) return std::nullopt;
        auto e = escolhas.front();
        escolhas.pop_front();
        return e;
    }
};

// Test double for the similar-products window: each open logs the "codigo" of the product it
// opened on, and every call returns the same `escolha`.
struct ScriptedSimilar : terminal::SimilarSearch {
    QList<qint64> pedidos;
    std::optional<qint64> escolha;
    std::optional<qint64> escolheSimilar(TerminalContext&, const store::Row& produto) override {
        pedidos << produto.integer(QStringLiteral("codigo"));
        return escolha;
    }
};

// Test double for the price check: each item shown is logged, and the answer is `vende`. It starts
// false, so the sale is declined unless a test sets it.
struct ScriptedPriceCheck : terminal::PriceCheck {
    QList<ConsultaPreco> vistos;
    bool vende = false;
    bool confirmaVenda(TerminalContext&, const ConsultaPreco& item) override {
        vistos << item;
        return vende;
    }
};

// Loader that only logs each customer code it is asked to load, in order.
struct RecordedCustomers : terminal::CustomerRecordLoader {
    QList<qint64> carregados;
    void carregaDestinatario(TerminalContext&, qint64 codigo) override { carregados << codigo; }
};

// Fixed instant for the fixture's FixedClock, so anything the code stamps with the time compares
// equal across runs. The shopping-list test checks its insertion date against it.
inline QDateTime agoraDoTeste() {
    return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
}

// The attendant signed in at the terminal, and a supervisor who holds every right of the entry.
constexpr qint64 Atendente = 3;
// Seeded with a password and given the rights listed in the constructor. The attendant gets rights
// only through concede().
constexpr qint64 Supervisor = 2;
// Shift number written into the context, which the constructor marks as open.
constexpr qint64 Turno = 41;

// Turns a literal into a Decimal; the text must parse, since the result is taken without a check.
inline Decimal dec(const char* texto) {
    return Decimal::parse(QString::fromLatin1(texto)).value();
}

// Each step of the constructor can fail; it then leaves the reason in m_why and ok() false. Tests
// must check ok() before using ctx(), entry(), row(), banco() or dblocal(), because those
// dereference pointers that stay null on failure.
class TerminalFixture {
public:
    // Builds the terminal on an embedded store ("sqlite") or on the test server ("pg").
    explicit TerminalFixture(const QString& engine = QStringLiteral("sqlite")) {
        store::PathConnection c;
        c.local = engine == u"sqlite";
        // The pg engine needs a scratch database; when the server is not there, the fixture stops
        // here with the server's error.
        if (!c.local) {
            m_pg = std::make_unique<PgScratch>();
            if (!m_pg->ok()) {
                m_why = m_pg->error();
                return;
            }
            conectaAoPg(c, *m_pg);
        }
        // Builds the store in the temporary folder, embedded or pointing at the scratch database
        // as `c` says.
        if (auto s = tools::prepareWorkDir(m_dir.path(), c); !s) {
            m_why = s.error();
            return;
        }
        auto tdm = store::Tdm::open(m_dir.path(), connectionName(QStringLiteral("terminal")));
        if (!tdm) {
            m_why = tdm.error();
            return;
        }
        // The context takes the opened store together with the public clock and dialogs members.
        // Those members are declared first, so they exist here and outlive the context.
        m_ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), clock, dialogs,
            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
        // The attendant fills the acting-user fields (the attendant, `quem` and `quemfez`), as if
        // signed in.
        auto& op = m_ctx->operador();
        op.atendenteCodigo = op.quem = op.quemfez = Atendente;
        op.atendenteNome = op.nomequem = op.nomequemfez = QStringLiteral("JOAO CAIXA");
        m_ctx->turno().turno_aberto = true;
        m_ctx->turno().turno_numero = Turno;
        // Seeds the attendant (no password), the supervisor (with one) and customer 1. After that,
        // path and system settings are read again so the context sees the seeded store; any
        // failure stops here.
        const QString func =
            QStringLiteral("INSERT INTO funcion (codigo,nome,codenome,senha) VALUES (?,?,?,?)");
        if (!banco().execute(func,
                             {Atendente, QStringLiteral("JOAO CAIXA"), QStringLiteral("JOAO"), QString()}) ||
            !banco().execute(func, {Supervisor, QStringLiteral("MARIA"), QStringLiteral("MARIA"),
                                    QStringLiteral("S3NHA")}) ||
            !banco().execute(QStringLiteral("INSERT INTO cliente (codigo,nome) VALUES (1,'CONSUMIDOR')")) ||
            !m_ctx->reabrePath() || !m_ctx->reabreSistema()) {
            m_why = QStringLiteral("semente do teste");
            return;
        }
        // The supervisor gets each of these rights; each concede() fails the test through QVERIFY
        // if its insert fails.
        for (int direito : {223, 227, 236, 238, 241, 252})
            concede(Supervisor, direito);
        // Customer 1 is the 'CONSUMIDOR' row seeded above.
        m_ctx->venda().terminal_consumidor = 1;
        // The entry window gets the scripted doubles, so its searches and confirmations answer
        // from the test's script; the last window is left null.
        m_entry = std::make_unique<terminal::ItemEntry>(
            *m_ctx, terminal::Janelas{&busca, &similar, &consulta, &clientes, nullptr});
        // Set only after every step above has succeeded.
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    const QString& why() const { return m_why; }

    TerminalContext& ctx() { return *m_ctx; }
    SaleState& venda() { return m_ctx->venda(); }
    terminal::ItemEntry& entry() { return *m_entry; }
    terminal::EntryRow& row() { return m_entry->row(); }
    store::Database& banco() { return m_ctx->banco(); }
    store::Database& dblocal() { return m_ctx->dblocal(); }

    // Sets the operation mode first, then starts a new item, so the fresh item is set up under
    // that mode.
    void modo(int formaoperacao) {
        venda().formaoperacao = formaoperacao;
        m_entry->novoprod();
    }
    // A terminal setting (a column of path), read again as the window does.
    void opcao(const char* campo, const QVariant& valor) {
        // `campo` is pasted into the SQL as a column name and the UPDATE has no WHERE, so every
        // path row changes. Reading path again makes the context see the new value.
        QVERIFY(dblocal().execute(QStringLiteral("UPDATE path SET %1=?").arg(QString::fromLatin1(campo)),
                                  {valor}));
        QVERIFY(m_ctx->reabrePath());
    }
    // Grants one right by inserting an acessos row for the given code.
    void concede(qint64 codigo, int direito) {
        QVERIFY(banco().execute(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (?,?)"),
                                {codigo, direito}));
    }
    // Same, for the signed-in attendant.
    void concede(int direito) { concede(Atendente, direito); }

    // A product; `extra` adds columns (names are the test's own constants).
    void produto(qint64 codigo, const QString& ref, const QString& barra, const QString& descricao,
                 const char* venda, const QVariantMap& extra = {}) {
        // Default columns: the description also fills "produto", unit UN, stock 50, not deleted.
        QStringList cols = {
            QStringLiteral("codigo"),    QStringLiteral("ref"),     QStringLiteral("barra"),
            QStringLiteral("descricao"), QStringLiteral("produto"), QStringLiteral("un"),
            QStringLiteral("venda"),     QStringLiteral("qtde"),    QStringLiteral("apagado")};
        QVariantList vals = {
            codigo, ref,  barra, descricao, descricao, QStringLiteral("UN"), QVariant::fromValue(dec(venda)),
            50,     false};
        // An extra key that names a default column replaces that value in place; e.g. {"apagado",
        // true} overwrites index 8. Any other key appends a new column.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (const auto i = cols.indexOf(it.key()); i >= 0) {
                vals[i] = it.value();
                continue;
            }
            cols << it.key();
            vals << it.value();
        }
        // One "?" per column, so the values bind by position.
        QVERIFY(banco().execute(
            QStringLiteral("INSERT INTO produtos (%1) VALUES (%2)")
                .arg(cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u',')),
            vals));
    }

    // Types `texto` in the item field and presses Enter.
    terminal::Desfecho digita(const QString& texto) {
        // Puts the text in the item field; confirmaItem reads the field from there.
        row().edtref = texto;
        return m_entry->confirmaItem();
    }
    // Types `texto` and then the prefix key.
    bool prefixo(const QString& texto, QChar tecla) {
        row().edtref = texto;
        return m_entry->teclaPrefixo(tecla);
    }

    // Reads the sale's lines from the local store; a failed read is not checked.
    QList<store::Row> linhas() { return terminal::linhasDaVenda(dblocal()).value(); }
    // The table name is pasted into the SQL, so only fixed names from the tests belong here.
    qint64 conta(store::Database& db, const char* tabela) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela)))
            .value()
            .toLongLong();
    }
    QString workDir() const { return m_dir.path(); }

    // Public so tests can queue answers and read what was logged. The constructor hands these
    // doubles to the context and the entry by reference.
    FixedClock clock{agoraDoTeste()};
    ScriptedDialogs dialogs;
    ScriptedSearch busca;
    ScriptedSimilar similar;
    ScriptedPriceCheck consulta;
    RecordedCustomers clientes;

private:
    // Destroyed in reverse order: entry, context, scratch database, then the folder. Connections
    // therefore close before the database is dropped and the files are removed.
    QTemporaryDir m_dir;
    std::unique_ptr<PgScratch> m_pg;
    std::unique_ptr<TerminalContext> m_ctx;
    std::unique_ptr<terminal::ItemEntry> m_entry;
    bool m_ok = false;
    QString m_why;
};

// Shared data function: one "engine" column, with a row for the embedded store and a row for the
// server.
inline void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace quelvo::test
