// A terminal on a scratch store of either engine, with a shop record, for the customer register's tests.
#pragma once

#include "app/context.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quelvo::test {

// Holds everything a TerminalContext is built on: a fixed clock, scripted dialogs, a scratch
// folder and, for pg only, a scratch server. Its helpers return false instead of aborting, so a
// seed can chain them with && and report one failure.
struct CustomerTerminal {
    // Stamps written by saves compare exactly against this instant; a test may move it with set(),
    // as foto does to add milliseconds.
    FixedClock clock{QDateTime(QDate(2024, 3, 25), QTime(10, 30, 15))};
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    // Stays null on the sqlite engine; for pg it owns the scratch server that the prepared work
    // folder connects to.
    std::unique_ptr<PgScratch> pg;
    std::unique_ptr<TerminalContext> ctx; // last: it goes before its store and folder

    store::Database& banco() { return ctx->banco(); }
    // Runs one statement with bound values and logs the store's error as a warning, so a failed
    // seed shows why; only the success flag is returned.
    bool exec(const QString& sql, const QVariantList& values = {}) {
        auto s = banco().execute(sql, values);
        if (!s) qWarning("%s", qPrintable(s.error()));
        return s.ok();
    }
    // A customer with the given columns.
    bool cliente(qint64 codigo, const QString& nome, const QVariantMap& outros = {}) {
        // Column names are spliced into the SQL as given, but every value, including those from
        // outros, is bound to a placeholder.
        QStringList colunas{QStringLiteral("codigo"), QStringLiteral("nome")};
        QVariantList valores{codigo, nome};
        for (auto it = outros.begin(); it != outros.end(); ++it) {
            colunas << it.key();
            valores << it.value();
        }
        // repeated(n) yields "?," n times and chopped(1) drops the last comma; with two extra
        // columns there are four names and "?,?,?,?".
        return exec(QStringLiteral("INSERT INTO cliente (%1) VALUES (%2)")
                        .arg(colunas.join(u','), QStringLiteral("?,").repeated(colunas.size()).chopped(1)),
                    valores);
    }
    // Path of the customer's notes file under the context's data folder; code 50 gives
    // documentos/obscli_50.txt. The file need not exist.
    QString notas(qint64 codigo) const {
        return QDir(ctx->pastadados()).filePath(QStringLiteral("documentos/obscli_%1.txt").arg(codigo));
    }
};

// A terminal of branch 7 whose attendant (ANA, code 2) holds the rights in `direitos`; nullptr with
// `why` when the engine is not available.
inline std::unique_ptr<CustomerTerminal> abreTerminal(const QString& engine, QString* why,
                                                      const QList<int>& direitos = {}) {
    auto t = std::make_unique<CustomerTerminal>();
    store::PathConnection c;
    // Any engine name other than sqlite selects PostgreSQL.
    c.local = engine == u"sqlite";
    if (!c.local) {
        t->pg = std::make_unique<PgScratch>();
        // An unreachable server yields nullptr with its error, which ABRE_TERMINAL turns into a
        // skip for pg rows.
        if (!t->pg->ok()) {
            *why = t->pg->error();
            return nullptr;
        }
        conectaAoPg(c, *t->pg);
    }
    // The work folder is prepared with the chosen connection before Tdm::open reads it.
    if (auto s = tools::prepareWorkDir(t->dir.path(), c); !s) {
        *why = s.error();
        return nullptr;
    }
    auto tdm = store::Tdm::open(t->dir.path(), connectionName(QStringLiteral("cust")));
    if (!tdm) {
        *why = tdm.error();
        return nullptr;
    }
    t->ctx = std::make_unique<TerminalContext>(
        std::move(tdm.value()), t->clock, t->dialogs,
        TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("10.0.0.7")});
    // The attendant is employee 2, seeded below as ANA; every right in direitos is granted to this
    // same code.
    t->ctx->operador().atendenteCodigo = 2;
    t->ctx->operador().atendenteNome = QStringLiteral("ANA");
    // Seeds branch 7 with the customer counter at 200, so the next new customer gets 201, three
    // employees and the consumer record 1; && stops at the first failed insert.
    bool ok = t->exec(QStringLiteral(
                  "INSERT INTO sistema (codigo,filial,CLI_Numero_sequencial) VALUES (1,7,200)")) &&
              t->exec(QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (1,'AUTOMATICO')")) &&
              t->exec(QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (2,'ANA')")) &&
              t->exec(QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (3,'BETO')")) &&
              t->cliente(1, QStringLiteral("CONSUMIDOR"));
    for (int d : direitos)
        ok = ok && t->exec(QStringLiteral("INSERT INTO acessos (codigo,acesso) VALUES (2,?)"), {d});
    // The system and path rows are reread only after seeding; a failure in seeding or in either
    // reread gives the same message.
    if (!ok || !t->ctx->reabreSistema() || !t->ctx->reabrePath()) {
        *why = QStringLiteral("could not seed the store");
        return nullptr;
    }
    return t;
}

// Data rows for engine-parametrised tests: one sqlite row and one pg row, each carrying the engine
// name abreTerminal expects.
inline void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace quelvo::test

// Opens the terminal of the row's engine, skipping the row when PostgreSQL is not there (failing where
// it must be).
#define ABRE_TERMINAL(var, engine, ...)                                                                      \
    QString why_##var;                                                                                       \
    auto var = quelvo::test::abreTerminal(engine, &why_##var __VA_OPT__(, ) __VA_ARGS__);                    \
    if (!var && (engine) == u"sqlite") QFAIL(qPrintable(why_##var));                                         \
    QUELVO_REQUIRE_DB(var, why_##var)
