// Recording a confirmed operation once, as one operation journal of the sale's kind: the numbers, the
// journal built from the sale, what the terminal empties after it, and a recording it did not finish.
#include "closing/recording.h"

#include "app/operation_journal.h"
#include "cash/movements.h"
#include "closing/recording_script.h"
#include "store/counters.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace quelvo::closing {

namespace {

using operations::Execution;
using operations::OperationJournal;
using operations::OperationKind;
using operations::Stage;
using store::Row;

void avisaEtapa(const OpcoesGravacao& o, EtapaGravacao e) {
    if (o.etapa) o.etapa(e);
}

EtapaGravacao etapaDe(Stage s) {
    switch (s) {
    case Stage::Pending:
        return EtapaGravacao::Pendente;
    case Stage::JournalWritten:
        return EtapaGravacao::RoteiroMontado;
    case Stage::JournalComplete:
        return EtapaGravacao::RoteiroCompleto;
    case Stage::BeforeCommit:
        return EtapaGravacao::AntesDoCommit;
    case Stage::Committed:
        return EtapaGravacao::Commit;
    case Stage::Stored:
        return EtapaGravacao::Gravada;
    case Stage::Concluded:
        return EtapaGravacao::Concluida;
    }
    return EtapaGravacao::Concluida;
}

// What the terminal empties once the operation is stored: its settlement lines always, its items only
// when the operation recorded them.
QList<store::Statement> limpeza(int tipo_operacao) {
    QList<store::Statement> l;
    if (gravaitensdavenda(tipo_operacao)) l << store::Statement{QStringLiteral("DELETE FROM venda"), {}};
    l << store::Statement{QStringLiteral("DELETE FROM venda1"), {}}
      << store::Statement{QStringLiteral("DELETE FROM venda2"), {}};
    return l;
}

QString descricaoDaVenda(qint64 numero) {
    return QStringLiteral("Venda NRo.: %1").arg(numero);
}

// The operation as its identifier's record in the store tells it.
VendaGravada vendaDoRegistro(TerminalContext& ctx, const Row& registro) {
    VendaGravada v;
    v.numero = registro.integer(QStringLiteral("numero"));
    v.movimento = registro.integer(QStringLiteral("movimento"));
    v.total = registro.decimal(QStringLiteral("total"));
    v.cliente = registro.integer(QStringLiteral("cliente"));
    // Only for the log and the screens: a name that cannot be read is left empty.
    if (auto nome =
            ctx.banco().scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {v.cliente}))
        v.nomeCliente = nome.value().toString();
    return v;
}

QString numeroUltima(qint64 numero) {
    // Six digits at least; a longer number is kept whole.
    return QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
}

} // namespace

bool gravaitensdavenda(int tipo_operacao) {
    return tipo_operacao == OperacaoVenda || tipo_operacao == OperacaoFechamentoOS;
}

Status permiteoperacao(TerminalContext& ctx, int tipo_operacao) {
    if (gravaitensdavenda(tipo_operacao)) return {};
    auto itens = ctx.dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
    if (!itens) return fail(itens.error());
    if (itens.value().toLongLong() > 0)
        return fail(QStringLiteral("Não é possível realizar esta operação !"));
    return {};
}

QString avisovendajagravada(qint64 numero) {
    return QStringLiteral("Venda NRo.: %1 já gravada.").arg(numero);
}

Result<std::optional<VendaGravada>> resolvegravacaopendente(TerminalContext& ctx) {
    auto resolvidas = operations::resolvePending(ctx, OperationKind::Sale);
    if (!resolvidas) return fail(resolvidas.error());
    // Only one recording runs at a time, so there is at most one; any older one is settled too.
    std::optional<VendaGravada> gravada;
    for (const operations::PendingOutcome& o : resolvidas.value()) {
        if (!o.stored) continue;
        VendaGravada v = vendaDoRegistro(ctx, o.record);
        v.aviso = avisovendajagravada(v.numero);
        ctx.venda().Venda_Numero_Ultima = numeroUltima(v.numero);
        gravada = std::move(v);
    }
    return gravada;
}

Result<VendaGravada> fechacupom(TerminalContext& ctx, const DadosFechamento& dados,
                                const OpcoesGravacao& opcoes) {
    // A recording this terminal did not finish comes first: its sale is on the terminal now.
    auto anterior = resolvegravacaopendente(ctx);
    if (!anterior) return fail(anterior.error());
    if (anterior.value()) return *anterior.value();
    // An operation that does not record the items would empty them unsold.
    if (auto s = permiteoperacao(ctx, dados.tipo_operacao); !s) return fail(s.error());

    if (auto s = ctx.reabreSistema(); !s) return fail(s.error());
    store::Database& banco = ctx.banco();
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

    operations::OperationIdentity id;
    id.kind = OperationKind::Sale;
    id.file = QFileInfo(caminho.value()).fileName();
    id.numero = n.numero;
    id.movimento = n.movimento;
    id.description = descricaoDaVenda(n.numero);
    id.localCleanup = limpeza(dados.tipo_operacao);
    id.cliente = dados.cliente != 0 ? dados.cliente : ctx.venda().Venda_Codigo_Cliente.trimmed().toLongLong();
    id.total = dados.totalAPagar;
    id.tipo_operacao = dados.tipo_operacao;
    id.id = n.gravacao;
    operations::RunOptions etapas;
    if (opcoes.etapa) etapas.stage = [&opcoes](Stage s) { opcoes.etapa(etapaDe(s)); };
    OperationJournal op(ctx, id, etapas);

    if (auto s = op.keepPending(); !s) return fail(s.error());
    // Until the transaction starts, any failure leaves nothing in the store: the numbers drawn stay a gap.
    auto roteiro = montaroteiro(ctx, dados, n, op.journal());
    if (!roteiro) {
        op.abandon();
        return fail(roteiro.error());
    }
    avisaEtapa(opcoes, EtapaGravacao::RoteiroMontado);
    if (auto s = op.finish(); !s) {
        op.abandon();
        return fail(s.error());
    }

    const Execution e = op.execute();
    switch (e.state) {
    case Execution::Unknown:
        // The identifier and the journal stay, and the next start or confirmation finds out what happened.
        return fail(QStringLiteral("%1\nNão foi possível conferir a gravação da venda NRo.: %2 !")
                        .arg(e.error)
                        .arg(n.numero));
    case Execution::NotStored:
        return fail(
            e.error.isEmpty()
                ? QStringLiteral("A venda NRo.: %1 não foi encontrada após a gravação !").arg(n.numero)
                : e.error);
    case Execution::Stored:
        break;
    }
    if (auto s = op.conclude(); !s) {
        // Stored, but the terminal still shows it: the next confirmation finds it and says so.
        return fail(
            QStringLiteral("Venda NRo.: %1 gravada, mas a venda não pôde ser retirada do terminal: %2")
                .arg(n.numero)
                .arg(s.error()));
    }

    VendaGravada v = vendaDoRegistro(ctx, e.record);
    v.comprovante = roteiro->comprovante;
    ctx.venda().Venda_Numero_Ultima = numeroUltima(v.numero);
    return v;
}

} // namespace quelvo::closing
