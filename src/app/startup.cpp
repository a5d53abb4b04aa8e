// First activation of the terminal window, in the order the terminal needs it.
#include "app/startup.h"

#include "app/operation_journal.h"
#include "app/orphan_journals.h"
#include "cash/shifts.h"
#include "closing/recording.h"
#include "common/access.h"
#include "network/file_service.h"
#include "network/web_service.h"
#include "store/counters.h"

#include <QDir>

namespace quelvo {

std::pair<qint64, QString> consumidorpadrao(store::Database& banco) {
    auto row = banco.firstRow(QStringLiteral("SELECT codigo,nome FROM cliente ORDER BY codigo LIMIT 1"));
    if (!row || row.value().isEmpty())
        return {0, QString()};
    return {row.value().integer(QStringLiteral("codigo")), row.value().text(QStringLiteral("nome"))};
}

QString mensagemVendaPendente() {
    return QStringLiteral("A venda interrompida não pôde ser conferida no banco de dados.\n"
                          "O terminal não vende até que ela seja resolvida: abra-o de novo quando o banco "
                          "responder.");
}

Inicializacao primeiraativacao(TerminalContext& ctx, SingleInstance& instancia) {
    Dialogs& dialogs = ctx.dialogs();
    // Where the store-network web service is: read once, as the list answers within its time-outs.
    ctx.venda().host_qfx_ws = network::hostdoservico(ctx.path().text(QStringLiteral("ZV_Url_Lista_Servicos")),
                                                     ctx.path().text(QStringLiteral("ZV_Host_Servicos")));
    // The file server must answer and the data folder be there before anything is read from them. A
    // dead server ends the wait within the request's short time-out.
    if (auto s = network::verificaservidorarquivos(network::ServicoArquivos::doTerminal(ctx)); !s) {
        dialogs.recusa(s.error());
        return {};
    }
    if (!instancia.acquire()) {
        dialogs.recusa(QStringLiteral("Processo já em execução !"));
        return {};
    }
    ctx.reabreSistema();
    ctx.reabrePath();
    ctx.turno() = ShiftState{};
    // The card TEF starts with the settings just read; one that cannot start refuses its lines later.
    if (auto s = ctx.pagamentos().inicia(ctx); !s)
        ctx.registralog(QStringLiteral("TEF não iniciado: ") + s.error());

    OperatorState& op = ctx.operador();
    op.pedirsenha = pedirsenhaDoTerminal(ctx.dblocal());
    if (!pedesenha(ctx.banco(), dialogs, op, 211, op.pedirsenha)) {
        dialogs.recusa(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        ctx.registralog(QStringLiteral("USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE"));
        return {};
    }
    op.quemfez = op.quem;
    op.nomequemfez = op.nomequem;
    op.atendenteCodigo = op.quem;
    const QString nome = nomefuncionario(ctx.banco(), op.quem);
    op.atendenteNome = nome.isEmpty() ? op.nomequem : nome;
    ctx.registralog(QStringLiteral("ENTRADA NO ZV."));

    auto turno = cash::verificaturno(ctx);
    if (!turno) {
        dialogs.recusa(turno.error());
        return {};
    }
    if (turno.value() != cash::Inicio::Continua)
        return {};

    if (auto s = store::reparacontadores(ctx.banco()); !s)
        dialogs.recusa(s.error());

    // A sale whose recording was cut short (power cut, crash) is settled before anything else is sold:
    // stored once and the cashier told, or left on the terminal to be confirmed again.
    // When it cannot be settled now, the terminal does not sell: the sale on the screen is the one the
    // journal holds, and a sale edited now would be replaced by the journal's at the next confirmation.
    auto pendente = closing::resolvegravacaopendente(ctx);
    if (!pendente) {
        ctx.registralog(QStringLiteral("VENDA INTERROMPIDA NÃO CONFERIDA: ") + pendente.error());
        dialogs.recusa(mensagemVendaPendente());
        return {};
    }
    if (pendente.value())
        dialogs.avisa(closing::avisovendajagravada(pendente.value()->numero), Aviso, QStringLiteral("* * *"));
    // A card or other electronic charge cut short between its approval and its line is settled with its
    // service now: attached to its line when the service still holds it, never sent again.
    if (auto s = ctx.pagamentos().resolvePendentes(ctx); !s)
        dialogs.recusa(s.error());
    // Every other operation cut short the same way (a reversal, a stock count, a cash movement...):
    // stored once or not at all, and the operator told which.
    if (auto outras = operations::resolveEveryPending(ctx, {operations::OperationKind::Sale}); !outras)
        dialogs.recusa(outras.error());
    else
        operations::tellOperator(ctx, outras.value());
    // Journals whose operation was settled but whose file a stop left behind.
    if (auto orfaos = operations::removeOrphanJournals(ctx); !orfaos)
        ctx.registralog(QStringLiteral("DIÁRIOS ÓRFÃOS NÃO CONFERIDOS: ") + orfaos.error());

    // NFC-e work left from the last days (gaps, contingency notes, notes without an answer), once the
    // counters are sound and an interrupted sale has its number.
    if (ctx.path().boolean(QStringLiteral("NFCE_Processar_Pendecias_Automaticamente"))) {
        if (auto s = ctx.fiscal().processapendencias(ctx); !s)
            dialogs.recusa(s.error());
    }
    return {true};
}

} // namespace quelvo
