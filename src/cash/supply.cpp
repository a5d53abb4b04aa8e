// Supply, withdrawal and expense: the checks, the rows and the log line of each.
#include "cash/supply.h"

#include "cash/detail.h"
#include "cash/movements.h"
#include "cash/operations.h"
#include "common/access.h"
#include "common/formats.h"
#include "store/counters.h"

#include <QRegularExpression>
#include <QUuid>

#include <functional>

namespace quelvo::cash {

namespace {

// Title of the notices shown by these operations.
const QString Titulo = QStringLiteral("* * *");

void diz(TerminalContext& ctx, const QString& mensagem) {
    ctx.dialogs().avisa(mensagem, Aviso, Titulo);
}

// A cash account or cost centre of sistema; an empty one (NULL or 0) takes the given default.
qint64 contaDoSistema(const store::Row& sistema, const char* campo, qint64 seVazio) {
    // Example: contacaixa NULL or 0 gives 1; 5 gives 5.
    const qint64 v = sistema.integer(QString::fromLatin1(campo), 0);
    return v == 0 ? seVazio : v;
}

// Timestamp written at the start of each log line.
QString momento(TerminalContext& ctx) {
    return ctx.clock().now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The shift must still be open in the store: money booked against a closed (or no) shift would never
// reach a closing.
bool exigeTurno(TerminalContext& ctx) {
    // A failure to read the shift also refuses the operation, with the read's error.
    auto c = cabecalhooperacao(ctx);
    if (!c) {
        ctx.dialogs().recusa(c.error());
        return false;
    }
    if (!c->turnoAberto) {
        ctx.dialogs().recusa(semTurnoAberto());
        return false;
    }
    return true;
}

// The typed fields cleaned once, then shared by the checks, the rows and the log line.
struct Preparo {
    Decimal valor;
    QString forma;
    QString descricao;
    QString documento;
};

Preparo prepara(const DadosOperacao& d) {
    Preparo p;
    // Text that does not parse becomes zero, which every caller rejects with its valor <= 0 check.
    p.valor = valoroperacao(d.valor).value_or(Decimal());
    p.forma = d.forma.trimmed();
    // Control characters and double quotes are removed before each field is cut to its width.
    p.descricao = textooperacao(d.descricao, LarguraDescricao);
    p.documento = textooperacao(d.documento, LarguraDocumento);
    return p;
}

// Fills the fields every movement shares. The caller sets entrada or saida, and sometimes forma
// and operador.
Movimento movimento(int status, qint64 n, const Preparo& p) {
    Movimento m;
    m.status = status;
    m.movimento = n;
    m.forma = p.forma;
    // The movement's columns are narrower than the cash book's.
    m.documento = p.documento.left(10);
    m.descricao = p.descricao.left(60);
    return m;
}

// Used in the description of the operation's journal entry.
QString nomeOperacao(OperacaoValores op) {
    switch (op) {
    case OperacaoValores::Suprimento:
        return QStringLiteral("Suprimento de caixa");
    case OperacaoValores::Sangria:
        return QStringLiteral("Sangria de caixa");
    case OperacaoValores::Despesa:
        return QStringLiteral("Despesa de caixa");
    }
    return {};
}

// Draws N, builds the rows with it and stores them as one operation.
std::optional<Lancamento> grava(TerminalContext& ctx, OperacaoValores op, const Preparo& p,
                                const operations::RunOptions& opcoes,
                                const std::function<Result<QList<store::Statement>>(qint64)>& linhas) {
    // Steps, in this order: draw a movement number, build the rows with it, journal them under a
    // new identity, run the journal, then report what happened. Every failure is shown to the
    // operator and gives nullopt, so the caller writes no log line.
    auto n = store::proximomovimento(ctx.banco());
    // A number below 1 is refused like a failed read, before any row is built.
    if (!n || n.value() < 1) {
        ctx.dialogs().recusa(n ? QStringLiteral("Não foi possível obter o número do movimento de caixa. "
                                                 "Nada foi gravado.")
                               : n.error());
        return std::nullopt;
    }
    auto st = linhas(n.value());
    if (!st) {
        ctx.dialogs().recusa(st.error());
        return std::nullopt;
    }

    operations::OperationIdentity id;
    id.kind = operations::OperationKind::CashMovement;
    // The identity is a fresh UUID. The journal file name is that UUID without its dashes, between
    // "caixa_" and ".txt".
    id.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString arquivo = id.id;
    arquivo.remove(u'-');
    id.file = QStringLiteral("caixa_") + arquivo + QStringLiteral(".txt");
    // The shift movement and its cash-book rows share the same number n.
    id.numero = n.value();
    id.movimento = n.value();
    id.total = p.valor;
    id.description = nomeOperacao(op) + QStringLiteral(" Nro.: ") + QString::number(n.value());
    operations::OperationJournal journal(ctx, id, opcoes);
    for (const store::Statement& s : st.value())
        if (auto a = journal.add(s); !a) {
            ctx.dialogs().recusa(a.error());
            return std::nullopt;
        }
    auto r = journal.run();
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return std::nullopt;
    }
    // Earlier outcomes are reported before the ran check, so the operator hears about them even
    // when nothing new ran.
    operations::tellOperator(ctx, r->earlier);
    // When the journal did not run this operation, there is no record and no log line.
    if (!r->ran) return std::nullopt;

    Lancamento l;
    l.operacao = op;
    l.movimento = n.value();
    l.valor = p.valor;
    l.forma = p.forma;
    l.descricao = p.descricao;
    l.documento = p.documento;
    // The date and time are read from the clock after the run.
    l.data = ctx.clock().today();
    l.hora = detail::agora(ctx.clock());
    return l;
}

// Builds: prefix, timestamp, " R$ ", trimmed value, " FORMA.:", method, plus " Obs:" and the
// description only when asked for and the description is not empty.
QString linhaDoLog(TerminalContext& ctx, const char* inicio, const Preparo& p, const QString& forma,
                   bool comObs) {
    QString s = QString::fromUtf8(inicio) + momento(ctx) + QStringLiteral(" R$ ") + formatavalor(p.valor).trimmed() +
                QStringLiteral(" FORMA.:") + forma;
    if (comObs && !p.descricao.isEmpty()) s += QStringLiteral(" Obs:") + p.descricao;
    return s;
}

// The path is reread only when sistema was reread; the first error is the one shown.
bool releConfiguracao(TerminalContext& ctx) {
    Status s = ctx.reabreSistema();
    if (s) s = ctx.reabrePath();
    if (!s) ctx.dialogs().recusa(s.error());
    return s.ok();
}

} // namespace

// Parses typed money into a value rounded to the cent, or nullopt. Examples: "1.234,56" gives
// 1234.56; "1.234" gives 1234, read as thousands; "12.5" does not fit the thousands form, so the
// point becomes a comma and it gives 12.50.
std::optional<Decimal> valoroperacao(QStringView texto) {
    QString t = texto.trimmed().toString();
    // The money format the field shows ("1.234,56") reads with its thousands points; any other point
    // was typed for the comma.
    static const QRegularExpression milhares(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3})+(,[0-9]*)?$"));
    if (milhares.match(t).hasMatch())
        t.remove(u'.');
    else
        t.replace(u'.', u',');
    // Accepts digits with an optional comma and decimals, or a comma followed by digits. "5," and
    // ",5" pass; ",", "-5" and letters fail.
    static const QRegularExpression forma(QStringLiteral("^[0-9]+(,[0-9]*)?$|^,[0-9]+$"));
    if (!forma.match(t).hasMatch()) return std::nullopt;
    // Digits beyond the sixth decimal do not change a value rounded to the cent.
    const int virgula = t.indexOf(u',');
    // Example: "1,12345678" is cut to "1,123456" before parsing.
    if (virgula >= 0 && t.size() - virgula - 1 > 6) t.truncate(virgula + 7);
    // More than 12 digits before the comma, leading zeros included, is refused.
    if ((virgula < 0 ? t.size() : virgula) > 12) return std::nullopt;
    t.replace(u',', u'.');
    // ",5" becomes "0.5" and "5," becomes "5", so the parser gets a complete number.
    if (t.startsWith(u'.')) t.prepend(u'0');
    if (t.endsWith(u'.')) t.chop(1);
    auto v = Decimal::parse(t);
    if (!v) return std::nullopt;
    // With half-even rounding, 0,125 gives 0,12 and 0,135 gives 0,14.
    const Decimal r = v->rounded(2, RoundingMode::HalfEven);
    // Values above ValorMaximo plus 0,99 are refused after rounding.
    if (r > Decimal::fromInt(ValorMaximo) + Decimal::parse(u"0.99").value()) return std::nullopt;
    return r;
}

