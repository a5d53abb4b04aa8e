// The closing screen's customer and seller, the additional sale data and the general discount.
#include "closing/closing_session.h"

#include "closing/closing_session_util.h"
#include "closing/consumer_id.h"
#include "common/access.h"
#include "customers/register.h"

namespace quelvo::closing {

// The terminal's default consumer: the sale's customer when nobody else is named.
std::pair<qint64, QString> SessaoFechamento::consumidor() {
    const auto& v = m_ctx.venda();
    if (v.terminal_consumidor > 0) return {v.terminal_consumidor, v.terminal_nome_consumidor};
    auto nome = banco().scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {CodigoConsumidor});
    return {CodigoConsumidor, nome ? nome.value().toString() : QString()};
}

// A customer named on the screen other than the default consumer.
bool SessaoFechamento::clienteIdentificado() const {
    const QString codigo = m_tela.edtcodigocliente.trimmed();
    if (codigo.isEmpty()) return false;
    const qint64 c = codigo.toLongLong();
    const qint64 padrao =
        m_ctx.venda().terminal_consumidor > 0 ? m_ctx.venda().terminal_consumidor : CodigoConsumidor;
    return c > 0 && c != padrao;
}

void SessaoFechamento::mostraClienteDaVenda() {
    const auto& v = m_ctx.venda();
    m_tela.edtcodigocliente = v.Venda_Codigo_Cliente;
    m_tela.edtnomecliente = v.Venda_cliente_Nome;
}

void SessaoFechamento::mostraVendedorDaVenda() {
    const auto& v = m_ctx.venda();
    m_tela.edtvendedor = v.Venda_Vendedor_Codigo > 0 ? QString::number(v.Venda_Vendedor_Codigo) : QString();
    m_tela.edtnomevendedor = v.Venda_Vendedor_Codigo > 0 ? v.Venda_Vendedor_Nome : QString();
}

void SessaoFechamento::defineClienteDaVenda(qint64 codigo, const QString& nome) {
    auto& v = m_ctx.venda();
    v.Venda_Codigo_Cliente = QString::number(codigo);
    v.Venda_cliente_Nome = nome;
    v.terminal_cliente_finalizar = codigo;
    m_vendaAlterada = true;
    // The lines carry the customer, so a restarted terminal finds it again.
    if (auto s = dblocal().execute(
            QStringLiteral("UPDATE venda SET codigocli=? WHERE tipo=0 AND devolucao IS NOT TRUE"), {codigo});
        !s)
        falha(s.error());
}

void SessaoFechamento::copiaClienteVendedorParaVenda() {
    auto& v = m_ctx.venda();
    // The default consumer shown on the screen is no choice of the operator's: the sale keeps its own.
    const qint64 cliente = m_tela.edtcodigocliente.trimmed().toLongLong();
    if (clienteIdentificado() && QString::number(cliente) != v.Venda_Codigo_Cliente)
        defineClienteDaVenda(cliente, m_tela.edtnomecliente);
    const qint64 vendedor = m_tela.edtvendedor.trimmed().toLongLong();
    if (vendedor > 0 && vendedor != v.Venda_Vendedor_Codigo) {
        v.Venda_Vendedor_Codigo = vendedor;
        v.Venda_Vendedor_Nome = m_tela.edtnomevendedor;
        m_vendaAlterada = true;
    }
}

// After the additional data: the sale's customer, seller and service charge as the dialog left them.
void SessaoFechamento::aplicaDadosVenda() {
    const auto& v = m_ctx.venda();
    if (!v.Venda_Codigo_Cliente.isEmpty()) mostraClienteDaVenda();
    if (v.Venda_Vendedor_Codigo > 0) mostraVendedorDaVenda();
    m_tela.edtvlserv = dinheiro(v.terminal_valor_servico);
    recalcula();
}

Campo SessaoFechamento::dados() {
    if (m_dialogos.dadosvenda(m_ctx)) m_vendaAlterada = true;
    aplicaDadosVenda();
    return Campo::Mantem;
}

// --- Customer --------------------------------------------------------------------------------------

Campo SessaoFechamento::enterCliente() {
    auto& t = m_tela;
    const QString texto = t.edtcodigocliente.trimmed();
    if (texto.isEmpty()) return buscaCliente();
    auto achado = localizacliente(banco(), texto);
    if (!achado) {
        falha(achado.error());
        return Campo::Cliente;
    }
    if (!achado.value()) {
        recusa(QStringLiteral("O cliente solicitado não foi encontrado !"));
        t.edtcodigocliente.clear();
        t.edtnomecliente.clear();
        return Campo::Cliente;
    }
    return aplicaCliente(*achado.value());
}

