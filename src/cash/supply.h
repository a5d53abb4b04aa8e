// Money put into or taken out of the drawer outside a sale: supply, withdrawal and expense, each a
// movement of the open shift with its cash-book rows (and the expense's own row), stored together.
#pragma once

#include "app/context.h"
#include "app/operation_journal.h"
#include "common/decimal.h"
#include "common/result.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace quelvo::cash {

// Widths of the typed texts as the cash book keeps them.
inline constexpr int LarguraDescricao = 200;
inline constexpr int LarguraDocumento = 20;
// The largest amount the window takes: what its money field shows whole.
inline constexpr qint64 ValorMaximo = 99'999'999;

// The typed value read once: "." counts as ","; only digits and one "," are a value (a sign, a
// thousands point, a currency, an exponent or letters are not), rounded to two decimals half-to-even.
// Nothing when the text is no value or beyond ValorMaximo.
std::optional<Decimal> valoroperacao(QStringView texto);

// A typed description or document as it may be stored: line breaks, Esc and the double quote gone,
// cut to `largura`.
QString textooperacao(QStringView texto, int largura);

enum class OperacaoValores { Suprimento, Sangria, Despesa };

// What the operator typed in the window.
struct DadosOperacao {
    QString valor; // the money text
    QString forma; // payment method description
    QString descricao;
    QString documento;
};

// Who the window shows: the shift's opener and the responsible operator. Empty without an open shift.
struct CabecalhoOperacao {
    bool turnoAberto = false;
    qint64 turno = 0;
    QString terminal;   // pdv.terminal
    qint64 operador = 0; // pdv.codigo
    QString nomeOperador;
    qint64 autorizou = 0; // quem
    QString nomeAutorizou;
    QString forma; // path.ZV_formatroco, the method the window starts with
};

// Reads the open shift of this terminal from the store (a shift closed meanwhile counts as none).
Result<CabecalhoOperacao> cabecalhooperacao(TerminalContext& ctx);

// One operation as it was stored, for the log, the voucher and the caller.
struct Lancamento {
    OperacaoValores operacao = OperacaoValores::Suprimento;
    qint64 movimento = 0; // N: pdv1.movimento, caixa.movimento/movimentocaixa, despesas.nro
    Decimal valor;
    QString forma; // the typed method (the supply's movement carries the change method instead)
    QString descricao;
    QString documento;
    QDate data;
    QTime hora;
};

// The refusal said when no shift is open: nothing can be booked.
QString semTurnoAberto();

// Each checks what was typed, says what is missing (or, for a withdrawal, nothing), asks for the
// authorisations the operation needs, then stores the movement and its rows in one transaction through
// the operation journal, and writes the log line once they are in. Nothing when nothing was stored (the
// operator was told why). Store failures are shown through the dialogs service.
std::optional<Lancamento> gravasuprimento(TerminalContext& ctx, const DadosOperacao& dados,
                                     const operations::RunOptions& opcoes = {});
std::optional<Lancamento> gravasangria(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes = {});
std::optional<Lancamento> gravadespesa(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes = {});

} // namespace quelvo::cash
