// The subsystems the terminal window opens: customer and product screens, the closing, the drawer.
#include "app/modulos_terminal.h"

#include "cash/tfrmresumo.h"
#include "cash/tfrmsuprimento.h"
#include "cash/tfrmturnos.h"
#include "closing/credit.h"
#include "closing/tfrmdadosvenda.h"
#include "closing/tfrmfimg.h"
#include "customers/register.h"
#include "history/tfrmbuscareceita.h"
#include "history/tfrmcompra.h"
#include "history/tfrmdevolucao.h"
#include "history/tfrmreceita.h"
#include "history/tfrmvendas.h"
#include "printing/text_printing.h"
#include "printing/tfrmfimvenda.h"
#include "products/losses.h"
#include "products/stock_count.h"
#include "products/tfrmfiscal.h"
#include "products/tfrminventario.h"
#include "products/tfrmpromocaomassa.h"
#include "customers/tfrmaniversario.h"
#include "customers/tfrmbuscacli.h"
#include "terminal/repeat_sale.h"
#include "terminal/tfrmbuscaprod.h"
#include "terminal/tfrmlistadecompras.h"
#include "terminal/tfrmsimilar.h"

namespace quelvo {

ModulosDoTerminal::ModulosDoTerminal(QWidget* janela) : m_janela(janela) {
    // The shopping list adds products through this terminal's own product search.
    m_utilitarios.registra(products::ModuloUtilitario::ListaDeCompras,
                           [this](const products::EntradaUtilitario&, TerminalContext& ctx) {
                               terminal::Tfrmlistadecompras lista(ctx, *this, m_janela);
                               lista.exec();
                               return Efeito::Feito;
                           });
    // The list utilities post the sale's lines instead of selling them: the sale is used up when done.
    m_utilitarios.registra(products::ModuloUtilitario::Perdas,
                           [](const products::EntradaUtilitario&, TerminalContext& ctx) {
                               return products::lancaperdas(ctx) ? Efeito::VendaConsumida : Efeito::Nenhum;
                           });
    m_utilitarios.registra(products::ModuloUtilitario::Inventario,
                           [this](const products::EntradaUtilitario&, TerminalContext& ctx) {
                               const auto numero = products::abreinventario(ctx);
                               if (!numero) return Efeito::Nenhum;
                               products::Tfrminventario obs(m_janela);
                               if (obs.exec() != QDialog::Accepted) return Efeito::Nenhum;
                               return products::inventario(ctx, *numero, obs.observacoes()) ? Efeito::VendaConsumida
                                                                                            : Efeito::Nenhum;
                           });
    // The terminal summary (the only place a shift is closed) and the closed-shift browser.
    m_utilitarios.registra(products::ModuloUtilitario::Turnos,
                           [this](const products::EntradaUtilitario& entrada, TerminalContext& ctx) {
                               if (entrada.utilitario == products::Utilitario::TurnosFechados) {
                                   cash::Tfrmturnos turnos(ctx, {}, m_janela);
                                   turnos.exec();
                                   return Efeito::Nenhum;
                               }
                               cash::Tfrmresumo::Acoes acoes;
                               // F3 opens the recorded-sale browser on the movement's sale.
                               acoes.verVenda = [this, &ctx](qint64 venda) {
                                   history::abrebuscareceita(ctx, venda, m_janela);
                               };
                               cash::Tfrmresumo resumo(ctx, acoes, m_janela);
                               resumo.exec();
                               return resumo.encerrou() ? Efeito::TurnoEncerrado : Efeito::Nenhum;
                           });
    m_utilitarios.registra(products::ModuloUtilitario::Promocoes,
                           [this](const products::EntradaUtilitario&, TerminalContext& ctx) {
                               products::Tfrmpromocaomassa promocao(ctx, m_janela);
                               promocao.exec();
                               return promocao.salvou() ? Efeito::VendaConsumida : Efeito::Nenhum;
                           });
}

Efeito ModulosDoTerminal::abre(Modulo modulo, TerminalContext& ctx) {
    switch (modulo) {
    case Modulo::Utilitarios: {
        products::Tfrmfiscal utilitarios(ctx, m_utilitarios, m_janela);
        utilitarios.exec();
        return utilitarios.efeito();
    }
    case Modulo::Gaveta: {
        // Through the receipt printer, when its model has a drawer command; a printer that does not
        // answer is said, and the drawer stays shut.
        auto impressora = printing::impressora80mm(ctx);
        if (!impressora) {
            ctx.dialogs().recusa(impressora.error());
            return Efeito::Nenhum;
        }
        if (impressora->modelo.gaveta.isEmpty()) return Efeito::Nenhum;
        if (auto s = printing::abregaveta(ctx, impressora.value()); !s) {
            ctx.dialogs().recusa(s.error());
            return Efeito::Nenhum;
        }
        return Efeito::Feito;
    }
    case Modulo::Suprimento: {
        cash::Tfrmsuprimento janela(ctx, m_janela);
        janela.exec();
        return janela.lancamento() ? Efeito::Feito : Efeito::Nenhum;
    }
    case Modulo::VendasGravadas:
        return history::abrebuscareceita(ctx, 0, m_janela);
    case Modulo::DevolucaoVenda: {
        // Goods going back to a supplier are closed as a sale with its returns total.
        history::Tfrmdevolucao devolucao(
            ctx,
            [this, &ctx] {
                const SaleState& v = ctx.venda();
                terminal::PassagemFechamento p;
                p.valor_operacao = v.Venda_Total_Bruto + v.Venda_valor_frete;
                p.valor_desconto = v.Venda_Total_Desconto;
                p.edtdevolucoes = v.Venda_Total_Devolucao;
                p.mostraChave = true;
                p.numero_compra_devolvida = v.numero_compra_devolvida;
                return maisForte(fechamento(ctx, p), Efeito::VendaAlterada);
            },
            m_janela);
        devolucao.exec();
        return devolucao.efeito();
    }
    case Modulo::CompraDevolvida:
        return history::abrecompras(ctx, m_janela);
    case Modulo::DadosVenda:
        return closing::dadosvenda(ctx, m_janela) ? Efeito::VendaAlterada : Efeito::Nenhum;
    case Modulo::Contingencias:
        // The documents issued offline go to the authority now; what failed is said, nothing is lost.
        if (auto s = ctx.fiscal().processapendencias(ctx); !s) {
            ctx.dialogs().recusa(s.error());
            return Efeito::Nenhum;
        }
        return Efeito::Feito;
    case Modulo::RepeteVenda: {
        auto repetiu = terminal::repeteultimavenda(ctx, ctx.venda().Venda_ID1);
        if (!repetiu) {
            ctx.dialogs().recusa(repetiu.error());
            return Efeito::Nenhum;
        }
        return repetiu.value() ? Efeito::VendaAlterada : Efeito::Nenhum;
    }
    default:
        return ModulosIndisponiveis::abre(modulo, ctx);
    }
}

Efeito ModulosDoTerminal::fechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem) {
    closing::SaidaFechamento saida;
    saida.fimdevenda = [this](TerminalContext& c, const closing::VendaGravada& g, Decimal pagamentos, Decimal troco) {
        printing::FimDeVenda fim;
        fim.numero_cupom = g.numero;
        fim.total = g.total;
        fim.pagamentos = pagamentos;
        fim.troco = troco;
        printing::fimdevenda(c, fim, m_janela,
                             [&c](qint64 numero, QWidget* janela) { history::abrereceita(c, numero, janela); });
    };
    // The receipt of a title paid: asked again after each copy, until the cashier says no.
    saida.comprovante = [](TerminalContext& c, const QStringList& linhas) {
        while (c.dialogs().avisa(QStringLiteral("Imprimir comprovante de pagamento ?!"), Pergunta,
                                 QStringLiteral("* * *"))) {
            if (auto s = printing::imprimetexto(c, linhas); !s) {
                c.dialogs().recusa(s.error());
                break;
            }
        }
    };
    return closing::abrefechamento(ctx, passagem, m_janela, std::move(saida));
}

