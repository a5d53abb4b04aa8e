// A shop with a few products, an attendant who holds the rights of the list utilities, and a sale in
// progress written straight into its local table.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "work_folder.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace quelvo::test {

// Parses texts written with a decimal comma, such as "5,50". The result is dereferenced without a
// check, so the text must parse.
inline Decimal dec(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// ctx is declared last, so it is destroyed before the clock and dialogs it was built from.
struct LojaDeTeste {
    PastaDeTrabalho pasta;
    // The fixed clock stamps every posting with the same day and time, and the tests compare dates
    // against it.
    FixedClock relogio{QDateTime(QDate(2024, 5, 10), QTime(14, 20, 5))};
    // Tests read the messages and beeps it records and preload its answers in respostas.
    ScriptedDialogs dialogs;
    // Null until prepara succeeds; banco() and dblocal() dereference it.
    std::unique_ptr<TerminalContext> ctx;

    // Empty when ready; otherwise why not (a missing PostgreSQL is reported by semServidor()).
    QString prepara(const QString& engine) {
        QString why;
        if (!pasta.prepara(engine, &why)) return why;
        // The store is opened from the prepared folder under a connection name built from "lista".
        auto tdm = store::Tdm::open(pasta.path(), connectionName(QStringLiteral("lista")));
        if (!tdm) return tdm.error();
        // The context is created only after the store opens, so an early return leaves ctx null.
        ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), relogio, dialogs,
                                                TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
        // Clears the shop tables so each test starts from the same rows, then adds attendant 2
        // with two access rows. The loop stops at the first failing statement and returns its
        // error; the statements after it do not run.
        for (const char* sql : {"DELETE FROM acessos", "DELETE FROM funcion", "DELETE FROM produtos",
                                "DELETE FROM perdas", "DELETE FROM devolve", "DELETE FROM estoque",
                                "DELETE FROM ofertas", "INSERT INTO funcion (codigo,nome) VALUES (2,'ANA')",
                                "INSERT INTO acessos (codigo,acesso) VALUES (2,213)",
                                "INSERT INTO acessos (codigo,acesso) VALUES (2,240)"})
            if (auto s = banco().execute(QString::fromLatin1(sql)); !s) return s.error();
        // Empties the local sale so only the lines a test adds are posted.
        if (auto s = dblocal().execute(QStringLiteral("DELETE FROM venda")); !s) return s.error();
        // The shop record holds the counters the count draws its number from.
        if (banco().scalar(QStringLiteral("SELECT COUNT(*) FROM sistema")).value().toLongLong() == 0)
            if (auto s = banco().execute(QStringLiteral("INSERT INTO sistema (movimento) VALUES (100)")); !s)
                return s.error();
        // Attendant 2 matches the inserted employee row, and the count tests expect attendant 2
        // and seller 4 on the rows they store.
        ctx->operador().atendenteCodigo = 2;
        ctx->venda().Venda_Vendedor_Codigo = 4;
        // An empty string means ready.
        return {};
    }

    // Both need ctx, so call them only after prepara succeeded.
    store::Database& banco() { return ctx->banco(); }
    store::Database& dblocal() { return ctx->dblocal(); }

    // qtde is the starting stock; price defaults to 5 and cost to 3; ref and description are built
    // from the code. Returns false if the insert fails.
    bool produto(qint64 codigo, const char* qtde, const char* venda = "5", const char* custo = "3") {
        return banco().execute(QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,produto,un,marca,linha,qtde,"
                                              "venda,custo,apagado) VALUES (?,?,?,?,'UN','MARCA','LINHA',?,?,?,?)"),
                               {codigo, QStringLiteral("R%1").arg(codigo), QStringLiteral("PRODUTO %1").arg(codigo),
                                QStringLiteral("PRODUTO %1").arg(codigo), QVariant::fromValue(dec(qtde)),
                                QVariant::fromValue(dec(venda)), QVariant::fromValue(dec(custo)), false})
            .ok();
    }
    // In these tests tipo 0 is a product line, 9 a service and 1 a receivable title. numero comes
    // back as the "similar" field of the rows posted from the line, e.g. the default "7".
    bool linha(qint64 codigo, int tipo, const char* qtde, const char* valor, bool promocao = false,
               const QString& numero = QStringLiteral("7")) {
        return dblocal()
            .execute(QStringLiteral("INSERT INTO venda (codigo,numero,ref,descricao,un,marca,linha,qtde,valor,"
                                    "promocao,tipo) VALUES (?,?,?,?,'UN','MARCA','LINHA',?,?,?,?)"),
                     {codigo, numero, QStringLiteral("R%1").arg(codigo), QStringLiteral("LINHA %1").arg(codigo),
                      QVariant::fromValue(dec(qtde)), QVariant::fromValue(dec(valor)), promocao, tipo})
            .ok();
    }

    // The table name is concatenated into the SQL, so pass only fixed names.
    qint64 conta(store::Database& db, const QString& tabela) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).value().toLongLong();
    }
    Decimal estoque(qint64 codigo) {
        return Decimal::fromVariant(
            banco().scalar(QStringLiteral("SELECT qtde FROM produtos WHERE codigo=?"), {codigo}).value());
    }
    // Lists the files in the folder's temp directory; the tests check that no "perdas_" or
    // "inventa_" file is left after a posting.
    QStringList diarios() {
        return QDir(QDir(pasta.path()).filePath(QStringLiteral("temp"))).entryList(QDir::Files);
    }
};

} // namespace quelvo::test
