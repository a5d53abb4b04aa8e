// A working folder with a shared store of either engine, and terminals (contexts) working on it.
#pragma once

#include "app/context.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "work_folder.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace quelvo::test {

// Two names alike in their first 15 characters: a terminal name cut short would make them one.
inline QString terminalA() {
    return QStringLiteral("caixa-loja-centro-01.quelvo.lan");
}
inline QString terminalB() {
    return QStringLiteral("caixa-loja-centro-02.quelvo.lan");
}

inline QDateTime momento() {
    return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
}

// The scripted operator; `enquantoPergunta` runs once, when the next question is shown, to let another
// connection act while this terminal waits for its operator.
class CashDialogs : public ScriptedDialogs {
public:
    std::function<void()> enquantoPergunta;
    bool avisa(const QString& l1, int tipo, const QString& l2) override {
        if (tipo == Pergunta && enquantoPergunta) std::exchange(enquantoPergunta, nullptr)();
        return ScriptedDialogs::avisa(l1, tipo, l2);
    }
};

// One running terminal: its clock, its scripted operator and its context.
struct Terminal {
    FixedClock clock{momento()};
    CashDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;
};

class CashStore {
public:
    // Prepares the folder and the store; false (with `why`) when the engine is not available.
    bool prepare(const QString& engine, QString* why) {
        return m_pasta.prepara(engine, why);
    }

    // A terminal named `nome` with attendant `atendente` signed in. Call it from the thread that uses it.
    std::unique_ptr<Terminal> terminal(const QString& nome, qint64 atendente, QString* why = nullptr) {
        auto tdm = store::Tdm::open(m_pasta.path(), connectionName(QStringLiteral("cash")));
        if (!tdm) {
            if (why) *why = tdm.error();
            return nullptr;
        }
        auto t = std::make_unique<Terminal>();
        t->ctx = std::make_unique<TerminalContext>(std::move(tdm.value()), t->clock, t->dialogs,
                                                   TerminalIdentity{nome, QStringLiteral("10.0.0.7")});
        t->ctx->operador().atendenteCodigo = atendente;
        t->ctx->operador().quem = atendente;
        t->ctx->operador().quemfez = atendente;
        return t;
    }

    // The shop record with its movement counter, two operators and three payment methods.
    static bool seed(store::Database& banco) {
        const QStringList sql = {
            QStringLiteral("INSERT INTO sistema (codigo,movimento) VALUES (1,0)"),
            QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (1,'ANA')"),
            QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (2,'BETO')"),
            QStringLiteral("INSERT INTO formas (descricao,evento) VALUES ('DINHEIRO',0)"),
            QStringLiteral("INSERT INTO formas (descricao,evento) VALUES ('CARTAO PAYGO',2)"),
            QStringLiteral("INSERT INTO formas (descricao,evento) VALUES ('CREDIARIO',1)"),
        };
        for (const QString& s : sql)
            if (!banco.execute(s)) return false;
        return true;
    }

    QString logText() const {
        QFile f(QDir(m_pasta.path())
                    .filePath(QStringLiteral("qfx_log/ZV_log_%1.txt")
                                  .arg(momento().toString(QStringLiteral("yyyyMMdd")))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString dir() const { return m_pasta.path(); }

private:
    PastaDeTrabalho m_pasta;
};

inline qint64 count(store::Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).value().toLongLong();
}

inline qint64 shiftsOf(store::Database& db, const QString& terminal) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pdv WHERE terminal=?"), {terminal})
        .value()
        .toLongLong();
}

inline void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace quelvo::test