// Drops carriage returns, line feeds, ESC and double quotes, then cuts the result to largura. The
// width is counted after the removals.
QString textooperacao(QStringView texto, int largura) {
    QString t;
    t.reserve(texto.size());
    for (QChar c : texto) {
        if (c == u'\r' || c == u'\n' || c == QChar(0x1b) || c == u'"') continue;
        t += c;
    }
    return t.left(largura);
}

QString semTurnoAberto() {
    return QStringLiteral("Não há turno aberto neste terminal.");
}

// With no open shift in the terminal state, returns turnoAberto false without an error. The store
// is then asked for that shift only if it is still not closed, so a shift closed elsewhere also
// gives false.
Result<CabecalhoOperacao> cabecalhooperacao(TerminalContext& ctx) {
    CabecalhoOperacao c;
    if (!ctx.turno().turno_aberto) return c;
    auto row = ctx.banco().firstRow(
        QStringLiteral("SELECT pdv.numero,pdv.codigo,pdv.terminal,funcion.nome FROM pdv LEFT JOIN funcion ON "
                       "funcion.codigo=pdv.codigo WHERE pdv.numero=? AND pdv.fechou IS NOT TRUE"),
        {ctx.turno().turno_numero});
    if (!row) return fail(row.error());
    if (row->isEmpty()) return c;
    c.turnoAberto = true;
    c.turno = row->integer(QStringLiteral("numero"));
    c.terminal = row->text(QStringLiteral("terminal"));
    c.operador = row->integer(QStringLiteral("codigo"));
    // The LEFT JOIN leaves the name empty when the opener is not in funcion.
    c.nomeOperador = row->text(QStringLiteral("nome"));
    c.autorizou = ctx.operador().quem;
    c.nomeAutorizou = ctx.operador().nomequem;
    c.forma = ctx.path().text(QStringLiteral("ZV_formatroco")).trimmed();
    return c;
}

