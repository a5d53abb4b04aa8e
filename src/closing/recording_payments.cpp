// The money side of the script: the change voucher, each settlement line with its cash movement and
// receivable, and the customer-account entries of a sale charged to the account.
#include "closing/recording_parts.h"

#include "cash/movements.h"
#include "cash/operations.h"
#include "closing/document_numbers.h"
#include "closing/payment_methods.h"
#include "common/text.h"
#include "customers/register.h"
#include "store/counters.h"

#include <algorithm>
#include <optional>

namespace quelvo::closing::roteiro {

namespace {

// The status of a line's movement by the kind of operation. A service-order closing is always
// "Encerramento de OS" and a payment of titles always "Recebimento de conta", whatever the tender.
int statusmovimento(int tipo, int evento) {
    using namespace cash;
    switch (tipo) {
    case OperacaoVenda:
        switch (evento) {
        case 1:
        case 7:
            return OpVendaPrazo;
        case 6:
        case 99:
            return OpTroca;
        default:
            return OpVenda;
        }
    case OperacaoConvenio:
    case OperacaoConvenioAbatimento:
        return OpRecebimentoConvenio;
    case OperacaoFechamentoOS:
        return OpEncerramentoOS;
    case OperacaoAdiantamentoOS:
        return OpAntecipacaoOS;
    default:
        return OpRecebimentoConta;
    }
}

Status movimento(Roteiro& r, int status, int evento, Decimal entrada, const QString& forma,
                 const QString& documento) {
    cash::Movimento m;
    m.status = status;
    m.cupom = r.n.numero;
    m.evento = evento;
    m.movimento = r.n.movimento;
    m.entrada = entrada;
    m.forma = forma;
    m.documento = documento;
    return cash::lancamovimentovenda(r.ctx, r.jornal, m);
}

Status receber(Roteiro& r, const Parcela& p, const QString& documento) {
    auto c = clientedaforma(r.banco(), p.forma);
    if (!c) return fail(c.error());
    const qint64 cliente = c.value();
    QString nome = r.nomeCliente;
    QString descricao;
    if (cliente != 0) {
        auto cadastro = dadoscliente(r.banco(), cliente);
        if (!cadastro) return fail(cadastro.error());
        nome = limpatexto(cadastro.value().nome);
        descricao = QStringLiteral("VENDA PARA ") + r.nomeCliente;
    }
    auto nro = store::proximonumero(r.banco(), store::Counter::CR);
    if (!nro) return fail(nro.error());
    const store::Row& sistema = r.ctx.sistema();
    return r.insere("cr", {{"nro", nro.value()},
                           {"codigo", cliente != 0 ? cliente : r.cliente},
                           {"nome", nome},
                           {"descricao", descricao},
                           {"data", r.hoje},
                           {"documento", documento},
                           {"forma_pgto", p.forma},
                           {"vencimento", dataOuNula(p.venc)},
                           {"valor", valor(p.valor)},
                           {"baixado", false},
                           {"movimento", r.n.movimento},
                           {"tipo", 0},
                           {"cupom", r.n.numero},
                           {"id", 61},
                           {"cc", sistema.integer(QStringLiteral("ccvenda"))},
                           {"jurop", valor(sistema.decimal(QStringLiteral("mora")))},
                           {"multap", valor(sistema.decimal(QStringLiteral("multa")))},
                           {"tolerancia", sistema.integer(QStringLiteral("tolerancia"))},
                           {"codigo_func_responsavel", r.vendedor}});
}

Status os3(Roteiro& r, const Parcela& p, const QString& documento) {
    const qint64 os = r.ctx.venda().numero_os_carregada;
    if (os <= 0) return {};
    return r.insere("os3", {{"numero", os},
                            {"dup", documento},
                            {"venc", dataOuNula(p.venc)},
                            {"valor", valor(p.valor)},
                            {"pgto", p.pgto},
                            {"forma", p.forma},
                            {"pgto_com_vale_compras", p.evento == 5},
                            {"vale_compras_numero", p.numero}});
}

// The invoice number a card payment reserved travels in its description as "NFCe-" and the number;
// only the digits right after the prefix are taken, anything else leaves the sale as it is.
std::optional<qint64> nfcereservada(const QString& descricao) {
    const QString prefixo = QStringLiteral("NFCe-");
    if (!descricao.startsWith(prefixo, Qt::CaseInsensitive)) return std::nullopt;
    QString digitos;
    for (qsizetype k = prefixo.size(); k < descricao.size() && descricao.at(k).isDigit(); ++k)
        digitos += descricao.at(k);
    bool ok = false;
    const qint64 numero = digitos.size() <= 18 ? digitos.toLongLong(&ok) : 0;
    if (!ok || numero <= 0) return std::nullopt;
    return numero;
}

Status gravaentregapagamentos(Roteiro& r) {
    if (Status s = movimento(r, cash::OpTeleEntrega, 6, r.dados.totalAPagar, QStringLiteral("TELE"),
                             zeros(r.n.numero, 6));
        !s)
        return s;
    for (const Parcela& p : r.parcelas) {
        const QString documento = documentoParcela(r.n.numero, p.posicao);
        if (Status s = r.insere("cupom2", {{"numero", r.n.numero},
                                           {"dup", documento},
                                           {"venc", dataOuNula(p.venc)},
                                           {"valor", valor(p.valor)},
                                           {"forma", p.forma},
                                           {"pgto", p.pgto},
                                           {"evento", p.evento},
                                           {"imprimiradicional", p.imprimeadicional},
                                           {"imprimircarne", p.imprimecarne},
                                           {"vl_pgto_liquido", valor(p.saldo)}});
            !s)
            return s;
        if (Status s = os3(r, p, documento); !s) return s;
    }
    const Decimal frete = r.ctx.venda().Venda_valor_frete;
    if (frete > Decimal())
        return r.atualiza("cupom", {{"vl_frete", valor(frete)}}, QStringLiteral("numero=?"), {r.n.numero});
    return {};
}

Status parcela(Roteiro& r, const Parcela& p) {
    const QString documento = documentoParcela(r.n.numero, p.posicao);
    const int status = statusmovimento(r.dados.tipo_operacao, p.evento);
    const QString seis = zeros(r.n.numero, 6);
    const QString nove = zeros(r.n.numero, 9);
    Status s;
    switch (p.evento) {
    case 0:
        s = movimento(r, status, 0, p.saldo, p.forma, nove);
        break;
    case 1:
        s = movimento(r, status, 1, p.saldo, p.forma, nove);
        if (s) s = receber(r, p, documento);
        break;
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
        s = movimento(r, status, 0, p.saldo, p.forma, seis);
        break;
    case 5:
        s = movimento(r, status, 5, p.saldo, p.forma, seis);
        if (s)
            // One voucher is spent: should an older store hold two open vouchers of one number, the
            // other stays open instead of vanishing with this one.
            s = r.executa(QStringLiteral("UPDATE cp SET baixado=? WHERE nro=(SELECT MIN(nro) FROM cp WHERE "
                                         "documento=? AND tipo=3 AND baixado IS NOT TRUE)"),
                          {true, p.numero});
        break;
    case 7:
        s = movimento(r, status, 1, p.saldo, p.forma, seis);
        break;
    default:
        // 6 (no action), 99 (return credit) and a method no longer in the list: the movement only.
        s = movimento(r, status, 6, p.saldo, p.forma, seis);
        break;
    }
    if (!s || !r.vendaOuOS()) return s;
    if (s = r.insere("cupom2", {{"numero", r.n.numero},
                                {"dup", documento},
                                {"venc", dataOuNula(p.venc)},
                                {"valor", valor(p.valor)},
                                {"forma", p.forma},
                                {"pgto", p.pgto},
                                {"evento", p.evento},
                                {"imprimiradicional", p.imprimeadicional},
                                {"imprimircarne", p.imprimecarne},
                                {"tpintegra", p.tipo_integracao},
                                {"cnpj", p.cnpj_integradora},
                                {"tband", p.bandeira_cartao},
                                {"caut", p.cAut},
                                {"nsu", p.NSU},
                                {"e2e", p.e2e},
                                {"rede", p.rede},
                                {"vl_pgto_liquido", valor(p.saldo)},
                                {"tef_doc", p.descricao}});
        !s)
        return s;
    if (s = os3(r, p, documento); !s) return s;
    if (p.NSU.isEmpty() || !r.ctx.path().boolean(QStringLiteral("reserva_nfce_ptef"))) return {};
    const auto nfce = nfcereservada(p.descricao);
    if (!nfce) return {};
    return r.atualiza("cupom", {{"nfce_numero", *nfce}}, QStringLiteral("numero=?"), {r.n.numero});
}

} // namespace

Status gravavale(Roteiro& r) {
    const Decimal vale = r.dados.valorVale;
    if (!r.dados.trocoComoVale || vale <= Decimal()) return {};
    const QString documento = documentoVale(r.n.numero);
    if (Status s = movimento(r, cash::OpRecebimentoAntecipado, 0, vale,
                             r.ctx.path().text(QStringLiteral("ZV_formatroco")), zeros(r.n.numero, 9));
        !s)
        return s;
    if (Status s =
            r.insere("cupom6", {{"numero", r.n.numero}, {"documento", documento}, {"valor", valor(vale)}});
        !s)
        return s;
    // The voucher is a payable of the store (type 3), found again by its document when it is spent.
    return r.insere("cp", {{"codigo", r.cliente},
                           {"nome", r.nomeCliente},
                           {"data", r.hoje},
                           {"descricao", QStringLiteral("VALE COMPRAS DE TROCO")},
                           {"documento", documento},
                           {"vencimento", r.hoje},
                           {"valor", valor(vale)},
                           {"juro", valor(0)},
                           {"multa", valor(0)},
                           {"movimento", r.n.movimento},
                           {"movimentocaixa", r.n.movimento},
                           {"baixado", false},
                           {"tipo", 3},
                           {"id", 61},
                           {"cc", r.ctx.sistema().integer(QStringLiteral("ccvenda"))},
                           {"cupom", r.n.numero}});
}

Status gravaparcelas(Roteiro& r) {
    if (r.teleEntrega()) return gravaentregapagamentos(r);
    for (const Parcela& p : r.parcelas)
        if (Status s = parcela(r, p); !s) return s;
    return {};
}

Status gravaconvenio(Roteiro& r) {
    const bool aoConvenio =
        std::any_of(r.parcelas.cbegin(), r.parcelas.cend(), [](const Parcela& p) { return p.evento == 7; });
    if (!aoConvenio) return {};
    const QString documento = QStringLiteral("CP-") + zeros(r.n.numero, 9);
    const qint64 funcionario = r.ctx.turno().turno_quemabriu;
    const bool adiantamento = r.dados.tipo_operacao == OperacaoAdiantamentoOS;
    if (r.vendaOuOS())
        for (const Item& i : r.itens)
            if (Status s = r.insere("ficha", {{"codigo", r.cliente},
                                              {"data", r.hoje},
                                              {"hora", r.agora},
                                              {"qtde", valor(i.qtde)},
                                              {"descricao", i.descricao},
                                              {"documento", documento},
                                              {"debito", valor(i.bruto)},
                                              {"credito", valor(0)},
                                              {"desconto", valor(i.descontop)},
                                              {"debito_liquido", valor(i.liquido)},
                                              {"credito_liquido", valor(0)},
                                              {"movimento", r.n.movimento},
                                              {"movimentocaixa", r.n.movimento},
                                              {"baixado", false},
                                              {"produto", i.codigo},
                                              {"ref", i.ref},
                                              {"funcion", funcionario},
                                              {"lctomanual", false},
                                              {"tipo_lancamento", 0},
                                              {"venda", r.n.numero}});
                !s)
                return s;
    for (const Parcela& p : r.parcelas) {
        Status s;
        if (!adiantamento && p.evento != 7)
            s = r.insere("ficha", {{"codigo", r.cliente},
                                   {"data", r.hoje},
                                   {"hora", r.agora},
                                   {"qtde", valor(1)},
                                   {"descricao", QStringLiteral("PAGAMENTO PARCIAL ") + p.forma},
                                   {"documento", documento},
                                   {"debito", valor(0)},
                                   {"credito", valor(p.saldo)},
                                   {"debito_liquido", valor(0)},
                                   {"credito_liquido", valor(p.saldo)},
                                   {"desconto", valor(0)},
                                   {"movimento", r.n.movimento},
                                   {"movimentocaixa", r.n.movimento},
                                   {"baixado", false},
                                   {"funcion", funcionario},
                                   {"lctomanual", false},
                                   {"tipo_lancamento", 4}});
        else if (adiantamento && p.evento == 7)
            s = r.insere("ficha", {{"codigo", r.cliente},
                                   {"data", r.hoje},
                                   {"hora", r.agora},
                                   {"qtde", valor(1)},
                                   {"descricao", QStringLiteral("ANTECIPAÇÃO OS NR ") +
                                                     QString::number(r.ctx.venda().numero_os_selecionada)},
                                   {"documento", documento},
                                   {"debito", valor(p.saldo)},
                                   {"credito", valor(0)},
                                   {"vl_liquido", valor(p.saldo)},
                                   {"desconto", valor(0)},
                                   {"movimento", r.n.movimento},
                                   {"movimentocaixa", r.n.movimento},
                                   {"baixado", false},
                                   {"funcion", funcionario},
                                   {"lctomanual", false},
                                   {"tipo_lancamento", 0}});
        if (!s) return s;
    }
    return {};
}

} // namespace quelvo::closing::roteiro
