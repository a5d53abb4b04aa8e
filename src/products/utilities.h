// The utilities window's menu as data: its entries, the modules that serve them, and what choosing an
// entry does (right, module, whether the window closes), without any widget.
#pragma once

#include "app/context.h"
#include "app/efeito.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <map>
#include <span>

namespace quelvo::products {

// The subsystems that serve the menu. A module that is not part of this terminal yet leaves its entries
// saying so; a later subsystem fills them by registering itself, never by changing the window.
enum class ModuloUtilitario {
    Perdas,
    Recebimentos,
    Promocoes,
    Turnos,
    Convenio,
    OrdensDeServico,
    GerenciadorNFCe,
    Inventario,
    ListaDeCompras,
    Entregas,
    TefPayGo,
};

enum class Utilitario {
    Perdas,
    Recebimentos,
    Promocoes,
    Resumo,
    Convenio,
    TurnosFechados,
    LancaOS,
    CarregaOS,
    AdiantamentoOS,
    GerenciadorNFCe,
    Inventario,
    ListaDeCompras,
    Entregas,
    AdministrativoTEF,
};

// Whether the window closes after the entry's module ran.
enum class Fechamento {
    Fica,        // the window stays for the next entry
    QuandoFeito, // closes when the module did its work (not when it was refused or cancelled)
    Sempre,      // closes whatever the module answered
};

enum class Botao {
    Habilitado,
    Desabilitado, // only its key opens it
    ComPayGo,     // enabled only when this terminal does card payments through PayGo (`path.paygotef`)
};

struct EntradaUtilitario {
    Utilitario utilitario;
    char16_t tecla;          // the letter (either case) or digit; 0 when only the button opens it
    QStringView legenda;     // the button's caption
    ModuloUtilitario modulo; // who serves it
    int direito;             // the access right the window checks first; 0 for none
    QStringView recusa;      // what a refused right says; empty: refused without a word
    Fechamento fechamento;
    Botao botao;
};

// Every entry of the menu, in the order of its buttons.
inline constexpr EntradaUtilitario EntradasUtilitarios[] = {
    {Utilitario::Perdas, u'D', u"D - Lançar perdas", ModuloUtilitario::Perdas, 0, {},
     Fechamento::QuandoFeito, Botao::Habilitado},
    {Utilitario::Recebimentos, u'F', u"F - Recebimento de títulos", ModuloUtilitario::Recebimentos, 0, {},
     Fechamento::Fica, Botao::Habilitado},
    {Utilitario::Promocoes, u'G', u"G - Criar promoções", ModuloUtilitario::Promocoes, 0, {},
     Fechamento::Sempre, Botao::Habilitado},
    {Utilitario::Resumo, u'J', u"J - Resumo e troca de operador", ModuloUtilitario::Turnos, 224,
     u"Usuário não autorizado a realizar a operação !", Fechamento::Fica, Botao::Habilitado},
    {Utilitario::Convenio, u'L', u"L - Controle de convenio", ModuloUtilitario::Convenio, 170,
     u"Usuário não autorizado a efetuar a operação !", Fechamento::Fica, Botao::Habilitado},
    {Utilitario::TurnosFechados, u'N', u"N - Turnos fechados", ModuloUtilitario::Turnos, 224, {},
     Fechamento::Fica, Botao::Habilitado},
    {Utilitario::LancaOS, u'O', u"O - Lançar para OS", ModuloUtilitario::OrdensDeServico, 0, {},
     Fechamento::QuandoFeito, Botao::Habilitado},
    {Utilitario::CarregaOS, u'P', u"P - Carregar OS", ModuloUtilitario::OrdensDeServico, 0, {},
     Fechamento::QuandoFeito, Botao::Habilitado},
    {Utilitario::AdiantamentoOS, u'Q', u"Q - Lançar adiantamento em OS", ModuloUtilitario::OrdensDeServico, 0,
     {}, Fechamento::Fica, Botao::Habilitado},
    {Utilitario::GerenciadorNFCe, u'S', u"S - Gerenciador de NFCe emitida", ModuloUtilitario::GerenciadorNFCe,
     0, {}, Fechamento::Fica, Botao::Habilitado},
    {Utilitario::Inventario, u'1', u"1 - Inventário", ModuloUtilitario::Inventario, 0, {},
     Fechamento::QuandoFeito, Botao::Habilitado},
    {Utilitario::ListaDeCompras, u'C', u"C - Lista de Compras", ModuloUtilitario::ListaDeCompras, 0, {},
     Fechamento::Fica, Botao::Habilitado},
    {Utilitario::Entregas, u'E', u"E - Entregas", ModuloUtilitario::Entregas, 0, {}, Fechamento::Fica,
     Botao::Desabilitado},
    {Utilitario::AdministrativoTEF, 0, u"T - Administrativo TEF PAY GO", ModuloUtilitario::TefPayGo, 0, {},
     Fechamento::Fica, Botao::ComPayGo},
};

std::span<const EntradaUtilitario> entradasUtilitarios();
const EntradaUtilitario& entradaUtilitario(Utilitario utilitario);
// The entry a typed character chooses (letters in either case); nullptr for any other character.
const EntradaUtilitario* entradaDaTecla(QChar tecla);
bool botaoHabilitado(const EntradaUtilitario& entrada, bool paygotef);

// "Módulo de … ainda não disponível neste terminal !"
QString mensagemIndisponivel(ModuloUtilitario modulo);

// What choosing an entry came to: the effect on the sale and whether the window closes now.
struct Acionamento {
    Efeito efeito = Efeito::Nenhum;
    bool fecha = false;
};

// The modules this terminal has, each with what it does for the entries it serves. Owned by whoever
// builds the terminal's subsystems; the window only reads it.
class ModulosUtilitarios {
public:
    // Runs the entry's work; the module reads and writes the terminal context itself.
    using Abre = std::function<Efeito(const EntradaUtilitario& entrada, TerminalContext& ctx)>;

    void registra(ModuloUtilitario modulo, Abre abre);
    bool tem(ModuloUtilitario modulo) const;

    // The entry chosen by its button or key: a module that is not here says so (no password is asked
    // for work that cannot be done), then the entry's right, then the module.
    Acionamento aciona(const EntradaUtilitario& entrada, TerminalContext& ctx) const;

private:
    std::map<ModuloUtilitario, Abre> m_modulos;
};

} // namespace quelvo::products