std::optional<Lancamento> gravasuprimento(TerminalContext& ctx, const DadosOperacao& dados,
                                     const operations::RunOptions& opcoes) {
    // The shift is checked and the configuration reread before the typed value is looked at.
    if (!exigeTurno(ctx) || !releConfiguracao(ctx)) return std::nullopt;
    const Preparo p = prepara(dados);
    if (p.valor <= Decimal() || p.forma.isEmpty()) {
        diz(ctx, QStringLiteral("Não foi especificado valor para o suprimento !"));
        return std::nullopt;
    }
    // The supply goes back to the cash book at closing under the change method: without one the shop
    // would never see this money again.
    const QString troco = ctx.path().text(QStringLiteral("ZV_formatroco")).trimmed();
    // An empty change method skips the query. Its invalid QVariant is then refused by the next
    // check, the same as a method missing from formas.
    auto existe = troco.isEmpty()
                      ? Result<QVariant>(QVariant())
                      : ctx.banco().scalar(QStringLiteral("SELECT codigo FROM formas WHERE descricao=?"), {troco});
    if (!existe) {
        ctx.dialogs().recusa(existe.error());
        return std::nullopt;
    }
    if (!existe->isValid() || existe->isNull()) {
        ctx.dialogs().recusa(QStringLiteral("A forma de pagamento do troco (ZV_formatroco) não está configurada "
                                            "ou não existe no cadastro de formas. O suprimento não foi "
                                            "realizado !"));
        return std::nullopt;
    }
    // Only amounts above 1000 ask for confirmation and permission 217; exactly 1000,00 goes
    // through.
    if (p.valor > Decimal(1000)) {
        ctx.dialogs().beep();
        if (!ctx.dialogs().avisa(
                QStringLiteral("O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?!"), Pergunta,
                Titulo))
            return std::nullopt;
        OperatorState& op = ctx.operador();
        if (!pedesenha(ctx.banco(), ctx.dialogs(), op, 217, op.pedirsenha)) {
            ctx.dialogs().recusa(QStringLiteral("Usuário não aurtorizado a realizar a operação! (217)"));
            return std::nullopt;
        }
        // After the password, the operator who authorised it is recorded as the one who did it.
        op.quemfez = op.quem;
        op.nomequemfez = op.nomequem;
    }

    // Copied once after the reread, so every row built in the closure uses the same account
    // settings.
    const store::Row sistema = ctx.sistema();
    auto l = grava(ctx, OperacaoValores::Suprimento, p, opcoes, [&](qint64 n) -> Result<QList<store::Statement>> {
        Movimento m = movimento(OpSuprimento, n, p);
        m.entrada = p.valor;
        // The movement is booked under the change method, while its cash-book row keeps the typed
        // method.
        m.forma = troco;
        auto mov = instrucaomovimento(ctx, m);
        if (!mov) return fail(mov.error());
        // Mirrored in the cash book: money put into the drawer leaves the shop's cash.
        store::Statement caixa{
            QStringLiteral("INSERT INTO caixa (data,hora,descricao,documento,entrada,saida,forma,movimento,"
                           "movimentocaixa,id,terminal,status,origem,caixa,serial,operador) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {ctx.clock().today(), detail::agora(ctx.clock()),
             (QStringLiteral("SUPRIMENTO - ") + p.descricao).left(LarguraDescricao), p.documento,
             detail::valor(0), detail::valor(p.valor), p.forma, n, n, 71, ctx.terminal().nome,
             QStringLiteral("INCLUSÃO"), QStringLiteral("ZV BALCAO"), contaDoSistema(sistema, "contacaixa", 1),
             ctx.terminal().endereco, ctx.operador().atendenteCodigo}};
        return QList<store::Statement>{mov.value(), caixa};
    });
    // The log line names the change method, not the typed one.
    if (l) ctx.registralog(linhaDoLog(ctx, "SUPRIMENTO REALIZADO EM ", p, troco, false));
    return l;
}

