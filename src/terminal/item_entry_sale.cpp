// The sale as a whole: totals, removing a line, cancelling the sale, the checks of closing it, resetting it.
#include "terminal/item_entry.h"

#include "common/access.h"

namespace quelvo::terminal {

using store::Row;

// Recomputes the sale from its stored lines. It copies every total from totaisDaVenda into the
// sale record and the payment field, then rebuilds the voucher lines when there are any. A failure
// of the totals changes nothing. A failure after them leaves the new totals in place. The argument
// is not read.
Status ItemEntry::soma(bool /*finaliza_venda*/) {
    auto& dblocal = m_ctx.dblocal();
    auto t = totaisDaVenda(dblocal);
    if (!t) return fail(t.error());
    auto& v = venda();
    v.Venda_Total_Bruto = t->bruto;
    v.Venda_Total_Desconto = t->desconto;
    v.Venda_Total_Liquido = t->liquido;
    v.Venda_Total_Minimo = t->minimo;
    v.Venda_Total_MO = t->mo;
    v.Venda_Total_Despesas = t->despesas;
    v.Venda_Total_Devolucao = t->devolucao;
    v.Venda_Total_CR = t->cr;
    // What the sale holds, not what was scanned: a title read twice or removed is counted right.
    v.Valor_CP = t->cp;
    // The amount still to pay is set before the voucher count is run, so the payment field is up
    // to date even when that count fails.
    m_row.edtpgto = comoValor(t->pagar());
    // The voucher lines of payable titles are rebuilt only when there is something to rebuild: an
    // ordinary sale would otherwise take the store's write lock on every item for nothing.
    auto vales = dblocal.scalar(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM venda WHERE tipo=?) + (SELECT COUNT(*) FROM venda1 WHERE "
                       "forma=? AND evento=0 AND pgto IS NOT TRUE)"),
        {int(LinhaTituloPagar), formaValeCompras()});
    if (!vales) return fail(vales.error());
    // Both counts at zero end here with success. One payable-title line and no open voucher rows
    // gives 1, so geravalescompra runs with today's date.
    if (vales.value().toLongLong() == 0) return {};
    return geravalescompra(dblocal, m_ctx.clock().today());
}

// The customer goes into three fields of the sale: the code as text, the name, and the numeric
// code that closing the sale uses.
void ItemEntry::defineCliente(qint64 codigo, const QString& nome) {
    auto& v = venda();
    v.Venda_Codigo_Cliente = QString::number(codigo);
    v.Venda_cliente_Nome = nome;
    v.terminal_cliente_finalizar = codigo;
    // Lines already in the sale take the customer too (titles and returns keep their own), so the
    // customer survives a restart of the terminal.
    m_ctx.dblocal().execute(QStringLiteral("UPDATE venda SET codigocli=? WHERE tipo=0 AND devolucao IS NOT TRUE"),
                            {codigo});
}

// Removes one line by rowid. It reads the line, asks for confirmation, writes the removal record
// for product lines to the shared store, deletes the local row, then recomputes the totals. Each
// failure is shown and ends with focus on the grid.
Desfecho ItemEntry::apagaLinha(qint64 registro) {
    auto l = linhaDaVenda(m_ctx.dblocal(), registro);
    if (!l) {
        falha(l.error());
        return foco(Foco::Grid);
    }
    // An empty row means no line has that rowid, so there is nothing to remove and no message.
    if (l.value().isEmpty()) return foco(Foco::Grid);
    if (!m_ctx.dialogs().avisa(QStringLiteral("Apagar o ítem selecionado ?!"), Pergunta,
                               QStringLiteral("* * *")))
        return foco(Foco::Grid);
    const Row& linha = l.value();
    // Only lines that linhaDeProduto accepts get a removal record; the others are deleted without
    // one.
    if (linhaDeProduto(linha)) {
        const QDateTime agora = m_ctx.clock().now();
        if (auto s = m_ctx.banco().execute(itemcancelado(m_ctx.turno().turno_numero, linha, agora.date(),
                                                         agora.time(), m_ctx.operador().quemfez));
            !s) {
            // Without its record the removal does not happen: the line stays in the sale.
            falha(s.error());
            return foco(Foco::Grid);
        }
    }
    if (auto s = m_ctx.dblocal().execute(QStringLiteral("DELETE FROM venda WHERE rowid=?"), {registro}); !s) {
        falha(s.error());
        return foco(Foco::Grid);
    }
    // The entry fields held this very line; novoprod clears them so the entry no longer points at
    // a row that is gone.
    if (m_registroEditado == registro) novoprod();
    // The deletion is already done here: a failed recount is shown but does not bring the line
    // back.
    if (auto s = soma(false); !s) falha(s.error());
    return foco(Foco::Grid);
}

