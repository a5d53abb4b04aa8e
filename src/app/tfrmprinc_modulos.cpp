// The stand-in for the subsystems this terminal does not have yet: a plain notice, never a pretence.
#include "app/tfrmprinc_modulos.h"

namespace quelvo {

namespace {

// Fills the subsystem name into the one fixed "not available" sentence shared by most screens.
QString naoDisponivel(const QString& nome) {
    return QStringLiteral("Módulo de %1 ainda não disponível neste terminal !").arg(nome);
}

// A typed customer code: the digits a code can have. Anything else (card, CPF/CNPJ, telephone) needs
// the customer subsystem's look-up.
bool pareceCodigo(const QString& texto) {
    // Accepts one to nine characters, all digits: "42" passes, while "" and "1234567890" (ten
    // characters) and "12.3" fail.
    if (texto.isEmpty() || texto.size() > 9) return false;
    for (QChar c : texto)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

// Gaveta has its own sentence saying the drawer was not opened; the three return modules share the
// "devoluções" text.
QString ModulosIndisponiveis::mensagem(Modulo modulo) {
    switch (modulo) {
    case Modulo::Gaveta:
        return QStringLiteral(
            "Módulo de impressão ainda não disponível neste terminal: a gaveta não foi aberta !");
    case Modulo::Balanca:
        return naoDisponivel(QStringLiteral("balança de checkout"));
    case Modulo::Orcamentos:
        return naoDisponivel(QStringLiteral("orçamentos"));
    case Modulo::Prevendas:
        return naoDisponivel(QStringLiteral("pré-vendas"));
    case Modulo::Conferencia:
        return naoDisponivel(QStringLiteral("conferência de pré-venda"));
    case Modulo::DadosVenda:
        return naoDisponivel(QStringLiteral("dados da venda"));
    case Modulo::Utilitarios:
        return naoDisponivel(QStringLiteral("utilitários"));
    case Modulo::Etiquetas:
        return naoDisponivel(QStringLiteral("etiquetas"));
    case Modulo::VendaServico:
        return naoDisponivel(QStringLiteral("venda de serviços"));
    case Modulo::Convenio:
        return naoDisponivel(QStringLiteral("convênio"));
    case Modulo::Vencimentos:
        return naoDisponivel(QStringLiteral("vencimentos do cliente"));
    case Modulo::Suprimento:
        return naoDisponivel(QStringLiteral("sangria e suprimento"));
    case Modulo::VendasGravadas:
        return naoDisponivel(QStringLiteral("vendas gravadas"));
    case Modulo::DevolucaoVenda:
    case Modulo::DevolucaoCliente:
    case Modulo::CompraDevolvida:
        return naoDisponivel(QStringLiteral("devoluções"));
    case Modulo::Entrega:
        return naoDisponivel(QStringLiteral("entregas"));
    case Modulo::RepeteVenda:
        return naoDisponivel(QStringLiteral("repetição de vendas"));
    case Modulo::Contingencias:
        return naoDisponivel(QStringLiteral("NFC-e"));
    }
    // Reached only for a value outside the listed enumerators, giving an empty message.
    return {};
}

QString ModulosIndisponiveis::mensagemFechamento() {
    return naoDisponivel(QStringLiteral("fechamento"));
}

void ModulosIndisponiveis::indisponivel(TerminalContext& ctx, const QString& mensagem) {
    ctx.dialogs().avisa(mensagem, Aviso, QStringLiteral("* * *"));
}

Efeito ModulosIndisponiveis::abre(Modulo modulo, TerminalContext& ctx) {
    indisponivel(ctx, mensagem(modulo));
    // The window gets no effect back, so the sale state stays as it was.
    return Efeito::Nenhum;
}

Efeito ModulosIndisponiveis::fechamento(TerminalContext& ctx, const terminal::PassagemFechamento&) {
    indisponivel(ctx, mensagemFechamento());
    return Efeito::Nenhum;
}

void ModulosIndisponiveis::historicoProduto(TerminalContext& ctx, qint64, bool) {
    indisponivel(ctx, naoDisponivel(QStringLiteral("histórico de produtos")));
}

std::optional<VendidoEscolhido> ModulosIndisponiveis::escolheVendido(TerminalContext& ctx, qint64) {
    // Uses the same text as the customer-return module, because choosing a sold line belongs to
    // it.
    indisponivel(ctx, mensagem(Modulo::DevolucaoCliente));
    return std::nullopt;
}

std::optional<qint64> ModulosIndisponiveis::escolheProduto(TerminalContext& ctx,
                                                           const terminal::FiltroProdutos&) {
    indisponivel(ctx, naoDisponivel(QStringLiteral("pesquisa de produtos")));
    return std::nullopt;
}

std::optional<qint64> ModulosIndisponiveis::escolheSimilar(TerminalContext& ctx, const store::Row&) {
    indisponivel(ctx, naoDisponivel(QStringLiteral("produtos similares")));
    return std::nullopt;
}

// The fiscal record is only read by the NFC-e, which this terminal does not issue yet.
void ModulosIndisponiveis::carregaDestinatario(TerminalContext&, qint64) {}

// This is the only customer path that works without the customer subsystem: a trimmed digit code
// is checked against the cliente table.
Result<std::optional<qint64>> ModulosIndisponiveis::localizaCliente(TerminalContext& ctx,
                                                                    const QString& texto) {
    const QString t = texto.trimmed();
    // For example, " 42 " trims to "42" and is queried as 42, while "123.456.789-00" fails here
    // with a request for the code.
    if (!pareceCodigo(t))
        return fail(
            QStringLiteral("Módulo de clientes ainda não disponível neste terminal: informe o código do "
                           "cliente !"));
    auto v =
        ctx.banco().scalar(QStringLiteral("SELECT codigo FROM cliente WHERE codigo=?"), {t.toLongLong()});
    // A database error is passed on as a failure, which is distinct from "no such customer".
    if (!v) return fail(v.error());
    // No row, or a null code, means no customer matches, so an empty optional is returned.
    if (!v.value().isValid() || v.value().isNull()) return std::optional<qint64>();
    return std::optional<qint64>(v.value().toLongLong());
}

std::optional<qint64> ModulosIndisponiveis::buscaCliente(TerminalContext& ctx, qint64) {
    indisponivel(ctx, naoDisponivel(QStringLiteral("pesquisa de clientes")));
    return std::nullopt;
}

// No service catalogue and no receivables here: the window shows the dues as unknown, not as zero.
DadosCliente ModulosIndisponiveis::clienteEscolhido(TerminalContext&, qint64) {
    // The default value has no service and no dues, so the dues are shown as unknown rather than
    // as zero.
    return {};
}

// This terminal issues no NFC-e without the fiscal subsystem, so none can be waiting.
bool ModulosIndisponiveis::contingenciasPendentes(TerminalContext&) {
    return false;
}

} // namespace quelvo