std::optional<Lancamento> gravasangria(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes) {
    const Preparo p = prepara(dados);
    // Nothing typed: the withdrawal does nothing and says nothing.
    if (p.valor <= Decimal() || p.forma.isEmpty()) return std::nullopt;
    if (!exigeTurno(ctx) || !releConfiguracao(ctx)) return std::nullopt;
    const store::Row sistema = ctx.sistema();
    auto l = grava(ctx, OperacaoValores::Sangria, p, opcoes, [&](qint64 n) -> Result<QList<store::Statement>> {
        Movimento m = movimento(OpSangria, n, p);
        m.saida = p.valor;
        // Unlike supply and expense, the withdrawal records the signed-in operator on the
        // movement.
        m.operador = ctx.operador().quem;
        auto mov = instrucaomovimento(ctx, m);
        if (!mov) return fail(mov.error());
        // The cash book receives the withdrawn money as an entrada, the opposite side of the
        // movement's saida.
        store::Statement caixa{
            QStringLiteral("INSERT INTO caixa (data,descricao,documento,forma,entrada,saida,movimento,"
                           "movimentocaixa,status,origem,hora,id,terminal,caixa,serial,operador) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {ctx.clock().today(), p.descricao, p.documento, p.forma, detail::valor(p.valor), detail::valor(0), n,
             n, QStringLiteral("INCLUSÃO"), QStringLiteral("BALCAO"), detail::agora(ctx.clock()), 81,
             ctx.terminal().nome, contaDoSistema(sistema, "contacaixa", 1), ctx.terminal().endereco,
             ctx.operador().atendenteCodigo}};
        return QList<store::Statement>{mov.value(), caixa};
    });
    if (l) ctx.registralog(linhaDoLog(ctx, "SANGRIA REALIZADA EM ", p, p.forma, true));
    return l;
}