Campo SessaoFechamento::buscaCliente() {
    auto escolhido = m_dialogos.buscacliente(m_ctx, m_tela.edtcodigocliente.trimmed().toLongLong());
    if (!escolhido) return Campo::Cliente;
    return aplicaCliente(*escolhido);
}

Campo SessaoFechamento::aplicaCliente(qint64 codigo) {
    auto& t = m_tela;
    auto& v = m_ctx.venda();
    m_dialogos.avisaaniversario(m_ctx, codigo);
    auto dados = dadoscliente(banco(), codigo);
    if (!dados) {
        falha(dados.error());
        return Campo::Cliente;
    }
    t.edtcodigocliente = QString::number(codigo);
    t.edtnomecliente = dados.value().nome;
    v.terminal_NFe_Destinatario = dados.value();
    defineClienteDaVenda(codigo, dados.value().nome);

    auto extra = banco().firstRow(
        QStringLiteral(
            "SELECT codigo_representante,servico_cobrar_taxa,servico_codigo FROM cliente WHERE codigo=?"),
        {codigo});
    if (!extra) {
        falha(extra.error());
    } else if (!extra.value().isEmpty()) {
        const store::Row& r = extra.value();
        const qint64 representante = r.integer(QStringLiteral("codigo_representante"));
        if (representante > 0) {
            auto nome = buscarepresentante(banco(), representante);
            if (nome && nome.value()) {
                t.edtvendedor = QString::number(representante);
                t.edtnomevendedor = *nome.value();
            }
        }
        std::optional<ServicoCliente> servico;
        const qint64 codigoServico = r.integer(QStringLiteral("servico_codigo"));
        if (r.boolean(QStringLiteral("servico_cobrar_taxa")) && codigoServico > 0) {
            auto s = buscaservicocliente(banco(), codigoServico);
            if (!s)
                falha(s.error());
            else
                servico = s.value();
        }
        if (servico) {
            v.terminal_codigo_servico = servico->codigo;
            v.terminal_descricao_servico = servico->descricao;
            v.terminal_valor_servico = servico->valor;
        } else {
            v.terminal_codigo_servico = 0;
            v.terminal_descricao_servico.clear();
            v.terminal_valor_servico = Decimal();
        }
        t.edtvlserv = dinheiro(v.terminal_valor_servico);
    }
    recalcula();
    t.edtpgto = t.edtsaldo.isNegative() ? Decimal() : t.edtsaldo;
    return Campo::Vendedor;
}

// --- Seller ----------------------------------------------------------------------------------------

