// Recording a confirmed operation once: the pending identifier, the journal, its one transaction, and
// what a restarted terminal does with a recording it did not finish.
#include "closing/recording.h"

#include "cash/movements.h"
#include "closing/recording_script.h"
#include "store/counters.h"
#include "store/journal.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace quelvo::closing {

namespace {

using store::Database;
using store::Row;

// One recording kept in the local store until its sale's lines are emptied.
struct Pendente {
    QString id;
    qint64 numero = 0;
    qint64 movimento = 0;
    QString arquivo; // the journal's name inside temp
};

void avisaEtapa(const OpcoesGravacao& o, EtapaGravacao e) {
    if (o.etapa) o.etapa(e);
}

// The operation stored under a recording identifier, when it is there.
Result<std::optional<VendaGravada>> vendaDaGravacao(Database& banco, const QString& id) {
    auto row = banco.firstRow(QStringLiteral("SELECT g.numero,g.movimento,g.total,g.cliente,cliente.nome "
                                             "FROM gravacoes g LEFT JOIN cliente ON cliente.codigo=g.cliente "
                                             "WHERE g.id=?"),
                              {id});
    if (!row) return fail(row.error());
    if (row->isEmpty()) return std::optional<VendaGravada>{};
    VendaGravada v;
    v.numero = row->integer(QStringLiteral("numero"));
    v.movimento = row->integer(QStringLiteral("movimento"));
    v.total = row->decimal(QStringLiteral("total"));
    v.cliente = row->integer(QStringLiteral("cliente"));
    v.nomeCliente = row->text(QStringLiteral("nome"));
    return std::optional<VendaGravada>(v);
}

// The journal's first statement: the identifier with what the cashier is told if the terminal stops
// before it hears back. First, so that a second run of the same journal stops at once on the key.
Status gravaIdentificador(TerminalContext& ctx, const DadosFechamento& dados, const NumerosGravacao& n,
                          store::Journal& jornal) {
    const qint64 cliente =
        dados.cliente != 0 ? dados.cliente : ctx.venda().Venda_Codigo_Cliente.trimmed().toLongLong();
    const QDateTime agora = ctx.clock().now();
    return jornal.add(QStringLiteral("INSERT INTO gravacoes (id,numero,movimento,tipo_operacao,cliente,total,"
                                     "terminal,data,hora) VALUES (?,?,?,?,?,?,?,?,?)"),
                      {n.gravacao, n.numero, n.movimento, dados.tipo_operacao, cliente,
                       QVariant::fromValue(dados.totalAPagar), ctx.terminal().nome.left(60), agora.date(),
                       QTime(agora.time().hour(), agora.time().minute(), agora.time().second())});
}

Result<QString> caminhoDoDiario(TerminalContext& ctx, const QString& arquivo) {
    return store::journalPath(ctx.workDir(), arquivo);
}

void apagaDiario(TerminalContext& ctx, const QString& arquivo) {
    if (auto caminho = caminhoDoDiario(ctx, arquivo)) QFile::remove(caminho.value());
}

// The sale is in the store: its lines leave the terminal together with the pending identifier, in one
// local transaction, so a crash in between leaves both (and the next start finds the sale again).
Status conclui(TerminalContext& ctx, const QString& id) {
    Database& local = ctx.dblocal();
    store::Transaction tx(local);
    if (!tx.status().ok()) return tx.status();
    for (const char* sql : {"DELETE FROM venda", "DELETE FROM venda1", "DELETE FROM venda2"})
        if (auto s = local.execute(QString::fromLatin1(sql)); !s) return s;
    if (auto s = local.execute(QStringLiteral("DELETE FROM gravacao WHERE id=?"), {id}); !s) return s;
    return tx.commit();
}

// The recording did not reach the store and never will: its identifier and journal go, the sale's
// lines stay for the cashier to confirm again.
Status descarta(TerminalContext& ctx, const Pendente& p) {
    apagaDiario(ctx, p.arquivo);
    return ctx.dblocal().execute(QStringLiteral("DELETE FROM gravacao WHERE id=?"), {p.id});
}

QString numeroUltima(qint64 numero) {
    // Six digits at least; a longer number is kept whole.
    return QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
}

// Row locks on the products the journal's stock statements change, taken first and in code order:
// terminals selling the same products in different orders then queue instead of deadlocking.
// SQLite needs none: its write transaction holds the whole file from the start.
QList<store::Statement> travasDeProdutos(Database& banco, const store::Journal& jornal) {
    if (banco.engine() != store::Engine::Postgres) return {};
    QSet<qint64> codigos;
    for (const store::Statement& s : jornal.statements())
        if (s.sql.startsWith(QLatin1String("UPDATE produtos SET "), Qt::CaseInsensitive) &&
            s.sql.endsWith(QLatin1String(" WHERE codigo=?"), Qt::CaseInsensitive) && !s.values.isEmpty())
            codigos.insert(s.values.constLast().toLongLong());
    if (codigos.isEmpty()) return {};
    QList<qint64> ordem(codigos.begin(), codigos.end());
    std::sort(ordem.begin(), ordem.end());
    QStringList marcas;
    QVariantList valores;
    for (qint64 c : ordem) {
        marcas << QStringLiteral("?");
        valores << c;
    }
    return {{QStringLiteral("SELECT codigo FROM produtos WHERE codigo IN (%1) ORDER BY codigo FOR UPDATE")
                 .arg(marcas.join(u',')),
             valores}};
}

Status executa(TerminalContext& ctx, store::Journal& jornal, const OpcoesGravacao& opcoes) {
    store::Journal::ExecuteOptions o;
    o.first = travasDeProdutos(ctx.banco(), jornal);
    if (opcoes.etapa)
        o.checkpoint = [&](store::Journal::Point p) {
            opcoes.etapa(p == store::Journal::Point::BeforeCommit ? EtapaGravacao::AntesDoCommit
                                                                  : EtapaGravacao::Commit);
        };
    return jornal.execute(ctx.banco(), o);
}

Result<QList<Pendente>> pendentes(TerminalContext& ctx) {
    auto rows = ctx.dblocal().rows(QStringLiteral("SELECT * FROM gravacao ORDER BY criado"));
    if (!rows) return fail(rows.error());
    QList<Pendente> out;
    for (const Row& r : rows.value())
        out.append(Pendente{r.text(QStringLiteral("id")), r.integer(QStringLiteral("numero")),
                            r.integer(QStringLiteral("movimento")), r.text(QStringLiteral("arquivo"))});
    return out;
}

// A stored sale found for a pending recording: the terminal lets go of its lines and says so.
Result<std::optional<VendaGravada>> encerraGravada(TerminalContext& ctx, const Pendente& p, VendaGravada v) {
    if (auto s = conclui(ctx, p.id); !s) return fail(s.error());
    apagaDiario(ctx, p.arquivo);
    v.aviso = avisovendajagravada(v.numero);
    ctx.venda().Venda_Numero_Ultima = numeroUltima(v.numero);
    ctx.registralog(QStringLiteral("GRAVAÇÃO INTERROMPIDA DA VENDA NRo.:%1 CONCLUÍDA").arg(v.numero));
    return std::optional<VendaGravada>(std::move(v));
}

Result<std::optional<VendaGravada>> resolve(TerminalContext& ctx, const Pendente& p) {
    Database& banco = ctx.banco();
    auto gravada = vendaDaGravacao(banco, p.id);
    if (!gravada)
        return fail(QStringLiteral("Não foi possível conferir a gravação da venda NRo.: %1 !\n%2")
                        .arg(p.numero)
                        .arg(gravada.error()));
    if (gravada.value()) return encerraGravada(ctx, p, *gravada.value());

    // Not in the store. A complete journal of this recording may still be committing on a dead
    // connection: running it again under the same identifier is safe either way, since the key of
    // gravacoes lets only one of the two commit.
    std::optional<store::Journal> jornal;
    if (auto caminho = caminhoDoDiario(ctx, p.arquivo); caminho && QFile::exists(caminho.value())) {
        if (auto j = store::Journal::load(caminho.value()); j && j->complete() && j->recordingId() == p.id)
            jornal = std::move(j).value();
    }
    if (jornal) {
        const Status s = executa(ctx, *jornal, {});
        auto depois = vendaDaGravacao(banco, p.id);
        if (!depois)
            return fail(QStringLiteral("Não foi possível conferir a gravação da venda NRo.: %1 !\n%2")
                            .arg(p.numero)
                            .arg(depois.error()));
        if (depois.value()) return encerraGravada(ctx, p, *depois.value());
        ctx.registralog(QStringLiteral("GRAVAÇÃO INTERROMPIDA DA VENDA NRo.:%1 NÃO PÔDE SER REFEITA: %2")
                            .arg(p.numero)
                            .arg(s.ok() ? QString() : s.error()));
    } else {
        ctx.registralog(QStringLiteral("GRAVAÇÃO INTERROMPIDA DA VENDA NRo.:%1 DESCARTADA").arg(p.numero));
    }
    if (auto s = descarta(ctx, p); !s) return fail(s.error());
    return std::optional<VendaGravada>{};
}

} // namespace

