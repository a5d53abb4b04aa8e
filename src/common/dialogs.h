// The dialogs service: how logic asks the operator something. The real one shows the windows; the
// scripted one (tests) answers from a queue and records what was shown.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quelvo {

// Alert kinds: a notice has only "ESC - Voltar"; a question also "ENTER - OK".
enum TipoAviso { Aviso = 0, Pergunta = 1 };

// What the customer alert window shows.
struct AvisoCliente {
    qint64 codigo = 0;
    QString nome;
    QStringList dados;    // further lines: document, phone, address
    QString observacoes;  // the notes file of the customer
};

struct Periodo {
    QDate inicio;
    QDate fim;
};

// An operator found by the password window.
struct OperadorAutorizado {
    qint64 codigo = 0;
    QString nome;
};

// Checks what was typed at the password window; nothing when refused.
using VerificaSenha = std::function<std::optional<OperadorAutorizado>(const QString& usuario, const QString& senha)>;
// What a scanned badge turned out to be: nobody's, or an employee who may or may not hold the right.
struct ResultadoCracha {
    bool encontrado = false;
    std::optional<OperadorAutorizado> operador;  // set only when the employee holds the right
};
// Looks an employee badge up.
using VerificaCracha = std::function<ResultadoCracha(const QString& cracha)>;

// A wait notice on screen while long work runs; it closes when this object goes away.
class AvisoEspera {
public:
    virtual ~AvisoEspera() = default;
    virtual void atualiza(const QString& linha1, const QString& linha2) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The system's default sound, before a warning or a refusal.
    virtual void beep() = 0;
    // Notice (tipo 0) or question (tipo 1); true only when a question was confirmed.
    virtual bool avisa(const QString& linha1, int tipo, const QString& linha2) = 0;
    // The long alert with a list of lines; without a list it is `avisa`.
    virtual bool avisalista(const QString& linha1, const QString& linha2, const std::optional<QStringList>& lista,
                            bool monoespacado, int tipo) = 0;
    // A notice that closes itself after `espera` milliseconds (no countdown when 0 or less).
    virtual void avisatef(const QString& texto, int tipo, int espera) = 0;
    virtual void avisocliente(const AvisoCliente& cliente) = 0;
    virtual std::unique_ptr<AvisoEspera> aviso(const QString& titulo, const QString& linha1,
                                               const QString& linha2) = 0;
    // The chosen date; 01/01/1800 when cancelled.
    virtual QDate pedirdata(const QString& rodape, const QDate& data) = 0;
    // The period, or nothing when cancelled.
    virtual std::optional<Periodo> pedirperiodo() = 0;
    // The password window for right `acesso`: the operator who authorised, or nothing.
    virtual std::optional<OperadorAutorizado> pedesenha(int acesso, const VerificaSenha& verifica,
                                                        const VerificaCracha& cracha) = 0;

    // Refusal convention: beep, then the alert with "* * *" as its second line.
    void recusa(const QString& mensagem) {
        beep();
        avisa(mensagem, Aviso, QStringLiteral("* * *"));
    }
};

// The date a cancelled date prompt returns.
inline QDate dataCancelada() { return QDate(1800, 1, 1); }

} // namespace quelvo
