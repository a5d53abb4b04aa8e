// A dialogs service for tests: answers from a script and records what the operator would have seen.
#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <deque>

namespace quelvo::test {

// What a password prompt receives in a script: typed user and password, or a scanned badge, or Esc.
struct Senha {
    QString usuario;
    QString senha;
    QString cracha;
    bool cancela = false;

    static Senha digitada(QString u, QString s) { return Senha{std::move(u), std::move(s), {}, false}; }
    static Senha deCracha(QString c) { return Senha{{}, {}, std::move(c), false}; }
    static Senha cancelada() { return Senha{{}, {}, {}, true}; }
};

class ScriptedDialogs : public Dialogs {
public:
    // Answers, consumed in order by the calls that ask something.
    std::deque<bool> respostas;           // avisa / avisalista questions
    std::deque<QDate> datas;              // pedirdata
    std::deque<std::optional<Periodo>> periodos;
    std::deque<Senha> senhas;             // pedesenha

    // What was shown.
    QStringList mensagens;                // "linha1 | linha2"
    QList<int> senhasPedidas;             // the rights asked for
    int beeps = 0;

    void beep() override { ++beeps; }
    bool avisa(const QString& linha1, int tipo, const QString& linha2) override {
        mensagens << linha1 + QStringLiteral(" | ") + linha2;
        if (tipo != Pergunta)
            return false;
        if (respostas.empty())
            return false;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    bool avisalista(const QString& linha1, const QString& linha2, const std::optional<QStringList>& lista, bool,
                    int tipo) override {
        const bool r = avisa(linha1, tipo, linha2);
        if (lista)
            mensagens.last() += QStringLiteral(" | ") + lista->join(u'/');
        return r;
    }
    void avisatef(const QString& texto, int, int) override { mensagens << texto; }
    void avisocliente(const AvisoCliente& c) override { mensagens << QStringLiteral("cliente %1").arg(c.codigo); }
    std::unique_ptr<AvisoEspera> aviso(const QString& titulo, const QString& l1, const QString& l2) override {
        mensagens << titulo + QStringLiteral(" | ") + l1 + QStringLiteral(" | ") + l2;
        struct Nada : AvisoEspera {
            void atualiza(const QString&, const QString&) override {}
        };
        return std::make_unique<Nada>();
    }
    QDate pedirdata(const QString&, const QDate& data) override {
        if (datas.empty())
            return data;
        const QDate d = datas.front();
        datas.pop_front();
        return d;
    }
    std::optional<Periodo> pedirperiodo() override {
        if (periodos.empty())
            return std::nullopt;
        auto p = periodos.front();
        periodos.pop_front();
        return p;
    }
    std::optional<OperadorAutorizado> pedesenha(int acesso, const VerificaSenha& verifica,
                                                const VerificaCracha& cracha) override {
        senhasPedidas << acesso;
        if (senhas.empty())
            return std::nullopt;
        const Senha s = senhas.front();
        senhas.pop_front();
        if (s.cancela)
            return std::nullopt;
        if (!s.cracha.isEmpty())
            return cracha(s.cracha).operador;
        // The window upper-cases what is typed.
        return verifica(s.usuario.toUpper(), s.senha.toUpper());
    }
};

} // namespace quelvo::test