std::optional<VendidoEscolhido> ModulosDoTerminal::escolheVendido(TerminalContext& ctx, qint64 produto) {
    if (produto <= 0) {
        ctx.dialogs().recusa(QStringLiteral("Informe o produto a ser devolvido !"));
        return std::nullopt;
    }
    const SaleState& v = ctx.venda();
    const qint64 cliente = v.Venda_Codigo_Cliente.toLongLong();
    const auto e = history::escolhevendido(ctx, produto, cliente, m_janela);
    if (!e) return std::nullopt;
    return VendidoEscolhido{e->numero, e->item, e->codigo, e->saldo(), e->liquido_unitario()};
}

void ModulosDoTerminal::carregaDestinatario(TerminalContext& ctx, qint64 codigo) {
    // The fiscal document's recipient follows the sale's customer; an unknown code leaves it empty.
    auto cliente = dadoscliente(ctx.banco(), codigo);
    ctx.venda().terminal_NFe_Destinatario = cliente ? cliente.value() : TCadastro_cliente{};
}

std::optional<qint64> ModulosDoTerminal::escolheProduto(TerminalContext& ctx, const terminal::FiltroProdutos& filtro) {
    terminal::AcoesBusca acoes;
    acoes.historico = [this, &ctx](qint64 codigo) { historicoProduto(ctx, codigo, false); };
    terminal::ProductSearchWindow busca(m_janela, acoes);
    return busca.escolheProduto(ctx, filtro);
}

