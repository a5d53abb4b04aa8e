// The bands the report forms of a sale share: the common header, the product columns and the summary.
#include "common/formats.h"
#include "printing/tqrformas.h"

namespace quelvo::printing::tqr {

namespace {

const Estilo Normal{8, false, false};
const Estilo Negrito{8, true, false};
const Estilo Loja{12, true, false};
const Estilo Titulo{11, true, false};

constexpr double L = 15; // one header line

// A label and its value on one header line.
void campo(Banda& b, double x, double y, double largura, const QString& rotulo, const QString& valor) {
    b.campo(x, y, largura, L, rotulo, valor, Normal);
}

QString codigoNome(qint64 codigo, const QString& nome) {
    return codigo > 0 || !nome.isEmpty() ? QStringLiteral("%1 - %2").arg(codigo).arg(nome) : QString();
}

QString dinheiro(Decimal v) {
    return formatavalor(v).trimmed();
}

} // namespace

Banda cabecalho(const DadosVenda& d, const OpcoesCabecalho& o) {
    const closing::VendaRegistrada& v = d.venda;
    const ClienteVenda& c = d.cliente;
    Banda b;
    b.altura = d.entrega ? 334 : 272;

    // The shop, beside its logo when there is one.
    double x = 0;
    if (!d.loja.logo.isEmpty()) {
        b.imagem(0, 0, 110, 80, d.loja.logo);
        x = 118;
    }
    const double largura = 560 - x;
    b.texto(x, 0, largura, 20, d.loja.fantasia, Loja);
    b.texto(x, 22, largura, L, d.loja.razao, Normal);
    campo(b, x, 38, largura, QStringLiteral("Endereço"), d.loja.endereco_completo);
    campo(b, x, 54, 180, QStringLiteral("Bairro"), d.loja.bairro);
    campo(b, x + 185, 54, 180, QStringLiteral("Cidade"), d.loja.cidade);
    campo(b, x + 370, 54, largura - 370, QStringLiteral("UF"), d.loja.uf);
    campo(b, x, 70, 230, QStringLiteral("Telefone(s)"), d.loja.telefone);
    campo(b, x + 235, 70, largura - 235, QStringLiteral("E-Mail"), d.loja.email);

    // The sale.
    const double xv = 566;
    b.caixa(xv, 0, LarguraUtil - xv, 86);
    campo(b, xv + 6, 4, 140, QStringLiteral("Número:"), QString::number(v.numero));
    campo(b, xv + 6, 21, 140, QStringLiteral("Data:"), v.data.toString(QStringLiteral("dd/MM/yyyy")));
    campo(b, xv + 6, 38, 140, QStringLiteral("Hora:"), v.hora.toString(QStringLiteral("hh:mm:ss")));
    if (o.pagina) b.numeroPagina(xv + 6, 55, 140, L, QStringLiteral("Página:"), Normal);

    if (!o.titulo.isEmpty())
        b.texto(0, 92, LarguraUtil, 18, o.titulo, Titulo, Qt::AlignHCenter | Qt::AlignVCenter);
    b.linha(0, 114, LarguraUtil);

    // The customer and who served.
    const double xd = 400; // the right-hand half
    campo(b, 0, 120, xd - 10, QStringLiteral("Cliente"), codigoNome(c.codigo, c.nome));
    campo(b, xd, 120, LarguraUtil - xd, QStringLiteral("Vendedor.:"), codigoNome(v.vendedor, d.nomevendedor));
    campo(b, 0, 137, xd - 10, QStringLiteral("Endereço:"), c.endereco);
    campo(b, xd, 137, LarguraUtil - xd, QStringLiteral("Atendente.:"),
          codigoNome(v.atendente, d.nomeatendente));
    campo(b, 0, 154, 110, QStringLiteral("Nro.:"), c.numero);
    campo(b, 115, 154, 140, QStringLiteral("Compl.:"), c.complemento);
    campo(b, 260, 154, xd - 270, QStringLiteral("Bairro:"), c.bairro);
    campo(b, xd, 154, 240, QStringLiteral("Cidade:"), c.cidade);
    campo(b, xd + 250, 154, LarguraUtil - xd - 250, QStringLiteral("UF:"), c.uf);
    campo(b, 0, 171, xd - 10, QStringLiteral("Telefone:"), c.telefone);
    campo(b, xd, 171, LarguraUtil - xd, QStringLiteral("Email:"), c.email);
    if (o.documentos) {
        campo(b, 0, 188, xd - 10, QStringLiteral("CNPJ/CPF:"), c.cnpj);
        campo(b, xd, 188, LarguraUtil - xd, QStringLiteral("Insc.Estadual:"), c.ie);
    }

    // The identifiers typed for the sale; those left empty show neither label nor value.
    b.linha(0, 208, LarguraUtil);
    for (qsizetype n = 0; n < d.identificadores.size() && n < 4; ++n) {
        const IdentificadorVenda& id = d.identificadores.at(n);
        if (id.valor.isEmpty()) continue;
        const double ix = n % 2 == 0 ? 0 : xd;
        const double iy = 214 + double(n / 2) * 17;
        const QString rotulo = id.rotulo.isEmpty() ? QString() : id.rotulo + QStringLiteral(":");
        campo(b, ix, iy, n % 2 == 0 ? xd - 10 : LarguraUtil - xd, rotulo, id.valor);
    }

    if (d.entrega) {
        const EnderecoEntrega& e = *d.entrega;
        b.linha(0, 272, LarguraUtil);
        campo(b, 0, 278, LarguraUtil, QStringLiteral("Endereço de entrega.:"), e.enderecoentrega);
        campo(b, 0, 295, xd - 10, QStringLiteral("Bairro:"), e.bairroentrega);
        campo(b, xd, 295, LarguraUtil - xd, QStringLiteral("Cidade:"), e.cidadeentrega);
        campo(b, 0, 312, LarguraUtil, QStringLiteral("Obs.:"), e.obsentrega);
    }
    return b;
}

namespace {

struct Coluna {
    double x;
    double largura;
    bool direita;
};

// Referência, Descrição do Produto, UN, Marca / Fabricante, Qtde, Preço, Desc. %, Total. The larger type
// gives the description the room the brand can spare.
const Coluna ColunasProduto[] = {{0, 80, false},  {82, 244, false}, {328, 22, false}, {352, 120, false},
                                 {474, 52, true}, {528, 60, true},  {590, 56, true},  {648, 70, true}};
const Coluna ColunasLetraMaior[] = {{0, 72, false},  {74, 284, false}, {360, 22, false}, {384, 118, false},
                                    {504, 50, true}, {556, 54, true},  {612, 50, true},  {664, 54, true}};

void colunas(Banda& b, double y, double altura, const QStringList& textos, Estilo estilo, bool letraMaior) {
    const Coluna* c = letraMaior ? ColunasLetraMaior : ColunasProduto;
    for (int n = 0; n < int(std::size(ColunasProduto)); ++n)
        b.texto(c[n].x, y, c[n].largura, altura, textos.value(n), estilo,
                (c[n].direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace

Banda titulosProdutos(bool letraMaior) {
    Banda b;
    b.altura = 19;
    b.linha(0, 0, LarguraUtil);
    colunas(b, 1, b.altura - 2,
            {QStringLiteral("Referência"), QStringLiteral("Descrição do Produto"), QStringLiteral("UN"),
             QStringLiteral("Marca / Fabricante"), QStringLiteral("Qtde"), QStringLiteral("Preço"),
             QStringLiteral("Desc. %"), QStringLiteral("Total")},
            Estilo{7.5, true, false}, letraMaior);
    b.linha(0, b.altura - 1, LarguraUtil);
    return b;
}

Banda linhaProduto(const ProdImpressao& p, bool letraMaior) {
    Banda b;
    b.altura = letraMaior ? 18 : 14;
    colunas(b, 0, b.altura,
            {p.ref, p.descricao.trimmed(), p.un, p.marca, p.qtde.trimmed(), p.preco.trimmed(),
             p.desconto.trimmed(), p.total.trimmed()},
            Estilo{letraMaior ? 9.5 : 8.0, false, false}, letraMaior);
    return b;
}

Banda resumo(const DadosVenda& d, const ResumoVisivel& visivel, const OpcoesResumo& o) {
    const closing::VendaRegistrada& v = d.venda;
    Banda b;
    b.linha(0, 2, LarguraUtil);

    // Settlement lines, in two columns of fixed-width type.
    const double pontos = o.canhoto ? 6.5 : 7;
    const Estilo fixa{pontos, false, true};
    const double linhaPagamento = o.letraMaior ? 14 : 13;
    const ColunasPagamento pagamentos =
        colunaspagamento(d, o.pagamentosNaEsquerda, o.larguraForma, o.canhoto);
    b.texto(0, 6, 240, L, QStringLiteral("Pagamentos"), Negrito);
    const double larguraColuna = larguraCaractere(pontos) * (o.larguraForma + 1 + 10 + 2 + 14) + 14;
    double alturaPagamentos = 22;
    for (qsizetype n = 0; n < pagamentos.esquerda.size(); ++n)
        b.texto(0, 22 + n * linhaPagamento, larguraColuna, linhaPagamento, pagamentos.esquerda.at(n), fixa);
    for (qsizetype n = 0; n < pagamentos.direita.size(); ++n)
        b.texto(larguraColuna, 22 + n * linhaPagamento, larguraColuna, linhaPagamento,
                pagamentos.direita.at(n), fixa);
    alturaPagamentos += linhaPagamento * qMax(pagamentos.esquerda.size(), pagamentos.direita.size());

    // Totals, the shown ones one under the other.
    const double passo = o.letraMaior ? 18 : 15;
    const Estilo rotulo{o.letraMaior ? 10.0 : 8.0, false, false};
    const Estilo valor{o.letraMaior ? 10.0 : 8.0, true, false};
    const double xr = LarguraUtil - 208;
    double y = 6;
    const auto total = [&](const QString& r, Decimal vl, bool mostra) {
        if (!mostra) return;
        b.texto(xr, y, 108, passo, r, rotulo);
        b.texto(xr + 108, y, 100, passo, dinheiro(vl), valor, Qt::AlignRight | Qt::AlignVCenter);
        y += passo;
    };
    total(QStringLiteral("Valor bruto R$"), v.produtos, visivel.bruto);
    total(QStringLiteral("Desconto R$"), v.vl_descontos_geral(), visivel.desconto);
    total(QStringLiteral("Serviços R$"), v.servicos, visivel.servicos);
    total(QStringLiteral("Despesas R$"), v.despesas, visivel.despesas);
    total(QStringLiteral("Encargos R$"), v.encargos, visivel.encargos);
    total(QStringLiteral("Frete R$"), v.vl_frete, true);
    b.linha(xr, y + 1, LarguraUtil);
    y += 3;
    total(QStringLiteral("Total R$"), v.total, true);
    b.altura = qMax(alturaPagamentos, y) + 8;
    return b;
}

Banda linhaTexto(const QString& texto, double pontos) {
    Banda b;
    b.altura = pontos * 96.0 / 72.0 * 1.35;
    b.texto(0, 0, LarguraUtil, b.altura, texto, Estilo{pontos, false, true});
    return b;
}

} // namespace quelvo::printing::tqr