QString avisovendajagravada(qint64 numero) {
    return QStringLiteral("Venda NRo.: %1 já gravada.").arg(numero);
}

Result<std::optional<VendaGravada>> resolvegravacaopendente(TerminalContext& ctx) {
    auto lista = pendentes(ctx);
    if (!lista) return fail(lista.error());
    // Only one recording runs at a time, so there is at most one; any older one is resolved too.
    std::optional<VendaGravada> gravada;
    for (const Pendente& p : lista.value()) {
        auto r = resolve(ctx, p);
        if (!r) return r;
        if (r.value()) gravada = r.value();
    }
    return gravada;
}

Result<VendaGravada> fechacupom(TerminalContext& ctx, const DadosFechamento& dados,
                                const OpcoesGravacao& opcoes) {
    // A recording this terminal did not finish comes first: its sale is on the terminal now.
    auto anterior = resolvegravacaopendente(ctx);
    if (!anterior) return fail(anterior.error());
    if (anterior.value()) return *anterior.value();

    if (auto s = ctx.reabreSistema(); !s) return fail(s.error());
    Database& banco = ctx.banco();
    NumerosGravacao n;
    {
        auto numero = store::proximonumero(banco, store::Counter::Cupom);
        if (!numero) return fail(numero.error());
        auto movimento = store::proximomovimento(banco);
        if (!movimento) return fail(movimento.error());
        n.numero = numero.value();
        n.movimento = movimento.value();
        n.gravacao = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    avisaEtapa(opcoes, EtapaGravacao::Numeros);

    auto caminho = cash::jornaldavenda(ctx.workDir(), n.numero);
    if (!caminho) return fail(caminho.error());
    // A file of this name is what an abandoned attempt left: it is never run.
    QFile::remove(caminho.value());
    const Pendente p{n.gravacao, n.numero, n.movimento, QFileInfo(caminho.value()).fileName()};
    if (auto s = ctx.dblocal().execute(
            QStringLiteral("INSERT INTO gravacao (id,numero,movimento,arquivo,criado) VALUES (?,?,?,?,?)"),
            {p.id, p.numero, p.movimento, p.arquivo, ctx.clock().now()});
        !s)
        return fail(s.error());
    avisaEtapa(opcoes, EtapaGravacao::Pendente);

    // Until the transaction starts, any failure leaves nothing in the store: the numbers drawn stay a gap.
    auto abandona = [&](const QString& erro) -> Result<VendaGravada> {
        descarta(ctx, p);
        return fail(erro);
    };
    store::Journal jornal(caminho.value(), n.gravacao);
    if (auto s = gravaIdentificador(ctx, dados, n, jornal); !s) return abandona(s.error());
    auto roteiro = montaroteiro(ctx, dados, n, jornal);
    if (!roteiro) return abandona(roteiro.error());
    avisaEtapa(opcoes, EtapaGravacao::RoteiroMontado);
    if (auto s = jornal.finish(); !s) return abandona(s.error());
    avisaEtapa(opcoes, EtapaGravacao::RoteiroCompleto);

    const Status executou = executa(ctx, jornal, opcoes);
    // A failed COMMIT may still have committed (the connection dropped on the way back): the store says.
    auto gravada = vendaDaGravacao(banco, n.gravacao);
    if (!gravada) {
        // The store cannot be asked: the identifier and the journal stay, and the next start or
        // confirmation finds out what happened.
        return fail(QStringLiteral("%1\nNão foi possível conferir a gravação da venda NRo.: %2 !")
                        .arg(executou.ok() ? gravada.error() : executou.error())
                        .arg(n.numero));
    }
    if (!gravada.value()) {
        return abandona(
            executou.ok()
                ? QStringLiteral("A venda NRo.: %1 não foi encontrada após a gravação !").arg(n.numero)
                : executou.error());
    }
    avisaEtapa(opcoes, EtapaGravacao::Gravada);
    apagaDiario(ctx, p.arquivo);

    if (auto s = conclui(ctx, n.gravacao); !s) {
        // Stored, but the terminal still shows it: the next confirmation finds it and says so.
        return fail(
            QStringLiteral("Venda NRo.: %1 gravada, mas a venda não pôde ser retirada do terminal: %2")
                .arg(n.numero)
                .arg(s.error()));
    }
    avisaEtapa(opcoes, EtapaGravacao::Concluida);

    VendaGravada v = *gravada.value();
    v.comprovante = roteiro->comprovante;
    ctx.venda().Venda_Numero_Ultima = numeroUltima(v.numero);
    return v;
}

} // namespace quelvo::closing