// Cancels the whole sale. It runs approved charges check, confirmation, release of a loaded
// pre-sale, removal records together with the emptying of both local tables, and then the reset of
// the sale fields. Any step that fails stops everything after it.
Desfecho ItemEntry::btlimpar() {
    auto& v = venda();
    auto& dialogs = m_ctx.dialogs();
    // Approved charges would go with the lines, and the money with them.
    if (auto aprovadas = temaprovadas(m_ctx.dblocal()); !aprovadas || aprovadas.value()) {
        if (!aprovadas) falha(aprovadas.error());
        else dialogs.recusa(mensagemaprovadas());
        return foco(Foco::Mantem);
    }
    dialogs.beep();
    if (!dialogs.avisa(QStringLiteral("Todos os ítens selecionados serão excluídos ?!"), Pergunta,
                       QStringLiteral("* * *")))
        return foco(Foco::Mantem);
    // The pre-sale is released before anything is removed; if the release fails, the lines and
    // records stay as they were.
    if (!v.Venda_Prevenda_Carregada_Numero.isEmpty())
        if (auto s = m_janelas.prevenda->liberaPrevenda(m_ctx, v.Venda_Prevenda_Carregada_Numero); !s) {
            falha(s.error());
            return foco(Foco::Ref);
        }
    auto linhas = linhasDaVenda(m_ctx.dblocal());
    if (!linhas) {
        falha(linhas.error());
        return foco(Foco::Ref);
    }
    {
        // The removal records and the emptying of the lines go together: the shared store commits
        // first, so a failure can at worst leave the lines on screen with their records, never the
        // lines gone without them.
        auto& banco = m_ctx.banco();
        auto& dblocal = m_ctx.dblocal();
        store::Transaction registros(banco);
        if (!registros.status()) {
            falha(registros.status().error());
            return foco(Foco::Ref);
        }
        const QDateTime agora = m_ctx.clock().now();
        // Every record of this cancellation carries the same date and time, taken once before the
        // loop.
        for (const Row& linha : linhas.value()) {
            if (!linhaDeProduto(linha)) continue;
            if (auto s = banco.execute(itemcancelado(m_ctx.turno().turno_numero, linha, agora.date(),
                                                     agora.time(), m_ctx.operador().quemfez));
                !s) {
                falha(s.error());
                return foco(Foco::Ref);
            }
        }
        store::Transaction limpeza(dblocal);
        if (!limpeza.status()) {
            falha(limpeza.status().error());
            return foco(Foco::Ref);
        }
        for (const char* sql : {"DELETE FROM venda", "DELETE FROM venda1"})
            if (auto s = dblocal.execute(QString::fromLatin1(sql)); !s) {
                falha(s.error());
                return foco(Foco::Ref);
            }
        if (auto s = registros.commit(); !s) {
            falha(s.error());
            return foco(Foco::Ref);
        }
        if (auto s = limpeza.commit(); !s) {
            falha(s.error());
            return foco(Foco::Ref);
        }
    }
    // The sale fields are reset only after both commits have succeeded.
    reiniciaVenda();
    m_ctx.registralog(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO ZV"));
    return foco(Foco::Ref);
}

// Puts every per-sale field back to its starting value without touching the local tables. The
// customer to close with becomes the terminal's consumer, and the check and pre-sale times become
// now rather than empty. numero_os_carregada is not reset here; btvista sets it from the lines
// before closing.
void ItemEntry::reiniciaVenda() {
    auto& v = venda();
    const QDateTime agora = m_ctx.clock().now();
    v.terminal_codigo_servico = 0;
    v.terminal_descricao_servico.clear();
    v.terminal_valor_servico = Decimal();
    v.Venda_valor_frete = Decimal();
    v.Venda_Codigo_Cliente.clear();
    v.Venda_cliente_Nome.clear();
    v.terminal_cliente_finalizar = v.terminal_consumidor;
    v.Venda_ID1.clear();
    v.Venda_ID2.clear();
    v.Venda_ID3.clear();
    v.Venda_ID4.clear();
    v.enderecoentrega.clear();
    v.bairroentrega.clear();
    v.cidadeentrega.clear();
    v.obsentrega.clear();
    v.Venda_Prevenda_Carregada_Numero.clear();
    v.pre_venda_formas = false;
    v.Venda_Produto_Consulta = false;
    v.Venda_Produto_Devolucao = false;
    v.devolucao_fornecedor = false;
    v.numero_compra_devolvida = 0;
    v.compra_estorna_financeiro = false;
    v.pre_venda_Conferida = false;
    v.Codigo_conferente = 0;
    v.data_conferencia = agora.date();
    v.hora_conferencia = agora.time();
    v.data_pre_venda = agora.date();
    v.hora_pre_venda = agora.time();
    v.tem_pre_venda = false;
    m_row.edtvlcr = Decimal();
    novoprod();
    m_row.lbestoque.clear();
    if (auto s = soma(false); !s) falha(s.error());
}

// Builds what the closing screen receives. tipo_operacao is 4 with a loaded service order and 0
// otherwise. The operation value is gross plus freight: gross 100 with freight 15 gives 115.
PassagemFechamento ItemEntry::passagem() {
    auto& v = venda();
    PassagemFechamento p;
    p.tipo_operacao = v.numero_os_carregada > 0 ? 4 : 0;
    p.valor_operacao = v.Venda_Total_Bruto + v.Venda_valor_frete;
    p.valor_desconto = v.Venda_Total_Desconto;
    p.edtdevolucoes = v.Venda_Total_Devolucao;
    if (opcao("ZV_prevenda")) {
        p.comEdtid = true;
        p.edtid = m_row.edtref;
    }
    // Clearing the flags means a second call for the same sale no longer asks for the key.
    if (v.devolucao_fornecedor) {
        p.mostraChave = true;
        p.numero_compra_devolvida = v.numero_compra_devolvida;
        // The entry of returned items ends here; the purchase itself stays known, as recording the
        // sale returns its goods against it.
        v.devolucao_fornecedor = false;
        v.Venda_Produto_Devolucao = false;
    }
    return p;
}

// Tries to close the sale. Blank lines are removed first, so a sale with only blank lines counts
// as empty. Then come the service order lookup, the right to close and a fresh recount. Three
// outcomes follow: a positive total opens closing, a zero total with something to pay opens
// returns, and anything else is refused.
Desfecho ItemEntry::btvista() {
    auto& v = venda();
    auto& dblocal = m_ctx.dblocal();
    if (auto s = apagalinhasembranco(dblocal); !s) {
        falha(s.error());
        return foco(Foco::Ref);
    }
    auto os = osdavenda(dblocal);
    if (!os) {
        falha(os.error());
        return foco(Foco::Ref);
    }
    v.numero_os_carregada = os.value();

    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), DireitoFecharVenda)) {
        falha(QStringLiteral("Usuário não autorizado a efetuar a operação !"));
        // A refusal clears the entry through novoprod instead of returning focus to the reference
        // field.
        return novoprod();
    }

    if (auto s = soma(false); !s) {
        falha(s.error());
        return foco(Foco::Ref);
    }
    auto linhas = dblocal.scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
    auto total = totalvenda(dblocal);
    if (!linhas || !total) {
        falha(!linhas ? linhas.error() : total.error());
        return foco(Foco::Ref);
    }
    const bool temLinhas = linhas.value().toLongLong() > 0;

    if (temLinhas && total.value() > Decimal()) {
        // Minimum 90 against net 80 triggers the warning. With an original value of 100, it shows
        // a discount given of 20 and a maximum discount of 10.
        if (!opcao("ZV_Nao_Controlar_Limite_vl_minimo") && v.Venda_Total_Minimo > v.Venda_Total_Liquido) {
            auto original = valororiginal(dblocal);
            if (!original) {
                falha(original.error());
                return foco(Foco::Ref);
            }
            const Decimal orig = comoValor(original.value());
            const QStringList linhasDoAviso = {
                QStringLiteral("   Este movimento está definido com valores abaixo do mínimo permitido."),
                QStringLiteral("   Observe as informações abaixo para confirmar ou cancelar."),
                QStringLiteral("         Valor original     -> R$ ") + formatavalor(orig),
                QStringLiteral("         Mínimo             -> R$ ") + formatavalor(v.Venda_Total_Minimo),
                QStringLiteral("         Líquido            -> R$ ") + formatavalor(v.Venda_Total_Liquido),
                QStringLiteral("         Desconto concedido -> R$ ") +
                    formatavalor(orig - v.Venda_Total_Liquido),
                QStringLiteral("         Desconto máximo    -> R$ ") +
                    formatavalor(orig - v.Venda_Total_Minimo),
            };
            // Authorization is asked only after the operator confirms; either a no or a missing
            // right stops the sale.
            const bool libera =
                m_ctx.dialogs().avisalista(QStringLiteral("Valor abaixo do mínimo, liberar venda ?"),
                                           QStringLiteral("* * *"), linhasDoAviso, true, Pergunta) &&
                autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), DireitoVendaAbaixoMinimo);
            if (!libera) {
                falha(QStringLiteral("A venda não foi realizada !"));
                return foco(Foco::Ref);
            }
        }
        Desfecho d = foco(Foco::Ref);
        d.tela = Tela::Fechamento;
        // passagem clears the supplier-return flags at this point, so they end as soon as the
        // closing screen is chosen.
        d.passagem = passagem();
        return d;
    }
    // edtpgto was just set by soma. Lines that add up to zero but leave an amount to pay, such as
    // returns offsetting the items, go to the returns screen. A negative total falls through to
    // the message below.
    if (temLinhas && total.value().isZero() && !m_row.edtpgto.isZero()) {
        Desfecho d = foco(Foco::Ref);
        d.tela = Tela::Devolucao;
        return d;
    }
    falha(QStringLiteral("Não foi selecionado produto para venda !"));
    return novoprod();
}

} // namespace quelvo::terminal
