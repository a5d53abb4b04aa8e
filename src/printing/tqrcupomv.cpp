// The standard graphic receipt and the receipts with a detachable stub (normal and larger type).
#include "printing/tqrformas.h"

namespace quelvo::printing {

namespace {

Relatorio recibo(const DadosVenda& d, const QList<ProdImpressao>& produtos, bool canhoto, bool letraMaior) {
    Relatorio r;
    r.cabecalhoPagina = tqr::cabecalho(d, {QString(), true, canhoto});
    r.titulosColunas = tqr::titulosProdutos(letraMaior);
    for (const ProdImpressao& p : produtos)
        r.detalhes.append(tqr::linhaProduto(p, letraMaior));
    // Both forms test the same sum: desconto + arredondamento is the sale's general discount.
    const ResumoVisivel visivel = resumovisivel(d.venda, d.venda.vl_descontos_geral());
    tqr::OpcoesResumo opcoes;
    opcoes.pagamentosNaEsquerda = canhoto ? 5 : 4;
    opcoes.larguraForma = canhoto ? 20 : 15;
    opcoes.canhoto = canhoto;
    opcoes.letraMaior = letraMaior;
    r.resumo = tqr::resumo(d, visivel, opcoes);
    return r;
}

// The stub the customer signs and the shop keeps: at the foot of every page.
Banda canhoto(const DadosVenda& d) {
    const ClienteVenda& c = d.cliente;
    const Estilo normal{8, false, false};
    const Estilo negrito{8, true, false};
    constexpr double L = 15;
    Banda b;
    b.altura = 132;
    b.linha(0, 4, LarguraUtil);
    b.campo(0, 10, 160, L, QStringLiteral("Número:"), QString::number(d.venda.numero), normal);
    b.texto(170, 10, 200, L, QStringLiteral("Data:_____/_____/_______"), normal);
    b.texto(0, 30, 400, L, QStringLiteral("Ass.:___________________________________________________"),
            normal);
    b.texto(420, 30, LarguraUtil - 420, L, QStringLiteral("Telefone :___________________________"), normal);
    b.texto(0, 50, LarguraUtil, L, c.nome, negrito);
    b.texto(0, 65, 330, L, c.endereco, normal);
    b.texto(340, 65, 80, L, c.numero, normal);
    b.texto(430, 65, LarguraUtil - 430, L, c.complemento, normal);
    b.texto(0, 80, 250, L, c.bairro, normal);
    b.texto(260, 80, 250, L, c.cidade, normal);
    b.texto(520, 80, 40, L, c.uf, normal);
    b.campo(0, 95, 240, L, QStringLiteral("CNPJ/CPF:"), c.cnpj, normal);
    b.campo(250, 95, 230, L, QStringLiteral("Insc.Estadual:"), c.ie, normal);
    b.campo(490, 95, LarguraUtil - 490, L, QStringLiteral("Telefone:"), c.telefone, normal);
    b.texto(0, 113, LarguraUtil, L,
            QStringLiteral("Recebi(emos) de ") + d.loja.fantasia +
                QStringLiteral(" os produtos constantes no pedido."),
            normal);
    return b;
}

} // namespace

Relatorio Tqrcupomv::monta(const DadosVenda& d, const QList<ProdImpressao>& tblprodimpressoes) {
    Relatorio r = recibo(d, tblprodimpressoes, false, false);
    r.titulo = QStringLiteral("Zirivo Cupom2");
    return r;
}

Relatorio Tqrcupom_canhoto::monta(const DadosVenda& d, const QList<ProdImpressao>& tblprodimpressoes) {
    Relatorio r = recibo(d, tblprodimpressoes, true, false);
    r.titulo = QStringLiteral("Zirivo Cupom Canhoto2");
    r.rodapePagina = canhoto(d);
    return r;
}

Relatorio Tqrcupom_canhotoletramaior::monta(const DadosVenda& d,
                                            const QList<ProdImpressao>& tblprodimpressoes) {
    Relatorio r = recibo(d, tblprodimpressoes, true, true);
    r.titulo = QStringLiteral("Zirivo Cupom Canhoto Letra Maior");
    r.rodapePagina = canhoto(d);
    return r;
}

} // namespace quelvo::printing
