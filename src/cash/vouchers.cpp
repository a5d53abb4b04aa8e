// The vouchers of money put into or taken out of the drawer, and the buttons that ask for them.
#include "cash/vouchers.h"

#include "common/access.h"
#include "common/formats.h"

namespace quelvo::cash {

namespace {

// Printed above each signature caption so there is a line to sign on.
const QString Assinatura = QStringLiteral("___________________________________");

// These five lines follow each voucher's header, each passed through the model's text formatting.
void comum(printing::LinhasImpressas& x, const printing::ModeloImpressora& m, const Lancamento& l) {
    const auto t = [&](const QString& s) { x << m.texto(s); };
    t(QStringLiteral("Data......:") + l.data.toString(QStringLiteral("dd/MM/yyyy")));
    t(QStringLiteral("Hora......:") + l.hora.toString(QStringLiteral("hh:mm:ss")));
    t(QStringLiteral("Descricao.:") + l.descricao);
    t(QStringLiteral("Valor R$..:") + formatavalor(l.valor).trimmed());
    t(QStringLiteral("Forma.....:") + l.forma);
}

// The terminal, shift and operator come from cabecalhooperacao. The authoriser's code and name are
// read from the context's operator, which the operation may have changed.
Result<DadosComprovante> dadosSuprimento(TerminalContext& ctx) {
    auto c = cabecalhooperacao(ctx);
    if (!c) return fail(c.error());
    DadosComprovante d;
    d.terminal = c->terminal;
    d.turno = c->turno;
    d.autorizou = ctx.operador().quem;
    d.nomeAutorizou = ctx.operador().nomequem;
    d.operador = c->operador;
    d.nomeOperador = c->nomeOperador;
    return d;
}

// The terminal name and shift come from the context, and both names are looked up by code.
// cabecalhooperacao supplies only the operator code, but a failure there still stops the voucher.
Result<DadosComprovante> dadosSangria(TerminalContext& ctx) {
    auto c = cabecalhooperacao(ctx);
    if (!c) return fail(c.error());
    DadosComprovante d;
    d.terminal = ctx.terminal().nome;
    d.turno = ctx.turno().turno_numero;
    d.autorizou = ctx.operador().quem;
    d.nomeAutorizou = nomefuncionario(ctx.banco(), d.autorizou);
    d.operador = c->operador;
    d.nomeOperador = nomefuncionario(ctx.banco(), d.operador);
    return d;
}

// A failure in gathering the data or in finding the 80mm printer is returned before anything
// prints. The lines are built for the model of the printer found.
Status imprime(TerminalContext& ctx, const Result<DadosComprovante>& dados, const Lancamento& l,
               printing::LinhasImpressas (*linhas)(const printing::ModeloImpressora&, const DadosComprovante&,
                                                   const Lancamento&)) {
    if (!dados) return fail(dados.error());
    auto impressora = printing::impressora80mm(ctx);
    if (!impressora) return fail(impressora.error());
    return printing::imprimetexto(ctx, impressora.value(), linhas(impressora->modelo, dados.value(), l));
}

// Asks until the answer is no; a printer that fails is said once and the questions stop.
void perguntaComprovante(TerminalContext& ctx, const QString& pergunta, const Lancamento& l,
                         Status (*comprovante)(TerminalContext&, const Lancamento&)) {
    // Each yes prints one voucher; the first failing print is reported and ends the loop, and a no
    // ends it with nothing said.
    while (ctx.dialogs().avisa(pergunta, Pergunta, QStringLiteral("* * *"))) {
        if (auto s = comprovante(ctx, l); !s) {
            ctx.dialogs().recusa(s.error());
            break;
        }
    }
}

} // namespace

printing::LinhasImpressas linhassuprimento(const printing::ModeloImpressora& m, const DadosComprovante& d,
                                           const Lancamento& l) {
    printing::LinhasImpressas x;
    const auto t = [&](const QString& s) { x << m.texto(s); };
    // The header is a dashed row, the title in expanded type, and another dashed row, each sized
    // by the model.
    x << m.fileira('-') << m.expandido(u" S U P R I M E N T O") << m.fileira('-');
    t(QStringLiteral("Aut. por..:") + QString::number(d.autorizou) + u' ' + d.nomeAutorizou);
    t(QStringLiteral("Operador..:") + QString::number(d.operador) + u' ' + d.nomeOperador);
    t(QStringLiteral("Terminal..:") + d.terminal + QStringLiteral(" Turno Nr.: ") + QString::number(d.turno));
    comum(x, m, l);
    x << m.fileira('-');
    // The supply leaves two blank lines before the first signature line; the withdrawal leaves
    // one.
    for (const QString& s : {QStringLiteral(" "), QStringLiteral(" "), Assinatura,
                             QStringLiteral("Assinatura do responsavel"), QStringLiteral(" "), Assinatura,
                             QStringLiteral("Assinatura do Operador")})
        t(s);
    return x;
}

printing::LinhasImpressas linhassangria(const printing::ModeloImpressora& m, const DadosComprovante& d,
                                        const Lancamento& l) {
    printing::LinhasImpressas x;
    const auto t = [&](const QString& s) { x << m.texto(s); };
    x << m.fileira('-') << m.expandido(u"    S A N G R I A   ") << m.fileira('-');
    t(QStringLiteral("Terminal..:") + d.terminal + QStringLiteral(" Turno Nr.:") + QString::number(d.turno));
    t(QStringLiteral("Aut. por..:") + QString::number(d.autorizou) + u' ' + d.nomeAutorizou);
    t(QStringLiteral("Operador..:") + QString::number(d.operador) + u' ' + d.nomeOperador);
    comum(x, m, l);
    x << m.fileira('-');
    for (const QString& s : {QStringLiteral(" "), Assinatura, QStringLiteral("Assinatura do responsavel"),
                             QStringLiteral(" "), Assinatura, QStringLiteral("Assinatura do Operador")})
        t(s);
    return x;
}

Status comprovantesuprimento(TerminalContext& ctx, const Lancamento& l) {
    return imprime(ctx, dadosSuprimento(ctx), l, &linhassuprimento);
}

Status comprovantesangria(TerminalContext& ctx, const Lancamento& l) {
    return imprime(ctx, dadosSangria(ctx), l, &linhassangria);
}

std::optional<Lancamento> suprimento(TerminalContext& ctx, const DadosOperacao& dados,
                                     const operations::RunOptions& opcoes) {
    // The question is asked only when the operation was stored; the stored entry is returned
    // whether or not a voucher was printed.
    auto l = gravasuprimento(ctx, dados, opcoes);
    if (l)
        perguntaComprovante(ctx, QStringLiteral("Imprimir comprovante do suprimento ?!"), *l,
                            &comprovantesuprimento);
    return l;
}

std::optional<Lancamento> sangria(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes) {
    auto l = gravasangria(ctx, dados, opcoes);
    if (l)
        perguntaComprovante(ctx, QStringLiteral("Imprimir o comprovante da Sangria ?!"), *l, &comprovantesangria);
    return l;
}

std::optional<Lancamento> despesa(TerminalContext& ctx, const DadosOperacao& dados,
                                  const operations::RunOptions& opcoes) {
    // The expense asks the same question and prints the same voucher as the withdrawal.
    auto l = gravadespesa(ctx, dados, opcoes);
    if (l)
        perguntaComprovante(ctx, QStringLiteral("Imprimir o comprovante da Sangria ?!"), *l, &comprovantesangria);
    return l;
}

} // namespace quelvo::cash
