// The utilities menu: which entry a key chooses, and choosing it.
#include "products/utilities.h"

#include "common/access.h"

namespace quelvo::products {

std::span<const EntradaUtilitario> entradasUtilitarios() {
    return EntradasUtilitarios;
}

const EntradaUtilitario& entradaUtilitario(Utilitario utilitario) {
    // Each Utilitario value has exactly one entry in the table, so this loop returns before the
    // unreachable mark.
    for (const EntradaUtilitario& e : EntradasUtilitarios)
        if (e.utilitario == utilitario) return e;
    Q_UNREACHABLE();
}

const EntradaUtilitario* entradaDaTecla(QChar tecla) {
    // Upper-casing lets 'g' choose Promocoes, while digits pass through unchanged, so '1' chooses
    // Inventario.
    const QChar t = tecla.toUpper();
    if (t.isNull()) return nullptr;
    for (const EntradaUtilitario& e : EntradasUtilitarios)
        if (e.tecla != 0 && QChar(e.tecla) == t) return &e;
    return nullptr;
}

bool botaoHabilitado(const EntradaUtilitario& entrada, bool paygotef) {
    switch (entrada.botao) {
    case Botao::Habilitado:
        return true;
    case Botao::Desabilitado:
        return false;
    case Botao::ComPayGo:
        return paygotef;
    }
    // This return covers a value outside the three listed cases.
    return false;
}

QString mensagemIndisponivel(ModuloUtilitario modulo) {
    QString nome;
    switch (modulo) {
    case ModuloUtilitario::Perdas:
        nome = QStringLiteral("perdas");
        break;
    case ModuloUtilitario::Recebimentos:
        nome = QStringLiteral("recebimento de títulos");
        break;
    case ModuloUtilitario::Promocoes:
        nome = QStringLiteral("promoções");
        break;
    case ModuloUtilitario::Turnos:
        nome = QStringLiteral("turnos de caixa");
        break;
    case ModuloUtilitario::Convenio:
        nome = QStringLiteral("convênio");
        break;
    case ModuloUtilitario::OrdensDeServico:
        nome = QStringLiteral("ordens de serviço");
        break;
    case ModuloUtilitario::GerenciadorNFCe:
        nome = QStringLiteral("gerenciador de NFC-e");
        break;
    case ModuloUtilitario::Inventario:
        nome = QStringLiteral("inventário");
        break;
    case ModuloUtilitario::ListaDeCompras:
        nome = QStringLiteral("lista de compras");
        break;
    case ModuloUtilitario::Entregas:
        nome = QStringLiteral("entregas");
        break;
    case ModuloUtilitario::TefPayGo:
        nome = QStringLiteral("TEF PAY GO");
        break;
    }
    // For example, Inventario gives "Módulo de inventário ainda não disponível neste terminal !".
    return QStringLiteral("Módulo de %1 ainda não disponível neste terminal !").arg(nome);
}

void ModulosUtilitarios::registra(ModuloUtilitario modulo, Abre abre) {
    // Registering the same module a second time replaces the function registered first.
    m_modulos.insert_or_assign(modulo, std::move(abre));
}

bool ModulosUtilitarios::tem(ModuloUtilitario modulo) const {
    return m_modulos.contains(modulo);
}

Acionamento ModulosUtilitarios::aciona(const EntradaUtilitario& entrada, TerminalContext& ctx) const {
    const auto modulo = m_modulos.find(entrada.modulo);
    if (modulo == m_modulos.end()) {
        ctx.dialogs().avisa(mensagemIndisponivel(entrada.modulo), Aviso, QStringLiteral("* * *"));
        // The default Acionamento has effect Nenhum and does not close, so the window stays open.
        return {};
    }
    // A zero right skips the check. Resumo asks for right 224 and shows its refusal text, while
    // TurnosFechados asks for the same right but is refused without a word.
    if (entrada.direito != 0 &&
        !autoriza(ctx.banco(), ctx.dialogs(), ctx.operador(), entrada.direito)) {
        if (!entrada.recusa.isEmpty()) ctx.dialogs().recusa(entrada.recusa.toString());
        return {};
    }
    Acionamento a;
    a.efeito = modulo->second(entrada, ctx);
    // A closed shift ends the terminal: nothing more can be done from this window.
    a.fecha = a.efeito == Efeito::TurnoEncerrado || entrada.fechamento == Fechamento::Sempre ||
              (entrada.fechamento == Fechamento::QuandoFeito && a.efeito != Efeito::Nenhum);
    return a;
}

} // namespace quelvo::products