Campo SessaoFechamento::enterVendedor() {
    auto& t = m_tela;
    const QString texto = t.edtvendedor.trimmed();
    if (texto.isEmpty()) return buscaVendedor();
    auto achado = banco().firstRow(QStringLiteral("SELECT codigo,nome FROM funcion WHERE codigo=?"),
                                   {texto.toLongLong()});
    if (!achado) {
        falha(achado.error());
        return Campo::Vendedor;
    }
    if (achado.value().isEmpty()) {
        recusa(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        t.edtvendedor.clear();
        t.edtnomevendedor.clear();
        return Campo::Vendedor;
    }
    return aplicaVendedor(achado.value().integer(QStringLiteral("codigo")),
                          achado.value().text(QStringLiteral("nome")));
}

Campo SessaoFechamento::buscaVendedor() {
    auto escolhido = m_dialogos.buscavendedor(m_ctx, m_tela.edtvendedor.trimmed().toLongLong());
    if (!escolhido) return Campo::Vendedor;
    return aplicaVendedor(escolhido->codigo, escolhido->nome);
}

Campo SessaoFechamento::aplicaVendedor(qint64 codigo, const QString& nome) {
    auto& t = m_tela;
    auto& v = m_ctx.venda();
    t.edtvendedor = QString::number(codigo);
    t.edtnomevendedor = nome;
    v.Venda_Vendedor_Codigo = codigo;
    v.Venda_Vendedor_Nome = nome;
    m_vendaAlterada = true;
    if (t.edtsaldo > Decimal() && !prevendaAtiva()) return Campo::Pgto;
    if (opcao("ZV_Fechar_Tela_de_Fim_Automatico")) return finaliza();
    return Campo::Fim;
}

// --- General discount ------------------------------------------------------------------------------

Campo SessaoFechamento::descontos() {
    auto& t = m_tela;
    if (m_tipo != OperacaoVenda && m_tipo != OperacaoFechamentoOS) {
        recusa(QStringLiteral("Operação não permite desconto !"));
        return Campo::Pgto;
    }
    if (!autoriza(banco(), m_ctx.dialogs(), m_ctx.operador(), 236)) {
        recusa(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        return Campo::Pgto;
    }
    auto d = m_dialogos.descontogeral(t.edtvenda);
    if (!d) return Campo::Pgto;
    const Decimal liquidoTela = dinheiro(t.edtvenda - t.edtvldesconto);
    const Decimal liquido = dinheiro(d->liquido);
    if (liquido > liquidoTela) {
        // A net above the sale's is a surcharge: it goes into the last item sold, so the items and the
        // sale's total keep agreeing.
        const Decimal acrescimo = liquido - liquidoTela;
        auto linha =
            dblocal().firstRow(QStringLiteral("SELECT rowid AS registro,qtde FROM venda ORDER BY (tipo=0 AND "
                                              "devolucao IS NOT TRUE) DESC,rowid DESC LIMIT 1"));
        if (!linha) {
            falha(linha.error());
            return Campo::Pgto;
        }
        if (!linha.value().isEmpty()) {
            const Decimal qtde = linha.value().decimal(QStringLiteral("qtde"));
            const Decimal unitario = qtde > Decimal() ? acrescimo / qtde : acrescimo;
            if (auto s = dblocal().execute(
                    QStringLiteral("UPDATE venda SET valor=valor+?,liquidou=liquidou+?,liquido=liquido+?,"
                                   "bruto=bruto+? WHERE rowid=?"),
                    {unitario.toVariant(), unitario.toVariant(), acrescimo.toVariant(), acrescimo.toVariant(),
                     linha.value().integer(QStringLiteral("registro"))});
                !s) {
                falha(s.error());
                return Campo::Pgto;
            }
            auto& v = m_ctx.venda();
            v.Venda_Total_Bruto += acrescimo;
            v.Venda_Total_Liquido += acrescimo;
            m_vendaAlterada = true;
        }
        t.edtvenda = dinheiro(t.edtvenda + acrescimo);
        t.edtvldesconto_prod = m_valor_vldesconto;
        t.edtvldesconto = m_valor_vldesconto;
        aplicaPercentual();
    } else if (liquido < liquidoTela) {
        t.edtdesconto = dinheiro(d->percentual);
        t.edtvldesconto = dinheiro(d->valor);
    }
    m_junta_descontos = true;
    recalcula();
    if (t.edtsaldo > Decimal()) t.edtpgto = t.edtsaldo;
    // The rounding is the discount given on the total beyond the items' own.
    t.edtvlarredondamento = dinheiro(t.edtvldesconto - t.edtvldesconto_prod);
    return Campo::Pgto;
}

// A sale of R$ 10.000,00 or more closes only with the consumer identified, by the customer's own record or
// by a CPF/CNPJ typed for this sale: the note of such a sale would be refused without it, after the sale is
// recorded and the consumer gone.
bool SessaoFechamento::consumidoridentificado() {
    const auto identificado = [](const QString& documento) {
        const ConsumerId::Kind k = identifyConsumer(documento).kind;
        return k == ConsumerId::Cpf || k == ConsumerId::Cnpj;
    };
    if (!exigeconsumidor(m_tela.edtvltotal)) return true;
    if (identificado(m_ctx.venda().ECF_CPF_CNPJ_Cliente)) return true;
    if (const qint64 codigo = m_tela.edtcodigocliente.trimmed().toLongLong(); codigo > 0) {
        auto cliente = dadoscliente(banco(), codigo);
        if (cliente && identificado(cliente->cnpj)) return true;
    }
    if (m_dialogos.identificaconsumidor(m_ctx) && identificado(m_ctx.venda().ECF_CPF_CNPJ_Cliente)) return true;
    recusa(QStringLiteral("Venda de R$ 10.000,00 ou mais exige o CPF ou CNPJ do consumidor na NFC-e ! Informe o "
                          "documento para finalizar."));
    return false;
}

} // namespace quelvo::closing