std::optional<Lancamento> gravadespesa(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes) {
    // The order is: shift check, then the four required fields (with a beep), and only then the
    // configuration reread.
    if (!exigeTurno(ctx)) return std::nullopt;
    const Preparo p = prepara(dados);
    if (p.forma.isEmpty() || p.valor <= Decimal() || p.descricao.trimmed().isEmpty() ||
        p.documento.trimmed().isEmpty()) {
        ctx.dialogs().beep();
        diz(ctx, QStringLiteral("Falta dados para efetivar o lançamento !"));
        return std::nullopt;
    }
    if (!releConfiguracao(ctx)) return std::nullopt;
    const store::Row sistema = ctx.sistema();
    auto l = grava(ctx, OperacaoValores::Despesa, p, opcoes, [&](qint64 n) -> Result<QList<store::Statement>> {
        // Booked under the withdrawal code, so the summaries group expenses with withdrawals.
        Movimento m = movimento(OpSangria, n, p);
        m.saida = p.valor;
        auto mov = instrucaomovimento(ctx, m);
        if (!mov) return fail(mov.error());
        const QDate hoje = ctx.clock().today();
        const QTime agora = detail::agora(ctx.clock());
        // The account defaults to 1 when empty; the cost centres default to 0.
        const qint64 conta = contaDoSistema(sistema, "contasangria", 1);
        const qint64 ccdespesas = sistema.integer(QStringLiteral("ccdespesas"), 0);
        // The first cash-book row brings the value into the contasangria account under cost centre
        // cccaixa. The next row takes it out again under the expense cost centre.
        store::Statement saida{
            QStringLiteral("INSERT INTO caixa (data,descricao,documento,forma,entrada,saida,movimento,"
                           "movimentocaixa,status,origem,hora,id,terminal,caixa,serial,operador,cc) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {hoje, p.descricao, p.documento, p.forma, detail::valor(p.valor), detail::valor(0), n, n,
             QStringLiteral("INCLUSÃO"), QStringLiteral("BALCAO"), agora, 81, ctx.terminal().nome, conta,
             ctx.terminal().endereco, ctx.operador().atendenteCodigo,
             sistema.integer(QStringLiteral("cccaixa"), 0)}};
        // The cash book draws its own key (nro); the expense is found by its movement number.
        store::Statement gasto{
            QStringLiteral("INSERT INTO caixa (data,hora,descricao,documento,entrada,saida,forma,movimento,"
                           "movimentocaixa,id,terminal,status,origem,caixa,serial,operador,cc) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {hoje, agora, p.descricao, p.documento, detail::valor(0), detail::valor(p.valor), p.forma, n, n, 10,
             ctx.terminal().nome, QStringLiteral("INCLUSÃO"), QStringLiteral("DESPESAS"), conta,
             ctx.terminal().endereco, ctx.operador().quem, ccdespesas}};
        // The expense's key nro is the movement number n. Its conta reads contacaixa with 0, not
        // 1, when empty.
        store::Statement despesas{
            QStringLiteral("INSERT INTO despesas (nro,data,descricao,documento,valor,forma,movimento,"
                           "movimentocaixa,classe,conta,cc) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
            {n, hoje, p.descricao, p.documento, detail::valor(p.valor), p.forma, n, n, 2,
             sistema.integer(QStringLiteral("contacaixa"), 0), ccdespesas}};
        // All four rows go through one journal operation under the same movement number.
        return QList<store::Statement>{mov.value(), saida, gasto, despesas};
    });
    if (l) ctx.registralog(linhaDoLog(ctx, "DESPESA REALIZADA EM ", p, p.forma, true));
    return l;
}

} // namespace quelvo::cash