std::optional<qint64> ModulosDoTerminal::escolheSimilar(TerminalContext& ctx, const store::Row& produto) {
    terminal::SimilarSearchWindow similar(m_janela);
    return similar.escolheSimilar(ctx, produto);
}

Result<std::optional<qint64>> ModulosDoTerminal::localizaCliente(TerminalContext& ctx, const QString& texto) {
    return localizacliente(ctx.banco(), texto);
}

std::optional<qint64> ModulosDoTerminal::buscaCliente(TerminalContext& ctx, qint64 atual) {
    Tfrmbuscacli busca(ctx, {}, atual, m_janela);
    busca.exec();
    return busca.escolhido();
}

DadosCliente ModulosDoTerminal::clienteEscolhido(TerminalContext& ctx, qint64 codigo) {
    avisaaniversario(ctx, codigo, m_janela);
    DadosCliente dados;
    auto cliente = ctx.banco().firstRow(
        QStringLiteral("SELECT servico_cobrar_taxa,servico_codigo FROM cliente WHERE codigo=?"), {codigo});
    if (cliente && !cliente.value().isEmpty() && cliente.value().boolean(QStringLiteral("servico_cobrar_taxa"))) {
        auto servico = buscaservicocliente(ctx.banco(), cliente.value().integer(QStringLiteral("servico_codigo")));
        if (servico && servico.value())
            dados.servico = DadosCliente::Servico{servico.value()->codigo, servico.value()->descricao,
                                                  servico.value()->valor};
    }
    // The dues box shows what the customer still owes: open titles and the open balance of the record.
    if (auto devido = closing::debitoaberto(ctx.banco(), codigo))
        dados.vencimentos = devido.value();
    else
        ctx.dialogs().recusa(devido.error());
    return dados;
}

// The fiscal module knows its records; a terminal without one has no notes waiting.
bool ModulosDoTerminal::contingenciasPendentes(TerminalContext& ctx) {
    return ctx.fiscal().contingenciaspendentes(ctx);
}

} // namespace quelvo
